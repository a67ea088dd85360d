// SPDX-License-Identifier: MIT
#pragma once
// How long single operations of one kind took: a histogram of fixed size
// over nanoseconds, with log-linear buckets (every power of two split into
// 128 equal parts, and every value below 256 ns a bucket of its own), so
// that a percentile read from it is within 1/256 of the true value. Adding
// a value is a few instructions: no allocation, no lock. One thread adds;
// another reads only once it has stopped.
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
    static constexpr int kSubBits = 7;
    static constexpr int64_t kLinear = int64_t{2} << kSubBits;  // 256: one bucket per nanosecond below
    static constexpr int kTopBit = 40;  // from 2^40 ns (18 min) on, everything goes into the last bucket
    static constexpr int kBuckets = (kTopBit - kSubBits + 1) << kSubBits;
    // The largest relative error of a percentile (the bucket's midpoint).
    static constexpr double kRelativeError = 1.0 / 256;

    void clear();
    // One operation of `seconds` (a negative time counts as 0).
    void add(double seconds)
    {
        const double ns = seconds * 1e9;
        addNanoseconds(ns > 0 ? static_cast<uint64_t>(ns + 0.5) : 0);
    }
    void addNanoseconds(uint64_t ns)
    {
        ++counts_[static_cast<std::size_t>(bucketOf(ns))];
        ++count_;
        sumNs_ += ns;
        if (ns > maxNs_)
            maxNs_ = ns;
        if (ns < minNs_)
            minNs_ = ns;
    }

    int64_t count() const { return static_cast<int64_t>(count_); }
    uint64_t maxNanoseconds() const { return count_ ? maxNs_ : 0; }
    double totalSeconds() const { return static_cast<double>(sumNs_) / 1e9; }
    // The value below which a share `q` (0 < q <= 1) of the operations lie,
    // by nearest rank; 0 without any.
    uint64_t percentileNanoseconds(double q) const;
    LatencyFigures figures() const;

    static int bucketOf(uint64_t ns)
    {
        if (ns < static_cast<uint64_t>(kLinear))
            return static_cast<int>(ns);
        if (ns >> kTopBit)
            return kBuckets - 1;
        const int shift = (63 - __builtin_clzll(ns)) - kSubBits;
        return (shift << kSubBits) + static_cast<int>(ns >> shift);
    }
    // The first value of a bucket and how many values it holds.
    static uint64_t bucketLow(int bucket);
    static uint64_t bucketWidth(int bucket);

private:
    std::array<uint64_t, kBuckets> counts_{};
    uint64_t count_ = 0;
    uint64_t sumNs_ = 0;
    uint64_t maxNs_ = 0;
    uint64_t minNs_ = UINT64_MAX;
};
