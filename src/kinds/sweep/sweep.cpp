// SPDX-License-Identifier: MIT
#include "kinds/sweep/sweep.h"

void Sweeps::OptimalKnappClick()
{
    st_.LastTestId = kTestSweep;
    sweep();
}

void Sweeps::sweep()
{
    if (host_.autoMinimise())
        host_.minimiseApplication();
    host_.showBlokktestTab();
    host_.appendLog(QStringLiteral("Test av optimal blokkstørrelse på ") + host_.targetText());
    host_.setFieldText(ConfigField::AntFiler, QStringLiteral("1"));
    host_.setFieldText(ConfigField::Repeat, QStringLiteral("1"));
    st_.WriteByteCount = 0;
    st_.ReadByteCount = 0;
    host_.flushStatus();
    const int item = host_.amountIndex();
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
    for (int32_t b = 16; b < 65536; b *= 2) {
        host_.setFieldText(ConfigField::Blokk, QString::number(b));
        host_.setFieldText(ConfigField::AntBlokk, QString::number(SweepAmount / b));
        host_.runOnce();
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
        --n;
        // Without a step under the time limit there is no best size; the
        // fields then keep the last step's configuration.
        if (bestBlock > 0) {
            host_.setFieldText(ConfigField::AntBlokk, QString::number(SweepAmount / bestBlock));
            host_.setFieldText(ConfigField::Blokk, QString::number(bestBlock));
        }
    }
    const int64_t average = rateSum / kSteps;
    host_.setStatusPanel(3, host_.statusPanel(3) + QStringLiteral("   snitt:") + QString::number(average));
    host_.flushStatus();
    if (host_.autoMinimise())
        host_.restoreApplication();
    host_.repaintGraph();
}

void Sweeps::FullBlokkKnappClick()
{
    st_.LastTestId = kTestEightSweeps;
    const int remembered = st_.graph.CurrentSeries;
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
    const int rememberedItem = host_.amountIndex();
    for (int i = 0; i < MonitorState::kSeries; ++i) {
        st_.graph.CurrentSeries = i;
        host_.setAmountIndex(i);
        sweep();
        host_.repaintGraph();
        if (st_.AbortRequested)
            break;
    }
    host_.setAmountIndex(rememberedItem);
    st_.graph.CurrentSeries = remembered;
}
