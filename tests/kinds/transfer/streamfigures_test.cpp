// SPDX-License-Identifier: MIT
// Runs with parallel streams: how the files are dealt, that the streams go
// through each phase together, that stopping one stops all and leaves no
// file, and how their times make the figures.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

#include "kinds/transfer/streamfigures.h"
#include "kinds/transfer/transferrun.h"
#include "support/fakefiles.h"
#include "support/fakehost.h"
#include "support/testsupport.h"

using testsupport::FileLayerScope;
using testsupport::fileCalls;
using testsupport::scratchBase;

TEST(StreamFigures, APhaseSpansFromTheFirstStartToTheLastEnd)
{
    struct Case {
        const char* name;
        std::vector<StreamSpan> spans;
        double seconds;
    };
    const Case cases[] = {
        {"none", {}, 0.0},
        {"one stream", {{5.0, 6.5}}, 1.5},
        {"side by side", {{0.0, 2.0}, {1.0, 3.0}}, 3.0},
        {"one inside another", {{0.0, 4.0}, {0.5, 0.7}, {0.2, 1.0}}, 4.0},
        {"apart, with a gap", {{0.0, 1.0}, {3.0, 4.0}}, 4.0},
        {"the last to start ends first", {{2.0, 2.5}, {1.0, 9.0}}, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(phaseSeconds(c.spans), c.seconds);
    }
}

TEST(StreamFigures, SlowestAndFastestStreamOfTheirBytesAndOwnPhases)
{
    struct Case {
        const char* name;
        std::vector<StreamTally> streams;
        double slowest, fastest;  // MB/s
    };
    const Case cases[] = {
        {"none", {}, 0.0, 0.0},
        // 10 MB in two phases of 1 s: 5 MB/s.
        {"one", {{10'000'000, {{0.0, 1.0}, {1.0, 2.0}}}}, 5.0, 5.0},
        // The time between a stream's phases, waiting for the others, is not its own.
        {"waiting is not counted",
         {{4'000'000, {{0.0, 1.0}, {3.0, 4.0}}}, {4'000'000, {{0.0, 3.0}, {3.0, 4.0}}}},
         1.0,
         2.0},
        {"a stream that spent no time", {{1'000'000, {{2.0, 2.0}}}, {3'000'000, {{0.0, 1.0}}}}, 0.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StreamSpread s = streamSpread(c.streams);
        EXPECT_DOUBLE_EQ(s.slowestMBs, c.slowest);
        EXPECT_DOUBLE_EQ(s.fastestMBs, c.fastest);
    }
}

namespace {

class TransferStreamsTest : public ::testing::Test {
protected:
    void SetUp() override { st.TestTarget = QStringLiteral("/nowhere"); }
    void configure(int files, int blocks, int bytes, int rounds)
    {
        view.fields = {QString::number(files), QString::number(blocks), QString::number(bytes),
                       QString::number(rounds)};
    }
    // "FIL7" of a path.
    static int fileNumber(const std::string& path)
    {
        const auto at = path.rfind("/FIL");
        return at == std::string::npos ? 0 : std::stoi(path.substr(at + 4));
    }
    EngineState st;
    testsupport::FakeHost view;
    TransferRun run{st, view};
};

}  // namespace

// Stream s takes files s, s + N, …: every create and open of a file comes
// from one thread, one per stream, none of them the host's.
TEST_F(TransferStreamsTest, EachFileIsHandledByExactlyOneStream)
{
    struct Case {
        int files, streams, streamsRun;
    };
    for (const Case c : {Case{10, 3, 3}, Case{4, 4, 4}, Case{3, 8, 3}}) {
        SCOPED_TRACE(testing::Message() << c.files << " files, " << c.streams << " streams");
        FileLayerScope layer(/*nullData=*/true);
        std::map<int, std::set<std::thread::id>> threadsOf;
        fileCalls().beforeOpen = [&](const std::string& path, bool) {
            threadsOf[fileNumber(path)].insert(std::this_thread::get_id());
            return 0;
        };
        configure(c.files, 2, 512, 2);
        st.options.streams = c.streams;
        run.start(prepareTransferRun(view, st));
        ASSERT_TRUE(st.lastRun.completed);
        EXPECT_EQ(st.lastRun.options.streams, c.streamsRun);
        ASSERT_EQ(threadsOf.size(), static_cast<std::size_t>(c.files));
        std::set<std::thread::id> streams;
        for (int f = 1; f <= c.files; ++f) {
            ASSERT_EQ(threadsOf[f].size(), 1u) << "FIL" << f;
            const std::thread::id t = *threadsOf[f].begin();
            EXPECT_NE(t, std::this_thread::get_id());
            // The same stream as the file N before it, another than the one before it.
            if (f > c.streamsRun) {
                EXPECT_EQ(t, *threadsOf[f - c.streamsRun].begin()) << "FIL" << f;
            }
            streams.insert(t);
        }
        EXPECT_EQ(streams.size(), static_cast<std::size_t>(c.streamsRun));
        // 2 rounds of create, write, close, open, read, close, and one delete per file.
        EXPECT_EQ(fileCalls().creates, 2 * c.files);
        EXPECT_EQ(fileCalls().opens, 2 * c.files);
        EXPECT_EQ(fileCalls().writes, 2 * 2 * c.files);
        EXPECT_EQ(fileCalls().reads, 2 * 2 * c.files);
        EXPECT_EQ(fileCalls().unlinks, c.files);
        EXPECT_EQ(st.lastRun.bytesWritten, 2 * 2 * 512 * c.files);
    }
}

// The step events, told one at a time: no step of a phase of one stream
// comes before a step of the phase before it of another stream.
TEST_F(TransferStreamsTest, PhasesNeverOverlapAcrossStreams)
{
    for (bool readBack : {true, false}) {
        SCOPED_TRACE(readBack ? "read back" : "not read back");
        FileLayerScope layer(/*nullData=*/true);
        view.clear();
        view.read = readBack;
        view.recordEvents = true;
        configure(9, 3, 512, 3);
        st.options.streams = 4;
        run.start(prepareTransferRun(view, st));
        ASSERT_TRUE(st.lastRun.completed);
        // Phase of each step: 2 per round (write, read), the deletion last.
        static const QRegularExpression stepEvent(QStringLiteral("^(begin|end) (\\w+) (\\d+)"));
        int round = 0, last = -1, steps = 0;
        std::map<QString, int> perKind;
        for (const QString& e : view.events) {
            if (e.startsWith(QStringLiteral("round "))) {
                round = e.mid(6).toInt();
                continue;
            }
            const QRegularExpressionMatch m = stepEvent.match(e);
            if (!m.hasMatch())
                continue;
            const QString kind = m.captured(2);
            int phase;
            if (kind == QStringLiteral("Delete"))
                phase = 2 * 3;
            else if (kind == QStringLiteral("Create") || kind == QStringLiteral("Write") || kind == QStringLiteral("Close"))
                phase = 2 * (round - 1);
            else
                phase = 2 * (round - 1) + 1;
            EXPECT_GE(phase, last) << e.toStdString();
            last = std::max(last, phase);
            ++steps;
            if (m.captured(1) == QStringLiteral("begin"))
                ++perKind[kind];
        }
        EXPECT_EQ(perKind[QStringLiteral("Create")], 27);
        EXPECT_EQ(perKind[QStringLiteral("Write")], 27);
        EXPECT_EQ(perKind[QStringLiteral("Read")], readBack ? 27 : 0);
        EXPECT_EQ(perKind[QStringLiteral("Delete")], 9);
        // Every round was announced once, in order.
        EXPECT_EQ(view.events.filter(QRegularExpression(QStringLiteral("^round "))),
                  (QStringList{QStringLiteral("round 1"), QStringLiteral("round 2"), QStringLiteral("round 3")}));
        // A begin and an end for each step: 3 rounds of 9 files, then 9 deletions.
        EXPECT_EQ(steps, 2 * (3 * 9 * (readBack ? 6 : 3) + 9));
    }
}

// "Avbryt" in the middle of a phase: every stream ends the step it is in
// and begins at most one more, and the run removes every file any stream
// made, on real files.
TEST_F(TransferStreamsTest, AbortStopsEveryStreamAfterItsStepAndRemovesAllFiles)
{
    struct Case {
        const char* name;
        const char* call;  // the call whose n-th one asks to stop
        int nth;
    };
    const Case cases[] = {
        {"in the first writes", "write", 5},
        {"in the reads of round two", "read", 60},
        {"in the creates of round three", "create", 30},
    };
    constexpr int kStreams = 4, kBlocks = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir(scratchBase());
        st.TestTarget = dir.path();
        view.onTarget = [&] { st.TestTarget = dir.path(); };
        FileLayerScope layer;
        configure(12, kBlocks, 4096, 5);
        st.options.streams = kStreams;
        int seen = 0;
        int stepsAt = -1;  // file steps begun (creates, opens, first writes/reads) when asked
        int steps = 0;
        int blocks = 0;
        fileCalls().onCall = [&](const std::string& call) {
            if (call == "create" || call == "open" || call == "unlink")
                ++steps;
            if (call == "write" || call == "read")
                ++blocks;
            if (call == c.call && ++seen == c.nth) {
                st.AbortRequested = true;
                stepsAt = steps;
                blocks = 0;
            }
        };
        run.start(prepareTransferRun(view, st));
        ASSERT_GE(stepsAt, 0);
        EXPECT_FALSE(st.lastRun.completed);
        EXPECT_FALSE(st.lastRun.failed());
        // One more file step per stream at most, and the blocks of the
        // steps they were in.
        EXPECT_LE(steps - stepsAt - fileCalls().unlinks, kStreams);
        EXPECT_LE(blocks, 2 * kStreams * kBlocks);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
        st.AbortRequested = false;
    }
}

// With one stream, or more streams asked for than there are files to deal,
// the run makes the calls it makes without the choice, in their order, and
// tells the same steps.
TEST_F(TransferStreamsTest, OneStreamMakesTheCallsOfARunWithoutStreams)
{
    auto trace = [&](int files, int streams) {
        FileLayerScope layer(/*nullData=*/true);
        fileCalls().trace = true;
        view.clear();
        view.recordEvents = true;
        configure(files, 3, 1024, 2);
        st.options.streams = streams;
        run.start(prepareTransferRun(view, st));
        EXPECT_EQ(st.lastRun.options.streams, 1);
        return std::make_pair(fileCalls().calls, view.events);
    };
    const auto without = trace(3, 1);
    // create×3 write×9 close×3 open×3 read×9 close×3, twice; unlink×3.
    ASSERT_EQ(without.first.size(), 2u * 30 + 3);
    EXPECT_EQ(without.first.front(), "create");
    EXPECT_EQ(without.first.back(), "unlink");
    EXPECT_EQ(trace(3, 1), without);
    const auto oneFile = trace(1, 1);
    EXPECT_EQ(trace(1, 8), oneFile);
}

// Real files, every option that keeps per-stream state: random data from
// one pool, the check of every block, and the block timings, merged.
TEST_F(TransferStreamsTest, StreamsOnRealFilesCheckEveryBlockAndAddUp)
{
    QTemporaryDir dir(scratchBase());
    st.TestTarget = dir.path();
    view.onTarget = [&] { st.TestTarget = dir.path(); };
    configure(8, 16, 4096, 3);
    st.options = RunOptions{};
    st.options.streams = 3;
    st.options.randomData = true;
    st.options.verify = true;
    st.options.blockLatency = true;
    run.start(prepareTransferRun(view, st));
    const ResultRecord& d = st.lastRun;
    ASSERT_TRUE(d.completed) << d.errorText.toStdString();
    EXPECT_EQ(d.options.streams, 3);
    EXPECT_EQ(d.bytesWritten, 8 * 16 * 4096 * 3);
    EXPECT_EQ(d.bytesRead, d.bytesWritten);
    EXPECT_EQ(d.verifiedBlocks, 8 * 16 * 3);
    EXPECT_EQ(d.latency[LatencyKind::Write].count, 8 * 16 * 3);
    EXPECT_EQ(d.latency[LatencyKind::Read].count, 8 * 16 * 3);
    EXPECT_EQ(d.latency[LatencyKind::Create].count, 8 * 3);
    EXPECT_GT(d.writeMBs, 0);
    EXPECT_GT(d.readMBs, 0);
    EXPECT_GT(d.streamSlowestMBs, 0);
    EXPECT_LE(d.streamSlowestMBs, d.streamFastestMBs);
    // Each phase's span holds every stream's part of it: no stream is
    // faster than all of them together.
    EXPECT_LE(d.writeSeconds + d.readSeconds, d.totalSeconds);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A write that fails in round two: the run failed, and none of its figures
// stays, those of the fastest and the slowest stream neither.
TEST_F(TransferStreamsTest, AFailedRunKeepsNoStreamFigures)
{
    FileLayerScope layer(/*nullData=*/true);
    std::atomic<int> writes{0};
    fileCalls().beforeWrite = [&writes] { return ++writes == 40 ? ENOSPC : 0; };
    configure(6, 4, 4096, 2);
    st.options.streams = 3;
    run.start(prepareTransferRun(view, st));
    ASSERT_EQ(view.records.size(), 1u);
    const ResultRecord& r = view.records.front();
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.options.streams, 3);
    EXPECT_EQ(r.rateKBs, 0);
    EXPECT_EQ(r.writeMBs, 0.0);
    EXPECT_EQ(r.streamSlowestMBs, 0.0);
    EXPECT_EQ(r.streamFastestMBs, 0.0);
}
