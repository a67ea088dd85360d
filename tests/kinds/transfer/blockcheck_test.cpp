// SPDX-License-Identifier: MIT
// "Kontroller data": every block read back is checked against the header it
// was written with; a block that is damaged, misplaced, or left from an
// earlier round or run fails the run with its own error, naming the file,
// the block and the byte. Off, a run writes what it always wrote.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

#include "engine/blockcheck.h"
#include "kinds/transfer/transferrun.h"
#include "support/fakefiles.h"
#include "support/fakehost.h"
#include "support/testsupport.h"

using testsupport::ClockScope;
using testsupport::FakeClock;
using testsupport::FileLayerScope;
using testsupport::fileCalls;

namespace {

constexpr int kBlock = 4096;

class BlockCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        st.TestTarget = QStringLiteral("/nowhere");
        clock.stepPerRead = 10.0;
        configure(3, 4, kBlock, 2);
        testsupport::messages().clear();
    }
    void configure(int files, int blocks, int bytes, int rounds)
    {
        view.fields = {QString::number(files), QString::number(blocks), QString::number(bytes),
                       QString::number(rounds)};
    }
    static std::string path(int file) { return "/nowhere/FIL" + std::to_string(file); }
    EngineState st;
    testsupport::FakeHost view;
    FakeClock clock;
    ClockScope clockScope{clock};
    TransferRun run{st, view};
};

// A clean run checks every block it reads back and says how many.
TEST_F(BlockCheckTest, CleanRunVerifiesEveryBlock)
{
    for (bool random : {false, true}) {
        SCOPED_TRACE(random ? "random data" : "zeros");
        FileLayerScope layer(/*nullData=*/false, /*memoryFiles=*/true);
        st.options = RunOptions{random, false, true};
        view.records.clear();
        run.start(prepareTransferRun(view, st));
        ASSERT_EQ(view.records.size(), 1u);
        const ResultRecord& r = view.records[0];
        EXPECT_TRUE(r.completed);
        EXPECT_EQ(r.errorCode, 0);
        EXPECT_TRUE(r.options.verify);
        EXPECT_EQ(r.verifiedBlocks, 3 * 4 * 2);
        EXPECT_GT(r.rateKBs, 0);
        EXPECT_TRUE(fileCalls().contents.empty());  // the files are gone
    }
}

// On real files, cached and uncached (whole pages go past the cache with
// O_DIRECT into the check's own aligned block), on disk and on tmpfs.
TEST_F(BlockCheckTest, CleanRunOnRealFilesVerifiesEveryBlock)
{
    for (const QString& base : {QDir::tempPath() + QStringLiteral("/lynXXXXXX"), QStringLiteral("/dev/shm/lynXXXXXX")}) {
        for (bool uncached : {false, true}) {
            SCOPED_TRACE(base.toStdString() + (uncached ? " uncached" : " cached"));
            QTemporaryDir dir(base);
            if (!dir.isValid())
                continue;
            st.TestTarget = dir.path();
            st.options = RunOptions{true, uncached, true};
            run.start(prepareTransferRun(view, st));
            EXPECT_EQ(st.IoStatus, 0);
            EXPECT_TRUE(st.lastRun.completed);
            EXPECT_EQ(st.lastRun.verifiedBlocks, 3 * 4 * 2);
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        }
    }
}

