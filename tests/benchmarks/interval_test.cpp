// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "benchmarks/interval.h"
#include "benchmarks/ui/intervaltab.h"
#include "support/testsupport.h"

namespace {

// Each run on the fake host stores 100, 101, 102 … as the last rate, so every tick's sample can be
// told apart by its value.
class IntervalTest : public ::testing::Test {
protected:
    IntervalTest()
    {
        view.target = QStringLiteral("E:");
        view.onRun = [this] { st.LastRate = nextRate++; };
    }
    testsupport::FakeHost view;
    // Members are built in the order declared: view first, then st bound to its state, and tab
    // last, after the host it is given.
    EngineState& st = view.st;
    int32_t nextRate = 100;
    IntervalTab tab{view, nullptr};
};

TEST_F(IntervalTest, LabelAndIntervalForEachUnit)
{
    EXPECT_TRUE(tab.IntLabel->text().isEmpty());
    tab.TrackBar1->setValue(7);
    EXPECT_EQ(tab.IntLabel->text(), QStringLiteral("7 minutt"));
    // A slider change while the test is off updates the label only; the interval stays 0.
    EXPECT_EQ(tab.timerInterval(), 0);  // test off: timer stopped
    struct Case { QRadioButton* unit; int pos; qint64 ms; const char* label; };
    // Milliseconds per unit: 40 s is 40000, 5 minutes is 300000, 60 hours is 60 × 3600000 =
    // 216000000.
    const Case cases[] = {
        {tab.bSekund, 40, 40000, "40 sekund"},
        {tab.bMinutt, 5, 300000, "5 minutt"},
        {tab.RadioButton2, 60, 216000000, "60 timer"},
    };
    tab.PulsKnappTest->setChecked(true);
    for (const Case& c : cases) {
        c.unit->setChecked(true);
        tab.TrackBar1->setValue(c.pos);
        tab.TrackBar1Change();
        EXPECT_EQ(tab.IntLabel->text(), QLatin1String(c.label));
        EXPECT_EQ(tab.timerInterval(), c.ms) << c.label;
        EXPECT_EQ(tab.FilTimer->isActive(), true);
    }
    // A position of 0 gives interval 0 and stops the timer even with the test on.
    tab.TrackBar1->setValue(0);
    EXPECT_EQ(tab.timerInterval(), 0);
    EXPECT_FALSE(tab.FilTimer->isActive());
}

TEST_F(IntervalTest, SwitchingOnShowsTheMonitorAndLogsButRunsNothing)
{
    tab.PulsKnappTest->click();
    EXPECT_TRUE(tab.PulsKnappTest->isChecked());
    // Switching on sets the timer to 300000 ms but performs no run: runs stays 0.
    EXPECT_EQ(tab.timerInterval(), 300000);
    EXPECT_EQ(view.monitorShown, 1);
    EXPECT_EQ(view.log, QStringList{QStringLiteral("Starter puls-test på E:")});
    EXPECT_EQ(view.runs, 0);
    tab.PulsKnappTest->click();
    EXPECT_EQ(tab.timerInterval(), 0);
    EXPECT_EQ(view.log.size(), 1);
}

TEST_F(IntervalTest, PresetSetsOneSecondAndTheSmallRun)
{
    tab.PulsKnappClick();
    EXPECT_EQ(st.LastTestId, kTestIntervalPreset);
    EXPECT_TRUE(tab.bSekund->isChecked());
    EXPECT_EQ(tab.TrackBar1->value(), 1);
    EXPECT_EQ(tab.IntLabel->text(), QStringLiteral("1 sekund"));
    // The four fields the preset writes into the host, in field order.
    EXPECT_EQ(view.fields, (std::array<QString, 4>{"1", "256", "4096", "1"}));
    EXPECT_FALSE(tab.FilTimer->isActive());
}

TEST_F(IntervalTest, PauseCorrectionDoublesUpToSixty)
{
    tab.bSekund->setChecked(true);
    tab.TrackBar1->setValue(40);
    tab.PulsKnappTest->click();
    st.UtTid = 0.5L;
    // Times are fractions of a day, so 1.5 s is 1.5/86400; the pause is under two seconds, the
    // slider's 40 doubles to 80 and is held at 60, giving 60000 ms.
    st.InnTid = 0.5L + 1.5L / 86400;  // 1.5 s after the last run ended
    tab.pauseCorrection();
    EXPECT_EQ(tab.TrackBar1->value(), 60);
    EXPECT_EQ(tab.timerInterval(), 60000);
    // A pause of two seconds or more changes nothing; nor does a disabled correction.
    tab.TrackBar1->setValue(10);
    st.InnTid = 0.5L + 2.5L / 86400;
    tab.pauseCorrection();
    EXPECT_EQ(tab.TrackBar1->value(), 10);
    tab.JusterTid->setChecked(false);
    st.InnTid = 0.5L;
    tab.pauseCorrection();
    EXPECT_EQ(tab.TrackBar1->value(), 10);
    // Across midnight the pause is negative, so it counts as short.
    tab.JusterTid->setChecked(true);
    st.UtTid = 0.9999L;
    st.InnTid = 0.0001L;
    tab.pauseCorrection();
    // Doubling 10 gives 20.
    EXPECT_EQ(tab.TrackBar1->value(), 20);
}

TEST_F(IntervalTest, TicksShiftAWindowOfThirtyTwoAndSkipWhileBusy)
{
    st.graph.CurrentSeries = 1;
    // Thirty-three ticks into a window of 32: the first tick's 100 is pushed out, leaving 101
    // (second tick) at index 0 and 132 (the 33rd) at index 31.
    for (int i = 0; i < 33; ++i)
        tab.FilTimerTimer();
    const auto& s = st.graph.SeriesSamples[1];
    EXPECT_EQ(s[0], 101);  // the first tick's 100 dropped out
    EXPECT_EQ(s[31], 132);
    EXPECT_EQ(st.graph.SeriesLastIndex[1], 31);
    EXPECT_EQ(view.graphPaints, 33);
    // A busy engine makes the tick do nothing: no run, no new sample, no repaint.
    st.busy = true;
    tab.FilTimerTimer();
    EXPECT_EQ(view.runs, 33);
    EXPECT_EQ(s[31], 132);
    EXPECT_EQ(view.graphPaints, 33);
}

// The algorithm on its own, with no tab around it.
TEST(Interval, TickRunsAsTheOneTestAndFillsTheCurrentSeries)
{
    testsupport::FakeHost host;
    EngineState& st = host.st;
    Interval interval(st, host);
    bool busyDuringRun = false;
    host.onRun = [&] {
        busyDuringRun = st.busy;
        st.LastRate = 4321;
    };
    st.graph.CurrentSeries = 3;
    // tick() returns true when it performed a run; busy is set for the run and cleared afterwards.
    EXPECT_TRUE(interval.tick());
    EXPECT_TRUE(busyDuringRun);
    EXPECT_FALSE(st.busy);  // the next tick can run
    EXPECT_EQ(st.graph.SeriesSamples[3].back(), 4321);
    // Even the first sample lands at index 31, the end of the window, and the last index is set to
    // 31.
    EXPECT_EQ(st.graph.SeriesLastIndex[3], 31);
    EXPECT_EQ(host.graphPaints, 1);
    EXPECT_EQ(st.graph.SeriesLastIndex[0], 0);  // other series untouched
}

TEST(Interval, PauseUnderTwoSecondsIsShort)
{
    testsupport::FakeHost host;
    Interval interval(host.st, host);
    struct Case { long double seconds; bool shortPause; };
    for (const Case c : {Case{1.999L, true}, Case{2.001L, false}, Case{0.0L, true}, Case{-5.0L, true}}) {
        host.st.UtTid = 0.25L;
        // The limit is two seconds: 1.999 s, zero and a negative pause are short, 2.001 s is not.
        host.st.InnTid = 0.25L + c.seconds / 86400;
        EXPECT_EQ(interval.pauseTooShort(), c.shortPause) << static_cast<double>(c.seconds);
    }
}

}  // namespace
