// SPDX-License-Identifier: MIT
#include "kinds/sweep/sweep.h"

#include <QJsonArray>
#include <QJsonValue>

#include "engine/resultfields.h"

// Runs the block-size sweep. sweep() sets the manual fields to one file and one round, then for
// each block size writes the block and block-count fields, calls the host's runOnce, and copies
// the rate, time and result code out of the shared EngineState into a SweepStep and into the
// current graph series. The three public entry points set LastTestId and call sweep once, or once
// per series, and then put back the series and amount item they changed. sweepToJson turns the
// returned SweepResult into the runner's JSON.
QJsonObject sweepToJson(const SweepResult& result)
{
    QJsonArray steps;
    for (const SweepStep& step : result.steps) {
        // A step that made no run starts from an empty object, so it carries only its block size,
        // block count and stop flag.
        QJsonObject o = step.ran ? recordToJson(step.record) : QJsonObject{};
        o.insert(QStringLiteral("block_bytes"), step.blockBytes);
        if (!step.ran)
            o.insert(QStringLiteral("blocks"), step.blocks);
        o.insert(QStringLiteral("stopped"), step.aborted);
        steps.append(o);
    }
    QJsonObject o;
    // A best size of 0 means none was chosen, either because the sweep stopped early or because no
    // step took under 400 s, so the key is written as null rather than 0.
    o.insert(QStringLiteral("best_block_bytes"),
             result.bestBlockBytes > 0 ? QJsonValue(result.bestBlockBytes) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("average_kb_per_s"), static_cast<qint64>(result.averageKBs));
    o.insert(QStringLiteral("steps"), steps);
    return o;
}

SweepResult Sweeps::sweepBlockSizes()
{
    st_.LastTestId = kTestSweep;
    return sweep();
}

SweepResult Sweeps::sweep()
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
    // A negative or too-large item keeps SweepAmount as the previous sweep left it.
    const int item = host_.amountIndex();
    if (item >= 0 && item < static_cast<int>(kAmounts.size()))
        SweepAmount = kAmounts[static_cast<std::size_t>(item)];

    SweepResult result;
    result.series = st_.graph.CurrentSeries;
    result.amountBytes = SweepAmount;
    result.steps.reserve(kSteps);

    st_.AbortRequested = false;
    MonitorState& g = st_.graph;
    const auto cs = static_cast<std::size_t>(g.CurrentSeries);
    // Both indexes start at 0 for this series. Because n aliases the last index, each ++n moves
    // the graph's last sample along with the step.
    g.SeriesLastIndex[cs] = 0;
    g.SeriesBestIndex[cs] = 0;
    int& n = g.SeriesLastIndex[cs];  // the step index is the series' last index itself
    long double bestTime = kNoBestTime;
    int32_t bestBlock = 0;
    int bestStep = -1;
    int64_t rateSum = 0;
    bool complete = true;
    // There are twelve steps, 16, 32, … 32768, and 65536 ends the loop. With 1048576 bytes, the
    // first step moves 65536 blocks of 16 bytes and the last moves 32 blocks of 32768.
    for (int32_t b = kFirstBlock; b < 65536; b *= 2) {
        host_.setFieldText(ConfigField::Blokk, QString::number(b));
        host_.setFieldText(ConfigField::AntBlokk, QString::number(SweepAmount / b));
        // A run that is refused before it begins leaves no record of its
        // own; the step must not show the one before it.
        st_.lastRun = ResultRecord{};
        host_.runOnce();
        g.SeriesSamples[cs][static_cast<std::size_t>(n)] = st_.LastRate;

        SweepStep& step = result.steps.emplace_back();
        step.blockBytes = b;
        step.blocks = SweepAmount / b;
        step.rateKBs = st_.LastRate;
        step.ioStatus = st_.IoStatus;
        step.aborted = st_.AbortRequested;
        step.ran = st_.lastRun.start.isValid() || st_.lastRun.errorCode != 0;
        if (step.ran)
            step.record = st_.lastRun;

        // An aborted step's rate is left out of rateSum, while a failed step's rate is added. Both
        // keep seconds at 0 and never become the best.
        if (st_.AbortRequested) {
            complete = false;
            result.end = SweepResult::End::Aborted;
            break;
        }
        rateSum += st_.LastRate;
        if (st_.IoStatus > 0) {
            complete = false;
            result.end = SweepResult::End::Failed;
            break;
        }
        step.seconds = static_cast<double>(st_.totalsec);
        // The test is strictly less than, so a tie keeps the smaller block size found first, and a
        // time of 400 s or more never counts.
        if (st_.totalsec < bestTime) {
            bestTime = st_.totalsec;
            bestBlock = b;
            bestStep = n;
            g.SeriesBestIndex[cs] = n;
        }
        ++n;
    }
    if (complete) {
        // After all twelve steps n is 12, one past the last sample, and this brings it to 11. A
        // stopped sweep leaves n on the step that stopped it, whose sample was stored.
        --n;
        // Without a step under the time limit there is no best size; the
        // fields then keep the last step's configuration.
        if (bestBlock > 0) {
            host_.setFieldText(ConfigField::AntBlokk, QString::number(SweepAmount / bestBlock));
            host_.setFieldText(ConfigField::Blokk, QString::number(bestBlock));
            result.bestBlockBytes = bestBlock;
            result.bestStep = bestStep;
        }
    }
    // The sum is always divided by twelve, even after an early stop: three steps summing 3000 KB/s
    // give 250.
    result.averageKBs = rateSum / kSteps;
    result.statusText = host_.statusPanel(3) + QStringLiteral("   snitt:") + QString::number(result.averageKBs);
    host_.setStatusPanel(3, result.statusText);
    host_.flushStatus();
    if (host_.autoMinimise())
        host_.restoreApplication();
    host_.repaintGraph();
    return result;
}

std::vector<SweepResult> Sweeps::sweepEightTimes()
{
    st_.LastTestId = kTestEightSweeps;
    std::vector<SweepResult> results;
    const int remembered = st_.graph.CurrentSeries;
    for (int i = 0; i < MonitorState::kSeries; ++i) {
        st_.graph.CurrentSeries = i;
        results.push_back(sweep());
        if (st_.AbortRequested)
            break;
    }
    // The caller's series is put back even when an abort ended the loop.
    st_.graph.CurrentSeries = remembered;
    return results;
}

std::vector<SweepResult> Sweeps::sweepEachAmount()
{
    st_.LastTestId = kTestAdvanced;
    std::vector<SweepResult> results;
    const int remembered = st_.graph.CurrentSeries;
    const int rememberedItem = host_.amountIndex();
    for (int i = 0; i < MonitorState::kSeries; ++i) {
        st_.graph.CurrentSeries = i;
        // sweep() reads this item back through amountIndex, so sweep i uses kAmounts[i].
        host_.setAmountIndex(i);
        results.push_back(sweep());
        host_.repaintGraph();
        if (st_.AbortRequested)
            break;
    }
    host_.setAmountIndex(rememberedItem);
    st_.graph.CurrentSeries = remembered;
    return results;
}
