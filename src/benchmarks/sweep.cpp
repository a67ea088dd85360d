/*
 * Runs the block-size sweep. Each step sets the manual fields to one file and one round, a block
 * size b and SweepAmount / b blocks, calls runOnce, and stores st_.LastRate in the current series
 * of the monitor graph at the step's index. The fastest step under kNoBestTime becomes the series'
 * best index and its size is written back to the fields. The two eight-sweep handlers call sweep
 * once per series and restore what they moved; a set AbortRequested ends the sweep and their
 * loops.
 */
#include "benchmarks/sweep.h"

void Sweeps::OptimalKnappClick()
{
    st_.LastTestId = kTestSweep;
    sweep();
}

void Sweeps::sweep()
{
    if (view_.autoMinimise())
        view_.minimiseApplication();
    view_.showBlokktestTab();
    view_.appendLog(QStringLiteral("Test av optimal blokkstørrelse på ") + view_.targetText());
    view_.setFieldText(ConfigField::AntFiler, QStringLiteral("1"));
    view_.setFieldText(ConfigField::Repeat, QStringLiteral("1"));
    st_.WriteByteCount = 0;
    st_.ReadByteCount = 0;
    view_.flushStatus();
    const int item = view_.amountIndex();
    // An item out of range, such as -1 for none, leaves SweepAmount as the previous sweep left it.
    if (item >= 0 && item < static_cast<int>(kAmounts.size()))
        SweepAmount = kAmounts[static_cast<std::size_t>(item)];

    st_.AbortRequested = false;
    MonitorState& g = st_.graph;
    const auto cs = static_cast<std::size_t>(g.CurrentSeries);
    g.SeriesLastIndex[cs] = 0;
    g.SeriesBestIndex[cs] = 0;
    int& n = g.SeriesLastIndex[cs];  // the step index is the series' last index itself
    long double bestTime = kNoBestTime;
    int32_t bestBlock = 0;
    int64_t rateSum = 0;
    bool complete = true;
    // Twelve steps, b = 16, 32, … 32768; with SweepAmount 1048576 the block count goes from 65536
    // down to 32.
    for (int32_t b = 16; b < 65536; b *= 2) {
        view_.setFieldText(ConfigField::Blokk, QString::number(b));
        view_.setFieldText(ConfigField::AntBlokk, QString::number(SweepAmount / b));
        view_.runOnce();
        // The sample is stored before the checks, so an aborted or failed step still leaves its
        // rate in the series, but n is not advanced past it.
        g.SeriesSamples[cs][static_cast<std::size_t>(n)] = st_.LastRate;
        if (st_.AbortRequested) {
            complete = false;
            break;
        }
        rateSum += st_.LastRate;
        if (st_.IoStatus > 0) {
            complete = false;
            break;
        }
        if (st_.totalsec < bestTime) {
            bestTime = st_.totalsec;
            bestBlock = b;
            g.SeriesBestIndex[cs] = n;
        }
        ++n;
    }
    if (complete) {
        // After all twelve steps n has reached 12; stepping back gives 11, the index of the last
        // sample.
        --n;
        // Without a step under the time limit there is no best size; the
        // fields then keep the last step's configuration.
        if (bestBlock > 0) {
            view_.setFieldText(ConfigField::AntBlokk, QString::number(SweepAmount / bestBlock));
            view_.setFieldText(ConfigField::Blokk, QString::number(bestBlock));
        }
    }
    // The sum is always divided by kSteps, whatever number of steps added to it.
    const int64_t average = rateSum / kSteps;
    view_.setStatusPanel(3, view_.statusPanel(3) + QStringLiteral("   snitt:") + QString::number(average));
    view_.flushStatus();
    if (view_.autoMinimise())
        view_.restoreApplication();
    view_.repaintGraph();
}

void Sweeps::FullBlokkKnappClick()
{
    st_.LastTestId = kTestEightSweeps;
    const int remembered = st_.graph.CurrentSeries;
    // CurrentSeries is put back after the loop, whether it ran to the end or stopped on an abort.
    for (int i = 0; i < MonitorState::kSeries; ++i) {
        st_.graph.CurrentSeries = i;
        sweep();
        if (st_.AbortRequested)
            break;
    }
    st_.graph.CurrentSeries = remembered;
}

void Sweeps::MegaKnappClick()
{
    st_.LastTestId = kTestAdvanced;
    const int remembered = st_.graph.CurrentSeries;
    const int rememberedItem = view_.amountIndex();
    for (int i = 0; i < MonitorState::kSeries; ++i) {
        st_.graph.CurrentSeries = i;
        // Series i is swept with amount item i, and the chosen item is restored afterwards.
        view_.setAmountIndex(i);
        sweep();
        view_.repaintGraph();
        if (st_.AbortRequested)
            break;
    }
    view_.setAmountIndex(rememberedItem);
    st_.graph.CurrentSeries = remembered;
}
