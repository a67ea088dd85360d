// SPDX-License-Identifier: MIT
#include "engine/latencyhistogram.h"

#include <algorithm>
#include <cmath>

const char* latencyKey(LatencyKind kind)
{
    static constexpr const char* keys[kLatencyKinds] = {"create", "open", "close", "delete", "write", "read"};
    return keys[static_cast<int>(kind)];
}

void LatencyHistogram::clear()
{
    counts_.fill(0);
    count_ = sumNs_ = maxNs_ = 0;
    minNs_ = UINT64_MAX;
}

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

uint64_t LatencyHistogram::percentileNanoseconds(double q) const
{
    if (count_ == 0)
        return 0;
    const double wanted = std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(count_));
    const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(wanted));
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += counts_[static_cast<std::size_t>(b)];
        if (seen >= rank) {
            if (b == kBuckets - 1)
                return maxNs_;  // the last bucket has no upper end
            // The bucket's middle, but never outside what was seen.
            const uint64_t mid = bucketLow(b) + (bucketWidth(b) - 1) / 2;
            return std::clamp(mid, minNs_, maxNs_);
        }
    }
    return maxNs_;
}

LatencyFigures LatencyHistogram::figures() const
{
    LatencyFigures f;
    if (count_ == 0)
        return f;
    auto us = [](uint64_t ns) { return static_cast<double>(ns) / 1000.0; };
    f.count = count();
    f.p50 = us(percentileNanoseconds(0.50));
    f.p90 = us(percentileNanoseconds(0.90));
    f.p99 = us(percentileNanoseconds(0.99));
    f.p999 = us(percentileNanoseconds(0.999));
    f.max = us(maxNs_);
    f.opsPerSecond = sumNs_ > 0 ? static_cast<double>(count_) / totalSeconds() : 0.0;
    return f;
}
