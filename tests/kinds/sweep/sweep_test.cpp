// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <map>

#include "kinds/sweep/sweep.h"
#include "kinds/transfer/transferrun.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"

using testsupport::fileCalls;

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
        sweeps.sweepBlockSizes();
        ASSERT_EQ(view.started.size(), 12u);
        EXPECT_EQ(view.started.front().blokk, 16);
        EXPECT_EQ(view.started.back().blokk, 32768);
        EXPECT_EQ(view.started.front().antBlokk, c.firstCount) << c.item;
        EXPECT_EQ(view.started.back().antBlokk, c.lastCount) << c.item;
    }
    // The amount stays when no item is chosen afterwards.
    view.item = -1;
    sweeps.sweepBlockSizes();
    EXPECT_EQ(sweeps.SweepAmount, 16777216);
}

TEST_F(SweepTest, CompleteSweepLeavesTheFastestSizeAndTheAverage)
{
    // Rates 1000 … 12000; times equal except step 5 (512 bytes), which is fastest.
    view.script = [this](int n) {
        st.LastRate = 1000 * (n + 1);
        st.totalsec = n == 5 ? 0.5 : 1.0;
    };
    const SweepResult r = sweeps.sweepBlockSizes();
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
    // The result says the same as the fields and the status bar.
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.bestBlockBytes, 512);
    EXPECT_EQ(r.bestStep, 5);
    EXPECT_EQ(r.averageKBs, 6500);
    EXPECT_EQ(r.statusText, view.panels[3]);
    EXPECT_EQ(r.amountBytes, 1048576);
    ASSERT_EQ(r.steps.size(), 12u);
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        EXPECT_EQ(r.steps[i].blockBytes, 16 << i);
        EXPECT_EQ(r.steps[i].blocks, 65536 >> i);
        EXPECT_EQ(r.steps[i].rateKBs, 1000 * static_cast<int>(i + 1));
        EXPECT_EQ(r.steps[i].seconds, i == 5 ? 0.5 : 1.0);
        EXPECT_FALSE(r.steps[i].aborted);
        EXPECT_FALSE(r.steps[i].ran);  // the script makes no run
    }
}

TEST_F(SweepTest, EqualTimesKeepTheSmallerSizeAndSlowStepsNeverWin)
{
    SweepResult r = sweeps.sweepBlockSizes();  // every step 1.0 s
    EXPECT_EQ(view.fields[2], QStringLiteral("16"));
    EXPECT_EQ(r.bestBlockBytes, 16);
    EXPECT_EQ(r.bestStep, 0);
    EXPECT_EQ(st.graph.SeriesBestIndex[0], 0);
    // No step under 400 s: no best size, the last step's fields stay, nothing divides by zero.
    view.script = [this](int) {
        st.LastRate = 1;
        st.totalsec = 400.0;
    };
    r = sweeps.sweepBlockSizes();
    EXPECT_EQ(view.fields[2], QStringLiteral("32768"));
    EXPECT_EQ(view.fields[1], QStringLiteral("32"));
    EXPECT_EQ(view.panels[3], QStringLiteral("resultat   snitt:1"));
    // Complete, but with no best size: none is reported either.
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.steps.size(), 12u);
    EXPECT_EQ(r.bestBlockBytes, 0);
    EXPECT_EQ(r.bestStep, -1);
    EXPECT_TRUE(sweepToJson(r)["best_block_bytes"].isNull());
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
    const SweepResult r = sweeps.sweepBlockSizes();
    EXPECT_EQ(view.started.size(), 3u);
    EXPECT_EQ(st.graph.SeriesLastIndex[0], 2);
    EXPECT_EQ(st.graph.SeriesSamples[0][2], 2400);
    EXPECT_EQ(view.panels[3], QStringLiteral("resultat   snitt:300"));  // (1200 + 2400) / 12
    EXPECT_EQ(view.fields[2], QStringLiteral("64"));
    EXPECT_EQ(view.minimised, 1);
    EXPECT_EQ(view.restored, 1);
    // The aborted step is the last of the result, with the sample the graph got.
    EXPECT_EQ(r.end, SweepResult::End::Aborted);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_TRUE(r.steps[2].aborted);
    EXPECT_FALSE(r.steps[1].aborted);
    EXPECT_EQ(r.steps[2].rateKBs, 2400);
    EXPECT_EQ(r.averageKBs, 300);
    EXPECT_EQ(r.bestBlockBytes, 0);  // the fields keep the aborted step's size, not a best one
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
    const std::vector<SweepResult> r = sweeps.sweepEightTimes();
    EXPECT_EQ(st.LastTestId, kTestEightSweeps);
    EXPECT_EQ(st.graph.CurrentSeries, 4);
    EXPECT_EQ(st.graph.SeriesLastIndex[0], 3);  // the first sweep stopped at its fourth step
    for (int s = 1; s < 8; ++s)
        EXPECT_EQ(st.graph.SeriesLastIndex[static_cast<std::size_t>(s)], 11) << s;
    EXPECT_EQ(view.started.size(), 4u + 7u * 12u);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0].end, SweepResult::End::Failed);
    ASSERT_EQ(r[0].steps.size(), 4u);
    EXPECT_EQ(r[0].steps[3].ioStatus, 5);
    EXPECT_EQ(r[0].bestBlockBytes, 0);
    for (std::size_t s = 1; s < r.size(); ++s) {
        EXPECT_EQ(r[s].series, static_cast<int>(s));
        EXPECT_TRUE(r[s].complete());
        EXPECT_EQ(r[s].bestBlockBytes, 16);
    }
}

