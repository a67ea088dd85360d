// SPDX-License-Identifier: MIT
// The same bytes over the same seconds give the same KB per second, whichever
// kind of test moved them: the block transfer run through its entry point,
// and the figure random access and every aggregate make their rate with.
#include <gtest/gtest.h>

#include "engine/figures.h"
#include "kinds/transfer/transferrun.h"
#include "support/fakefiles.h"
#include "support/fakehost.h"
#include "support/testsupport.h"

using testsupport::ClockScope;
using testsupport::FakeClock;
using testsupport::FileLayerScope;

namespace {

TEST(SameRate, TheTransferRunAndTheSharedFigureGiveOneKilobyteRate)
{
    struct Case {
        const char* name;
        int blocks, blockBytes;
        bool readBack;
        double seconds;
        int32_t rate;
    };
    const Case cases[] = {
        {"26214.5 down to even", 52429, 1024, false, 2.0, 26214},
        // A KB per second that was cut off before: 26215.
        {"26215.5 up to even", 52431, 1024, false, 2.0, 26216},
        {"read back, a half down to even", 52429, 1024, true, 4.0, 26214},
        // Whole KB of each direction: 1 + 1, where all the bytes together
        // would make 3.
        {"part KB each way", 1, 1536, true, 1.0, 2},
        {"less than a KB", 1, 1000, false, 1.0, 0},
        {"over int32's bytes", 32768, 65536, true, 20.0, 209715},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineState st;
        st.TestTarget = QStringLiteral("/nowhere");
        testsupport::FakeHost view;
        FakeClock clock;
        clock.stepPerRead = c.seconds;
        const ClockScope clockScope(clock);
        view.fields = {QStringLiteral("1"), QString::number(c.blocks), QString::number(c.blockBytes),
                       QStringLiteral("1")};
        view.read = c.readBack;
        {
            FileLayerScope layer(/*nullData=*/true);
            TransferRun run(st, view);
            run.start(prepareTransferRun(view, st));
        }
        ASSERT_TRUE(st.lastRun.completed);
        ASSERT_EQ(view.records.size(), 1u);
        const ResultRecord& transfer = view.records.front();
        EXPECT_EQ(st.LastRate, c.rate);
        EXPECT_EQ(transfer.rateKBs, c.rate);

        // The figure random access and the runs of many clients together
        // take their rate from.
        EXPECT_EQ(kilobytesPerSecond(transfer.bytesWritten, transfer.bytesRead, transfer.totalSeconds), c.rate);
    }
}

}  // namespace
