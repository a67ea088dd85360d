// SPDX-License-Identifier: MIT
// The latency histogram: percentiles by nearest rank, exact for whole
// microseconds up to 255 µs and for the extremes, never above and less than
// 1/128 below the true value elsewhere; the count and the maximum exactly.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/latencyhistogram.h"

namespace {

// The exact nearest-rank percentile of the values.
double nearestRank(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const auto rank = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))));
    return v[rank - 1];
}

struct Distribution {
    std::string name;
    std::vector<double> us;  // the times, in microseconds
    bool exact;              // every percentile exactly
};

std::vector<double> kMicroseconds(int n, int from = 1)
{
    std::vector<double> v;
    for (int k = from; k < from + n; ++k)
        v.push_back(k);
    return v;
}

std::vector<Distribution> distributions()
{
    std::vector<Distribution> out;
    out.push_back({"constant 7 us", std::vector<double>(1000, 7.0), true});
    out.push_back({"constant 1,5 s", std::vector<double>(10, 1.5e6), true});
    out.push_back({"operation k takes k us, up to 200", kMicroseconds(200), true});
    out.push_back({"operation k takes k us, up to 10000", kMicroseconds(10000), false});
    std::vector<double> outlier(999, 40.0);
    outlier.push_back(2e6);
    out.push_back({"one outlier of 2 s among 999 of 40 us", outlier, true});
    out.push_back({"fractions of a microsecond", {0, 0.25, 0.125, 0.125, 0.0625}, true});
    out.push_back({"beyond the top bucket", {5, 3600e6}, true});
    return out;
}

TEST(LatencyHistogram, PercentilesCountAndMaximumOfDistributions)
{
    for (const Distribution& d : distributions()) {
        SCOPED_TRACE(d.name);
        LatencyHistogram h;
        for (double us : d.us)
            h.add(us / 1e6);
        EXPECT_EQ(h.count(), static_cast<int64_t>(d.us.size()));
        EXPECT_EQ(h.maxMicroseconds(), *std::max_element(d.us.begin(), d.us.end()));
        for (double q : {0.5, 0.9, 0.99, 0.999, 1.0}) {
            SCOPED_TRACE(q);
            const double want = nearestRank(d.us, q);
            const double got = h.percentileMicroseconds(q);
            if (d.exact) {
                EXPECT_EQ(got, want);
            } else {
                EXPECT_LE(got, want);
                EXPECT_GT(got, want * (1 - LatencyHistogram::kRelativeError));
            }
        }
    }
}

TEST(LatencyHistogram, FiguresInMicroseconds)
{
    LatencyHistogram h;
    for (int i = 0; i < 100; ++i)
        h.add(250e-6);
    const LatencyFigures f = h.figures();
    EXPECT_EQ(f.count, 100);
    EXPECT_EQ(f.p50, 250.0);
    EXPECT_EQ(f.p999, 250.0);
    EXPECT_EQ(f.max, 250.0);
    EXPECT_NEAR(f.opsPerSecond, 4000.0, 1e-6);
    EXPECT_EQ(LatencyHistogram().figures(), LatencyFigures{});
    h.clear();
    EXPECT_EQ(h.figures(), LatencyFigures{});
}

// Every value falls into a bucket that holds it, no bucket is wider than
// 1/128 of its first value, and the buckets tile the range without a gap.
TEST(LatencyHistogram, BucketsTileTheRange)
{
    uint64_t next = 0;
    for (int b = 0; b < LatencyHistogram::kBuckets; ++b) {
        ASSERT_EQ(LatencyHistogram::bucketLow(b), next) << b;
        const uint64_t w = LatencyHistogram::bucketWidth(b);
        EXPECT_EQ(LatencyHistogram::bucketOf(next), b);
        EXPECT_EQ(LatencyHistogram::bucketOf(next + w - 1), b);
        EXPECT_TRUE(w == 1 || static_cast<double>(w) <= static_cast<double>(next) * LatencyHistogram::kRelativeError)
            << b;
        next += w;
    }
    EXPECT_EQ(next, uint64_t{1} << LatencyHistogram::kTopBit);
}

// The threads of a run each fill their own histogram; merged, they give
// the figures of one histogram that saw every time, the extremes and how
// often they came included.
TEST(LatencyHistogram, MergedGivesTheFiguresOfAllTimes)
{
    for (const Distribution& d : distributions()) {
        SCOPED_TRACE(d.name);
        LatencyHistogram whole;
        std::vector<LatencyHistogram> parts(3);  // the last one stays empty where there are few times
        for (std::size_t i = 0; i < d.us.size(); ++i) {
            whole.add(d.us[i] * 1e-6);
            parts[(i * 7) % (d.us.size() > 2 ? 2 : 3)].add(d.us[i] * 1e-6);
        }
        LatencyHistogram merged;
        for (const LatencyHistogram& p : parts)
            merged.merge(p);
        EXPECT_EQ(merged.figures(), whole.figures());
        EXPECT_EQ(merged.maxMicroseconds(), whole.maxMicroseconds());
    }
}

}  // namespace
