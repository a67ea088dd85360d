// SPDX-License-Identifier: MIT
#pragma once
// The block-size sweep and its two eight-sweep variants: runs of one file
// in one round with block sizes 16 … 32768, whose rates fill a series of
// the monitor graph, leaving the fastest block size in the manual fields.
// Each sweep also hands back what it found: every step's figures and the
// block size it chose.
#include <QJsonObject>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/enginestate.h"
#include "engine/resultrecord.h"
#include "benchmarks/mainhost.h"

// One step of a sweep: one block transfer run with one block size.
struct SweepStep {
    int32_t blockBytes = 0;
    int32_t blocks = 0;        // blocks of the step's one file
    // What the sweep compares and keeps: the rate it stored as the graph's
    // sample (a run that stopped early leaves the rate before it), the
    // seconds it compared for the best size (0 for a step that stopped the
    // sweep), the result code, and whether "Avbryt" (or a signal) stopped
    // the sweep after it.
    int32_t rateKBs = 0;
    double seconds = 0;
    int32_t ioStatus = 0;
    bool aborted = false;
    // Whether a run was made for the step; only then is `record` its result.
    bool ran = false;
    ResultRecord record;
};

struct SweepResult {
    enum class End {
        Complete,  // all twelve steps
        Aborted,   // "Avbryt" during a step
        Failed,    // a step ended with an I/O error
    };
    End end = End::Complete;
    int series = 0;            // the graph series it filled
    int32_t amountBytes = 0;   // bytes each way per step
    std::vector<SweepStep> steps;
    // The block size the sweep left in the manual fields as the fastest,
    // and its step; 0 and -1 when there is none: the sweep stopped early,
    // or no step finished in under Sweeps::kNoBestTime seconds.
    int32_t bestBlockBytes = 0;
    int bestStep = -1;
    int64_t averageKBs = 0;    // the rate sum over twelve, as "snitt:" shows it
    // Status panel 3 as the sweep left it: the last run's text and "   snitt:".
    QString statusText;

    bool complete() const { return end == End::Complete; }
};

// The sweep as the runner's JSON gives it: {"best_block_bytes": N or null,
// "average_kb_per_s": N, "steps": [...]}, each step the field table's
// object of its run with "block_bytes" and "stopped" beside it (a step
// that made no run has only those two and "blocks").
QJsonObject sweepToJson(const SweepResult& result);

class Sweeps {
public:
    static constexpr int kSteps = 12;          // 16, 32, … 32768
    static constexpr int32_t kFirstBlock = 16;
    static constexpr double kNoBestTime = 400.0;
    // Bytes each way per step for the items of the amount list (half the
    // total of writing plus reading that the item names).
    static constexpr std::array<int32_t, 8> kAmounts{524288, 1048576, 1572864, 2097152,
                                                     3145728, 4194304, 8388608, 16777216};

    Sweeps(EngineState& state, MainHost& host) : st_(state), host_(host) {}

    // "Blokktest": one sweep into the current graph series.
    SweepResult sweepBlockSizes();
    // "8 x blokktest": a sweep into each of the eight series, with the same
    // amount; stops after a sweep that was aborted.
    std::vector<SweepResult> sweepEightTimes();
    // "Avansert test": sweep i with the i-th amount of the list into series i.
    std::vector<SweepResult> sweepEachAmount();

    // Bytes each way per step; kept from sweep to sweep while no item is chosen.
    int32_t SweepAmount = 1048576;

private:
    SweepResult sweep();

    EngineState& st_;
    MainHost& host_;
};
