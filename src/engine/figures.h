// SPDX-License-Identifier: MIT
#pragma once
// The figures derived from a run's bytes, operations and seconds, each
// defined once: the KB per second of the status bar, the log line and the
// "kb_per_s" field (KB of 1024 bytes, rounded half to even), the MB per
// second of the "_mb_per_s" fields (MB of 10^6 bytes), the operations per
// second of random access; the keys that name how the blocks went to the
// storage and came back; and what a failed run leaves of its figures.
// Every test kind and every aggregate of runs computes them here.
#include <QLatin1StringView>
#include <cstdint>

struct ResultRecord;

// Rounds to the nearest whole number, a half to the even neighbour (26214.5
// gives 26214, 26215.5 gives 26216), held within int32; NaN gives 0.
int32_t roundEven(long double v);

// The KB a run moved: the whole KB (1024 bytes, truncated) of the data
// written, plus those of the data read back.
int64_t wholeKilobytes(int64_t written, int64_t read);
// `kilobytes` over `seconds` in full precision; 0 where no time passed.
long double exactKilobytesPerSecond(int64_t kilobytes, long double seconds);
// The rate a run leaves: the whole KB written and read, over its seconds,
// rounded half to even.
int32_t kilobytesPerSecond(int64_t written, int64_t read, long double seconds);

// Megabytes (10^6 bytes) and megabits per second; 0 without time.
double megabytesPerSecond(int64_t bytes, double seconds);
double megabitsPerSecond(int64_t bytes, double seconds);
// A rate in MB/s as megabits per second.
double megabitsFromMegabytes(double megabytesPerSecond);
// Operations per second; 0 without time.
double operationsPerSecond(int64_t operations, double seconds);

// How the blocks went to the storage ("write_method") and came back
// ("read_method"): past the page cache with O_DIRECT, written through the
// cache and flushed with fsync, read after the cache's pages were dropped,
// or through the page cache.
inline constexpr QLatin1StringView kMethodDirect{"o_direct"};
inline constexpr QLatin1StringView kMethodFsync{"fsync"};
inline constexpr QLatin1StringView kMethodDroppedPages{"dropped_pages"};
inline constexpr QLatin1StringView kMethodPageCache{"page_cache"};
// The write method of blocks that went past the cache (`direct`), else
// through it and flushed (`flushed`), else through it.
QLatin1StringView writeMethodKey(bool direct, bool flushed);
// The read method of blocks that came past the cache (`direct`), else
// from a cache whose pages were dropped first (`dropped`), else through it.
QLatin1StringView readMethodKey(bool direct, bool dropped);

// A run that failed or did not end measured nothing worth a figure: its
// rates, byte counts, times and latency go to 0. Its configuration, its
// error, the blocks it checked and its longest step and wait stay.
void clearFigures(ResultRecord& r);