// What a read brings instead of the block written, and what the check says
// of it. Each case spoils what it spoils of file 2, block 1 in the second
// round, or of every block of file 3 there.
TEST_F(BlockCheckTest, WrongDataReadBackFailsTheRunNamingFileBlockByteAndKind)
{
    using Spoil = void (*)(const std::string& path, int64_t offset, unsigned char* buf, size_t n);
    struct Case {
        const char* name;
        int file;          // the file spoilt
        bool everyBlock;   // every block of it, or block 1 alone
        bool runBefore;    // a clean run before, whose blocks the spoiling may take
        int round;         // the round spoilt
        Spoil spoil;
        BlockFault fault;
        const char* text;  // the record's error text
    };
    const std::vector<Case> cases{
        {"one bit flipped", 2, false, false, 2,
         [](const std::string&, int64_t, unsigned char* b, size_t n) { b[n / 2] ^= 0x10; }, BlockFault::Content,
         "Feil i data: fil 2, blokk 1 (byte 4096): innholdet stemmer ikke med kontrollsummen. "
         "1 av 24 kontrollerte blokker hadde feil."},
        {"a block of another file", 2, false, false, 2,
         [](const std::string&, int64_t offset, unsigned char* b, size_t n) {
             std::memcpy(b, fileCalls().contents.at(path(1)).data() + offset, n);
         },
         BlockFault::Place,
         "Feil i data: fil 2, blokk 1 (byte 4096): blokken ble skrevet som fil 1, blokk 1 i runde 2. "
         "1 av 24 kontrollerte blokker hadde feil."},
        {"the block of the round before", 2, false, false, 2,
         [](const std::string& p, int64_t offset, unsigned char* b, size_t n) {
             std::memcpy(b, fileCalls().previousContents.at(p).data() + offset, n);
         },
         BlockFault::Place,
         "Feil i data: fil 2, blokk 1 (byte 4096): blokken ble skrevet som fil 2, blokk 1 i runde 1. "
         "1 av 24 kontrollerte blokker hadde feil."},
        {"the block of an earlier run", 2, false, true, 1,
         [](const std::string& p, int64_t offset, unsigned char* b, size_t n) {
             std::memcpy(b, fileCalls().previousContents.at(p).data() + offset, n);
         },
         BlockFault::Run,
         "Feil i data: fil 2, blokk 1 (byte 4096): blokken er skrevet av en annen kjøring. "
         "1 av 24 kontrollerte blokker hadde feil."},
        {"zeros", 2, false, false, 2, [](const std::string&, int64_t, unsigned char* b, size_t n) { std::memset(b, 0, n); },
         BlockFault::Content,
         "Feil i data: fil 2, blokk 1 (byte 4096): innholdet stemmer ikke med kontrollsummen. "
         "1 av 24 kontrollerte blokker hadde feil."},
        {"zeros in every block of a file", 3, true, false, 2,
         [](const std::string&, int64_t, unsigned char* b, size_t n) { std::memset(b, 0, n); }, BlockFault::Content,
         "Feil i data: fil 3, blokk 0 (byte 0): innholdet stemmer ikke med kontrollsummen. "
         "4 av 24 kontrollerte blokker hadde feil, de første: fil 3, blokk 0 (byte 0, innhold); "
         "fil 3, blokk 1 (byte 4096, innhold); fil 3, blokk 2 (byte 8192, innhold)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLayerScope layer(/*nullData=*/false, /*memoryFiles=*/true);
        st.options = RunOptions{false, false, true};
        if (c.runBefore) {
            run.start(prepareTransferRun(view, st));
            ASSERT_TRUE(st.lastRun.completed);
        }
        view.clear();
        configure(3, 4, kBlock, 2);
        fileCalls().trace = true;
        std::map<std::string, int> creates;  // the round of each file is its count of creates
        fileCalls().beforeOpen = [&](const std::string& p, bool create) {
            creates[p] += create ? 1 : 0;
            return 0;
        };
        fileCalls().afterRead = [&](const std::string& p, int64_t offset, unsigned char* b, size_t n) {
            if (p == path(c.file) && creates[p] == c.round && (c.everyBlock || offset == kBlock) && n > 0)
                c.spoil(p, offset, b, n);
        };
        run.start(prepareTransferRun(view, st));

        ASSERT_EQ(view.records.size(), 1u);
        const ResultRecord& r = view.records[0];
        EXPECT_EQ(r.errorCode, kDataMismatchCode);
        EXPECT_EQ(r.errorText, QString::fromUtf8(c.text));
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.rateKBs, 0);  // an error, never a rate
        EXPECT_EQ(r.verifiedBlocks, 24);
        const BlockTally& tally = run.files().blockTally();
        ASSERT_GE(tally.bad(), 1);
        EXPECT_EQ(tally.badBlock(0).fault, c.fault);
        EXPECT_EQ(tally.badBlock(0).place.file, static_cast<uint32_t>(c.file));
        EXPECT_EQ(tally.badBlock(0).byte, c.everyBlock ? 0 : kBlock);
        // The error box and the log name it as any failed run's error.
        EXPECT_EQ(view.ioCode, kDataMismatchCode);
        EXPECT_TRUE(view.ioFailed);
        ASSERT_GE(view.log.size(), 2);
        EXPECT_EQ(view.log.back(), QStringLiteral("Feil nr.23, ") + QString::fromUtf8(c.text));
        // Every round ran and the test files were removed.
        EXPECT_EQ(std::count(fileCalls().calls.begin(), fileCalls().calls.end(), "unlink"), 3);
        EXPECT_TRUE(fileCalls().contents.empty());
    }
}

