// SPDX-License-Identifier: MIT
#pragma once
// What a block transfer run asks of the one it runs for, and what it tells
// it: the calls TransferRun and TestFileSet make, and nothing else. The
// main window, the command-line runner and the tests' fake implement it.
//
// The run reports what happens as typed events (started, round, step begun
// and ended with its kind and file, bytes moved, finished with its result).
// A host renders them; the texts of the status bar are made from them by
// roundText() and stepText(), which the default handlers put in the
// status panels.
#include <QString>
#include <atomic>
#include <cstdint>

#include "engine/resultrecord.h"
#include "engine/runconfig.h"

// The four manual fields that hold the test configuration.
enum class ConfigField { AntFiler, AntBlokk, Blokk, Repeat };

// Widths and places of the speed bar and its marks, in pixels inside the
// speed bar panel. The marks keep what the last fast run gave them.
struct SpeedBar {
    int bar = 0;        // `Bar`: rate of the last completed run
    int bar10 = 20;     // `Bar10`: the "10 mbs" mark
    int bar100 = 80;    // `Bar100`: the "100 mbs" mark
    int shape6 = 400;   // `Shape6`: the "1 Gbs" mark, on the marks' scale, at most 400
    int areaLeft = 50;  // `BarArea`: range from MinRate to MaxRate
    int areaWidth = 0;
};

// The kinds of file step, in the order a round makes them.
enum class StepKind { Create, Write, Close, Open, Read, CloseRead, Delete };

// One file step: a kind of operation on file `file` of `files`.
struct RunStep {
    StepKind kind = StepKind::Create;
    int32_t file = 0;
    int32_t files = 0;
    int32_t blockBytes = 0;  // the block size, shown with the writes
    int32_t round = 0;       // 0 for the deletion after the last round
};

// What a run is about to do.
struct RunPlan {
    TestConfig config;
    bool readBack = true;
    // File steps of the whole run: per round create, write, close and,
    // with read-back, open, read, close, each over all files; then the
    // deletion.
    int64_t steps() const
    {
        const int64_t files = config.FileCount > 0 ? config.FileCount : 0;
        const int64_t rounds = config.RepeatCount > 0 ? config.RepeatCount : 0;
        return rounds * files * (readBack ? 6 : 3) + files;
    }
};

// "Runde nr. 3" and "Skriver til fil 3 av 32[1024]" as the status bar shows them.
QString roundText(int32_t round);
QString stepText(const RunStep& step);
// No step has ended for this long: the target is not answering.
constexpr double kStallSeconds = 2.0;
// "Venter på svar fra målet: 12 s (Skriver til fil 3 av 32[1024])", whole seconds.
QString stallText(double seconds, const QString& stepText);

class RunHost {
public:
    virtual ~RunHost() = default;

    // Before the steps, on the host's thread.
    // Target selection from the controls as they stand (sets TestTarget).
    virtual void eBaneChange() = 0;
    // Sets InnTid and, for the interval test, stretches a too short pause.
    virtual void pauseCorrection() = 0;
    virtual QString fieldText(ConfigField f) const = 0;
    // Sets a manual field; a text that changes raises its change handler.
    virtual void setFieldText(ConfigField f, const QString& text) = 0;
    virtual bool logg() const = 0;            // "Logg testresultat"
    // The drive box's text, for the result line of the log.
    virtual QString driveBoxText() const = 0;
    // The folder the drive box's text stands for (its mount point). The
    // result line names the drive box only when that is the folder tested,
    // and the folder itself otherwise. Empty when the host has no drive
    // box: the text then stands for the mount the folder is on.
    virtual QString driveBoxFolder() const { return {}; }

    // Read during the steps, from the thread that makes them.
    virtual bool okLes() const = 0;           // "Les filer tilbake", looked at per phase
    // "Vis all skriving og lesing", looked at after every block: a flag the
    // host keeps to the box's state (setVisBytes), so that the look costs no
    // call.
    bool visBytes() const { return visBytes_.load(std::memory_order_relaxed); }
    void setVisBytes(bool on) { visBytes_.store(on, std::memory_order_relaxed); }

    // True when the file steps run on a worker thread while this thread
    // keeps its event loop. The events from the steps (round, step, bytes)
    // and okLes and visBytes must then be safe from any thread and touch no
    // widget; showPendingStatus() runs on this thread ten times a second,
    // and once after the steps, to put on screen what they left.
    virtual bool stepsOnWorker() const = 0;
    virtual void showPendingStatus() = 0;
    // Lets the host's events run between two steps made on its own thread.
    virtual void processEvents() = 0;

    // The status bar, panels 0 to 3.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    // Paints the status bar now (may be held back to the display's frame rate).
    virtual void repaintStatus() = 0;
    virtual void showSpeedBar(const SpeedBar& bar) = 0;
    // Selects the error text of `code` and, when `failed`, brings the
    // "Blokktest" tab to the front with the error box focused; sets the
    // status label to `label`.
    virtual void showIoStatus(int code, bool failed, const QString& label) = 0;
    // Appends one line to the log memo of the "Logg" tab.
    virtual void appendLog(const QString& line) = 0;
    // The run's folder cannot be locked (folderUnlockableText): told once
    // per folder and reason, before the run goes on without the lock.
    virtual void folderNotLocked(const QString& text) { appendLog(text); }

    // Before each phase of the run (a round's creates and writes, its
    // reads, the deletion), on the thread that makes the steps, once per
    // phase also with streams: false stops the run there, as "Avbryt"
    // does. Several clients line their phases up here.
    virtual bool phaseReady() { return true; }

    // The run was refused before any file was made: a folder the user may
    // not write in. `why` names the folder and what to do; the run then
    // finishes as failed, with `why` as its error text.
    virtual void runRefused(const QString& why) { (void)why; }

    // The run's events.
    virtual void runStarted(const RunPlan& plan) { (void)plan; }
    virtual void roundBegun(int32_t round) { setStatusPanel(0, roundText(round)); }
    virtual void stepBegun(const RunStep& step) { setStatusPanel(3, stepText(step)); }
    // `code` is the step's DOS result, 0 when it succeeded.
    virtual void stepEnded(const RunStep& step, int code) { (void)step, (void)code; }
    // The bytes written (panel 1) or read (panel 2) so far, while
    // "Vis all skriving og lesing" is on.
    virtual void showByteCount(int panel, int64_t count) = 0;
    // The run is over: completed, failed (`errorCode`) or stopped with
    // "Avbryt" or a signal (neither completed nor failed). Called once per
    // run, after its texts are shown, on the host's thread.
    virtual void runFinished(const ResultRecord& result) { (void)result; }

private:
    std::atomic<bool> visBytes_{false};
};
