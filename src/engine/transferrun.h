#pragma once
// The block transfer run: write FileCount files of BlocksPerFile blocks of
// BlockBytes bytes to the test target, close them, read them back when asked,
// repeat RepeatCount times, delete the files, and turn bytes and time into a
// rate in KB per second.
#include <QString>
#include <atomic>

#include "engine/enginestate.h"
#include "engine/testfileset.h"

// The four manual fields that hold the test configuration.
enum class ConfigField { AntFiler, AntBlokk, Blokk, Repeat };

// Widths and places of the speed bar and its marks, in pixels inside the
// speed bar panel. The marks keep what the last fast run gave them.
struct SpeedBar {
    int bar = 0;        // `Bar`: rate of the last completed run
    int bar10 = 20;     // `Bar10`: the "10 mbs" mark
    int bar100 = 80;    // `Bar100`: the "100 mbs" mark
    int areaLeft = 50;  // `BarArea`: range from MinRate to MaxRate
    int areaWidth = 0;
};

// What the run reads from and shows on the main window.
class RunView : public ByteCountView {
public:
    virtual QString fieldText(ConfigField f) const = 0;
    // Sets a manual field; a text that changes raises its change handler.
    virtual void setFieldText(ConfigField f, const QString& text) = 0;
    virtual bool okLes() const = 0;  // "Les filer tilbake"
    virtual bool logg() const = 0;   // "Logg testresultat"
    virtual QString driveBoxText() const = 0;

    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual QString statusPanel(int panel) const = 0;
    virtual void repaintStatus() = 0;
    virtual void processEvents() = 0;
    virtual void appendLog(const QString& line) = 0;

    // Target selection from the controls as they stand.
    virtual void eBaneChange() = 0;
    // Sets InnTid and, for the interval test, stretches a too short pause.
    virtual void pauseCorrection() = 0;
    virtual void showSpeedBar(const SpeedBar& bar) = 0;
    // Selects the error text of `code` and, when `failed`, brings the
    // "Blokktest" tab to the front with the error box focused; sets the
    // status label to `label`.
    virtual void showIoStatus(int code, bool failed, const QString& label) = 0;

    // True when the file steps run on a worker thread while this thread
    // keeps its event loop. The worker then calls only setStatusPanel,
    // okLes, visBytes and showByteCount, which must be safe from any thread
    // and touch no widget; showPendingStatus() runs on this thread about
    // once per frame, and once after the steps, to put on screen what the
    // worker set.
    virtual bool stepsOnWorker() const { return false; }
    virtual void showPendingStatus() {}
};

class TransferRun {
public:
    TransferRun(EngineState& state, RunView& view);

    // One run to completion. The file steps run here, pumping the message
    // queue after each, or on a worker thread while this thread runs a local
    // event loop (see RunView::stepsOnWorker); either way `start` returns
    // only when the run is over.
    void start();
    // True while the rounds and the deletion are in progress.
    bool stepsRunning() const { return stepsRunning_.load(std::memory_order_relaxed); }

    TestFileSet& files() { return files_; }
    const SpeedBar& speedBar() const { return bar_; }

    // The rate text: rounded half away from zero, right-aligned in 20 places.
    static QString rateText(long double rate);
    // Rounds half to even, as the stored rate is rounded.
    static int32_t roundEven(long double v);

private:
    int32_t readField(ConfigField f, int32_t fallback, int32_t low, int32_t high);
    // Runs one file phase of a round; false when the run must stop.
    template <typename Op>
    bool phase(const QString& phrase, const QString& suffix, Op op, bool checkCreate);
    // The rounds and the deletion; false when the run stopped early.
    // `end` is the steady clock's reading after the last step.
    bool steps(double& end);
    bool stepsOnWorker(double& end);
    void result();
    void updateSpeedBar();
    void updateRangeMark();
    void finish();

    EngineState& st_;
    RunView& view_;
    TestFileSet files_;
    SpeedBar bar_;
    int failure_ = 0;  // last failed file operation of the run, 0 for none
    int transferFailure_ = 0;  // last failed block write or read of the run
    bool onWorker_ = false;
    std::atomic<bool> stepsRunning_{false};
};
