// SPDX-License-Identifier: MIT
// "Tilfeldig tilgang": the offsets (aligned, inside the file, every block
// in each pass, the same again from the same seed), the queue kept at its
// depth by the ring and by the threads that stand in for it, a run of fixed
// duration or count against the fake clock, the fall back to threads where
// no ring can be had, and the test files gone after an abort or a failure.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/errortexts.h"
#include "kinds/random/randomaccess.h"
#include "support/testsupport.h"

namespace {

using testsupport::ClockScope;
using testsupport::FakeClock;

// ---- The offsets ----------------------------------------------------------

struct SequenceCase {
    int64_t blocks;
    uint64_t seed;
    bool sequential;
};

class OffsetSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(OffsetSequenceTest, EveryPassVisitsEveryBlockOnceInAnOrderTheSeedRepeats)
{
    const SequenceCase c = GetParam();
    const OffsetSequence seq(c.blocks, c.seed, c.sequential);
    const OffsetSequence again(c.blocks, c.seed, c.sequential);
    const auto n = static_cast<uint64_t>(c.blocks);
    std::vector<int64_t> firstPass;
    for (uint64_t pass = 0; pass < 3; ++pass) {
        std::vector<int> hits(static_cast<std::size_t>(c.blocks), 0);
        for (uint64_t i = pass * n; i < (pass + 1) * n; ++i) {
            const int64_t b = seq.block(i);
            ASSERT_GE(b, 0);
            ASSERT_LT(b, c.blocks);
            ASSERT_EQ(b, again.block(i)) << "draw " << i;
            ++hits[static_cast<std::size_t>(b)];
            if (pass == 0)
                firstPass.push_back(b);
        }
        EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), c.blocks) << "pass " << pass;
    }
    if (c.sequential) {
        for (int64_t i = 0; i < c.blocks; ++i)
            EXPECT_EQ(firstPass[static_cast<std::size_t>(i)], i);
    } else if (c.blocks >= 64) {
        // Not the blocks in order, nor the order of another seed.
        int inOrder = 0;
        for (int64_t i = 0; i < c.blocks; ++i)
            inOrder += firstPass[static_cast<std::size_t>(i)] == i;
        EXPECT_LT(inOrder, c.blocks / 8);
        const OffsetSequence other(c.blocks, c.seed + 1);
        int same = 0;
        for (uint64_t i = 0; i < n; ++i)
            same += other.block(i) == firstPass[i];
        EXPECT_LT(same, c.blocks / 8);
        // Consecutive draws jump about: fewer than one in eight is the
        // neighbour of the one before.
        int neighbours = 0;
        for (std::size_t i = 1; i < firstPass.size(); ++i)
            neighbours += std::abs(firstPass[i] - firstPass[i - 1]) == 1;
        EXPECT_LT(neighbours, c.blocks / 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, OffsetSequenceTest,
                         ::testing::Values(SequenceCase{1, 5, false}, SequenceCase{2, 5, false},
                                           SequenceCase{7, 1, false}, SequenceCase{64, 1, false},
                                           SequenceCase{1000, 42, false}, SequenceCase{4097, 3, false},
                                           SequenceCase{262144, 1, false}, SequenceCase{1000, 42, true}));

TEST(OffsetSequenceTest, ReadShareFollowsThePercentAndTheSeed)
{
    const OffsetSequence seq(1 << 16, 9);
    for (const int percent : {0, 1, 30, 70, 100}) {
        int reads = 0;
        for (uint64_t i = 0; i < 20000; ++i)
            reads += seq.reads(i, percent);
        EXPECT_NEAR(reads / 200.0, percent, 1.5) << percent << " %";
    }
    const OffsetSequence same(1 << 16, 9);
    for (uint64_t i = 0; i < 1000; ++i)
        ASSERT_EQ(seq.reads(i, 50), same.reads(i, 50));
}

// ---- A file layer that watches the operations -----------------------------

// Per file descriptor: the operations at once, and what each one saw when
// it began (itself included).
struct Watch {
    std::mutex lock;
    std::map<int, int> now;
    std::map<int, int> most;
    std::map<int, std::vector<int>> seen;
    std::vector<std::pair<int64_t, size_t>> ops;  // offset and size of each timed operation
    std::atomic<int64_t> timed{0};
    // The operation's number, from 1.
    int64_t begin(int fd, int64_t offset, size_t n)
    {
        std::lock_guard<std::mutex> g(lock);
        const int at = ++now[fd];
        most[fd] = std::max(most[fd], at);
        seen[fd].push_back(at);
        ops.emplace_back(offset, n);
        return ++timed;
    }
    void end(int fd)
    {
        std::lock_guard<std::mutex> g(lock);
        --now[fd];
    }
};

class WatchingIo;

// A ring that makes each operation when it is submitted and gives the
// completions back one by one.
class FakeRing : public OpRing {
public:
    FakeRing(const WatchingIo& io, unsigned depth) : io_(io), depth_(static_cast<int>(depth)) {}
    ~FakeRing() override;
    void prepare(const RingOp& op) override;
    int submit() override;
    int reap(RingDone* out, int max) override;

    int most = 0;
    int64_t submits = 0;
    int64_t submitsAtDepth = 0;

private:
    const WatchingIo& io_;
    int depth_;
    std::vector<RingOp> prepared_;
    std::deque<RingDone> done_;
    int inFlight_ = 0;
};

class WatchingIo : public AccessIo {
public:
    int32_t blockBytes = 4096;               // the timed operations' size
    std::chrono::microseconds opTime{0};     // each timed pread/pwrite sleeps this long
    int ringError = 0;                       // rings from ringFailsFrom on fail with this
    int ringFailsFrom = 0;
    bool fakeRings = true;                   // false: the system's rings
    // Called before each timed operation with its number (from 1); a
    // non-zero return fails it with that errno.
    std::function<int(int64_t n, bool write)> before;

    mutable Watch watch;
    mutable std::mutex ringsLock;
    mutable int ringsAsked = 0;
    struct RingFigures {
        int most;
        int64_t submits;
        int64_t atDepth;
    };
    mutable std::vector<RingFigures> ringFigures;  // of each fake ring, once it is gone

    std::unique_ptr<OpRing> makeRing(unsigned depth, int& error) const override
    {
        std::lock_guard<std::mutex> g(ringsLock);
        const int index = ringsAsked++;
        if (ringError != 0 && index >= ringFailsFrom) {
            error = ringError;
            return nullptr;
        }
        if (!fakeRings)
            return AccessIo::makeRing(depth, error);
        error = 0;
        return std::make_unique<FakeRing>(*this, depth);
    }
    // The operation itself; negative errno on failure.
    int operate(int fd, void* buf, size_t n, off_t offset, bool write) const
    {
        if (static_cast<int32_t>(n) == blockBytes) {
            const int64_t number = watch.begin(fd, offset, n);
            const int err = before ? before(number, write) : 0;
            if (opTime.count() > 0)
                std::this_thread::sleep_for(opTime);
            const ssize_t r = err ? -1 : write ? ::pwrite(fd, buf, n, offset) : ::pread(fd, buf, n, offset);
            watch.end(fd);
            if (err)
                return -err;
            return r < 0 ? -errno : static_cast<int>(r);
        }
        const ssize_t r = write ? ::pwrite(fd, buf, n, offset) : ::pread(fd, buf, n, offset);
        return r < 0 ? -errno : static_cast<int>(r);
    }
    ssize_t pread(int fd, void* buf, size_t n, off_t offset) const override
    {
        const int r = operate(fd, buf, n, offset, false);
        if (r < 0) {
            errno = -r;
            return -1;
        }
        return r;
    }
    ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) const override
    {
        const int r = operate(fd, const_cast<void*>(buf), n, offset, true);
        if (r < 0) {
            errno = -r;
            return -1;
        }
        return r;
    }
};

