// SPDX-License-Identifier: MIT
#include "engine/latencyhistogram.h"

#include <algorithm>
#include <cmath>

#include "engine/figures.h"

// The array order must match the numeric values of LatencyKind. The index is not range-checked.
const char* latencyKey(LatencyKind kind)
{
    static constexpr const char* keys[kLatencyKinds] = {"create", "open", "close", "delete", "write", "read"};
    return keys[static_cast<int>(kind)];
}

void LatencyHistogram::clear()
{
    counts_.fill(0);
    count_ = sumTicks_ = maxTicks_ = maxCount_ = minCount_ = 0;
    // UINT64_MAX as the minimum lets the first sample, or the first merge, replace it.
    minTicks_ = UINT64_MAX;
}

void LatencyHistogram::merge(const LatencyHistogram& other)
{
    if (other.count_ == 0)
        return;
    for (std::size_t b = 0; b < counts_.size(); ++b)
        counts_[b] += other.counts_[b];
    count_ += other.count_;
    sumTicks_ += other.sumTicks_;
    // count_ == other.count_ means this histogram was empty before the merge, so the other's
    // extreme is taken outright instead of being compared with the stale 0.
    if (other.maxTicks_ > maxTicks_ || count_ == other.count_) {
        maxTicks_ = other.maxTicks_;
        maxCount_ = other.maxCount_;
    } else if (other.maxTicks_ == maxTicks_) {
        maxCount_ += other.maxCount_;
    }
    if (other.minTicks_ < minTicks_) {
        minTicks_ = other.minTicks_;
        minCount_ = other.minCount_;
    } else if (other.minTicks_ == minTicks_) {
        minCount_ += other.minCount_;
    }
}

// Below kLinear each bucket is one tick wide. Above it, with s = (bucket >> kSubBits) - 1, the
// bucket starts at (bucket - (s << kSubBits)) << s, so each group of buckets is twice as wide as
// the group before.
uint64_t LatencyHistogram::bucketLow(int bucket)
{
    if (bucket < kLinear)
        return static_cast<uint64_t>(bucket);
    const int shift = (bucket >> kSubBits) - 1;
    return static_cast<uint64_t>(bucket - (shift << kSubBits)) << shift;
}

uint64_t LatencyHistogram::bucketWidth(int bucket)
{
    return bucket < kLinear ? 1 : uint64_t{1} << ((bucket >> kSubBits) - 1);
}

double LatencyHistogram::percentileMicroseconds(double q) const
{
    if (count_ == 0)
        return 0;
    // The rank is ceil(q * count), at least 1: with 1000 samples, q = 0.999 asks for rank 999 and
    // q = 0 for rank 1.
    const double wanted = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(count_));
    const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(wanted));
    // The extremes are known exactly, and how often each came.
    if (rank <= minCount_)
        return micro(minTicks_);
    // Ranks that fall within the ties at the maximum are answered exactly, not by a bucket's lower
    // edge.
    if (rank > count_ - maxCount_)
        return micro(maxTicks_);
    uint64_t seen = 0;
    int b = 0;
    for (; b < kBuckets - 1; ++b) {
        seen += counts_[static_cast<std::size_t>(b)];
        if (seen >= rank)
            break;
    }
    // A bucket's lower edge can lie below the smallest sample seen, so the result is raised to
    // minTicks_. The loop stops at the last bucket if the rank is never reached.
    return micro(std::max(bucketLow(b), minTicks_));
}

LatencyFigures LatencyHistogram::figures() const
{
    LatencyFigures f;
    // An empty histogram gives the default figures, with no division by a zero count.
    if (count_ == 0)
        return f;
    f.count = count();
    f.p50 = percentileMicroseconds(0.50);
    f.p90 = percentileMicroseconds(0.90);
    f.p99 = percentileMicroseconds(0.99);
    f.p999 = percentileMicroseconds(0.999);
    f.max = maxMicroseconds();
    f.opsPerSecond = operationsPerSecond(f.count, totalSeconds());
    return f;
}
