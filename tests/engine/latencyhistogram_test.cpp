// SPDX-License-Identifier: MIT
// The latency histogram: percentiles by nearest rank within its stated
// error, the count and the maximum exactly, for a table of distributions.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/latencyhistogram.h"

namespace {

// The exact nearest-rank percentile of the values.
uint64_t nearestRank(std::vector<uint64_t> v, double q)
{
    std::sort(v.begin(), v.end());
    const auto rank = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))));
    return v[rank - 1];
}

struct Distribution {
    std::string name;
    std::vector<uint64_t> ns;
};

std::vector<Distribution> distributions()
{
    std::vector<Distribution> out;
    out.push_back({"constant 7 us", std::vector<uint64_t>(1000, 7000)});
    Distribution uniform{"operation k takes k us", {}};
    for (uint64_t k = 1; k <= 10000; ++k)
        uniform.ns.push_back(k * 1000);
    out.push_back(uniform);
    Distribution outlier{"one outlier of 2 s among 999 of 40 us", std::vector<uint64_t>(999, 40000)};
    outlier.ns.push_back(2'000'000'000);
    out.push_back(outlier);
    out.push_back({"below 256 ns, kept exactly", {0, 1, 3, 3, 17, 200, 255, 255}});
    out.push_back({"beyond the top bucket", {5, uint64_t{1} << 45}});
    return out;
}

TEST(LatencyHistogram, PercentilesCountAndMaximumOfDistributions)
{
    for (const Distribution& d : distributions()) {
        SCOPED_TRACE(d.name);
        LatencyHistogram h;
        for (uint64_t ns : d.ns)
            h.addNanoseconds(ns);
        EXPECT_EQ(h.count(), static_cast<int64_t>(d.ns.size()));
        EXPECT_EQ(h.maxNanoseconds(), *std::max_element(d.ns.begin(), d.ns.end()));
        for (double q : {0.5, 0.9, 0.99, 0.999, 1.0}) {
            SCOPED_TRACE(q);
            const double want = static_cast<double>(nearestRank(d.ns, q));
            const double got = static_cast<double>(h.percentileNanoseconds(q));
            if (want < LatencyHistogram::kLinear || want >= std::ldexp(1.0, LatencyHistogram::kTopBit))
                EXPECT_EQ(got, want);  // a bucket of its own, or the maximum itself
            else
                EXPECT_LE(std::abs(got - want), want * LatencyHistogram::kRelativeError);
        }
    }
}

// The distributions the run's test clock makes come out exactly.
TEST(LatencyHistogram, FiguresInMicroseconds)
{
    LatencyHistogram h;
    for (int i = 0; i < 100; ++i)
        h.add(250e-6);
    const LatencyFigures f = h.figures();
    EXPECT_EQ(f.count, 100);
    EXPECT_DOUBLE_EQ(f.p50, 250.0);
    EXPECT_DOUBLE_EQ(f.p999, 250.0);
    EXPECT_DOUBLE_EQ(f.max, 250.0);
    EXPECT_NEAR(f.opsPerSecond, 4000.0, 1e-6);
    EXPECT_EQ(LatencyHistogram().figures(), LatencyFigures{});
    h.clear();
    EXPECT_EQ(h.figures(), LatencyFigures{});
}

// Every value falls into a bucket that holds it, and the buckets tile the
// range without a gap.
TEST(LatencyHistogram, BucketsTileTheRange)
{
    uint64_t next = 0;
    for (int b = 0; b < LatencyHistogram::kBuckets; ++b) {
        ASSERT_EQ(LatencyHistogram::bucketLow(b), next) << b;
        const uint64_t w = LatencyHistogram::bucketWidth(b);
        EXPECT_EQ(LatencyHistogram::bucketOf(next), b);
        EXPECT_EQ(LatencyHistogram::bucketOf(next + w - 1), b);
        EXPECT_LE(static_cast<double>(w - 1) / 2, static_cast<double>(next) * LatencyHistogram::kRelativeError + 0.5);
        next += w;
    }
    EXPECT_EQ(next, uint64_t{1} << LatencyHistogram::kTopBit);
}

}  // namespace