TEST_F(SweepTest, AdvancedTestUsesEachAmountAndRestoresTheSelection)
{
    st.graph.CurrentSeries = 2;
    const std::vector<SweepResult> r = sweeps.sweepEachAmount();
    EXPECT_EQ(st.LastTestId, kTestAdvanced);
    EXPECT_EQ(view.item, -1);
    EXPECT_EQ(st.graph.CurrentSeries, 2);
    EXPECT_EQ(sweeps.SweepAmount, 16777216);
    ASSERT_EQ(view.started.size(), 96u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(view.started[static_cast<std::size_t>(12 * i)].antBlokk, Sweeps::kAmounts[static_cast<std::size_t>(i)] / 16);
    EXPECT_EQ(view.graphPaints, 16);  // each sweep, and the test after each
    ASSERT_EQ(r.size(), 8u);
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].amountBytes, Sweeps::kAmounts[i]);
        EXPECT_EQ(r[i].steps.front().blocks, Sweeps::kAmounts[i] / 16);
    }
}

// The sweep over real block transfer runs, on the file layer that moves no
// data: each write advances the clock so that a step of block size b takes
// `seconds[b]` in all.
class SweepOverRunsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        st.TestTarget = dir.path();
        view.target = dir.path();
        view.read = false;
        view.onRun = [this] { run.start(prepareTransferRun(view, st)); };
        fileCalls().onWrite = [this](const void*, size_t n) {
            const auto b = static_cast<int32_t>(n);
            const auto it = seconds.find(b);
            const double whole = it == seconds.end() ? 2.0 : it->second;
            clock.steady += whole * b / sweeps.SweepAmount;
            if (onWrite)
                onWrite(b);
        };
    }

    QTemporaryDir dir{testsupport::scratchBase()};
    testsupport::FakeHost view;
    EngineState& st = view.st;
    testsupport::FakeClock clock;
    testsupport::ClockScope clockScope{clock};
    testsupport::FileLayerScope layer{/*nullData=*/true};
    TransferRun run{st, view};
    Sweeps sweeps{st, view};
    std::map<int32_t, double> seconds;      // by block size; 2 s otherwise
    std::function<void(int32_t block)> onWrite;
};

TEST_F(SweepOverRunsTest, EveryStepKeepsItsRunAndTheFastestIsWhatTheFieldsSay)
{
    // 512 and 4096 bytes take 1 s, the rest 2 s: the smaller of the two wins.
    seconds = {{512, 1.0}, {4096, 1.0}};
    const SweepResult r = sweeps.sweepBlockSizes();
    ASSERT_TRUE(r.complete());
    ASSERT_EQ(r.steps.size(), 12u);
    EXPECT_EQ(r.bestBlockBytes, 512);
    EXPECT_EQ(r.bestStep, 5);
    EXPECT_EQ(view.fields[2], QString::number(r.bestBlockBytes));
    EXPECT_EQ(view.fields[1], QStringLiteral("2048"));
    EXPECT_EQ(st.graph.SeriesBestIndex[0], r.bestStep);
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const SweepStep& step = r.steps[i];
        const int32_t b = 16 << i;
        EXPECT_EQ(step.blockBytes, b);
        ASSERT_TRUE(step.ran) << b;
        EXPECT_TRUE(step.record.completed) << b;
        EXPECT_EQ(step.record.config.BlockBytes, b);
        EXPECT_EQ(step.record.config.BlocksPerFile, 1048576 / b);
        EXPECT_EQ(step.record.config.FileCount, 1);
        EXPECT_EQ(step.seconds, b == 512 || b == 4096 ? 1.0 : 2.0) << b;
        EXPECT_EQ(step.record.totalSeconds, step.seconds) << b;
        // The rate the graph got is the run's own.
        EXPECT_EQ(step.rateKBs, step.record.rateKBs) << b;
        EXPECT_EQ(step.rateKBs, st.graph.SeriesSamples[0][i]) << b;
    }
    EXPECT_EQ(r.steps[5].rateKBs, 1024);  // 1024 KB in 1 s

    // As the runner gives it: the run's fields of the table, and the best size.
    const QJsonObject j = sweepToJson(r);
    EXPECT_EQ(j["best_block_bytes"].toInt(), 512);
    EXPECT_EQ(j["average_kb_per_s"].toInt(), r.averageKBs);
    const QJsonArray steps = j["steps"].toArray();
    ASSERT_EQ(steps.size(), 12);
    const QJsonObject fastest = steps[5].toObject();
    EXPECT_EQ(fastest["block_bytes"].toInt(), 512);
    EXPECT_EQ(fastest["block_size"].toInt(), 512);
    EXPECT_EQ(fastest["blocks"].toInt(), 2048);
    EXPECT_EQ(fastest["kb_per_s"].toInt(), 1024);
    EXPECT_EQ(fastest["total_seconds"].toDouble(), 1.0);
    EXPECT_FALSE(fastest["stopped"].toBool());
    EXPECT_TRUE(fastest["error_code"].isNull());
}