void FakeRing::prepare(const RingOp& op)
{
    EXPECT_LT(inFlight_ + static_cast<int>(prepared_.size()), depth_) << "prepared past the depth";
    prepared_.push_back(op);
}

int FakeRing::submit()
{
    for (const RingOp& op : prepared_) {
        ++inFlight_;
        most = std::max(most, inFlight_);
        done_.push_back({op.tag, io_.operate(op.fd, op.buf, op.bytes, op.offset, op.write)});
    }
    prepared_.clear();
    ++submits;
    submitsAtDepth += inFlight_ == depth_;
    return 0;
}

int FakeRing::reap(RingDone* out, int max)
{
    if (done_.empty() || max < 1)
        return -EIO;  // the run waits for nothing it sent
    out[0] = done_.front();
    done_.pop_front();
    --inFlight_;
    return 1;
}

// What the ring saw, kept when the run lets go of it; a ring that made no
// operation leaves nothing.
FakeRing::~FakeRing()
{
    if (submits == 0)
        return;
    std::lock_guard<std::mutex> g(io_.ringsLock);
    io_.ringFigures.push_back({most, submits, submitsAtDepth});
}

class AccessIoScope {
public:
    explicit AccessIoScope(const AccessIo& io) { setAccessIo(&io); }
    ~AccessIoScope() { setAccessIo(nullptr); }
};

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

