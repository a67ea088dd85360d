// SPDX-License-Identifier: MIT
#pragma once
// The host of the command-line runner: everything the engine asks of the
// main window, without a window. A run's plan comes from the configuration
// the runner's options set (a sweep sets it through the manual fields'
// texts, read as the window reads them); the progress on a terminal comes
// from the run's events, the log memo collects its lines, and the file
// steps run on the calling thread. A termination signal stops a run at its
// next step.
#include <QString>
#include <QStringList>
#include <QLocale>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/enginestate.h"
#include "benchmarks/mainhost.h"
#include "kinds/transfer/transferrun.h"

// The rate of the last seconds and the time left, as the progress line
// shows them after its percentage: "  41,2 MB/s  ca. 1 min 12 s igjen".
// Fed with the bytes moved so far; holds nothing of a run but its samples.
class ProgressRate {
public:
    // `bytes` moved in all, `seconds` into the run.
    void add(double seconds, int64_t bytes);
    void clear() { samples_.clear(); }
    // The text for a run `fraction` (0 to 1) done `seconds` into it; parts
    // not known yet (the first second, nothing moved) are left out.
    QString text(double seconds, double fraction, const QLocale& locale) const;

private:
    std::deque<std::pair<double, int64_t>> samples_;
};
// "  41,2 MB/s  ca. 1 min 12 s igjen"; a negative rate or time is left out.
QString progressFigures(double megabytesPerSecond, double secondsLeft, const QLocale& locale);

class HeadlessHost : public MainHost {
public:
    HeadlessHost();
    ~HeadlessHost() override;

    // The folder to test, as given, and the drive box's text for the
    // result line (the mount that holds the folder).
    void setTarget(const QString& folder, const QString& driveText);
    void setReadBack(bool on) { readBack_ = on; }
    // The configuration of the next run, as the runner's options give it.
    void setConfig(const TestConfig& config) { config_ = config; }
    const TestConfig& config() const { return config_; }
    // Where progress goes (a terminal), or nullptr for none.
    void setProgressStream(std::FILE* out) { progress_ = out; }
    // Called after every run of the test, completed or not.
    void setAfterRun(std::function<void()> afterRun) { afterRun_ = std::move(afterRun); }
    // How many runs the test makes, for the progress line (1: not shown).
    void setRunsPlanned(int runs) { runsPlanned_ = runs; }

    TransferRun& transferRun() { return run_; }
    // Whether the last run ran to its end and gave a rate.
    bool lastRunCompleted() const { return last_.completed; }
    // What the last run left. One that did not complete keeps the bytes
    // its write and read steps moved and its seconds until it ended.
    const ResultRecord& lastResult() const { return last_; }
    // What the last run that completed its steps measured.
    const RunMeasure& lastMeasure() const { return measure_; }
    // The lines the runs gave the log memo.
    const QStringList& logLines() const { return log_; }

    // MainHost
    EngineState& state() override { return state_; }
    QWidget* mainWindow() override { return nullptr; }
    bool runExclusive(const std::function<void()>& test) override;
    void runOnce() override;
    QString targetText() const override { return target_; }
    QString driveBoxText() const override { return driveText_; }
    void eBaneChange() override;
    QString fieldText(ConfigField f) const override;
    void setFieldText(ConfigField f, const QString& text) override;
    bool okLes() const override { return readBack_; }
    bool logg() const override { return true; }
    bool autoMinimise() const override { return false; }
    int amountIndex() const override { return amountIndex_; }
    void setAmountIndex(int index) override { amountIndex_ = index; }
    void setStatusPanel(int panel, const QString& text) override;
    QString statusPanel(int panel) const override;
    void showByteCount(int panel, int64_t count) override;
    void repaintStatus() override;
    void flushStatus() override {}
    bool stepsOnWorker() const override { return false; }
    void showPendingStatus() override {}
    void processEvents() override;
    void appendLog(const QString& line) override { log_ << line; }
    // Not a line of the log file: lynmaler-run says it on standard error
    // when it takes the folder, before the run.
    void folderNotLocked(const QString&) override {}
    // A signal caught before a phase stops the run before its first step.
    bool phaseReady() override;
    void runStarted(const RunPlan& plan) override;
    void roundBegun(int32_t round) override;
    void stepBegun(const RunStep& step) override;
    void runMeasured(const RunMeasure& m) override;
    void stepEnded(const RunStep& step, int code) override;
    void runFinished(const ResultRecord& result) override;
    void pauseCorrection() override;
    void showSpeedBar(const SpeedBar&) override {}
    void showIoStatus(int, bool, const QString&) override {}
    void minimiseApplication() override {}
    void restoreApplication() override {}
    void showBlokktestTab() override {}
    void showMonitorTab() override {}
    void repaintGraph() override {}

private:
    int32_t& field(ConfigField f);
    // Deletes the test files that a run which stopped early made.
    void removeFilesMade();
    void showProgress(bool now);
    void clearProgress();
    // On a terminal: a thread of its own that, while a step has not ended
    // for kStallSeconds, puts the wait on the progress line once a second,
    // since this thread is held in the step.
    void watchForStalls();
    void stopWatching();

    EngineState state_;
    TransferRun run_;
    QString target_;
    QString driveText_;
    bool readBack_ = true;
    int amountIndex_ = -1;
    // The manual fields: a sweep sets them by text, read as the window reads them.
    TestConfig config_;
    std::array<QString, 4> panels_;
    QStringList log_;
    std::function<void()> afterRun_;

    // The run in progress.
    ResultRecord last_;
    RunMeasure measure_;
    int32_t round_ = 0;      // the round in progress, for the progress line
    int filesMade_ = 0;      // FIL1 … FILn that this run created
    int64_t steps_ = 0;      // file steps begun
    // The write and read steps of the run: the bytes of those that ended
    // without an error, and the time at least one was under way, as the
    // streams overlap.
    struct Moved {
        int64_t bytes = 0;
        double seconds = 0;
        int busy = 0;
        double since = 0;
    };
    std::array<Moved, 2> moved_;  // writes, reads
    double runStartedAt_ = -1;
    ProgressRate rate_;
    int64_t stepsPlanned_ = 0;
    int runsBegun_ = 0;
    int runsPlanned_ = 1;

    std::FILE* progress_ = nullptr;
    // The progress line is written by this thread and by the watcher, under
    // the lock, which also guards the step text the watcher shows.
    std::mutex progressLock_;
    double lastProgress_ = -1;
    bool progressShown_ = false;
    QString stepShown_;
    QString stallShown_;  // the wait on the line, empty for none
    std::thread watcher_;
    std::condition_variable wake_;
    bool stopWatching_ = false;
};