// Verification off: the calls and every byte written are those of a run
// without the option; on, the same calls, with a header at the start of
// each block and the data after it. A verified run leaves nothing behind
// in what the next unverified run writes.
TEST_F(BlockCheckTest, OffWritesExactlyWhatARunAlwaysWrote)
{
    configure(2, 3, 1024, 2);
    struct Written {
        std::vector<std::string> calls;
        std::vector<std::vector<unsigned char>> blocks;
    };
    auto runWith = [&](bool verify) {
        FileLayerScope layer(/*nullData=*/false, /*memoryFiles=*/true);
        fileCalls().trace = true;
        Written w;
        fileCalls().onWrite = [&](const void* b, size_t n) {
            const auto* p = static_cast<const unsigned char*>(b);
            w.blocks.emplace_back(p, p + n);
        };
        st.options = RunOptions{false, false, verify};
        run.start(prepareTransferRun(view, st));
        w.calls = fileCalls().calls;
        EXPECT_TRUE(st.lastRun.completed);
        return w;
    };
    const std::vector<std::string> oneRound{"create", "create", "write", "write", "write", "write", "write", "write",
                                            "close",  "close",  "open",  "open",  "read",  "read",  "read",  "read",
                                            "read",   "read",   "close", "close"};
    std::vector<std::string> expected = oneRound;
    expected.insert(expected.end(), oneRound.begin(), oneRound.end());
    expected.insert(expected.end(), {"unlink", "unlink"});
    const std::vector<unsigned char> zeros(1024, 0);

    const Written before = runWith(false);
    EXPECT_EQ(before.calls, expected);
    ASSERT_EQ(before.blocks.size(), 12u);
    for (const auto& b : before.blocks)
        EXPECT_EQ(b, zeros);

    const Written verified = runWith(true);
    EXPECT_EQ(verified.calls, expected);
    ASSERT_EQ(verified.blocks.size(), 12u);
    for (const auto& b : verified.blocks) {
        EXPECT_FALSE(std::all_of(b.begin(), b.begin() + kBlockHeaderBytes, [](unsigned char v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(b.begin() + kBlockHeaderBytes, b.end(), [](unsigned char v) { return v == 0; }));
    }

    const Written after = runWith(false);
    EXPECT_EQ(after.calls, expected);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(st.lastRun.verifiedBlocks, 0);
    EXPECT_FALSE(st.lastRun.options.verify);
}

// A block too small for the header is refused before any file is touched,
// with the smallest block size in the message; from the header's size on
// the run goes ahead.
TEST_F(BlockCheckTest, BlocksSmallerThanTheHeaderAreRefused)
{
    struct Case {
        int bytes;
        bool refused;
    };
    for (const Case& c : {Case{1, true}, Case{16, true}, Case{kBlockHeaderBytes - 1, true},
                          Case{kBlockHeaderBytes, false}}) {
        SCOPED_TRACE(c.bytes);
        FileLayerScope layer(/*nullData=*/false, /*memoryFiles=*/true);
        testsupport::messages().clear();
        view.records.clear();
        configure(2, 3, c.bytes, 1);
        st.options = RunOptions{false, false, true};
        run.start(prepareTransferRun(view, st));
        if (c.refused) {
            ASSERT_EQ(testsupport::messages().size(), 1u);
            EXPECT_EQ(testsupport::messages()[0].second,
                      QStringLiteral("Blokkstørrelsen %1 byte er for liten for «Kontroller data»: hver blokk må ha "
                                     "plass til kontrollfeltet, så den minste blokkstørrelsen er 32 byte.")
                          .arg(c.bytes));
            EXPECT_EQ(fileCalls().creates, 0);
            EXPECT_TRUE(view.records.empty());
            EXPECT_TRUE(st.AbortRequested);  // a sweep around it stops
        } else {
            EXPECT_TRUE(testsupport::messages().empty());
            EXPECT_FALSE(st.AbortRequested);
            ASSERT_EQ(view.records.size(), 1u);
            EXPECT_EQ(view.records[0].verifiedBlocks, 6);
        }
    }
    // Without the check, the smallest blocks run as before.
    testsupport::messages().clear();
    FileLayerScope layer(/*nullData=*/true);
    configure(2, 3, 1, 1);
    st.options = RunOptions{};
    run.start(prepareTransferRun(view, st));
    EXPECT_TRUE(testsupport::messages().empty());
    EXPECT_TRUE(st.lastRun.completed);
}

}  // namespace
