// SPDX-License-Identifier: MIT
#include "main/headlesshost.h"

#include <algorithm>
#include <chrono>
#include <sys/stat.h>

#include "platform/clock.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"
#include "platform/recordfile.h"

namespace {

constexpr double kProgressSeconds = 0.1;  // a terminal line is redrawn at most this often

std::size_t index(ConfigField f) { return static_cast<std::size_t>(f); }

}  // namespace

HeadlessHost::HeadlessHost() : run_(state_, *this)
{
    // The fields as the window shows them at start.
    fields_[index(ConfigField::AntFiler)] = QString::number(state_.config.FileCount);
    fields_[index(ConfigField::AntBlokk)] = QString::number(state_.config.BlocksPerFile);
    fields_[index(ConfigField::Blokk)] = QString::number(state_.config.BlockBytes);
    fields_[index(ConfigField::Repeat)] = QString::number(state_.config.RepeatCount);
}

HeadlessHost::~HeadlessHost() { stopWatching(); }

void HeadlessHost::watchForStalls()
{
    if (!progress_ || watcher_.joinable())
        return;
    watcher_ = std::thread([this] {
        std::unique_lock lock(progressLock_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopWatching_; })) {
            const double since = state_.stepEndedAt.load(std::memory_order_acquire);
            const double waited = since >= 0 ? platform::clock().coarseSteadySeconds() - since : 0.0;
            if (waited < kStallSeconds)
                continue;
            const QString text = stallText(waited, stepShown_);
            if (text == stallShown_)
                continue;
            stallShown_ = text;
            std::fprintf(progress_, "\r\033[K%s", text.toLocal8Bit().constData());
            std::fflush(progress_);
            progressShown_ = true;
        }
    });
}

void HeadlessHost::stopWatching()
{
    if (!watcher_.joinable())
        return;
    {
        const std::lock_guard lock(progressLock_);
        stopWatching_ = true;
    }
    wake_.notify_all();
    watcher_.join();
}

void HeadlessHost::setTarget(const QString& folder, const QString& driveText)
{
    target_ = folder;
    driveText_ = driveText;
}

bool HeadlessHost::runExclusive(const std::function<void()>& test)
{
    BusyGuard guard(state_);
    if (!guard.acquired())
        return false;
    runsBegun_ = 0;
    test();
    clearProgress();
    return true;
}

void HeadlessHost::runOnce()
{
    last_ = ResultRecord{};
    filesMade_ = 0;
    steps_ = 0;
    ++runsBegun_;
    // A signal between two runs of a sweep stops it before the next one.
    if (platform::terminationRequested()) {
        state_.AbortRequested = true;
        return;
    }
    run_.start();
    clearProgress();
    if (!last_.completed)
        removeFilesMade();
    if (afterRun_)
        afterRun_();
}

void HeadlessHost::removeFilesMade()
{
    // What a run that stopped early left in the folder: only the files it
    // created, and only while each is still the file it made (a link,
    // folder or file put there meanwhile is not ours to remove).
    run_.files().closeAll();
    for (int n = 1; n <= filesMade_; ++n)
        run_.files().DeleteTestFile(n);
    filesMade_ = 0;
}

void HeadlessHost::eBaneChange()
{
    // As the path box does: the folder without a trailing separator, so
    // that the root gives /FIL1 ….
    QString t = target_;
    if (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    state_.TestTarget = t;
}

QString HeadlessHost::fieldText(ConfigField f) const { return fields_[index(f)]; }

void HeadlessHost::setFieldText(ConfigField f, const QString& text) { fields_[index(f)] = text; }

void HeadlessHost::setStatusPanel(int panel, const QString& text)
{
    if (panel >= 0 && panel <= 3)
        panels_[static_cast<std::size_t>(panel)] = text;
}

void HeadlessHost::runStarted(const RunPlan& plan)
{
    stepsPlanned_ = plan.steps();
    watchForStalls();
}

void HeadlessHost::stepBegun(const RunStep& step)
{
    ++steps_;
    MainHost::stepBegun(step);
    if (progress_) {
        const std::lock_guard lock(progressLock_);
        stepShown_ = panels_[3];
        if (!stallShown_.isEmpty()) {
            stallShown_.clear();
            lastProgress_ = -1;  // the steps' own line again at once
        }
    }
}

void HeadlessHost::stepEnded(const RunStep& step, int code)
{
    if (step.kind == StepKind::Create && code == 0)
        filesMade_ = std::max(filesMade_, static_cast<int>(step.file));
}

QString HeadlessHost::statusPanel(int panel) const
{
    if (panel < 0 || panel > 3)
        return {};
    return panels_[static_cast<std::size_t>(panel)];
}

void HeadlessHost::showByteCount(int panel, int64_t count)
{
    if (panel == 1 || panel == 2)
        panels_[static_cast<std::size_t>(panel)] = QString::number(count);
}

void HeadlessHost::repaintStatus() { showProgress(false); }

void HeadlessHost::processEvents()
{
    // Nothing else waits for this thread; a termination signal is what a
    // step can be stopped by.
    if (platform::terminationRequested())
        state_.AbortRequested = true;
}

void HeadlessHost::pauseCorrection()
{
    // The interval test never runs here, so there is no pause to correct.
    state_.InnTid = platform::timeOfDay(platform::clock().now());
}

void HeadlessHost::showProgress(bool now)
{
    if (!progress_ || steps_ == 0)
        return;
    const std::lock_guard lock(progressLock_);
    const double t = platform::clock().coarseSteadySeconds();
    if (!now && lastProgress_ >= 0 && t - lastProgress_ < kProgressSeconds)
        return;
    lastProgress_ = t;
    const TestConfig& c = state_.config;
    const int64_t total = stepsPlanned_;
    const int64_t done = std::max<int64_t>(steps_ - 1, 0);
    const int percent = total > 0 ? static_cast<int>(std::min<int64_t>(100, done * 100 / total)) : 0;
    QString line;
    if (runsPlanned_ > 1)
        line += QStringLiteral("Kjøring %1 av %2, ").arg(runsBegun_).arg(runsPlanned_);
    line += panels_[0] + QStringLiteral(" av ") + QString::number(c.RepeatCount) + QStringLiteral(": ") + panels_[3]
            + QStringLiteral("  ") + QString::number(percent) + QStringLiteral(" %");
    std::fprintf(progress_, "\r\033[K%s", line.toLocal8Bit().constData());
    std::fflush(progress_);
    progressShown_ = true;
}

void HeadlessHost::clearProgress()
{
    if (!progress_)
        return;
    const std::lock_guard lock(progressLock_);
    if (!progressShown_)
        return;
    std::fputs("\r\033[K", progress_);
    std::fflush(progress_);
    progressShown_ = false;
    lastProgress_ = -1;
}
