// SPDX-License-Identifier: MIT
#include "kinds/transfer/streamfigures.h"

#include <algorithm>

#include "engine/resultrecord.h"

// Works out timing figures for parallel streams. phaseSeconds takes one phase's spans from all
// streams and measures from the earliest start to the latest end, giving 0 for no spans or a
// reversed range. streamSpread sums each stream's own span seconds, turns its bytes into MB/s, and
// keeps the lowest and highest.
double phaseSeconds(const std::vector<StreamSpan>& spans)
{
    if (spans.empty())
        return 0.0;
    double first = spans.front().start;
    double last = spans.front().end;
    for (const StreamSpan& s : spans) {
        first = std::min(first, s.start);
        last = std::max(last, s.end);
    }
    return last > first ? last - first : 0.0;
}

StreamSpread streamSpread(const std::vector<StreamTally>& streams)
{
    StreamSpread out;
    bool any = false;
    for (const StreamTally& t : streams) {
        double seconds = 0;
        for (const StreamSpan& s : t.spans)
            seconds += s.seconds();
        const double rate = megabytesPerSecond(t.bytes, seconds);
        // The first stream seeds both ends, and with no streams both stay 0.
        out.slowestMBs = any ? std::min(out.slowestMBs, rate) : rate;
        out.fastestMBs = any ? std::max(out.fastestMBs, rate) : rate;
        any = true;
    }
    return out;
}
