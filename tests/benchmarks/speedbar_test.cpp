// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "benchmarks/speedbar.h"

namespace {

// Completed runs one after the other: the bar from each rate, the marks kept
// from the last fast one, and the range mark from the slowest to the fastest.
TEST(SpeedBar, RunAfterRunOnTheirScales)
{
    struct Case { int32_t rate; int bar, bar100, bar10, areaLeft, areaWidth; };
    const Case cases[] = {
        {5000, 40, 80, 20, 90, 0},     // the first run: marks as at start
        {8000, 64, 80, 20, 90, 24},
        {10000, 80, 80, 20, 90, 40},   // not above 10000: the marks stay
        {12500, 380, 304, 61, 90, 60}, // the bar full, the marks on its scale
        {5000, 40, 304, 61, 90, 60},   // a slow run keeps them
    };
    SpeedBar bar;
    int32_t minRate = 1000000, maxRate = 0;
    for (const Case& c : cases) {
        minRate = std::min(minRate, c.rate);
        maxRate = std::max(maxRate, c.rate);
        bar = withRangeMark(speedBarFor(bar, c.rate), minRate, maxRate);
        EXPECT_EQ(bar.bar, c.bar) << c.rate;
        EXPECT_EQ(bar.bar100, c.bar100) << c.rate;
        EXPECT_EQ(bar.bar10, c.bar10) << c.rate;
        EXPECT_EQ(bar.areaLeft, c.areaLeft) << c.rate;
        EXPECT_EQ(bar.areaWidth, c.areaWidth) << c.rate;
    }
}

}  // namespace
