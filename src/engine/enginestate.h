// SPDX-License-Identifier: MIT
#pragma once
// The state that every transfer test shares: the test configuration, the
// target, the result of the last file operation, the abort flag, which test
// "TEST" repeats, the rates, the byte counts, the timing fields and the
// monitor graph buffer. One instance lives in the main window; tests and
// the tabs get a reference to it.
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/resultrecord.h"
#include "engine/runconfig.h"
#include "platform/clock.h"
#include "platform/dosresult.h"

// Rates of the sweeps and the interval test, one series per colour.
struct MonitorState {
    static constexpr int kSeries = 8;
    static constexpr int kSamples = 32;
    int CurrentSeries = 0;
    std::array<std::array<int32_t, kSamples>, kSeries> SeriesSamples{};
    std::array<int, kSeries> SeriesLastIndex{};
    std::array<int, kSeries> SeriesBestIndex{};
};

// Which test the "TEST" button repeats.
enum TestId : int {
    kTestSweep = 1,
    kTestAdvanced = 2,
    kTestEightSweeps = 3,
    kTestIntervalPreset = 4,
    kTestSingleRun = 5,
    kTestAccess = 6,  // "Tilfeldig tilgang"
};

struct EngineState {
    TestConfig config;
    QString TestTarget;          // folder of the test files, no trailing separator
    int32_t IoStatus = 0;        // DOS code of the last test-file operation
    // What failed in it and why, while IoStatus is above 0 (empty otherwise).
    platform::IoFailure ioFailure;
    // Set by "Avbryt", a close or a termination signal on the window's thread
    // and read after every file step, which may run on a worker thread.
    std::atomic<bool> AbortRequested{false};
    // Set with it when the window is closed (or a termination signal
    // closes it) while a test runs, and cleared when the next test starts:
    // a test that "Avbryt" leaves running, the search walk, ends for this.
    std::atomic<bool> CloseRequested{false};
    // The coarse steady clock when the last file step of the run in progress
    // ended (at first: when its steps began); below 0 while no steps run.
    // Set by the thread that makes the steps, read by the window's thread to
    // tell that the target has stopped answering.
    std::atomic<double> stepEndedAt{-1.0};
    int LastTestId = kTestSweep;
    int32_t LastRate = 0;        // KB per second of the last completed run
    int32_t MinRate = 1000000;
    int32_t MaxRate = 0;
    int64_t WriteByteCount = 0;  // shown while "Vis all skriving og lesing" is on
    int64_t ReadByteCount = 0;

    // Timing of the last run. Start, stop and duration are day counts (see
    // platform/clock.h), as the log line and the time texts want them.
    platform::DateTime starttid = 0;
    platform::DateTime stopptid = 0;
    platform::DateTime sumtid = 0;
    // The duration once more, in the unit its reader needs: seconds after a
    // transfer run (the rate is KB per totalsec), days after the search test
    // (it is shown as a time of day).
    platform::DateTime totalsec = 0;
    platform::DateTime UtTid = 0;   // time of day at which the last run ended
    platform::DateTime InnTid = 0;  // time of day at which the current run began
    platform::DateTime t1 = 0, t2 = 0, t3 = 0, t4 = 0;  // system benchmark results

    // The options the next transfer run is made with, and what the last
    // one left (filled as it runs).
    RunOptions options;
    ResultRecord lastRun;

    MonitorState graph;

    // True while any test runs; a second start is ignored meanwhile.
    bool busy = false;
};

// Marks the state busy for the lifetime of the guard. `acquired()` is false
// when another test was already running; the caller then does nothing.
class BusyGuard {
public:
    explicit BusyGuard(EngineState& s) : s_(s), acquired_(!s.busy) { if (acquired_) s_.busy = true; }
    ~BusyGuard() { if (acquired_) s_.busy = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool acquired() const { return acquired_; }

private:
    EngineState& s_;
    bool acquired_;
};

// The one way to run a test: the main window, the runner and the fakes
// implement it; printing the log goes through it too.
class TestRunner {
public:
    virtual ~TestRunner() = default;
    // Runs `test` as the one test in progress: nothing when another test
    // runs (false then). The main window also shows the texts the test left
    // and honours a close that came meanwhile once `test` has returned.
    virtual bool runExclusive(const std::function<void()>& test) = 0;
};
