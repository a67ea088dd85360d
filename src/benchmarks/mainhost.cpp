// SPDX-License-Identifier: MIT
#include "benchmarks/mainhost.h"

#include <algorithm>
#include <limits>

#include "platform/clock.h"
#include "platform/regional.h"

namespace {

// Text that does not parse (ok false) takes the fallback, then the value is clamped and written
// back, so the field shows what the run uses. " 2000 " in AntFiler becomes kMaxFiles and "abc" in
// Blokk becomes "1024"; the write-back may raise the field's change handler when the text differs.
int32_t readField(MainHost& host, ConfigField f, int32_t fallback, int32_t low, int32_t high)
{
    bool ok = false;
    int32_t v = host.fieldText(f).trimmed().toInt(&ok);
    if (!ok)
        v = fallback;
    v = std::clamp(v, low, high);
    host.setFieldText(f, QString::number(v));
    return v;
}

}  // namespace

RunPlan prepareTransferRun(MainHost& host, EngineState& st)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    st.AbortRequested = false;
    // eBaneChange sets TestTarget and pauseCorrection sets InnTid before anything reads them;
    // plan.folder below copies TestTarget, so it must follow this call.
    host.eBaneChange();
    host.pauseCorrection();
    st.IoStatus = 0;
    RunPlan plan;
    TestConfig& c = plan.config;
    c.FileCount = readField(host, ConfigField::AntFiler, 32, kMin, kMaxFiles);
    c.BlocksPerFile = readField(host, ConfigField::AntBlokk, 512, kMin, kMax);
    c.BlockBytes = readField(host, ConfigField::Blokk, 1024, 1, kMaxBlockBytes);
    c.RepeatCount = readField(host, ConfigField::Repeat, 16, kMin, kMax);
    plan.folder = st.TestTarget;
    plan.targetName = host.driveBoxText();
    plan.nameFolder = host.driveBoxFolder();
    plan.readBack = host.okLes();
    plan.options = st.options;
    return plan;
}

void MainHost::folderNotLocked(const QString& text) { appendLog(text); }

void MainHost::runStarted(const RunPlan& plan)
{
    (void)plan;
    // The range mark is a pixel wide until the run gives a rate.
    speedBar_.areaWidth = 1;
    showSpeedBar(speedBar_);
}

void MainHost::roundBegun(int32_t round) { setStatusPanel(0, roundText(round)); }

void MainHost::stepBegun(const RunStep& step) { setStatusPanel(3, stepText(step)); }

void MainHost::runMeasured(const RunMeasure& m)
{
    setStatusPanel(3, transferredText(m));
    setStatusPanel(0, QStringLiteral("FERDIG."));
    // The new bar is built from the one last shown and kept in speedBar_, which is what speedBar()
    // returns and what the next run's start narrows back to a one-pixel mark.
    speedBar_ = withRangeMark(speedBarFor(speedBar_, m.lastRate), m.minRate, m.maxRate);
    showSpeedBar(speedBar_);
    if (logg())
        appendLog(resultLine(m, fieldText(ConfigField::AntFiler), fieldText(ConfigField::Repeat),
                             fieldText(ConfigField::Blokk), fieldText(ConfigField::AntBlokk)));
}

void MainHost::runFinished(const ResultRecord& result)
{
    const int code = result.errorCode;
    // Only a positive code counts as an error; zero and negative codes show the plain status label
    // and add nothing to the log.
    if (code > 0) {
        showIoStatus(code, true, QStringLiteral("Status: (siste feil nr.") + QString::number(code) + u')');
        appendLog(platform::dateTimeText(platform::clock().now()) + QStringLiteral(" FEIL på ") + driveBoxText());
        appendLog(QStringLiteral("Feil nr.") + QString::number(code) + QStringLiteral(", ") + result.errorText);
        if (!result.errorDetail.isEmpty())
            appendLog(result.errorDetail);
    } else {
        showIoStatus(code, false, QStringLiteral("Status:"));
    }
    // Paints the status panels after either branch, so the final texts appear at once.
    repaintStatus();
}
