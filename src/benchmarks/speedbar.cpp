// SPDX-License-Identifier: MIT
#include "benchmarks/speedbar.h"

#include <algorithm>

#include "engine/figures.h"

namespace {

constexpr long double kFullBarRate = 10000;  // KB/s above which the bar stays full
constexpr long double kMark10Rate = 2000;    // where "10 mbs" stands when the marks move
constexpr long double kMark1GRate = 100000;  // where "1 Gbs" stands on the same scale
constexpr int kMark1GMax = 400;              // the "1 Gbs" mark's width at the slow scale
constexpr int kFullBar = 380;
constexpr int kRatePerPixel = 125;
constexpr int kBarLeft = 50;

}  // namespace

SpeedBar speedBarFor(SpeedBar bar, int32_t rate)
{
    if (rate > kFullBarRate) {
        bar.bar100 = roundEven(kFullBarRate / rate * kFullBar);
        bar.bar10 = roundEven(kMark10Rate / rate * kFullBar);
        // The gigabit mark moves with the other two: a rate beyond it is
        // drawn past it, never short of it.
        bar.shape6 = std::min(kMark1GMax, roundEven(kMark1GRate / rate * kFullBar));
        bar.bar = kFullBar;
    } else {
        bar.bar = rate / kRatePerPixel;
    }
    return bar;
}

SpeedBar withRangeMark(SpeedBar bar, int32_t minRate, int32_t maxRate)
{
    bar.areaLeft = minRate / kRatePerPixel + kBarLeft;
    bar.areaWidth = maxRate / kRatePerPixel - bar.areaLeft + kBarLeft;
    return bar;
}
