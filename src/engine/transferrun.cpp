// SPDX-License-Identifier: MIT
#include "engine/transferrun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/blockcheck.h"
#include "engine/errortexts.h"
#include "engine/offthread.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/mounts.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"
#include "platform/regional.h"

namespace {

// No more files than TestFileSet has slots.
constexpr int32_t kMaxFiles = TestFileSet::kSlots;
constexpr long double kFullBarRate = 10000;  // KB/s above which the bar stays full
constexpr long double kMark10Rate = 2000;    // where "10 mbs" stands when the marks move
constexpr int kFullBar = 380;
constexpr int kRatePerPixel = 125;
constexpr int kBarLeft = 50;
constexpr int kResultLineMax = 255;

QString num(int64_t v) { return QString::number(v); }

// The kind of a step's file operation; the block transfers are timed block
// by block in TestFileSet instead.
constexpr std::optional<LatencyKind> fileOpKind(StepKind kind)
{
    // Write and Read give no kind, so their phases add nothing to a file-operation histogram.
    switch (kind) {
    case StepKind::Create: return LatencyKind::Create;
    case StepKind::Open: return LatencyKind::Open;
    case StepKind::Close:
    case StepKind::CloseRead: return LatencyKind::Close;
    case StepKind::Delete: return LatencyKind::Delete;
    default: return std::nullopt;
    }
}

// Product of the nominal amounts; a count below zero moves nothing.
int64_t bytesPerDirection(const TestConfig& c)
{
    // Multiplies repeats × files × blocks × block size. Overflow gives the largest int64_t. 16 ×
    // 32 × 512 × 1024 = 268,435,456 bytes.
    int64_t total = 1;
    for (int32_t f : {c.RepeatCount, c.FileCount, c.BlocksPerFile, c.BlockBytes}) {
        if (__builtin_mul_overflow(total, static_cast<int64_t>(std::max(f, 0)), &total))
            return std::numeric_limits<int64_t>::max();
    }
    return total;
}

}  // namespace

TransferRun::TransferRun(EngineState& state, RunHost& host)
    : st_(state), host_(host), files_(state, host),
      times_(std::make_unique<std::array<LatencyHistogram, kLatencyKinds>>())
{
}

// nearbyint rounds 2.5 to 2 and 3.5 to 4. Values beyond the int32_t range become its ends.
int32_t TransferRun::roundEven(long double v)
{
    const long double r = std::nearbyint(v);  // default rounding mode: half to even
    if (r >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

QString TransferRun::rateText(long double rate)
{
    return QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(rate)), 20);
}

// Text that does not parse uses the fallback, the result is clamped, and the field is rewritten
// with the value used. For the block field, "abc" becomes 1024 and "0" becomes 1.
int32_t TransferRun::readField(ConfigField f, int32_t fallback, int32_t low, int32_t high)
{
    bool ok = false;
    int32_t v = host_.fieldText(f).trimmed().toInt(&ok);
    if (!ok)
        v = fallback;
    v = std::clamp(v, low, high);
    host_.setFieldText(f, QString::number(v));
    return v;
}

