// SPDX-License-Identifier: MIT
#pragma once
// The block transfer run: write FileCount files of BlocksPerFile blocks of
// BlockBytes bytes to the test target, close them, read them back when asked,
// repeat RepeatCount times, delete the files, and turn bytes and time into a
// rate in KB per second.
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <mutex>

#include "engine/enginestate.h"
#include "engine/latencyhistogram.h"
#include "engine/runhost.h"
#include "kinds/transfer/testfileset.h"

class TransferRun {
public:
    TransferRun(EngineState& state, RunHost& host);

    // One run of `plan` to completion. The caller has prepared it (no stop
    // asked, TestTarget, InnTid and IoStatus set; MainHost::prepareRun);
    // `AbortRequested` is its stop request. A file count above 1024 is
    // taken as 1024 and a block size outside 1 to 65536 as its bound. The
    // file steps run here, pumping the message queue after each, or on a
    // worker thread while this thread runs a local event loop (see
    // RunHost::stepsOnWorker); either way `start` returns only when the run
    // is over, having told its host what happened.
    void start(const RunPlan& plan);
    // True while the rounds and the deletion are in progress.
    bool stepsRunning() const { return stepsRunning_.load(std::memory_order_relaxed); }

    TestFileSet& files() { return files_; }

    // The rate text: rounded half away from zero, right-aligned in 20 places.
    static QString rateText(long double rate) { return ::rateText(rate); }

private:
    // Runs one file phase of a round; false when the run must stop.
    // The time the operations took is added to `spent`.
    template <typename Op>
    bool phase(StepKind kind, Op op, bool checkCreate, double& spent);
    // With parallel streams: one stream of the run, its files, and what it
    // measured (transferrun.cpp).
    struct Lane;
    // The rounds and the deletion made by the run's streams, each on its
    // own thread; false when the run stopped early.
    bool laneSteps(double& fileOps);
    // One phase of one stream over its own files.
    template <typename Op>
    bool lanePhase(Lane& lane, StepKind kind, Op op, bool checkCreate, double& spent);
    // What every file step tells, for `phase` and `lanePhase`: the step's
    // time in its kind and the longest step, the stall, and the host.
    // `longestWait` is the longest wait for one block within the step.
    void noteStep(const RunStep& step, std::optional<LatencyKind> timed, double took, int code, double longestWait);
    // The host's word before a phase; a stop there is as "Avbryt".
    bool phaseReady();
    // Keeps the longest wait for an answer (the end of a step, or of a block
    // within it) and tells the window the step ended.
    void noteStepEnded(const RunStep& step, double longestWait);
    LatencyHistogram& times(LatencyKind k) { return (*times_)[static_cast<std::size_t>(k)]; }
    // The rounds and the deletion; false when the run stopped early.
    // `end` is the steady clock's reading after the last step.
    bool steps(double& end);
    bool stepsOnWorker(double& end);
    void result();
    void finish(bool completed);
    // "Kontroller data": takes the checks of the blocks read back into the
    // record; a bad block fails the run with its own error and no rate.
    void takeBlockChecks(bool& completed);
    QString failureText(int code) const;
    // The line that names what failed and why; empty where the text says it.
    QString failureDetail(int code) const;
    // The last field of the result line: the drive box's text when it
    // stands for the folder tested, else the folder.
    QString resultTargetText() const;
    // Where the run's test files are, for a program ended in a step.
    QString leftBehindText() const;

    EngineState& st_;
    RunHost& host_;
    TestFileSet files_;
    RunPlan plan_;  // the run in progress
    int failure_ = 0;  // last failed file operation of the run, 0 for none
    platform::IoFailure failureCause_;  // what failed in it, and why
    int transferFailure_ = 0;  // last failed block write or read of the run
    QString dataFault_;  // what the check found wrong in the data read back
    QString refusal_;    // why the run did not start (its folder was in use)
    QString unlockableTold_;  // the last folder-cannot-be-locked text told
    QString noWrite_;    // why the run did not start (no file may be made in its folder)
    // With streams: the checks of the blocks read back, of all streams.
    struct Checks {
        int64_t checked = 0;
        int64_t bad = 0;
        QString fault;
    };
    std::optional<Checks> laneChecks_;
    // With streams, one of them at a time tells the host of a step.
    std::mutex hostLock_;
    // With streams: one of them has stopped (failed, or was stopped), so
    // all stop after their step.
    std::atomic<bool> lanesStop_{false};
    bool onWorker_ = false;
    int32_t round_ = 0;  // the round in progress, 0 for the deletion
    std::atomic<bool> stepsRunning_{false};
    // One histogram per kind of operation, made once with the run.
    std::unique_ptr<std::array<LatencyHistogram, kLatencyKinds>> times_;
};
