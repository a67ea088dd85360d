// SPDX-License-Identifier: MIT
#include "platform/cycleclock.h"

#include <chrono>
#include <cmath>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Only x86 builds read the counter; elsewhere invariantCounter() reports false and counter() reads
// 0, so a CycleClock made there is turned off from the start.
#define LYN_HAVE_TSC 1
#endif

namespace platform {

namespace {

// The same reading as Clock::steadySeconds(), so that seconds() computed from the counter lands on
// the scale that splitSeconds() falls back to.
double steadyNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool CycleClock::invariantCounter()
{
#ifdef LYN_HAVE_TSC
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0x80000000 reports the highest extended leaf; when it stops short of 0x80000007, the
    // invariant flag (bit 8 of EDX in that leaf) cannot be asked for.
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) == 0 || a < 0x80000007u)
        return false;
    __get_cpuid(0x80000007u, &a, &b, &c, &d);
    return (d & (1u << 8)) != 0;
#else
    return false;
#endif
}

uint64_t CycleClock::counter()
{
#ifdef LYN_HAVE_TSC
    return __rdtsc();
#else
    return 0;
#endif
}

CycleClock::Pair CycleClock::readPair()
{
    // The steady clock read between two counter reads; of a few tries the
    // one with the two counter reads closest together, so that a thread
    // switch between them cannot skew the pair.
    Pair best{0, 0.0};
    // Starting above any possible gap makes the first try always the best so far.
    uint64_t bestGap = UINT64_MAX;
    for (int i = 0; i < 5; ++i) {
        const uint64_t before = counter();
        const double s = steadyNow();
        const uint64_t after = counter();
        if (after - before < bestGap) {
            bestGap = after - before;
            // The midpoint of the two counter reads stands for the moment the steady clock was
            // read; e.g. before 1000 and after 1040 give count 1020.
            best = {before + (after - before) / 2, s};
        }
    }
    return best;
}

CycleClock::CycleClock()
{
    // Without an invariant counter no pair is read and both bases stay zero.
    const Pair p = invariantCounter() ? readPair() : Pair{0, 0.0};
    baseCount_ = p.count;
    baseSeconds_ = p.seconds;
    // Marking the clock off (-1) makes calibrate() return false at its first check and
    // calibrated() false for good.
    if (!invariantCounter())
        scale_.store(-1.0, std::memory_order_relaxed);
}

bool CycleClock::calibrate(double minSpan)
{
    if (scale_.load(std::memory_order_relaxed) < 0.0)
        return false;
    // Sleeps only for what is left of minSpan since construction: a clock made at program start 5
    // s ago, with minSpan 0.02, does not wait at all.
    const double waitFor = baseSeconds_ + minSpan - steadyNow();
    if (waitFor > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(waitFor));
    const Pair now = readPair();
    // A counter or steady clock that has not moved past its base gives no rate (the unsigned
    // difference would wrap or be zero), so the counter is turned off.
    if (now.count <= baseCount_ || now.seconds <= baseSeconds_) {
        scale_.store(-1.0, std::memory_order_relaxed);
        return false;
    }
    // E.g. 2 s over 6e9 counts gives about 3.33e-10 seconds per count, a 3 GHz counter, inside the
    // plausible range below.
    const double scale = (now.seconds - baseSeconds_) / static_cast<double>(now.count - baseCount_);
    // Between 100 MHz and 20 GHz, and agreeing with the first finding.
    const bool plausible = scale > 1.0 / 20e9 && scale < 1.0 / 100e6;
    // With kAgreement 0.005, a later rate more than 0.5% away from the first turns the counter
    // off; from then on every calibrate() returns false at its start.
    if (!plausible || (firstScale_ > 0 && std::fabs(scale / firstScale_ - 1.0) > kAgreement)) {
        scale_.store(-1.0, std::memory_order_relaxed);
        return false;
    }
    // Only the first accepted rate is kept as the reference; later accepted rates replace scale_
    // but are each compared against this one.
    if (firstScale_ == 0)
        firstScale_ = scale;
    scale_.store(scale, std::memory_order_relaxed);
    return true;
}

}  // namespace platform
