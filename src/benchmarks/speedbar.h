// SPDX-License-Identifier: MIT
#pragma once
// The speed bar of the "Blokktest" tab in pixels: the bar, its three marks
// and the range mark, as a completed run leaves them. Worked out here from
// the rates alone, so that the window only sizes its shapes.
#include <cstdint>

// Widths and places of the speed bar and its marks, in pixels inside the
// speed bar panel. The marks keep what the last fast run gave them.
struct SpeedBar {
    int bar = 0;        // `Bar`: rate of the last completed run
    int bar10 = 20;     // `Bar10`: the "10 mbs" mark
    int bar100 = 80;    // `Bar100`: the "100 mbs" mark
    int shape6 = 400;   // `Shape6`: the "1 Gbs" mark, on the marks' scale, at most 400
    int areaLeft = 50;  // `BarArea`: range from MinRate to MaxRate
    int areaWidth = 0;
};

// The bar after a completed run at `rate` KB/s: above 10000 KB/s the bar is
// full and the marks stand on the scale whose full bar is `rate`; below it
// the marks keep what `bar` has.
SpeedBar speedBarFor(SpeedBar bar, int32_t rate);
// The range mark from the slowest to the fastest rate so far.
SpeedBar withRangeMark(SpeedBar bar, int32_t minRate, int32_t maxRate);
