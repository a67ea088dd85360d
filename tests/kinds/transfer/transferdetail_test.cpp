// SPDX-License-Identifier: MIT
// Where the time of a run goes, and what the options "Tilfeldige testdata"
// and "Les uten hurtigbuffer" change in the calls a run makes.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

#include "kinds/transfer/transferrun.h"
#include "platform/mounts.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"

using testsupport::ClockScope;
using testsupport::FakeClock;
using testsupport::FileLayerScope;
using testsupport::fileCalls;

namespace {

class TransferDetailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        st.TestTarget = QStringLiteral("/nowhere");
        clock.stepPerRead = 10.0;
        configure(2, 3, 1024, 2);
    }
    void configure(int files, int blocks, int bytes, int rounds)
    {
        view.fields = {QString::number(files), QString::number(blocks), QString::number(bytes),
                       QString::number(rounds)};
    }
    // The calls of the run, in order, with each run of one name folded into
    // "name×count".
    static std::vector<std::string> folded(const std::vector<std::string>& calls)
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < calls.size();) {
            std::size_t j = i;
            while (j < calls.size() && calls[j] == calls[i])
                ++j;
            out.push_back(calls[i] + "x" + std::to_string(j - i));
            i = j;
        }
        return out;
    }
    EngineState st;
    testsupport::FakeHost view;
    FakeClock clock;
    ClockScope clockScope{clock};
    TransferRun run{st, view};
};

// Each kind of call takes its own time on the split clock: the figures add
// up the writes, the reads and the file operations apart.
TEST_F(TransferDetailTest, TimeIsSplitIntoWritesReadsAndFileOperations)
{
    FileLayerScope layer(/*nullData=*/true);
    const std::map<std::string, double> cost{{"create", 0.5}, {"open", 0.25}, {"close", 0.125},
                                             {"unlink", 1.0},  {"write", 0.01}, {"read", 0.02},
                                             {"fsync", 2.0}};
    fileCalls().onCall = [&](const std::string& call) {
        if (auto it = cost.find(call); it != cost.end())
            clock.split += it->second;
    };
    for (bool uncached : {false, true}) {
        SCOPED_TRACE(uncached ? "uncached" : "cached");
        st.options.uncached = uncached;
        run.start(prepareTransferRun(view, st));
        const ResultRecord& d = st.lastRun;
        ASSERT_TRUE(d.completed);
        EXPECT_TRUE(d.readBack);
        EXPECT_EQ(d.options.uncached, uncached);
        // 2 rounds × 2 files × 3 blocks of 1024 bytes each way.
        EXPECT_EQ(d.bytesWritten, 12 * 1024);
        EXPECT_EQ(d.bytesRead, 12 * 1024);
        // Uncached, each file's flush is part of writing it.
        EXPECT_NEAR(d.writeSeconds, 12 * 0.01 + (uncached ? 4 * 2.0 : 0.0), 1e-9);
        EXPECT_NEAR(d.readSeconds, 12 * 0.02, 1e-9);
        // 4 creates, 4 opens, 8 closes, 2 deletions.
        EXPECT_NEAR(d.fileOpSeconds, 4 * 0.5 + 4 * 0.25 + 8 * 0.125 + 2 * 1.0, 1e-9);
        // The rate keeps its own span, from the first step to the last.
        EXPECT_DOUBLE_EQ(d.totalSeconds, 10.0);
        // The slowest single step: a deletion, or uncached a file's writes
        // with its flush.
        EXPECT_NEAR(d.longestStepMs, uncached ? 3 * 10.0 + 2000.0 : 1000.0, 1e-6);
        ASSERT_FALSE(view.records.empty());
        const ResultRecord& r = view.records.back();
        EXPECT_EQ(r.rateKBs, st.LastRate);
        EXPECT_DOUBLE_EQ(r.writeMBs, megabytesPerSecond(12 * 1024, d.writeSeconds));
        EXPECT_DOUBLE_EQ(r.readMBs, megabytesPerSecond(12 * 1024, d.readSeconds));
        EXPECT_EQ(r.config.BlockBytes, 1024);
        EXPECT_EQ(r.errorCode, 0);
    }
    EXPECT_EQ(view.records.size(), 2u);
}

