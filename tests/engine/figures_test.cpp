// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include "engine/figures.h"
#include "engine/resultrecord.h"
#include "support/testsupport.h"

namespace {

// The int32 bounds are the expected clamp values for rates and rounding.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kKB = 1024;

TEST(FiguresTest, KilobytesPerSecondFromTheWholeKilobytesOfEachDirection)
{
    // Each expected rate is floor(written/1024) + floor(read/1024), divided by seconds and rounded
    // half to even.
    struct Case {
        const char* name;
        int64_t written, read;
        long double seconds;
        int32_t rate;
    };
    // For the default run each direction is 268435456 / 1024 = 262144 KB, so 524288 KB over 20 s
    // is 26214.4, giving 26214. Without read-back, 262144 / 20 = 13107.2 gives 13107. The
    // 1536-byte case floors to 1 KB each way, giving 2 rather than 3. 2^41 bytes each way is 2^32
    // KB in one second, past int32, so the rate is held at kMax.
    const Case cases[] = {
        // 32 files of 512 blocks of 1024 bytes, 16 rounds, read back, 20 s.
        {"default run", 268435456, 268435456, 20.0L, 26214},
        {"without read-back", 268435456, 0, 20.0L, 13107},
        // A half goes to the even neighbour, down and up.
        {"26214.5 down to even", 52429 * kKB, 0, 2.0L, 26214},
        {"26215.5 up to even", 52431 * kKB, 0, 2.0L, 26216},
        {"0.5 down to 0", 1 * kKB, 0, 2.0L, 0},
        {"1.5 up to 2", 3 * kKB, 0, 2.0L, 2},
        {"just below a half", 52429 * kKB, 0, 2.0000001L, 26214},
        {"just above a half", 52429 * kKB, 0, 1.9999999L, 26215},
        // Whole KB of each direction: a part KB counts for nothing, also
        // where the two parts would make a KB together.
        {"part KB each way", 1536, 1536, 1.0L, 2},
        {"less than a KB each way", 1023, 1023, 1.0L, 0},
        {"read only", 0, 10 * kKB, 4.0L, 2},  // 2.5 to even
        // No time, or less than none: no rate.
        {"zero seconds", 268435456, 268435456, 0.0L, 0},
        {"negative seconds", 268435456, 268435456, -1.0L, 0},
        {"no bytes", 0, 0, 20.0L, 0},
        // A clock that barely moved: the rate is held at int32's top.
        {"a nanosecond", 1 * kKB, 0, 1e-9L, 1000000000},
        {"tiny seconds", 1 * kKB, 0, 1e-300L, kMax},
        {"denormal seconds", 1 * kKB, 0, std::numeric_limits<long double>::denorm_min(), kMax},
        // Beyond 2^31 bytes per direction (16 rounds of 32 files of 512
        // blocks of 65536 bytes): counted in 64 bits, no wrap-around.
        {"16 GiB each way", int64_t{17179869184}, int64_t{17179869184}, 20.0L, 1677722},
        {"rate at int32's top", int64_t{kMax} * kKB, 0, 1.0L, kMax},
        {"rate past int32's top", int64_t{1} << 41, int64_t{1} << 41, 1.0L, kMax},
        {"largest byte counts", std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), 1.0L,
         kMax},
        {"largest counts, long time", std::numeric_limits<int64_t>::max(), 0, 1e12L, 9007},
        {"infinite seconds", 268435456, 0, std::numeric_limits<long double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the largest counts over a long time, INT64_MAX / 1024 = 9007199254740991 KB over
        // 1e12 s is 9007.199..., so 9007. The 16 GiB case is 33554432 KB / 20 = 1677721.6, so
        // 1677722.
        EXPECT_EQ(kilobytesPerSecond(c.written, c.read, c.seconds), c.rate);
        // The stored rate is the exact one, rounded.
        EXPECT_EQ(roundEven(exactKilobytesPerSecond(wholeKilobytes(c.written, c.read), c.seconds)), c.rate);
    }
}

TEST(FiguresTest, WholeKilobytesAndTheExactRate)
{
    EXPECT_EQ(wholeKilobytes(268435456, 268435456), 524288);
    // Each direction is floored on its own: 1023 gives 0 and 1025 gives 1, although the 2048 bytes
    // together are 2 KB.
    EXPECT_EQ(wholeKilobytes(1023, 1025), 1);
    // Flooring before adding keeps the sum of two maximal counts inside int64.
    EXPECT_EQ(wholeKilobytes(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()),
              2 * (std::numeric_limits<int64_t>::max() / 1024));
    EXPECT_EQ(exactKilobytesPerSecond(524288, 20.0L), 26214.4L);
    // Zero seconds give 0 rather than an infinite rate.
    EXPECT_EQ(exactKilobytesPerSecond(524288, 0.0L), 0.0L);
}

TEST(FiguresTest, RoundEvenHalvesToTheEvenNeighbourWithinInt32)
{
    struct Case {
        long double v;
        int32_t rounded;
    };
    // Ties go to the even neighbour for negatives too. 2147483647.5 would round to 2^31, one past
    // int32, so it clamps to kMax. Infinities clamp to the matching end, and NaN gives 0.
    const Case cases[] = {
        {0.5L, 0},          {1.5L, 2},         {2.5L, 2},       {26214.5L, 26214}, {26215.5L, 26216},
        {26214.4999L, 26214}, {26214.5001L, 26215}, {-0.5L, 0}, {-1.5L, -2},       {-2.5L, -2},
        {2147483646.5L, 2147483646}, {2147483647.5L, kMax}, {1e20L, kMax}, {-1e20L, kMin},
        {std::numeric_limits<long double>::infinity(), kMax}, {-std::numeric_limits<long double>::infinity(), kMin},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundEven(c.v), c.rounded) << static_cast<double>(c.v);
}

TEST(FiguresTest, MegabytesAreMillionsOfBytesAndOperationsAreCountedPerSecond)
{
    // Megabytes here are 10^6 bytes, so 1048576 bytes per second is 1.048576, not 1.
    EXPECT_DOUBLE_EQ(megabytesPerSecond(1000000, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(megabytesPerSecond(1048576, 1.0), 1.048576);
    // 268435456 bytes / 20 s = 13421772.8 bytes/s = 13.4217728 MB/s; the megabit figures are that
    // times 8.
    EXPECT_DOUBLE_EQ(megabytesPerSecond(268435456, 20.0), 13.4217728);
    EXPECT_DOUBLE_EQ(megabitsPerSecond(268435456, 20.0), 8 * 13.4217728);
    EXPECT_DOUBLE_EQ(megabitsFromMegabytes(13.4217728), 8 * 13.4217728);
    EXPECT_DOUBLE_EQ(operationsPerSecond(1000, 0.5), 2000.0);
    EXPECT_DOUBLE_EQ(operationsPerSecond(int64_t{1} << 40, 1.0), 1099511627776.0);
    // Zero or negative seconds give 0 for every per-second figure.
    for (double none : {0.0, -1.0}) {
        EXPECT_EQ(megabytesPerSecond(1000000, none), 0.0);
        EXPECT_EQ(megabitsPerSecond(1000000, none), 0.0);
        EXPECT_EQ(operationsPerSecond(1000, none), 0.0);
    }
}

// The keys stand in results files already written: they never change.
TEST(FiguresTest, MethodKeysAsTheResultsFileHasThem)
{
    struct Case {
        bool direct, otherwise;
        const char* write;
        const char* read;
    };
    // Direct I/O decides both keys whatever the second flag says. Only without it does the second
    // flag pick fsync for writes and dropped_pages for reads.
    const Case cases[] = {
        {true, false, "o_direct", "o_direct"},
        {true, true, "o_direct", "o_direct"},
        {false, true, "fsync", "dropped_pages"},
        {false, false, "page_cache", "page_cache"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString(writeMethodKey(c.direct, c.otherwise)), QLatin1String(c.write));
        EXPECT_EQ(QString(readMethodKey(c.direct, c.otherwise)), QLatin1String(c.read));
    }
}

TEST(FiguresTest, AFailedRunKeepsItsSettingsAndErrorButNoFigure)
{
    // Every figure that clearFigures must reset gets a nonzero value first, so each check below
    // can only pass if that field was actually cleared.
    ResultRecord r;
    r.target = QStringLiteral("/mnt/nas");
    r.config = TestConfig{4, 16, 4096, 3};
    r.options.streams = 4;
    r.rateKBs = 777;
    r.writeMBs = r.readMBs = 12.5;
    r.streamSlowestMBs = 10.2;
    r.streamFastestMBs = 12.5;
    r.fileOpSeconds = 0.25;
    r.totalSeconds = 2.0;
    r.writeSeconds = r.readSeconds = 0.5;
    r.bytesWritten = r.bytesRead = 786432;
    r.latency[LatencyKind::Write].count = 48;
    r.latency[LatencyKind::Write].p99 = 120.0;
    r.access.readIops = r.access.writeIops = 3000;
    r.access.cpuMicrosPerOp = 4.5;
    r.verifiedBlocks = 20;
    r.longestStepMs = 31.0;
    r.writeMethod = QString(kMethodPageCache);
    r.errorCode = 39;
    r.errorText = QStringLiteral("DISKEN ER FULL");

    // Zeroes the measured rates, times, byte counts, latency and access figures.
    clearFigures(r);
    EXPECT_EQ(r.rateKBs, 0);
    EXPECT_EQ(r.writeMBs, 0.0);
    EXPECT_EQ(r.readMBs, 0.0);
    EXPECT_EQ(r.streamSlowestMBs, 0.0);
    EXPECT_EQ(r.streamFastestMBs, 0.0);
    EXPECT_EQ(r.fileOpSeconds, 0.0);
    EXPECT_EQ(r.totalSeconds, 0.0);
    EXPECT_EQ(r.writeSeconds, 0.0);
    EXPECT_EQ(r.readSeconds, 0.0);
    EXPECT_EQ(r.bytesWritten, 0);
    EXPECT_EQ(r.bytesRead, 0);
    EXPECT_EQ(r.latency[LatencyKind::Write].count, 0);
    EXPECT_EQ(r.latency[LatencyKind::Write].p99, 0.0);
    EXPECT_EQ(r.access.readIops, 0.0);
    EXPECT_EQ(r.access.writeIops, 0.0);
    EXPECT_EQ(r.access.cpuMicrosPerOp, 0.0);
    // What the run was and why it failed stay.
    EXPECT_EQ(r.target, QStringLiteral("/mnt/nas"));
    EXPECT_EQ(r.config.FileCount, 4);
    EXPECT_EQ(r.options.streams, 4);
    // clearFigures leaves verifiedBlocks and longestStepMs as they were.
    EXPECT_EQ(r.verifiedBlocks, 20);
    EXPECT_EQ(r.longestStepMs, 31.0);
    EXPECT_EQ(r.writeMethod, QStringLiteral("page_cache"));
    EXPECT_EQ(r.errorCode, 39);
    EXPECT_EQ(r.errorText, QStringLiteral("DISKEN ER FULL"));
}

}  // namespace