template <typename Op>
bool TransferRun::phase(StepKind kind, Op op, bool checkCreate, double& spent)
{
    const platform::Clock& clk = platform::clock();
    RunStep step{kind, 0, st_.config.FileCount, st_.config.BlockBytes, round_};
    const std::optional<LatencyKind> timed = fileOpKind(kind);
    LatencyHistogram* opTimes = timed ? &times(*timed) : nullptr;
    for (int32_t i = 1; i <= st_.config.FileCount; ++i) {
        step.file = i;
        host_.stepBegun(step);
        // Painting and processEvents happen only on the host's own thread. The worker leaves those
        // to showPendingStatus.
        if (!onWorker_)
            host_.repaintStatus();
        // Only the file operation itself counts towards its kind of time,
        // not the status texts around it.
        const double t0 = clk.splitSeconds();
        op(i);
        // Only op(i) is timed: the host calls around it are outside t0 and the second reading.
        const double took = clk.splitSeconds() - t0;
        spent += took;
        // The stall gap is measured before stepEnded is told, so host time is not counted into the
        // next gap.
        noteStepEnded(step);
        if (opTimes)
            opTimes->add(took);
        // The longest single step of the run, in milliseconds.
        st_.lastRun.longestStepMs = std::max(st_.lastRun.longestStepMs, took * 1000.0);
        host_.stepEnded(step, st_.IoStatus);
        // failure_ keeps the most recent positive code, so a later successful step cannot clear
        // it.
        if (st_.IoStatus > 0)
            failure_ = st_.IoStatus;
        // Only the create phase stops at a failed file. The other phases go on to the last file.
        if (checkCreate && st_.IoStatus > 0)
            return false;
        // On a worker the window's own event loop has kept running meanwhile.
        if (!onWorker_)
            host_.processEvents();
        // Abort is checked after every file, so "Avbryt" stops the phase between two files.
        if (st_.AbortRequested.load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

void TransferRun::noteStepEnded(const RunStep& step)
{
    // The wait is the time since the previous step ended. It is kept only if it is at least
    // kStallSeconds and longer than any earlier wait, together with its step's text.
    const double ended = platform::clock().coarseSteadySeconds();
    const double waited = ended - st_.stepEndedAt.load(std::memory_order_relaxed);
    ResultRecord& r = st_.lastRun;
    if (waited >= kStallSeconds && waited > r.longestStallSeconds) {
        r.longestStallSeconds = waited;
        r.stallStep = stepText(step);
    }
    // The release store publishes the new end time for readers on other threads.
    st_.stepEndedAt.store(ended, std::memory_order_release);
}

void TransferRun::start()
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

    // Preparation.
    st_.AbortRequested = false;
    // Failure codes from a previous run must not carry into this one.
    failure_ = 0;
    transferFailure_ = 0;
    host_.eBaneChange();
    host_.pauseCorrection();
    st_.IoStatus = 0;
    TestConfig& c = st_.config;
    // Counts have no lower bound beyond int32_t. A negative file count or repeat count makes every
    // loop run zero times, and bytesPerDirection then gives 0.
    c.FileCount = readField(ConfigField::AntFiler, 32, kMin, kMaxFiles);
    c.BlocksPerFile = readField(ConfigField::AntBlokk, 512, kMin, kMax);
    c.BlockBytes = readField(ConfigField::Blokk, 1024, 1, TestFileSet::kBufferBytes);
    c.RepeatCount = readField(ConfigField::Repeat, 16, kMin, kMax);
    // Verification needs a block at least as large as its header. Smaller blocks end the run
    // before any file is made.
    if (st_.options.verify && c.BlockBytes < kBlockHeaderBytes) {
        platform::showMessage(blockTooSmallText(c.BlockBytes));
        // No run was made: a sweep or an interval test around it stops here
        // as after "Avbryt", instead of counting the last run's figures again.
        st_.AbortRequested = true;
        return;
    }
    dataFault_.clear();
    ResultRecord& r = st_.lastRun;
    // The record starts empty for every run. It is filled as the run goes, and its figures are
    // kept only when the run completes.
    r = ResultRecord{};
    r.target = st_.TestTarget;
    r.config = c;
    r.options = st_.options;
    // Read-back is sampled here for the start. It is asked again before each read phase and after
    // the steps.
    r.readBack = host_.okLes();
    files_.prepareData(r.options.randomData);
    files_.prepareCheck(r.options.verify);
    for (LatencyHistogram& h : *times_)
        h.clear();
    // With block latency on, each block's time goes into the Write and Read histograms. Otherwise
    // no block is timed.
    if (r.options.blockLatency)
        files_.timeBlocks(&times(LatencyKind::Write), &times(LatencyKind::Read));
    else
        files_.timeBlocks(nullptr, nullptr);
    const platform::Clock& clk = platform::clock();
    clk.prepareSplits();
    st_.starttid = clk.now();
    r.start = platform::fromDateTime(st_.starttid);
    host_.runStarted(RunPlan{c, r.readBack});
    const double steadyStart = clk.steadySeconds();
    // The range area is shown one pixel wide until result() sets it.
    bar_.areaWidth = 1;
    host_.showSpeedBar(bar_);

    double end = steadyStart;
    stepsRunning_ = true;
    bool completed;
    {
        // A target that stops answering holds a step for good; a second
        // Ctrl+C or SIGTERM then ends the program, and says what is left.
        const platform::ForcedQuitScope forcedQuit(leftBehindText());
        // The forced-quit scope lasts only while the file steps run.
        completed = host_.stepsOnWorker() ? stepsOnWorker(end) : steps(end);
    }
    stepsRunning_ = false;
    // A block that was not written or read moved no data: the nominal byte
    // count would give a rate that was never measured.
    if (transferFailure_ > 0)
        completed = false;
    // Bad verified blocks can turn a completed run into an incomplete one here.
    takeBlockChecks(completed);

    if (completed) {
        // The steady clock cannot step backwards, so the time is never negative.
        const double elapsed = end - steadyStart;
        st_.totalsec = elapsed;
        // sumtid is in days: 90 s gives 90 / 86400 ≈ 0.00104, which is added to starttid to get
        // stopptid.
        st_.sumtid = st_.totalsec / (24.0L * 60 * 60);
        st_.stopptid = st_.starttid + st_.sumtid;
        r.completed = true;
        r.readBack = host_.okLes();
        r.totalSeconds = elapsed;
        // Bytes are the nominal amount, not a count of what moved. Reads count the same amount
        // only with read-back.
        r.bytesWritten = bytesPerDirection(st_.config);
        r.bytesRead = r.readBack ? r.bytesWritten : 0;
        result();
    }
    finish(completed);
}

bool TransferRun::steps(double& end)
{
    const TestConfig& c = st_.config;
    TestFileSet& f = files_;
    ResultRecord& d = st_.lastRun;
    double fileOps = 0;
    // Block failures are told apart from failed opens and closes.
    auto transfer = [this](auto op) {
        return [this, op](int i) {
            op(i);
            if (st_.IoStatus > 0)
                transferFailure_ = st_.IoStatus;
        };
    };
    bool completed = true;
    st_.stepEndedAt.store(platform::clock().coarseSteadySeconds(), std::memory_order_release);
    // The loop ends after the first round that does not complete.
    for (round_ = 1; round_ <= c.RepeatCount && completed; ++round_) {
        host_.roundBegun(round_);
        f.setRound(round_);
        if (!onWorker_)
            host_.repaintStatus();
        // && makes each phase run only if the previous one returned true. A failed create skips
        // the writes and closes of that round.
        completed = phase(StepKind::Create, [&](int i) { f.CreateTestFile(i); }, true, fileOps)
                    && phase(StepKind::Write, transfer([&f](int i) { f.WriteTestFile(i); }), false, d.writeSeconds)
                    && phase(StepKind::Close, [&](int i) { f.CloseTestFile(i); }, false, fileOps);
        if (completed)
            d.directWrite = c.FileCount > 0 && f.goesDirect(1);
        // okLes is asked before each read-back phase. Turning it off mid-round skips the phases
        // still to come.
        if (completed && host_.okLes()) {
            completed = phase(StepKind::Open, [&](int i) { f.OpenTestFile(i); }, false, fileOps);
            d.directRead = completed && c.FileCount > 0 && f.goesDirect(1);
        }
        if (completed && host_.okLes())
            completed = phase(StepKind::Read, transfer([&f](int i) { f.ReadTestFile(i); }), false, d.readSeconds);
        if (completed && host_.okLes())
            completed = phase(StepKind::CloseRead, [&](int i) { f.CloseTestFile(i); }, false, fileOps);
    }
    // Round 0 marks the steps of the deletion.
    round_ = 0;
    // Deletion runs only after every round completed.
    if (completed)
        completed = phase(StepKind::Delete, [&](int i) { f.DeleteTestFile(i); }, false, fileOps);
    // -1 marks that no step is running.
    st_.stepEndedAt.store(-1.0, std::memory_order_release);
    d.fileOpSeconds = fileOps;
    // o_direct when file 1 went direct, fsync with the uncached option, page_cache otherwise.
    d.writeMethod = d.directWrite ? QStringLiteral("o_direct")
                    : d.options.uncached ? QStringLiteral("fsync")
                                         : QStringLiteral("page_cache");
    if (d.readBack)
        d.readMethod = d.directRead ? QStringLiteral("o_direct")
                       : d.options.uncached ? QStringLiteral("dropped_pages")
                                            : QStringLiteral("page_cache");
    for (int k = 0; k < kLatencyKinds; ++k)
        d.latency.kinds[static_cast<std::size_t>(k)] = times(static_cast<LatencyKind>(k)).figures();
    end = platform::clock().steadySeconds();
    // The mount is looked up after the steps, from the folder tested.
    d.mount = platform::mountOf(st_.TestTarget);
    return completed;
}

bool TransferRun::stepsOnWorker(double& end)
{
    // The worker makes no call of its own besides the file operations: it
    // leaves its texts with the host, which shows them once per frame.
    bool completed = false;
    // While onWorker_ is set, phase() neither paints nor processes events.
    onWorker_ = true;
    // runOffThread gets the steps, showPendingStatus, and a callback that asks for abort.
    runOffThread([&] { completed = steps(end); }, [this] { host_.showPendingStatus(); },
                 // The application is quitting under us: stop after the step.
                 [this] { st_.AbortRequested = true; });
    onWorker_ = false;
    return completed;
}

QString TransferRun::leftBehindText() const
{
    const int32_t n = st_.config.FileCount;
    // 32 files give "FIL1 … FIL32" and one file gives "FIL1". An empty target is shown as "/".
    const QString files = n > 1 ? QStringLiteral("FIL1 … FIL%1").arg(n) : QStringLiteral("FIL1");
    return QStringLiteral("Testfiler kan være igjen i «%1»: %2")
        .arg(platform::pathText(st_.TestTarget.isEmpty() ? QStringLiteral("/") : st_.TestTarget), files);
}

void TransferRun::result()
{
    // KB per direction, doubled with read-back and capped at the largest int64_t instead of
    // overflowing.
    int64_t kb = bytesPerDirection(st_.config) / 1024;
    if (host_.okLes())
        kb = kb > std::numeric_limits<int64_t>::max() / 2 ? std::numeric_limits<int64_t>::max() : 2 * kb;
    // A run whose clock did not advance has no rate to show.
    const long double rate = st_.totalsec > 0 ? static_cast<long double>(kb) / st_.totalsec : 0.0L;
    st_.LastRate = roundEven(rate);
    const QString text = rateText(rate);
    // For example, 524,288 KB shows as "512 MB overført".
    if (kb > 1024)
        host_.setStatusPanel(3, num(kb / 1024) + QStringLiteral(" MB overført, ") + text + QStringLiteral(" KB sec"));
    else
        host_.setStatusPanel(3, num(kb) + QStringLiteral(" KB overført, ") + text + QStringLiteral(" KB sec"));
    const int64_t mb = kb / 1024;
    host_.setStatusPanel(0, QStringLiteral("FERDIG."));
    updateSpeedBar();
    updateRangeMark();
    host_.showSpeedBar(bar_);

    // The log line repeats the field texts as readField rewrote them, plus the drive box's text.
    if (host_.logg()) {
        const QString two = QStringLiteral("  ");
        const QString line = platform::shortDateText(st_.starttid) + two
                             + platform::longTimeText(st_.starttid) + two
                             + platform::longTimeText(st_.stopptid) + two
                             + platform::longTimeText(st_.sumtid) + two
                             + num(mb) + two + text + two
                             + host_.fieldText(ConfigField::AntFiler) + two
                             + host_.fieldText(ConfigField::Repeat) + two
                             + host_.fieldText(ConfigField::Blokk) + two
                             + host_.fieldText(ConfigField::AntBlokk) + QLatin1Char(' ')
                             + host_.driveBoxText();
        host_.appendLog(platform::ansiText(line, kResultLineMax));
    }
}

void TransferRun::updateSpeedBar()
{
    const int32_t rate = st_.LastRate;
    // Above 10000 KB/s the bar is full (380) and the marks move left. At 26214, bar100 is 10000 /
    // 26214 × 380 ≈ 144.96, which becomes 145, and bar10 is about 28.99, which becomes 29.
    if (rate > kFullBarRate) {
        bar_.bar100 = roundEven(kFullBarRate / rate * kFullBar);
        bar_.bar10 = roundEven(kMark10Rate / rate * kFullBar);
        bar_.bar = kFullBar;
    } else {
        // Below that, integer division applies: 5000 KB/s gives 40 pixels.
        bar_.bar = rate / kRatePerPixel;
    }
}

void TransferRun::updateRangeMark()
{
    // Min and max grow across runs. With Min 5000 and Max 26214, areaLeft is 40 + 50 = 90 and
    // areaWidth is 209 − 90 + 50 = 169.
    if (st_.LastRate > st_.MaxRate)
        st_.MaxRate = st_.LastRate;
    if (st_.LastRate < st_.MinRate)
        st_.MinRate = st_.LastRate;
    bar_.areaLeft = st_.MinRate / kRatePerPixel + kBarLeft;
    bar_.areaWidth = st_.MaxRate / kRatePerPixel - bar_.areaLeft + kBarLeft;
}

void TransferRun::takeBlockChecks(bool& completed)
{
    ResultRecord& r = st_.lastRun;
    // Without verification, neither a tally nor a failure comes from the block checks.
    if (!r.options.verify)
        return;
    const BlockTally& tally = files_.blockTally();
    r.verifiedBlocks = tally.checked();
    if (tally.bad() == 0)
        return;
    completed = false;
    // A mismatch is given its own code only when no write, read or other step failed first.
    if (failure_ == 0) {  // a failed write or read is reported before it
        failure_ = kDataMismatchCode;
        dataFault_ = tally.faultText();
    }
}

QString TransferRun::failureText(int code) const
{
    // The mismatch text from the tally is used only for the mismatch code. Every other code gets
    // its I/O error text.
    return code == kDataMismatchCode && !dataFault_.isEmpty() ? dataFault_ : IoErrorText(code);
}

void TransferRun::finish(bool completed)
{
    // A write or read that failed (a full disk, a lost connection) is not
    // hidden by the closes that succeed after it.
    if (st_.IoStatus == 0 && failure_ > 0)
        st_.IoStatus = failure_;
    const int code = st_.IoStatus;
    // A failure shows the status with its code and adds two log lines: the time and drive, then
    // the code and its text.
    if (code > 0) {
        host_.showIoStatus(code, true, QStringLiteral("Status: (siste feil nr.") + num(code) + QStringLiteral(")"));
        host_.appendLog(platform::dateTimeText(platform::clock().now()) + QStringLiteral(" FEIL på ")
                        + host_.driveBoxText());
        host_.appendLog(QStringLiteral("Feil nr.") + num(code) + QStringLiteral(", ") + failureText(code));
    } else {
        host_.showIoStatus(code, false, QStringLiteral("Status:"));
    }
    host_.repaintStatus();
    st_.UtTid = platform::timeOfDay(platform::clock().now());

    ResultRecord& r = st_.lastRun;
    // A run counts as completed only if it ran its steps and ended with code 0.
    r.completed = completed && code == 0;
    r.fileSystem = r.mount.fsType;
    r.errorCode = code;
    // A failed run keeps no figures: rates, times, byte counts and latencies are zeroed.
    if (code > 0) {
        // A failed run measured nothing worth a figure.
        r.errorText = failureText(code);
        r.rateKBs = 0;
        r.writeMBs = r.readMBs = r.fileOpSeconds = r.totalSeconds = 0;
        r.writeSeconds = r.readSeconds = 0;
        r.bytesWritten = r.bytesRead = 0;
        r.latency = {};
    } else if (r.completed) {
        r.rateKBs = st_.LastRate;
        r.writeMBs = megabytesPerSecond(r.bytesWritten, r.writeSeconds);
        r.readMBs = megabytesPerSecond(r.bytesRead, r.readSeconds);
    }
    // runFinished is reached once per run, on every path through start() after the block-size
    // check.
    host_.runFinished(r);
}
