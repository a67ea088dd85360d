// SPDX-License-Identifier: MIT
#include "cli/headlesshost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sys/stat.h>

#include "engine/resultfields.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"
#include "platform/recordfile.h"

namespace {

constexpr double kProgressSeconds = 0.1;  // a terminal line is redrawn at most this often

// The rate is that of about the last seconds, once half of one has passed.
constexpr double kRateSpan = 3.0;
constexpr double kRateShortest = 0.5;
constexpr double kLeftAfter = 1.0;  // the time left is said from the first second on

// "45 s", "1 min 12 s", "2 t 5 min": whole seconds, rounded up.
QString durationText(double seconds)
{
    const auto s = static_cast<qint64>(std::ceil(std::max(seconds, 0.0)));
    if (s < 60)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 t %2 min").arg(s / 3600).arg(s % 3600 / 60);
}

// Which of moved_ a step's bytes count towards, -1 for neither.
int direction(StepKind kind) { return kind == StepKind::Write ? 0 : kind == StepKind::Read ? 1 : -1; }

}  // namespace

QString progressFigures(double megabytesPerSecond, double secondsLeft, const QLocale& locale)
{
    QString text;
    if (megabytesPerSecond >= 0)
        text += QStringLiteral("  ") + rateTexts(megabytesPerSecond, locale).megabytes;
    if (secondsLeft >= 0)
        text += QStringLiteral("  ca. ") + durationText(secondsLeft) + QStringLiteral(" igjen");
    return text;
}

void ProgressRate::add(double seconds, int64_t bytes)
{
    samples_.emplace_back(seconds, bytes);
    while (samples_.size() > 2 && seconds - samples_[1].first >= kRateSpan)
        samples_.pop_front();
}

QString ProgressRate::text(double seconds, double fraction, const QLocale& locale) const
{
    double rate = -1;
    if (samples_.size() >= 2) {
        const auto& [t0, b0] = samples_.front();
        const auto& [t1, b1] = samples_.back();
        if (t1 - t0 >= kRateShortest && b1 >= b0)
            rate = megabytesPerSecond(b1 - b0, t1 - t0);
    }
    double left = -1;
    if (seconds >= kLeftAfter && fraction > 0 && fraction <= 1)
        left = seconds * (1 - fraction) / fraction;
    return progressFigures(rate, left, locale);
}

HeadlessHost::HeadlessHost() : run_(state_, *this), config_(state_.config) {}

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
    measure_ = RunMeasure{};
    round_ = 0;
    filesMade_ = 0;
    steps_ = 0;
    moved_ = {};
    runStartedAt_ = -1;
    rate_.clear();
    ++runsBegun_;
    // A signal between two runs of a sweep stops it before the next one.
    // The first run begins even so, and stops before its first step, so
    // that what became of it is said.
    if (platform::terminationRequested() && runsBegun_ > 1) {
        state_.AbortRequested = true;
        return;
    }
    // The run's preparation, as the window's: then the plan, from the
    // configuration as it stands.
    state_.AbortRequested = false;
    eBaneChange();
    pauseCorrection();
    state_.IoStatus = 0;
    RunPlan plan;
    plan.folder = state_.TestTarget;
    plan.targetName = driveText_;
    plan.config = config_;
    plan.readBack = readBack_;
    plan.options = state_.options;
    run_.start(plan);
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

int32_t& HeadlessHost::field(ConfigField f)
{
    switch (f) {
    case ConfigField::AntFiler: return config_.FileCount;
    case ConfigField::AntBlokk: return config_.BlocksPerFile;
    case ConfigField::Blokk: return config_.BlockBytes;
    case ConfigField::Repeat: return config_.RepeatCount;
    }
    return config_.FileCount;
}

QString HeadlessHost::fieldText(ConfigField f) const
{
    return QString::number(const_cast<HeadlessHost*>(this)->field(f));
}

void HeadlessHost::setFieldText(ConfigField f, const QString& text)
{
    // As the window's run reads a field: a text that is not a whole number
    // gives the field's default, and the slots and the block buffer bound
    // the file count and the block size.
    static constexpr int32_t kDefault[] = {32, 512, 1024, 16};
    bool ok = false;
    int32_t v = text.trimmed().toInt(&ok);
    if (!ok)
        v = kDefault[static_cast<int>(f)];
    if (f == ConfigField::AntFiler)
        v = std::min(v, kMaxFiles);
    else if (f == ConfigField::Blokk)
        v = std::clamp(v, 1, kMaxBlockBytes);
    field(f) = v;
}

void HeadlessHost::setStatusPanel(int panel, const QString& text)
{
    if (panel >= 0 && panel <= 3)
        panels_[static_cast<std::size_t>(panel)] = text;
}

bool HeadlessHost::phaseReady() { return !platform::terminationRequested(); }

void HeadlessHost::runStarted(const RunPlan& plan)
{
    MainHost::runStarted(plan);
    stepsPlanned_ = plan.steps();
    runStartedAt_ = platform::clock().steadySeconds();
    watchForStalls();
}

void HeadlessHost::roundBegun(int32_t round)
{
    round_ = round;
    MainHost::roundBegun(round);
}

void HeadlessHost::runMeasured(const RunMeasure& m)
{
    measure_ = m;
    MainHost::runMeasured(m);
}

void HeadlessHost::stepBegun(const RunStep& step)
{
    ++steps_;
    if (const int d = direction(step.kind); d >= 0) {
        Moved& m = moved_[static_cast<std::size_t>(d)];
        if (m.busy++ == 0)
            m.since = platform::clock().steadySeconds();
    }
    MainHost::stepBegun(step);
    if (progress_) {
        const std::lock_guard lock(progressLock_);
        stepShown_ = stepText(step);
        if (!stallShown_.isEmpty()) {
            stallShown_.clear();
            lastProgress_ = -1;  // the steps' own line again at once
        }
    }
}

void HeadlessHost::stepEnded(const RunStep& step, int code)
{
    if (const int d = direction(step.kind); d >= 0) {
        Moved& m = moved_[static_cast<std::size_t>(d)];
        if (--m.busy == 0)
            m.seconds += platform::clock().steadySeconds() - m.since;
        if (code == 0)
            m.bytes += static_cast<int64_t>(std::max(state_.config.BlocksPerFile, 0)) * std::max(step.blockBytes, 0);
    }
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

void HeadlessHost::runFinished(const ResultRecord& result)
{
    // The error lines of the log.
    MainHost::runFinished(result);
    last_ = result;
    if (result.completed)
        return;
    // The engine keeps no figures of a run that stopped or failed; what
    // its steps did is still worth saying.
    last_.bytesWritten = moved_[0].bytes;
    last_.writeSeconds = moved_[0].seconds;
    last_.bytesRead = moved_[1].bytes;
    last_.readSeconds = moved_[1].seconds;
    last_.totalSeconds = runStartedAt_ >= 0 ? platform::clock().steadySeconds() - runStartedAt_ : 0.0;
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
    line += roundText(round_) + QStringLiteral(" av ") + QString::number(c.RepeatCount) + QStringLiteral(": ") + stepShown_
            + QStringLiteral("  ") + QString::number(percent) + QStringLiteral(" %");
    if (runStartedAt_ >= 0) {
        const double into = platform::clock().steadySeconds() - runStartedAt_;
        rate_.add(into, moved_[0].bytes + moved_[1].bytes);
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        line += rate_.text(into, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0, loc);
    }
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
