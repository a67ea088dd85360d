// SPDX-License-Identifier: MIT
#pragma once
// Whole-number arithmetic of the page printing service. Positions are whole
// millimetres and device pixels in 32 bits; a value outside that range is an
// error, never a wrap-around.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace utskrift {

[[noreturn]] inline void overflow() { throw std::overflow_error("Heltallsoverflyt i utskriften"); }

// Truncates toward zero.
inline int32_t toInt32(double v)
{
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0)
        overflow();
    return static_cast<int32_t>(v);
}

inline int32_t add(int64_t a, int64_t b)
{
    const int64_t r = a + b;
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
        overflow();
    return static_cast<int32_t>(r);
}

// Rounds to the nearest whole number, halves to even.
inline int32_t roundEven(double v) { return toInt32(std::nearbyint(v)); }

}  // namespace utskrift