TEST_F(TransferDetailTest, WithoutReadBackNothingIsReadAndTheRecordSaysSo)
{
    FileLayerScope layer(/*nullData=*/true);
    view.read = false;
    fileCalls().onCall = [&](const std::string& call) { clock.split += call == "write" ? 0.5 : 0.0; };
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.lastRun.bytesRead, 0);
    EXPECT_EQ(st.lastRun.readSeconds, 0.0);
    EXPECT_NEAR(st.lastRun.writeSeconds, 6.0, 1e-9);
    ASSERT_EQ(view.records.size(), 1u);
    EXPECT_FALSE(view.records[0].readBack);
    EXPECT_EQ(view.records[0].readMBs, 0.0);
}

// With both options off a run makes exactly the calls it always made; each
// option adds its calls in their place and nothing else.
TEST_F(TransferDetailTest, OptionsChangeOnlyTheirOwnCalls)
{
    struct Case {
        const char* name;
        bool uncached;
        bool random;
        int blockBytes;
        std::vector<std::string> round;  // the calls of one round
        bool blockLatency = false;       // timing blocks adds no call
        bool direct = false;
    };
    const std::vector<Case> cases{
        {"both off", false, false, 1024,
         {"createx2", "writex6", "closex2", "openx2", "readx6", "closex2"}},
        {"random data", false, true, 1024,
         {"createx2", "writex6", "closex2", "openx2", "readx6", "closex2"}},
        {"block latency", false, false, 1024,
         {"createx2", "writex6", "closex2", "openx2", "readx6", "closex2"}, true},
        // The flush ends each file's writes; the cache is dropped after each open.
        {"uncached, small blocks", true, false, 1024,
         {"createx2", "writex3", "fsyncx1", "writex3", "fsyncx1", "closex2", "openx1", "fadvisex1", "openx1",
          "fadvisex1", "readx6", "closex2"}},
        // The same at whole pages: one method at every block size.
        {"uncached, whole pages", true, false, 8192,
         {"createx2", "writex3", "fsyncx1", "writex3", "fsyncx1", "closex2", "openx1", "fadvisex1", "openx1",
          "fadvisex1", "readx6", "closex2"}},
        // Direct I/O is its own choice: whole pages go past the cache both ways...
        {"direct, whole pages", false, false, 8192,
         {"create-directx2", "writex6", "closex2", "open-directx2", "readx6", "closex2"}, false, true},
        {"direct, random data", false, true, 4096,
         {"create-directx2", "writex6", "closex2", "open-directx2", "readx6", "closex2"}, false, true},
        {"direct and uncached", true, false, 4096,
         {"create-directx2", "writex3", "fsyncx1", "writex3", "fsyncx1", "closex2", "open-directx1", "fadvisex1",
          "open-directx1", "fadvisex1", "readx6", "closex2"}, false, true},
        // ...and other block sizes go through it as without the choice.
        {"direct, small blocks", false, false, 1000,
         {"createx2", "writex6", "closex2", "openx2", "readx6", "closex2"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLayerScope layer(/*nullData=*/true);
        fileCalls().trace = true;
        configure(2, 3, c.blockBytes, 2);
        st.options.uncached = c.uncached;
        st.options.randomData = c.random;
        st.options.blockLatency = c.blockLatency;
        st.options.direct = c.direct;
        std::vector<bool> aligned;
        fileCalls().onWrite = [&](const void* buf, size_t) {
            aligned.push_back(reinterpret_cast<std::uintptr_t>(buf) % 4096 == 0);
        };
        run.start(prepareTransferRun(view, st));
        std::vector<std::string> expected = c.round;
        expected.insert(expected.end(), c.round.begin(), c.round.end());
        expected.push_back("unlinkx2");
        // Two rounds in a row fold their last close into the next create.
        EXPECT_EQ(folded(fileCalls().calls), folded([&] {
                      std::vector<std::string> flat;
                      for (const std::string& f : expected) {
                          const auto x = f.rfind('x');
                          flat.insert(flat.end(), std::stoul(f.substr(x + 1)), f.substr(0, x));
                      }
                      return flat;
                  }()));
        const bool direct = c.direct && c.blockBytes % 4096 == 0;
        EXPECT_EQ(st.lastRun.directWrite, direct);
        EXPECT_EQ(st.lastRun.directRead, direct);
        // O_DIRECT takes its blocks from whole pages only, random data too.
        if (direct) {
            EXPECT_EQ(std::count(aligned.begin(), aligned.end(), false), 0);
        }
        EXPECT_EQ(st.lastRun.options.randomData, c.random);
        EXPECT_EQ(st.lastRun.latency[LatencyKind::Write].count, c.blockLatency ? 12 : 0);
    }
}

// A clock that makes the k-th operation of each kind take cost(k) µs: the
// figures of every kind are the exact nearest-rank percentiles of those.
TEST_F(TransferDetailTest, EveryKindOfOperationHasItsOwnExactPercentiles)
{
    struct Distribution {
        const char* name;
        double (*cost)(int k);  // µs of the k-th operation of a kind, k from 1
    };
    const Distribution distributions[] = {
        {"constant", [](int) { return 30.0; }},
        {"operation k takes k us", [](int k) { return static_cast<double>(k); }},
        {"one outlier", [](int k) { return k == 3 ? 5000.0 : 10.0; }},
    };
    const std::map<std::string, LatencyKind> kinds{{"create", LatencyKind::Create}, {"open", LatencyKind::Open},
                                                   {"close", LatencyKind::Close},   {"unlink", LatencyKind::Delete},
                                                   {"write", LatencyKind::Write},   {"read", LatencyKind::Read}};
    configure(4, 3, 1024, 2);
    for (bool blocks : {true, false}) {
        for (const Distribution& d : distributions) {
            SCOPED_TRACE(std::string(d.name) + (blocks ? ", blocks timed" : ""));
            FileLayerScope layer(/*nullData=*/true);
            std::map<LatencyKind, std::vector<double>> took;
            fileCalls().onCall = [&](const std::string& call) {
                const auto it = kinds.find(call);
                if (it == kinds.end())
                    return;
                std::vector<double>& times = took[it->second];
                times.push_back(d.cost(static_cast<int>(times.size()) + 1));
                clock.split += times.back() / 1e6;
            };
            st.options.blockLatency = blocks;
            run.start(prepareTransferRun(view, st));
            ASSERT_TRUE(st.lastRun.completed);
            const RunLatency& got = view.records.back().latency;
            // 2 rounds of 4 files: 8 creates and opens, 16 closes, 4 deletions, 24 blocks each way.
            EXPECT_EQ(took[LatencyKind::Close].size(), 16u);
            EXPECT_EQ(took[LatencyKind::Write].size(), 24u);
            for (const auto& [name, kind] : kinds) {
                SCOPED_TRACE(name);
                std::vector<double> v = took[kind];
                const LatencyFigures& f = got[kind];
                if (!blocks && (kind == LatencyKind::Write || kind == LatencyKind::Read)) {
                    EXPECT_EQ(f, LatencyFigures{});
                    continue;
                }
                std::sort(v.begin(), v.end());
                auto rank = [&](double q) { return v[static_cast<std::size_t>(std::ceil(q * v.size())) - 1]; };
                EXPECT_EQ(f.count, static_cast<int64_t>(v.size()));
                EXPECT_EQ(f.p50, rank(0.5));
                EXPECT_EQ(f.p90, rank(0.9));
                EXPECT_EQ(f.p99, rank(0.99));
                EXPECT_EQ(f.p999, rank(0.999));
                EXPECT_EQ(f.max, v.back());
                double sum = 0;
                for (double us : v)
                    sum += us;
                EXPECT_NEAR(f.opsPerSecond, static_cast<double>(v.size()) / (sum / 1e6), 1e-6 * f.opsPerSecond);
            }
        }
    }
}

// Random data: no block of zeros, no two blocks in a row alike, and the
// pool is filled once per run, not per block.
TEST_F(TransferDetailTest, RandomDataIsFilledOncePerRunAndNeverRepeatsABlock)
{
    FileLayerScope layer(/*nullData=*/true);
    configure(3, 50, 4096, 2);
    std::vector<std::vector<unsigned char>> blocks;
    fileCalls().onWrite = [&](const void* b, size_t n) {
        const auto* p = static_cast<const unsigned char*>(b);
        blocks.emplace_back(p, p + n);
    };
    for (bool random : {false, true}) {
        SCOPED_TRACE(random ? "random" : "zeros");
        blocks.clear();
        st.options.randomData = random;
        const int fillsBefore = run.files().randomFills();
        run.start(prepareTransferRun(view, st));
        ASSERT_EQ(blocks.size(), 300u);
        EXPECT_EQ(run.files().randomFills() - fillsBefore, random ? 1 : 0);
        int zeroBlocks = 0, repeats = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            zeroBlocks += std::all_of(blocks[i].begin(), blocks[i].end(), [](unsigned char v) { return v == 0; });
            repeats += i > 0 && blocks[i] == blocks[i - 1];
        }
        EXPECT_EQ(zeroBlocks, random ? 0 : 300);
        EXPECT_EQ(repeats, random ? 0 : 299);
        if (random) {  // two files never hold the same data
            EXPECT_NE(blocks[0], blocks[50]);
        }
    }
}

// On real files, in a folder on disk and on tmpfs (which older kernels
// refuse O_DIRECT on): the uncached run completes and leaves nothing behind.
TEST_F(TransferDetailTest, UncachedRunOnRealFilesCompletesAndCleansUp)
{
    const QString diskBase = QDir::tempPath() + QStringLiteral("/lynXXXXXX");
    for (const QString& base : {diskBase, QStringLiteral("/dev/shm/lynXXXXXX")}) {
        SCOPED_TRACE(base.toStdString());
        QTemporaryDir dir(base);
        if (!dir.isValid())
            continue;
        st.TestTarget = dir.path();
        configure(2, 4, 4096, 2);
        st.options = RunOptions{true, true};
        run.start(prepareTransferRun(view, st));
        EXPECT_EQ(st.IoStatus, 0);
        EXPECT_TRUE(st.lastRun.completed);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        const QString fs = platform::mountOf(dir.path()).fsType;
        ASSERT_FALSE(view.records.empty());
        EXPECT_EQ(view.records.back().fileSystem, fs);
    }
}

TEST_F(TransferDetailTest, FailedRunIsRecordedWithItsErrorAndAbortedRunIsNot)
{
    {
        FileLayerScope layer(/*nullData=*/true);
        fileCalls().beforeWrite = [] { return ENOSPC; };
        run.start(prepareTransferRun(view, st));
    }
    ASSERT_EQ(view.records.size(), 1u);
    EXPECT_GT(view.records[0].errorCode, 0);
    EXPECT_FALSE(view.records[0].errorText.isEmpty());
    EXPECT_EQ(view.records[0].rateKBs, 0);
    {
        FileLayerScope layer(/*nullData=*/true);
        fileCalls().onCall = [&](const std::string& call) {
            if (call == "write")
                st.AbortRequested = true;
        };
        run.start(prepareTransferRun(view, st));
    }
    EXPECT_EQ(view.records.size(), 1u);
}

// An option changed while a run goes on is for the next run: this one
// makes the calls it started with, and its record says what it did.
TEST_F(TransferDetailTest, OptionsChangedDuringARunApplyToTheNext)
{
    FileLayerScope layer(/*nullData=*/true);
    for (const bool startUncached : {false, true}) {
        SCOPED_TRACE(startUncached ? "started uncached" : "started cached");
        st.options.uncached = startUncached;
        int fsyncs = 0;
        fileCalls().onCall = [&](const std::string& call) { fsyncs += call == "fsync"; };
        // Ticked after the first step.
        view.onEvents = [&] { st.options.uncached = !startUncached; };
        run.start(prepareTransferRun(view, st));
        view.onEvents = nullptr;
        // 2 rounds × 2 files, each flushed when the run began uncached.
        EXPECT_EQ(fsyncs, startUncached ? 4 : 0);
        ASSERT_FALSE(view.records.empty());
        EXPECT_EQ(view.records.back().options.uncached, startUncached);
        EXPECT_EQ(st.options.uncached, !startUncached);  // the box's state, for the next run
    }
}

}  // namespace
