// SPDX-License-Identifier: MIT
#pragma once
// How long single operations of one kind took: a histogram of fixed size
// with log-linear buckets. Times are counted in ticks of 1/1024 µs (just
// under a nanosecond); every tick below 256 is a bucket of its own, and
// every power of two above is split into 128 equal buckets. A percentile
// is the first value of its bucket (never below the shortest time seen),
// or the shortest or longest time itself where the rank falls on one, so
// it is never above the true value and less than 1/128 below it; whole microseconds up to 255 µs come out
// exactly. Adding a value is a few instructions: no allocation, no lock.
// One thread adds; another reads only once it has stopped.
#include <array>
#include <cstdint>

// The figures of one kind of operation in microseconds; all 0 without any.
struct LatencyFigures {
    int64_t count = 0;
    double p50 = 0, p90 = 0, p99 = 0, p999 = 0, max = 0;
    // Operations per second, one after the other: count over the time in them.
    double opsPerSecond = 0;
    bool operator==(const LatencyFigures&) const = default;
};

// The kinds of operation a run times: the file operations always, the
// block writes and reads with "Mål ventetid per blokk".
enum class LatencyKind { Create, Open, Close, Delete, Write, Read };
constexpr int kLatencyKinds = 6;
// "create", "open", "close", "delete", "write", "read": the JSON keys.
const char* latencyKey(LatencyKind kind);

// The figures of every kind of a run.
struct RunLatency {
    std::array<LatencyFigures, kLatencyKinds> kinds{};
    LatencyFigures& operator[](LatencyKind k) { return kinds[static_cast<std::size_t>(k)]; }
    const LatencyFigures& operator[](LatencyKind k) const { return kinds[static_cast<std::size_t>(k)]; }
    bool operator==(const RunLatency&) const = default;
};

class LatencyHistogram {
public:
    static constexpr double kTicksPerMicrosecond = 1024;
    static constexpr int kSubBits = 7;
    static constexpr int64_t kLinear = int64_t{2} << kSubBits;  // 256: one bucket per tick below
    static constexpr int kTopBit = 40;  // from 2^40 ticks (about 18 min) on, all in the last bucket
    static constexpr int kBuckets = (kTopBit - kSubBits + 1) << kSubBits;
    // The largest relative error of a percentile.
    static constexpr double kRelativeError = 1.0 / 128;

    void clear();
    // One operation of `seconds` (a negative time counts as 0).
    void add(double seconds)
    {
        const double ticks = seconds * (kTicksPerMicrosecond * 1e6);
        addTicks(ticks > 0 ? static_cast<uint64_t>(ticks + 0.5) : 0);
    }
    void addTicks(uint64_t ticks)
    {
        ++counts_[static_cast<std::size_t>(bucketOf(ticks))];
        ++count_;
        sumTicks_ += ticks;
        if (ticks >= maxTicks_) {
            maxCount_ = ticks > maxTicks_ ? 1 : maxCount_ + 1;
            maxTicks_ = ticks;
        }
        if (ticks <= minTicks_) {
            minCount_ = ticks < minTicks_ ? 1 : minCount_ + 1;
            minTicks_ = ticks;
        }
    }

    // Adds every operation of `other` (another thread's or stream's, once it
    // has stopped).
    void merge(const LatencyHistogram& other);

    int64_t count() const { return static_cast<int64_t>(count_); }
    double maxMicroseconds() const { return micro(maxTicks_); }
    double totalSeconds() const { return micro(sumTicks_) / 1e6; }
    // The time below which a share `q` (0 < q <= 1) of the operations lie,
    // by nearest rank, in microseconds; 0 without any.
    double percentileMicroseconds(double q) const;
    LatencyFigures figures() const;

    static int bucketOf(uint64_t ticks)
    {
        if (ticks < static_cast<uint64_t>(kLinear))
            return static_cast<int>(ticks);
        if (ticks >> kTopBit)
            return kBuckets - 1;
        const int shift = (63 - __builtin_clzll(ticks)) - kSubBits;
        return (shift << kSubBits) + static_cast<int>(ticks >> shift);
    }
    // The first value of a bucket and how many values it holds, in ticks.
    static uint64_t bucketLow(int bucket);
    static uint64_t bucketWidth(int bucket);
    static double micro(uint64_t ticks) { return static_cast<double>(ticks) / kTicksPerMicrosecond; }

private:
    std::array<uint64_t, kBuckets> counts_{};
    uint64_t count_ = 0;
    uint64_t sumTicks_ = 0;
    uint64_t maxTicks_ = 0;
    uint64_t minTicks_ = UINT64_MAX;
    uint64_t maxCount_ = 0;  // how many took exactly the longest time
    uint64_t minCount_ = 0;  // and the shortest
};
