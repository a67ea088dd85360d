// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/cycleclock.h"

#include <chrono>
#include <thread>

// The coarse reading is the steady clock, a little behind: never ahead of
// the precise one by more than rounding, never behind by more than a few
// ticks, never going back.
TEST(SystemClock, CoarseReadingTracksTheSteadyClock)
{
    const platform::Clock& clock = platform::clock();
    double lastCoarse = clock.coarseSteadySeconds();
    for (int i = 0; i < 10000; ++i) {
        const double coarse = clock.coarseSteadySeconds();
        const double precise = clock.steadySeconds();
        EXPECT_GE(coarse, lastCoarse);
        EXPECT_LE(coarse, precise + 1e-6);
        EXPECT_GT(coarse, precise - 0.05);
        lastCoarse = coarse;
        if (::testing::Test::HasFailure())
            break;
    }
}

// Splits, once the run has prepared them, read the steady clock's seconds
// from the cycle counter: the same spans, to well within a per mille, and
// never going back.
TEST(SystemClock, PreparedSplitsMeasureTheSteadyClocksSpans)
{
    const platform::Clock& clock = platform::clock();
    clock.prepareSplits();
    const double split0 = clock.splitSeconds();
    const double steady0 = clock.steadySeconds();
    EXPECT_NEAR(split0, steady0, 1e-3);

    double last = split0;
    for (int i = 0; i < 10000; ++i) {
        const double s = clock.splitSeconds();
        ASSERT_GE(s, last);
        last = s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double splitSpan = clock.splitSeconds() - split0;
    const double steadySpan = clock.steadySeconds() - steady0;
    EXPECT_NEAR(splitSpan, steadySpan, steadySpan * 1e-3 + 20e-6);
}

TEST(CycleClock, FindsTheCountersRateOrStaysOff)
{
    platform::CycleClock counter;
    if (!platform::CycleClock::invariantCounter()) {
        EXPECT_FALSE(counter.calibrate(0.0));
        EXPECT_FALSE(counter.calibrated());
        GTEST_SKIP() << "no invariant cycle counter on this processor";
    }
    EXPECT_FALSE(counter.calibrated());
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(counter.calibrate(0.02));
    // It waited out the span it needs, asleep.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(15));
    // Its seconds keep pace with the steady clock's over a span of its own
    // (not with the span asked of the sleep, which a loaded machine stretches).
    const auto s0 = std::chrono::steady_clock::now();
    const double a = counter.seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double b = counter.seconds();
    const double steady = std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
    EXPECT_NEAR(b - a, steady, steady * 0.01 + 2e-3);
    // A second finding over the longer span agrees with the first.
    EXPECT_TRUE(counter.calibrate(0.0));
}
