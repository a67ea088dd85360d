// SPDX-License-Identifier: MIT
#pragma once
// Seconds read from the processor's time-stamp counter, for timing many
// short spans (one per block written or read): a read costs well under half
// of a steady-clock read, which goes through the kernel's clock page.
//
// Only where the counter ticks at one constant rate on every core, also
// while a core sleeps (an "invariant" counter, as the processor reports it).
// Its rate is found against the steady clock over the time since the clock
// was made, so the longer a program has run, the closer it is; a rate that
// later disagrees with the first by more than kAgreement turns the counter
// off for good, and the steady clock is read instead.
#include <atomic>
#include <cstdint>

namespace platform {

class CycleClock {
public:
    static constexpr double kAgreement = 0.005;

    // Notes where the counter and the steady clock stand now.
    CycleClock();

    // Whether this processor has an invariant counter at all.
    static bool invariantCounter();

    // Finds the counter's rate over the time since construction, waiting
    // (asleep) until at least `minSpan` seconds have passed. Returns whether
    // seconds() may be read; false for good once the counter disagreed.
    bool calibrate(double minSpan = 0.02);
    bool calibrated() const { return scale_.load(std::memory_order_relaxed) > 0.0; }

    // The steady clock's seconds, from the counter; only once calibrated.
    double seconds() const
    {
        return baseSeconds_ + static_cast<double>(counter() - baseCount_) * scale_.load(std::memory_order_relaxed);
    }

    static uint64_t counter();

private:
    // A reading of both, taken where the two are read closest together.
    struct Pair {
        uint64_t count;
        double seconds;
    };
    static Pair readPair();

    uint64_t baseCount_;
    double baseSeconds_;
    std::atomic<double> scale_{0.0};  // seconds per count; 0 until calibrated, -1 when turned off
    double firstScale_ = 0.0;
};

}  // namespace platform