TEST_F(SweepOverRunsTest, FailedStepEndsTheResultWithItsErrorAndNoBestSize)
{
    // The disk is full from the fifth step (256 bytes) on.
    fileCalls().beforeWrite = [this] { return st.config.BlockBytes >= 256 ? ENOSPC : 0; };
    seconds = {{32, 1.0}};
    const SweepResult r = sweeps.sweepBlockSizes();
    EXPECT_EQ(r.end, SweepResult::End::Failed);
    ASSERT_EQ(r.steps.size(), 5u);
    const SweepStep& failed = r.steps.back();
    EXPECT_EQ(failed.blockBytes, 256);
    EXPECT_TRUE(failed.ran);
    EXPECT_GT(failed.ioStatus, 0);
    EXPECT_EQ(failed.record.errorCode, 112);
    EXPECT_FALSE(failed.record.completed);
    // The time the sweep compared: none for the failed run, whose clock
    // reading is the step before's.
    EXPECT_EQ(failed.seconds, 0.0);
    EXPECT_EQ(r.steps[1].seconds, 1.0);
    // The step before the failure was fast, but a sweep that stopped leaves
    // the failed step's size in the fields and reports none as best.
    EXPECT_EQ(r.bestBlockBytes, 0);
    EXPECT_EQ(view.fields[2], QStringLiteral("256"));
    const QJsonObject j = sweepToJson(r);
    EXPECT_TRUE(j["best_block_bytes"].isNull());
    const QJsonObject last = j["steps"].toArray().last().toObject();
    EXPECT_EQ(last["error_code"].toInt(), 112);
    EXPECT_EQ(last["kb_per_s"].toInt(), 0);
    EXPECT_FALSE(last["stopped"].toBool());
    EXPECT_EQ(r.statusText, view.panels[3]);
}

TEST_F(SweepOverRunsTest, StoppedSweepEndsWithTheStepThatWasStopped)
{
    // "Avbryt" during the third step's writes.
    onWrite = [this](int32_t b) {
        if (b == 64)
            st.AbortRequested = true;
    };
    const SweepResult r = sweeps.sweepBlockSizes();
    EXPECT_EQ(r.end, SweepResult::End::Aborted);
    ASSERT_EQ(r.steps.size(), 3u);
    EXPECT_TRUE(r.steps[2].aborted);
    EXPECT_TRUE(r.steps[2].ran);
    EXPECT_FALSE(r.steps[2].record.completed);
    EXPECT_TRUE(r.steps[1].record.completed);
    EXPECT_EQ(r.bestBlockBytes, 0);
    EXPECT_EQ(view.fields[2], QStringLiteral("64"));
    EXPECT_TRUE(sweepToJson(r)["steps"].toArray()[2].toObject()["stopped"].toBool());
}

TEST_F(SweepOverRunsTest, StepWhoseRunIsRefusedShowsNoRecordOfAnEarlierRun)
{
    // A run of 1024 bytes first, then a sweep with "Kontroller data": its
    // 16-byte blocks are refused before the run begins.
    view.fields = {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("1024"), QStringLiteral("1")};
    run.start(prepareTransferRun(view, st));
    ASSERT_TRUE(st.lastRun.completed);
    testsupport::messages().clear();
    st.options.verify = true;
    const SweepResult r = sweeps.sweepBlockSizes();
    EXPECT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(r.end, SweepResult::End::Aborted);
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_FALSE(r.steps[0].ran);
    EXPECT_TRUE(r.steps[0].aborted);
    const QJsonObject step = sweepToJson(r)["steps"].toArray()[0].toObject();
    EXPECT_EQ(step.keys(), (QStringList{QStringLiteral("block_bytes"), QStringLiteral("blocks"),
                                        QStringLiteral("stopped")}));
    EXPECT_EQ(step["block_bytes"].toInt(), 16);
}

}  // namespace
