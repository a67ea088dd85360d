// SPDX-License-Identifier: MIT
#pragma once
// The figures of a run made by parallel streams: each stream goes through
// each phase of a round on its own files, and the streams start a phase
// together. A phase's time is the span from the first stream's start to
// the last one's end; a stream's own rate is its bytes over the time it
// spent in its phases.
#include <cstdint>
#include <vector>

struct StreamSpan {
    double start = 0;  // seconds on one clock
    double end = 0;
    double seconds() const { return end > start ? end - start : 0.0; }
};

// From the earliest start to the latest end of `spans`; 0 for none.
double phaseSeconds(const std::vector<StreamSpan>& spans);

// The slowest and the fastest stream in MB/s (10^6 bytes), of each
// stream's bytes and its spans.
struct StreamSpread {
    double slowestMBs = 0;
    double fastestMBs = 0;
};
struct StreamTally {
    int64_t bytes = 0;
    std::vector<StreamSpan> spans;  // one per phase it went through
};
StreamSpread streamSpread(const std::vector<StreamTally>& streams);