AccessOptions smallRun(int threads, int depth, int64_t ops)
{
    AccessOptions o;
    o.fileBytes = 256 * 1024;  // 64 blocks
    o.blockBytes = 4096;
    o.threads = threads;
    o.queueDepth = depth;
    o.ops = ops;
    o.readPercent = 50;
    o.seed = 7;
    return o;
}

// ---- The queue at its depth -----------------------------------------------

struct DepthCase {
    int threads;
    int depth;
    bool ring;  // false: the ring cannot be set up, threads stand in
};

class AccessDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(AccessDepthTest, NeverMoreThanTheDepthInFlightAndTheDepthMostOfTheTime)
{
    const DepthCase c = GetParam();
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    WatchingIo io;
    if (!c.ring) {
        io.ringError = ENOSYS;
        io.opTime = std::chrono::microseconds(300);  // the threads meet inside the calls
    }
    AccessIoScope scope(io);
    const int64_t ops = c.ring ? 3000 : 200 * c.threads * c.depth;
    const ResultRecord r = runAccess(dir.path(), smallRun(c.threads, c.depth, ops));

    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    EXPECT_EQ(r.access.engine, QLatin1String(c.ring ? "io_uring" : "threads"));
    EXPECT_EQ(r.accessOps(), ops);
    EXPECT_EQ(io.watch.timed, ops);
    EXPECT_EQ(io.watch.most.size(), static_cast<std::size_t>(c.threads)) << "one file per thread";
    for (const auto& [fd, most] : io.watch.most)
        EXPECT_LE(most, c.depth) << "fd " << fd;
    // Every operation is one aligned block inside the file.
    for (const auto& [offset, n] : io.watch.ops) {
        ASSERT_EQ(offset % 4096, 0);
        ASSERT_LE(offset + static_cast<int64_t>(n), 256 * 1024);
    }
    if (c.ring) {
        ASSERT_EQ(io.ringFigures.size(), static_cast<std::size_t>(c.threads));
        for (const auto& f : io.ringFigures) {
            EXPECT_EQ(f.most, c.depth);
            EXPECT_GE(static_cast<double>(f.atDepth), 0.9 * static_cast<double>(f.submits));
        }
    } else {
        for (const auto& [fd, seen] : io.watch.seen) {
            const auto atDepth = std::count(seen.begin(), seen.end(), c.depth);
            EXPECT_GE(static_cast<double>(atDepth), 0.5 * static_cast<double>(seen.size())) << "fd " << fd;
        }
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Queues, AccessDepthTest,
                         ::testing::Values(DepthCase{1, 1, true}, DepthCase{1, 8, true}, DepthCase{2, 32, true},
                                           DepthCase{1, 1, false}, DepthCase{1, 4, false}, DepthCase{2, 3, false}));

// ---- Fixed duration and fixed count against the fake clock ---------------

struct SpanCase {
    double duration;
    int64_t ops;
    int64_t counted;  // operations counted
    double seconds;   // the span they are counted over
};

class AccessSpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(AccessSpanTest, CountsTheOperationsOfTheSpanAfterTheRamp)
{
    const SpanCase c = GetParam();
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    WatchingIo io;
    AccessIoScope scope(io);
    FakeClock clock;
    clock.stepPerRead = 0.001;  // each operation: sent at one read, done at the next
    ClockScope clockScope(clock);
    AccessOptions o = smallRun(1, 1, c.ops);
    o.durationSeconds = c.duration;
    o.readPercent = 100;

