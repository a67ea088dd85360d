// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/clock.h"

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
