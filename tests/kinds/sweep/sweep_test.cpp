// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kinds/sweep/sweep.h"
#include "support/testsupport.h"

namespace {

// Each run of the sweep takes its rate, time and result from a script.
struct ScriptedHost : testsupport::FakeHost {
    struct Run { int blokk; int antBlokk; };
    std::vector<Run> started;
    // Called for run n (0-based) to set LastRate, totalsec, IoStatus, AbortRequested.
    std::function<void(int n)> script = [this](int n) {
        st.LastRate = 1000 * (n + 1);
        st.totalsec = 1.0;
    };
    ScriptedHost()
    {
        target = QStringLiteral("/mnt/nas");
        onRun = [this] {
            started.push_back({fields[2].toInt(), fields[1].toInt()});
            st.AbortRequested = false;
            st.IoStatus = 0;
            script(static_cast<int>(started.size()) - 1);
            panels[3] = QStringLiteral("resultat");
        };
    }
};

class SweepTest : public ::testing::Test {
protected:
    ScriptedHost view;
    EngineState& st = view.st;
    Sweeps sweeps{st, view};
};

TEST_F(SweepTest, BlockSizesAndCountsFollowTheAmountList)
{
    struct Case { int item; int firstCount; int lastCount; };
    const Case cases[] = {{-1, 65536, 32}, {0, 32768, 16}, {7, 1048576, 512}};
    for (const Case& c : cases) {
        view.started.clear();
        view.item = c.item;
        sweeps.OptimalKnappClick();
        ASSERT_EQ(view.started.size(), 12u);
        EXPECT_EQ(view.started.front().blokk, 16);
        EXPECT_EQ(view.started.back().blokk, 32768);
        EXPECT_EQ(view.started.front().antBlokk, c.firstCount) << c.item;
        EXPECT_EQ(view.started.back().antBlokk, c.lastCount) << c.item;
    }
    // The amount stays when no item is chosen afterwards.
    view.item = -1;
    sweeps.OptimalKnappClick();
    EXPECT_EQ(sweeps.SweepAmount, 16777216);
}

TEST_F(SweepTest, CompleteSweepLeavesTheFastestSizeAndTheAverage)
{
    // Rates 1000 … 12000; times equal except step 5 (512 bytes), which is fastest.
    view.script = [this](int n) {
        st.LastRate = 1000 * (n + 1);
        st.totalsec = n == 5 ? 0.5 : 1.0;
    };
    sweeps.OptimalKnappClick();
    EXPECT_EQ(st.LastTestId, kTestSweep);
    EXPECT_EQ(st.graph.SeriesLastIndex[0], 11);
    EXPECT_EQ(st.graph.SeriesBestIndex[0], 5);
    EXPECT_EQ(st.graph.SeriesSamples[0][11], 12000);
    EXPECT_EQ(view.fields[2], QStringLiteral("512"));
    EXPECT_EQ(view.fields[1], QStringLiteral("2048"));
    EXPECT_EQ(view.fields[0], QStringLiteral("1"));
    EXPECT_EQ(view.fields[3], QStringLiteral("1"));
    EXPECT_EQ(view.panels[3], QStringLiteral("resultat   snitt:6500"));  // 78000 / 12
    EXPECT_EQ(view.log, QStringList{QStringLiteral("Test av optimal blokkstørrelse på /mnt/nas")});
    EXPECT_EQ(view.graphPaints, 1);
}

TEST_F(SweepTest, EqualTimesKeepTheSmallerSizeAndSlowStepsNeverWin)
{
    sweeps.OptimalKnappClick();  // every step 1.0 s
    EXPECT_EQ(view.fields[2], QStringLiteral("16"));
    EXPECT_EQ(st.graph.SeriesBestIndex[0], 0);
    // No step under 400 s: no best size, the last step's fields stay, nothing divides by zero.
    view.script = [this](int) {
        st.LastRate = 1;
        st.totalsec = 400.0;
    };
    sweeps.OptimalKnappClick();
    EXPECT_EQ(view.fields[2], QStringLiteral("32768"));
    EXPECT_EQ(view.fields[1], QStringLiteral("32"));
    EXPECT_EQ(view.panels[3], QStringLiteral("resultat   snitt:1"));
}

TEST_F(SweepTest, AbortAfterTheThirdStep)
{
    view.minimise = true;
    view.script = [this](int n) {
        st.totalsec = 1.0;
        if (n == 2)
            st.AbortRequested = true;  // LastRate stays as the second step left it
        else
            st.LastRate = 1200 * (n + 1);
    };
    sweeps.OptimalKnappClick();
    EXPECT_EQ(view.started.size(), 3u);
    EXPECT_EQ(st.graph.SeriesLastIndex[0], 2);
    EXPECT_EQ(st.graph.SeriesSamples[0][2], 2400);
    EXPECT_EQ(view.panels[3], QStringLiteral("resultat   snitt:300"));  // (1200 + 2400) / 12
    EXPECT_EQ(view.fields[2], QStringLiteral("64"));
    EXPECT_EQ(view.minimised, 1);
    EXPECT_EQ(view.restored, 1);
}

TEST_F(SweepTest, IoErrorStopsTheSweepButNotTheEightSweeps)
{
    view.script = [this](int n) {
        st.LastRate = 100;
        st.totalsec = 1.0;
        if (n == 3)
            st.IoStatus = 5;
    };
    st.graph.CurrentSeries = 4;
    sweeps.FullBlokkKnappClick();
    EXPECT_EQ(st.LastTestId, kTestEightSweeps);
    EXPECT_EQ(st.graph.CurrentSeries, 4);
    EXPECT_EQ(st.graph.SeriesLastIndex[0], 3);  // the first sweep stopped at its fourth step
    for (int s = 1; s < 8; ++s)
        EXPECT_EQ(st.graph.SeriesLastIndex[static_cast<std::size_t>(s)], 11) << s;
    EXPECT_EQ(view.started.size(), 4u + 7u * 12u);
}

TEST_F(SweepTest, AdvancedTestUsesEachAmountAndRestoresTheSelection)
{
    st.graph.CurrentSeries = 2;
    sweeps.MegaKnappClick();
    EXPECT_EQ(st.LastTestId, kTestAdvanced);
    EXPECT_EQ(view.item, -1);
    EXPECT_EQ(st.graph.CurrentSeries, 2);
    EXPECT_EQ(sweeps.SweepAmount, 16777216);
    ASSERT_EQ(view.started.size(), 96u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(view.started[static_cast<std::size_t>(12 * i)].antBlokk, Sweeps::kAmounts[static_cast<std::size_t>(i)] / 16);
    EXPECT_EQ(view.graphPaints, 16);  // each sweep, and the test after each
}

}  // namespace