    const ResultRecord r = runAccess(dir.path(), o);

    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    EXPECT_NEAR(static_cast<double>(r.latency[LatencyKind::Read].count), static_cast<double>(c.counted), 1.0);
    EXPECT_EQ(r.latency[LatencyKind::Write].count, 0);
    EXPECT_NEAR(r.totalSeconds, c.seconds, 0.0021);
    EXPECT_NEAR(r.accessIops(), static_cast<double>(c.counted) / c.seconds, 0.01 * static_cast<double>(c.counted) / c.seconds);
    EXPECT_DOUBLE_EQ(r.latency[LatencyKind::Read].p50, 1000.0);
    EXPECT_DOUBLE_EQ(r.latency[LatencyKind::Read].max, 1000.0);
    EXPECT_EQ(r.bytesRead, r.latency[LatencyKind::Read].count * o.blockBytes);
    // The ramp's operations were made but not counted.
    EXPECT_NEAR(static_cast<double>(r.access.allOps - r.accessOps()), (c.ops > 0 ? 0 : o.rampSeconds() / 0.002), 1.0);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Spans, AccessSpanTest,
                         ::testing::Values(SpanCase{1.0, 0, 500, 1.0}, SpanCase{3.0, 0, 1500, 3.0},
                                           SpanCase{10.0, 300, 300, 0.6}));

// ---- No ring: threads -----------------------------------------------------

TEST(AccessFallbackTest, ThreadsTakeOverWhereARingCannotBeSetUpAndTheResultSaysWhy)
{
    for (const auto& [error, failsFrom] : std::vector<std::pair<int, int>>{{ENOSYS, 0}, {EPERM, 0}, {ENOMEM, 1}}) {
        SCOPED_TRACE(::testing::Message() << "errno " << error << " from ring " << failsFrom);
        QTemporaryDir dir(testsupport::scratchBase());
        ASSERT_TRUE(dir.isValid());
        WatchingIo io;
        io.ringError = error;
        io.ringFailsFrom = failsFrom;
        AccessIoScope scope(io);
        const ResultRecord r = runAccess(dir.path(), smallRun(2, 4, 800));
        ASSERT_TRUE(r.completed) << r.errorText.toStdString();
        EXPECT_EQ(r.access.engine, QStringLiteral("threads"));
        EXPECT_TRUE(r.access.ringNote.contains(QStringLiteral("io_uring"))) << r.access.ringNote.toStdString();
        EXPECT_TRUE(r.access.ringNote.contains(QStringLiteral("8 tråder"))) << r.access.ringNote.toStdString();
        EXPECT_TRUE(io.ringFigures.empty()) << "no fake ring made an operation";
        EXPECT_EQ(r.accessOps(), 800);
        EXPECT_EQ(io.watch.timed, 800);
        EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    }
}

TEST(AccessFallbackTest, TheThreadedFormStartsAtMostItsCapOfThreads)
{
    struct Case {
        int threads, depth, perFile;
    };
    for (const Case c : {Case{1, 1, 1}, Case{1, 256, 256}, Case{4, 256, 256}, Case{8, 256, 128}, Case{64, 256, 16},
                         Case{64, 1, 1}, Case{64, 16, 16}, Case{0, 0, 1}}) {
        AccessOptions o;
        o.threads = c.threads;
        o.queueDepth = c.depth;
        EXPECT_EQ(o.syncThreadsPerFile(), c.perFile) << c.threads << " threads, depth " << c.depth;
    }
    // The note says what was used in place of the depth asked for.
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    WatchingIo io;
    io.ringError = ENOSYS;
    AccessIoScope scope(io);
    AccessOptions o = smallRun(8, 256, 2000);
    const ResultRecord r = runAccess(dir.path(), o);
    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    EXPECT_EQ(r.access.syncPerFile(), 128);
    EXPECT_TRUE(r.access.ringNote.contains(QStringLiteral("1024 tråder, 128 per fil i stedet for kødybde 256")))
        << r.access.ringNote.toStdString();
    EXPECT_EQ(r.accessOps(), 2000);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(AccessFallbackTest, TheSystemRingRunsWhereTheKernelHasOne)
{
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    WatchingIo io;
    io.fakeRings = false;
    AccessIoScope scope(io);
    const ResultRecord r = runAccess(dir.path(), smallRun(2, 16, 2000));
    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    if (r.access.engine == QLatin1String("threads"))
        GTEST_SKIP() << "no io_uring here: " << r.access.ringNote.toStdString();
    EXPECT_TRUE(r.access.ringNote.isEmpty());
    EXPECT_EQ(r.accessOps(), 2000);
    EXPECT_EQ(r.bytesRead + r.bytesWritten, r.accessOps() * 4096);
    EXPECT_GT(r.latency[LatencyKind::Read].count, 800);
    EXPECT_GT(r.latency[LatencyKind::Write].count, 800);
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// ---- Stopping in the middle -----------------------------------------------

struct StopCase {
    const char* name;
    bool ring;
    bool inLayout;  // stopped while the files are laid out, else while timed
    int error;      // 0: "Avbryt"; otherwise the errno an operation fails with
};

class AccessStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(AccessStopTest, EndsSoonAndLeavesNoTestFile)
{
    const StopCase c = GetParam();
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    WatchingIo io;
    if (!c.ring)
        io.ringError = ENOSYS;
    std::atomic<bool> abort{false};
    io.before = [&](int64_t n, bool) {
        if (n == 500 && !c.inLayout) {
            if (c.error)
                return c.error;
            abort = true;
        }
        // Past the stop every operation takes a millisecond, as on a real
        // disk, so that the thread which failed gets the processor to say so
        // even on a loaded machine; without it the others can make a
        // thousand operations on a page cache while it waits its turn.
        if (n > 500 && !c.inLayout)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    AccessIoScope scope(io);
    AccessOptions o = smallRun(3, 8, 0);
    o.durationSeconds = 3600;  // only the stop ends it
    AccessHooks hooks;
    hooks.abort = &abort;
    int layoutChecks = 0;
    std::set<QString> filesSeenInLayout;
    hooks.stopRequested = [&] {
        // While laying out: the third look stops it, with files made.
        if (c.inLayout && io.watch.timed == 0 && ++layoutChecks == 3) {
            for (const QString& f : filesIn(dir.path()))
                filesSeenInLayout.insert(f);
            return true;
        }
        return false;
    };

    const auto began = std::chrono::steady_clock::now();
    const ResultRecord r = runAccess(dir.path(), o, hooks);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    EXPECT_FALSE(r.completed);
    EXPECT_LT(took, 10.0);
    if (c.error) {
        EXPECT_FALSE(r.access.aborted);
        EXPECT_GT(r.errorCode, 0);
        EXPECT_FALSE(r.errorText.isEmpty());
        // Beside them, the file by name and the system's reason.
        EXPECT_TRUE(r.errorDetail.contains(QStringLiteral(" «%1/FIL").arg(dir.path())))
            << r.errorDetail.toStdString();
        EXPECT_TRUE(r.errorDetail.endsWith(QStringLiteral(" mislyktes: ") + IoReasonText(c.error)))
            << r.errorDetail.toStdString();
    } else {
        EXPECT_TRUE(r.access.aborted);
        EXPECT_EQ(r.errorCode, 0);
    }
    if (c.inLayout) {
        EXPECT_FALSE(filesSeenInLayout.empty()) << "stopped before any file was made";
        EXPECT_EQ(io.watch.timed, 0);
    } else {
        EXPECT_GE(io.watch.timed, 500);
        // What was in flight drains; nothing new starts. The slack is for
        // the thread that failed being put off the processor before it
        // can say so (under a thread checker, with eight threads on two
        // processors, the others then make some tens of operations).
        EXPECT_LT(io.watch.timed, 500 + 8 * 8 * 4);
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty()) << filesIn(dir.path()).join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stops, AccessStopTest,
                         ::testing::Values(StopCase{"AbortRing", true, false, 0},
                                           StopCase{"AbortThreads", false, false, 0},
                                           StopCase{"AbortWhileLayingOut", true, true, 0},
                                           StopCase{"DiskFullRing", true, false, ENOSPC},
                                           StopCase{"ReadFailsThreads", false, false, EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the operations run the caller is told the bytes begun, the seconds
// and the share done; a timed run that a stop ends gives the span it
// measured, not the time it was given.
TEST(AccessProgressTest, ToldAsItGoesAndAStoppedRunKeepsTheSpanItMeasured)
{
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    WatchingIo io;
    std::atomic<bool> enough{false};
    io.before = [&](int64_t n, bool) {
        if (n >= 1500)
            enough = true;
        return 0;
    };
    AccessIoScope scope(io);
    FakeClock clock;
    clock.stepPerRead = 0.001;
    ClockScope clockScope(clock);
    AccessOptions o = smallRun(1, 1, 0);
    o.durationSeconds = 3600;  // a ramp of 1 s, then only the stop ends it
    struct Told {
        int64_t bytes;
        double seconds, fraction;
    };
    std::vector<Told> told;
    AccessHooks hooks;
    hooks.stopRequested = [&] { return enough.load(); };
    hooks.progress = [&](int64_t bytes, double seconds, double fraction) { told.push_back({bytes, seconds, fraction}); };

    const ResultRecord r = runAccess(dir.path(), o, hooks);

    EXPECT_TRUE(r.access.aborted);
    EXPECT_GT(r.accessOps(), 0);
    EXPECT_GT(r.totalSeconds, 0.0);
    EXPECT_LT(r.totalSeconds, 60.0);
    EXPECT_GT(r.accessIops(), 0.0);
    ASSERT_FALSE(told.empty());
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].bytes % o.blockBytes, 0);
        EXPECT_GE(told[i].fraction, 0.0);
        EXPECT_LT(told[i].fraction, 0.05);
        if (i > 0) {
            EXPECT_GE(told[i].bytes, told[i - 1].bytes);
            EXPECT_GE(told[i].seconds, told[i - 1].seconds);
        }
    }
    EXPECT_LE(told.back().bytes, (r.access.allOps + 2) * o.blockBytes);  // the one in flight
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// ---- The files ------------------------------------------------------------

TEST(AccessFilesTest, ALinkInThePlaceOfATestFileIsNotFollowedAndALeftoverIsReplaced)
{
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    QTemporaryDir outside(testsupport::scratchBase());
    const QString victim = outside.filePath(QStringLiteral("keep"));
    testsupport::writeBytes(victim, QByteArray("precious"));
    ASSERT_TRUE(QFile::link(victim, dir.filePath(QStringLiteral("FIL2"))));

    const ResultRecord linked = runAccess(dir.path(), smallRun(2, 1, 10));
    EXPECT_FALSE(linked.completed);
    EXPECT_GT(linked.errorCode, 0);
    EXPECT_EQ(linked.errorDetail,
              QStringLiteral("Oppretting av «%1» mislyktes: navnet er en symbolsk lenke").arg(dir.filePath(QStringLiteral("FIL2"))));
    EXPECT_EQ(testsupport::readBytes(victim), QByteArray("precious"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("FIL2")}) << "FIL1 made and removed, the link kept";

    QFile::remove(dir.filePath(QStringLiteral("FIL2")));
    testsupport::writeBytes(dir.filePath(QStringLiteral("FIL1")), QByteArray("left by a killed run"));
    const ResultRecord left = runAccess(dir.path(), smallRun(2, 1, 10));
    EXPECT_TRUE(left.completed) << left.errorText.toStdString();
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(AccessFilesTest, DirectIoOnlyForWholePagesAndTheResultSaysWhy)
{
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    AccessOptions o = smallRun(1, 2, 50);
    o.blockBytes = 512;
    o.direct = true;
    const ResultRecord r = runAccess(dir.path(), o);
    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    EXPECT_FALSE(r.directRead || r.directWrite);
    EXPECT_EQ(r.readMethod, QStringLiteral("page_cache"));
    EXPECT_TRUE(r.access.directNote.contains(QStringLiteral("4096"))) << r.access.directNote.toStdString();
    EXPECT_EQ(r.bytesWritten + r.bytesRead, 50 * 512);
}

}  // namespace
