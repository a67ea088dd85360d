// SPDX-License-Identifier: MIT
#include "kinds/transfer/transferrun.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <optional>
#include <thread>
#include <vector>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/blockcheck.h"
#include "engine/errortexts.h"
#include "engine/figures.h"
#include "engine/folderlock.h"
#include "engine/offthread.h"
#include "kinds/transfer/streamfigures.h"
#include "platform/codepage.h"
#include "platform/dosresult.h"
#include "platform/messages.h"
#include "platform/mounts.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"
#include "platform/regional.h"

namespace {

static_assert(kMaxFiles == TestFileSet::kSlots && kMaxBlockBytes == TestFileSet::kBufferBytes);

// Why no test file can be made in `folder`, before one is tried.
struct WriteRefusal {
    int code = 0;  // DOS code, 0 when the folder takes files (or is not there)
    QString text;
};
WriteRefusal writeRefusal(const QString& folder)
{
    const QByteArray native = platform::pathBytes(folder);
    // Only a folder that is there: one that is missing or is something else
    // is told by the first creation, by name.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    if (::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    const int err = errno;
    const QString shown = platform::pathText(folder);
    if (err == EROFS)
        return {platform::dosCodeFromErrno(err),
                QStringLiteral("Mappen «%1» ligger på et skrivebeskyttet filsystem. Velg en mappe du kan skrive i, "
                               "for eksempel en i hjemmemappen din.")
                    .arg(shown)};
    if (err == EACCES || err == EPERM)
        return {platform::dosCodeFromErrno(err),
                QStringLiteral("Du har ikke skrivetilgang til mappen «%1». Velg en mappe du kan skrive i, "
                               "for eksempel en i hjemmemappen din.")
                    .arg(shown)};
    return {};
}

// The kind of a step's file operation; the block transfers are timed block
// by block in TestFileSet instead.
constexpr std::optional<LatencyKind> fileOpKind(StepKind kind)
{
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

bool TransferRun::phaseReady()
{
    if (host_.phaseReady())
        return true;
    st_.AbortRequested = true;
    return false;
}

void TransferRun::noteStep(const RunStep& step, std::optional<LatencyKind> timed, double took, int code,
                           double longestWait)
{
    noteStepEnded(step, longestWait);
    if (timed)
        times(*timed).add(took);
    st_.lastRun.longestStepMs = std::max(st_.lastRun.longestStepMs, took * 1000.0);
    host_.stepEnded(step, code);
}

template <typename Op>
bool TransferRun::phase(StepKind kind, Op op, bool checkCreate, double& spent)
{
    const platform::Clock& clk = platform::clock();
    RunStep step{kind, 0, st_.config.FileCount, st_.config.BlockBytes, round_};
    const std::optional<LatencyKind> timed = fileOpKind(kind);
    for (int32_t i = 1; i <= st_.config.FileCount; ++i) {
        step.file = i;
        host_.stepBegun(step);
        if (!onWorker_)
            host_.repaintStatus();
        // Only the file operation itself counts towards its kind of time,
        // not the status texts around it.
        const double t0 = clk.splitSeconds();
        op(i);
        const double took = clk.splitSeconds() - t0;
        spent += took;
        noteStep(step, timed, took, st_.IoStatus, files_.takeLongestWait());
        if (st_.IoStatus > 0) {
            failure_ = st_.IoStatus;
            failureCause_ = st_.ioFailure;
        }
        if (checkCreate && st_.IoStatus > 0)
            return false;
        // On a worker the window's own event loop has kept running meanwhile.
        if (!onWorker_)
            host_.processEvents();
        if (st_.AbortRequested.load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

void TransferRun::noteStepEnded(const RunStep& step, double longestWait)
{
    // A step is waited for from the last answer on: the end of the step
    // before, or of the last block it moved.
    const double ended = platform::clock().coarseSteadySeconds();
    const double waited = std::max(ended - st_.stepEndedAt.load(std::memory_order_relaxed), longestWait);
    ResultRecord& r = st_.lastRun;
    if (waited >= kStallSeconds && waited > r.longestStallSeconds) {
        r.longestStallSeconds = waited;
        r.stallStep = stepText(step);
    }
    st_.stepEndedAt.store(ended, std::memory_order_release);
}

void TransferRun::start(const RunPlan& plan)
{
    plan_ = plan;
    // The slots and the block buffer bound what a run can take.
    plan_.config.FileCount = std::min(plan_.config.FileCount, kMaxFiles);
    plan_.config.BlockBytes = std::clamp(plan_.config.BlockBytes, 1, kMaxBlockBytes);
    failure_ = 0;
    failureCause_ = {};
    transferFailure_ = 0;
    st_.TestTarget = plan_.folder;
    TestConfig& c = st_.config;
    c = plan_.config;
    if (plan_.options.verify && c.BlockBytes < kBlockHeaderBytes) {
        platform::showMessage(blockTooSmallText(c.BlockBytes));
        // No run was made: a sweep or an interval test around it stops here
        // as after "Avbryt", instead of counting the last run's figures again.
        st_.AbortRequested = true;
        return;
    }
    dataFault_.clear();
    ResultRecord& r = st_.lastRun;
    r = ResultRecord{};
    r.target = st_.TestTarget;
    r.config = c;
    r.options = plan_.options;
    // No more streams than files: a stream without one would only wait.
    r.options.streams = std::clamp(std::min(r.options.streams, std::max(c.FileCount, 1)), 1, kMaxStreams);
    r.readBack = plan_.readBack;
    // No other run may use the folder while this one does: one that does
    // is refused here, before a file is touched.
    FolderLock folderLock(st_.TestTarget);
    refusal_.clear();
    noWrite_.clear();
    laneChecks_.reset();
    if (folderLock.busy()) {
        failure_ = kFolderBusyCode;
        refusal_ = folderBusyText(st_.TestTarget);
        finish(false);
        return;
    }
    if (folderLock.lockError() != 0) {
        // Never without a word: the run goes on, unguarded against another.
        const QString text = folderUnlockableText(st_.TestTarget, folderLock.lockError());
        if (text != unlockableTold_) {
            unlockableTold_ = text;
            host_.folderNotLocked(platform::dateTimeText(platform::clock().now()) + u' ' + text);
        }
    }
    // A folder the user may not make files in is refused before a file is
    // tried, with what to do about it; a folder that is not there is left
    // to the first creation, which tells it.
    if (const WriteRefusal no = writeRefusal(st_.TestTarget.isEmpty() ? QStringLiteral("/") : st_.TestTarget);
        no.code != 0) {
        failure_ = no.code;
        noWrite_ = no.text;
        host_.runRefused(noWrite_);
        finish(false);
        return;
    }
    files_.forgetFiles();
    files_.prepareData(r.options.randomData);
    files_.prepareCheck(r.options.verify);
    for (LatencyHistogram& h : *times_)
        h.clear();
    if (r.options.blockLatency)
        files_.timeBlocks(&times(LatencyKind::Write), &times(LatencyKind::Read));
    else
        files_.timeBlocks(nullptr, nullptr);
    const platform::Clock& clk = platform::clock();
    clk.prepareSplits();
    st_.starttid = clk.now();
    r.start = platform::fromDateTime(st_.starttid);
    host_.runStarted(plan_);
    const double steadyStart = clk.steadySeconds();

    double end = steadyStart;
    stepsRunning_ = true;
    bool completed;
    {
        // A target that stops answering holds a step for good; a second
        // Ctrl+C or SIGTERM then ends the program, and says what is left.
        const platform::ForcedQuitScope forcedQuit(leftBehindText());
        completed = host_.stepsOnWorker() ? stepsOnWorker(end) : steps(end);
    }
    stepsRunning_ = false;
    // The files are gone: the host may update its own files in the folder.
    folderLock.release();
    // A block that was not written or read moved no data: the nominal byte
    // count would give a rate that was never measured.
    if (transferFailure_ > 0)
        completed = false;
    takeBlockChecks(completed);

    if (completed) {
        // The steady clock cannot step backwards, so the time is never negative.
        const double elapsed = end - steadyStart;
        st_.totalsec = elapsed;
        st_.sumtid = st_.totalsec / (24.0L * 60 * 60);
        st_.stopptid = st_.starttid + st_.sumtid;
        r.completed = true;
        r.readBack = host_.okLes();
        r.totalSeconds = elapsed;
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
    if (d.options.streams > 1) {
        completed = laneSteps(fileOps);
    } else {
        for (round_ = 1; round_ <= c.RepeatCount && completed; ++round_) {
            if (!phaseReady()) {
                completed = false;
                break;
            }
            host_.roundBegun(round_);
            f.setRound(round_);
            if (!onWorker_)
                host_.repaintStatus();
            completed = phase(StepKind::Create, [&](int i) { f.CreateTestFile(i); }, true, fileOps)
                        && phase(StepKind::Write, transfer([&f](int i) { f.WriteTestFile(i); }), false, d.writeSeconds)
                        && phase(StepKind::Close, [&](int i) { f.CloseTestFile(i); }, false, fileOps);
            if (completed)
                d.directWrite = c.FileCount > 0 && f.goesDirect(1);
            if (completed && host_.okLes()) {
                completed = phaseReady() && phase(StepKind::Open, [&](int i) { f.OpenTestFile(i); }, false, fileOps);
                d.directRead = completed && c.FileCount > 0 && f.goesDirect(1);
            }
            if (completed && host_.okLes())
                completed = phase(StepKind::Read, transfer([&f](int i) { f.ReadTestFile(i); }), false, d.readSeconds);
            if (completed && host_.okLes())
                completed = phase(StepKind::CloseRead, [&](int i) { f.CloseTestFile(i); }, false, fileOps);
        }
    }
    round_ = 0;
    if (completed && d.options.streams <= 1)
        completed = phaseReady() && phase(StepKind::Delete, [&](int i) { f.DeleteTestFile(i); }, false, fileOps);
    st_.stepEndedAt.store(-1.0, std::memory_order_release);
    d.fileOpSeconds = fileOps;
    d.writeMethod = writeMethodKey(d.directWrite, d.options.uncached);
    if (d.readBack)
        d.readMethod = readMethodKey(d.directRead, d.options.uncached);
    for (int k = 0; k < kLatencyKinds; ++k)
        d.latency.kinds[static_cast<std::size_t>(k)] = times(static_cast<LatencyKind>(k)).figures();
    end = platform::clock().steadySeconds();
    d.mount = platform::mountOf(st_.TestTarget);
    d.share = platform::describeShare(d.mount, st_.TestTarget);
    return completed;
}

namespace {


// How often the streams' step loop looks at the host's events while they
// run on the host's own thread.
constexpr auto kEventsEvery = std::chrono::milliseconds(50);

}  // namespace

// One stream: files first, first + stride, …, in a file set of its own with
// its own result of the last operation, so that nothing of it is shared
// with the other streams while they run.
struct TransferRun::Lane {
    Lane(const EngineState& main, int32_t index, int32_t count) : first(index + 1), stride(count), files(state)
    {
        state.config = main.config;
        state.TestTarget = main.TestTarget;
        state.lastRun.options = main.lastRun.options;
    }
    const int32_t first;
    const int32_t stride;
    EngineState state;
    TestFileSet files;  // shows no bytes: the streams' counts are not told per block
    LatencyHistogram writeTimes;
    LatencyHistogram readTimes;
    std::vector<int32_t> made;  // the files it created, to be removed
    std::vector<int32_t> gone;  // the files it deleted
    StreamTally tally;          // its bytes and the spans of its phases
    std::vector<StreamSpan> writeSpans, readSpans;  // one per round
    double fileOps = 0, writeSeconds = 0, readSeconds = 0;
    int failure = 0;
    platform::IoFailure failureCause;
    int transferFailure = 0;
    bool wentDirectWrite = false, wentDirectRead = false;
};

template <typename Op>
bool TransferRun::lanePhase(Lane& lane, StepKind kind, Op op, bool checkCreate, double& spent)
{
    const platform::Clock& clk = platform::clock();
    RunStep step{kind, 0, st_.config.FileCount, st_.config.BlockBytes, round_};
    const std::optional<LatencyKind> timed = fileOpKind(kind);
    for (int32_t i = lane.first; i <= st_.config.FileCount; i += lane.stride) {
        step.file = i;
        {
            const std::lock_guard lock(hostLock_);
            host_.stepBegun(step);
        }
        const double t0 = clk.splitSeconds();
        op(i);
        const double took = clk.splitSeconds() - t0;
        spent += took;
        const int code = lane.state.IoStatus;
        {
            const std::lock_guard lock(hostLock_);
            noteStep(step, timed, took, code, lane.files.takeLongestWait());
        }
        if (code > 0) {
            lane.failure = code;
            lane.failureCause = lane.state.ioFailure;
        }
        if (checkCreate && code > 0)
            return false;
        // Each stream stops after its step: for "Avbryt", and for a
        // termination signal, which on the host's own thread is only
        // looked at between the waits.
        if (platform::terminationRequested())
            st_.AbortRequested = true;
        if (st_.AbortRequested.load(std::memory_order_relaxed) || lanesStop_.load(std::memory_order_relaxed))
            return false;
    }
    return true;
}

bool TransferRun::laneSteps(double& fileOps)
{
    const TestConfig& c = st_.config;
    ResultRecord& d = st_.lastRun;
    const platform::Clock& clk = platform::clock();
    const int32_t count = d.options.streams;
    const int64_t perFile = static_cast<int64_t>(std::max(c.BlocksPerFile, 0)) * std::max(c.BlockBytes, 0);
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int32_t s = 0; s < count; ++s) {
        auto lane = std::make_unique<Lane>(st_, s, count);
        // The pool is shared; each stream starts at its own place in it.
        lane->files.shareData(files_, static_cast<std::size_t>(s) * 1048573u);
        lane->files.prepareCheck(d.options.verify);
        // Every stream's blocks are answers of the one target.
        lane->files.reportAnswersTo(&st_.stepEndedAt);
        if (d.options.blockLatency)
            lane->files.timeBlocks(&lane->writeTimes, &lane->readTimes);
        lanes.push_back(std::move(lane));
    }

    // Every stream meets the others before each round, between its write
    // and its read phase, and before the deletion. The last one to arrive
    // readies what comes next; once a stream has stopped, the next meeting
    // ends the rounds of all.
    lanesStop_ = false;
    bool readNow = false;
    bool ended = false;  // written by the meetings only, read after them
    int meeting = 0;
    auto next = [&]() noexcept {
        const int at = meeting++;
        const std::lock_guard lock(hostLock_);
        const bool last = at == 2 * std::max(c.RepeatCount, 0);
        if (!lanesStop_.load()) {
            if (at % 2 == 1) {
                readNow = host_.okLes();
                if (readNow && !phaseReady())
                    lanesStop_ = true;
            } else {
                round_ = last ? 0 : at / 2 + 1;
                if (!phaseReady())
                    lanesStop_ = true;
                else if (!last)
                    host_.roundBegun(round_);
            }
        }
        if (lanesStop_.load()) {
            ended = true;
            round_ = 0;
        }
    };
    std::barrier meet(count, next);

    auto body = [&](Lane& l) {
        TestFileSet& f = l.files;
        auto transfer = [&l](auto op) {
            return [&l, op](int i) {
                op(i);
                if (l.state.IoStatus > 0)
                    l.transferFailure = l.state.IoStatus;
            };
        };
        for (int32_t round = 1; round <= c.RepeatCount; ++round) {
            meet.arrive_and_wait();
            if (ended)
                break;
            f.setRound(round);
            double t0 = clk.splitSeconds();
            auto create = [&](int i) {
                f.CreateTestFile(i);
                if (round == 1 && l.state.IoStatus == 0)
                    l.made.push_back(i);
            };
            bool ok = lanePhase(l, StepKind::Create, create, true, l.fileOps)
                      && lanePhase(l, StepKind::Write, transfer([&f](int i) { f.WriteTestFile(i); }), false,
                                   l.writeSeconds)
                      && lanePhase(l, StepKind::Close, [&](int i) { f.CloseTestFile(i); }, false, l.fileOps);
            l.writeSpans.push_back({t0, clk.splitSeconds()});
            l.wentDirectWrite = f.goesDirect(l.first);
            if (!ok)
                lanesStop_ = true;
            meet.arrive_and_wait();
            if (ended)
                break;
            if (!readNow)
                continue;
            t0 = clk.splitSeconds();
            ok = lanePhase(l, StepKind::Open, [&](int i) { f.OpenTestFile(i); }, false, l.fileOps);
            l.wentDirectRead = ok && f.goesDirect(l.first);
            ok = ok && lanePhase(l, StepKind::Read, transfer([&f](int i) { f.ReadTestFile(i); }), false, l.readSeconds)
                 && lanePhase(l, StepKind::CloseRead, [&](int i) { f.CloseTestFile(i); }, false, l.fileOps);
            l.readSpans.push_back({t0, clk.splitSeconds()});
            if (!ok)
                lanesStop_ = true;
        }
        meet.arrive_and_wait();
        if (!ended)
            (void)lanePhase(l, StepKind::Delete,
                            [&](int i) {
                                f.DeleteTestFile(i);
                                l.gone.push_back(i);
                            },
                            false, l.fileOps);
        // A stream that stopped early leaves nothing behind: what it made
        // and has not deleted goes now, without steps of its own.
        f.closeAll();
        for (const int32_t i : l.made)
            if (std::find(l.gone.begin(), l.gone.end(), i) == l.gone.end())
                f.DeleteTestFile(i);
    };

    std::mutex doneLock;
    std::condition_variable doneWake;
    int running = count;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (const std::unique_ptr<Lane>& lane : lanes)
        threads.emplace_back([&, l = lane.get()] {
            body(*l);
            const std::lock_guard lock(doneLock);
            --running;
            doneWake.notify_all();
        });
    {
        // On the host's own thread its events go on while the streams run.
        std::unique_lock lock(doneLock);
        while (running > 0) {
            if (onWorker_) {
                doneWake.wait(lock, [&] { return running == 0; });
                break;
            }
            if (doneWake.wait_for(lock, kEventsEvery, [&] { return running == 0; }))
                break;
            lock.unlock();
            {
                const std::lock_guard host(hostLock_);
                host_.processEvents();
                host_.repaintStatus();
            }
            lock.lock();
        }
    }
    for (std::thread& t : threads)
        t.join();

    // What the streams measured, together.
    bool completed = !lanesStop_.load();
    std::vector<StreamTally> tallies;
    Checks checks;
    const std::size_t rounds = lanes.front()->writeSpans.size();
    for (std::size_t r = 0; r < rounds; ++r) {
        std::vector<StreamSpan> w, rd;
        for (const std::unique_ptr<Lane>& l : lanes) {
            if (r < l->writeSpans.size())
                w.push_back(l->writeSpans[r]);
            if (r < l->readSpans.size())
                rd.push_back(l->readSpans[r]);
        }
        d.writeSeconds += phaseSeconds(w);
        d.readSeconds += phaseSeconds(rd);
    }
    d.directWrite = d.directRead = true;
    for (const std::unique_ptr<Lane>& l : lanes) {
        fileOps += l->fileOps;
        if (l->failure > 0 && failure_ == 0) {
            failure_ = l->failure;
            failureCause_ = l->failureCause;
        }
        if (l->transferFailure > 0 && transferFailure_ == 0)
            transferFailure_ = l->transferFailure;
        d.directWrite = d.directWrite && l->wentDirectWrite;
        d.directRead = d.directRead && l->wentDirectRead;
        times(LatencyKind::Write).merge(l->writeTimes);
        times(LatencyKind::Read).merge(l->readTimes);
        const BlockTally& t = l->files.blockTally();
        checks.checked += t.checked();
        if (t.bad() > 0 && checks.bad == 0)
            checks.fault = t.faultText();
        checks.bad += t.bad();
        StreamTally tally;
        const int64_t files = static_cast<int64_t>(l->made.size());
        tally.bytes = files * perFile * static_cast<int64_t>(l->writeSpans.size() + l->readSpans.size());
        tally.spans = l->writeSpans;
        tally.spans.insert(tally.spans.end(), l->readSpans.begin(), l->readSpans.end());
        tallies.push_back(std::move(tally));
    }
    if (d.options.verify)
        laneChecks_ = checks;
    const StreamSpread spread = streamSpread(tallies);
    d.streamSlowestMBs = spread.slowestMBs;
    d.streamFastestMBs = spread.fastestMBs;
    // The run's own result of the last operation is the streams' first failure.
    st_.IoStatus = 0;
    return completed;
}

bool TransferRun::stepsOnWorker(double& end)
{
    // The worker makes no call of its own besides the file operations: it
    // leaves its texts with the host, which shows them once per frame.
    bool completed = false;
    onWorker_ = true;
    runOffThread([&] { completed = steps(end); }, [this] { host_.showPendingStatus(); },
                 // The application is quitting under us: stop after the step.
                 [this] { st_.AbortRequested = true; });
    onWorker_ = false;
    return completed;
}

QString TransferRun::leftBehindText() const
{
    const int32_t n = st_.config.FileCount;
    const QString files = n > 1 ? QStringLiteral("FIL1 … FIL%1").arg(n) : QStringLiteral("FIL1");
    return QStringLiteral("Testfiler kan være igjen i «%1»: %2")
        .arg(platform::pathText(st_.TestTarget.isEmpty() ? QStringLiteral("/") : st_.TestTarget), files);
}

void TransferRun::result()
{
    // With read-back the data is counted twice: written and read back.
    const int64_t bytes = bytesPerDirection(st_.config);
    const int64_t kb = wholeKilobytes(bytes, host_.okLes() ? bytes : 0);
    // A run whose clock did not advance has no rate to show.
    const long double rate = exactKilobytesPerSecond(kb, st_.totalsec);
    st_.LastRate = roundEven(rate);
    if (st_.LastRate > st_.MaxRate)
        st_.MaxRate = st_.LastRate;
    if (st_.LastRate < st_.MinRate)
        st_.MinRate = st_.LastRate;
    RunMeasure m;
    m.kb = kb;
    m.rate = rate;
    m.lastRate = st_.LastRate;
    m.minRate = st_.MinRate;
    m.maxRate = st_.MaxRate;
    m.starttid = st_.starttid;
    m.stopptid = st_.stopptid;
    m.sumtid = st_.sumtid;
    m.target = resultTargetText();
    host_.runMeasured(m);
}

void TransferRun::takeBlockChecks(bool& completed)
{
    ResultRecord& r = st_.lastRun;
    if (!r.options.verify)
        return;
    const BlockTally& tally = files_.blockTally();
    r.verifiedBlocks = laneChecks_ ? laneChecks_->checked : tally.checked();
    if ((laneChecks_ ? laneChecks_->bad : tally.bad()) == 0)
        return;
    completed = false;
    if (failure_ == 0) {  // a failed write or read is reported before it
        failure_ = kDataMismatchCode;
        dataFault_ = laneChecks_ ? laneChecks_->fault : tally.faultText();
    }
}

QString TransferRun::resultTargetText() const
{
    const QString folder = st_.TestTarget.isEmpty() ? QStringLiteral("/") : st_.TestTarget;
    QString shown = plan_.nameFolder;
    if (shown.isEmpty())
        shown = st_.lastRun.mount.mountPoint;
    auto same = [](const QString& path) {
        const QString c = platform::canonicalPath(path);
        return c.isEmpty() ? path : c;
    };
    if (!shown.isEmpty() && same(folder) == same(shown))
        return plan_.targetName;
    return platform::pathText(folder);
}

QString TransferRun::failureText(int code) const
{
    if (code == kFolderBusyCode && !refusal_.isEmpty())
        return refusal_;
    return code == kDataMismatchCode && !dataFault_.isEmpty() ? dataFault_ : IoErrorText(code);
}

QString TransferRun::failureDetail(int code) const
{
    // The folder in use and a block read back wrong are told in full by
    // their own texts.
    if (code == kFolderBusyCode || code == kDataMismatchCode || code != failure_)
        return {};
    // A folder refused before any file was made: which, and what to do.
    if (!noWrite_.isEmpty())
        return noWrite_;
    return IoFailureText(failureCause_, st_.lastRun.mount.fsType);
}

void TransferRun::finish(bool completed)
{
    // A write or read that failed (a full disk, a lost connection) is not
    // hidden by the closes that succeed after it.
    if (st_.IoStatus == 0 && failure_ > 0)
        st_.IoStatus = failure_;
    const int code = st_.IoStatus;
    st_.UtTid = platform::timeOfDay(platform::clock().now());

    ResultRecord& r = st_.lastRun;
    r.completed = completed && code == 0;
    r.fileSystem = r.mount.fsType;
    r.errorCode = code;
    if (code > 0) {
        // A failed run measured nothing worth a figure.
        r.errorText = failureText(code);
        r.errorDetail = failureDetail(code);
        clearFigures(r);
    } else if (r.completed) {
        r.rateKBs = st_.LastRate;
        r.writeMBs = megabytesPerSecond(r.bytesWritten, r.writeSeconds);
        r.readMBs = megabytesPerSecond(r.bytesRead, r.readSeconds);
    }
    host_.runFinished(r);
}
