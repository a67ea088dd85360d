// SPDX-License-Identifier: MIT
#include "engine/figures.h"

#include <cmath>
#include <limits>

#include "engine/resultrecord.h"

// Relies on the current rounding mode being the default (round to nearest, ties to even). A
// program that changes the mode changes the result.
int32_t roundEven(long double v)
{
    const long double r = std::nearbyint(v);  // default rounding mode: half to even
    if (std::isnan(r))
        return 0;
    // Values beyond the range, infinities included, saturate instead of overflowing the cast: 3e9
    // gives 2147483647.
    if (r >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Each part is truncated on its own, so 1023 bytes written and 1023 read give 0 KB, not 1.
int64_t wholeKilobytes(int64_t written, int64_t read)
{
    // Each part is within int64 / 1024, so the sum cannot overflow.
    return written / 1024 + read / 1024;
}

long double exactKilobytesPerSecond(int64_t kilobytes, long double seconds)
{
    // Any seconds of 0 or less give 0, never a division by zero.
    return seconds > 0 ? static_cast<long double>(kilobytes) / seconds : 0.0L;
}

// Example: 5120 bytes written and none read over 2 s give 5 KB / 2 = 2.5, which rounds to 2.
int32_t kilobytesPerSecond(int64_t written, int64_t read, long double seconds)
{
    return roundEven(exactKilobytesPerSecond(wholeKilobytes(written, read), seconds));
}

double megabytesPerSecond(int64_t bytes, double seconds)
{
    // 250,000,000 bytes over 2 s give 125 MB/s, or 1000 megabits through megabitsPerSecond.
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
}

double megabitsPerSecond(int64_t bytes, double seconds)
{
    return megabitsFromMegabytes(megabytesPerSecond(bytes, seconds));
}

double megabitsFromMegabytes(double megabytesPerSecond) { return 8.0 * megabytesPerSecond; }

double operationsPerSecond(int64_t operations, double seconds)
{
    return seconds > 0 ? static_cast<double>(operations) / seconds : 0.0;
}

QLatin1StringView writeMethodKey(bool direct, bool flushed)
{
    // direct is checked first, so it wins even when flushed is also set.
    return direct ? kMethodDirect : flushed ? kMethodFsync : kMethodPageCache;
}

QLatin1StringView readMethodKey(bool direct, bool dropped)
{
    return direct ? kMethodDirect : dropped ? kMethodDroppedPages : kMethodPageCache;
}

void clearFigures(ResultRecord& r)
{
    r.rateKBs = 0;
    r.writeMBs = r.readMBs = 0;
    r.streamSlowestMBs = r.streamFastestMBs = 0;
    r.fileOpSeconds = r.totalSeconds = 0;
    r.writeSeconds = r.readSeconds = 0;
    r.bytesWritten = r.bytesRead = 0;
    // Value-initialised, so every latency figure returns to its default.
    r.latency = {};
    r.access.readIops = r.access.writeIops = 0;
    r.access.cpuMicrosPerOp = 0;
}
