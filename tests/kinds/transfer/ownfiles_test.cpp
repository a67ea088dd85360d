// SPDX-License-Identifier: MIT
// A run writes and removes only the files it made: what others put in the
// slots' places stays as it was, and the run says which file and why. The
// files are opened only as each step needs (a FUSE client such as gvfs
// refuses to reopen a file for reading and writing). A stall is a wait for
// the target's answer to a block, not a long file step.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/pathbytes.h"
#include <sys/stat.h>
#include <unistd.h>

#include "kinds/random/randomaccess.h"
#include "kinds/transfer/transferrun.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"

using testsupport::fileCalls;
using testsupport::FileLayerScope;

namespace {

QByteArray enc(const QString& path) { return QFile::encodeName(path); }

QStringList testFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("FIL*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                                  QDir::Name);
}

// ---- What others put where a test file goes --------------------------------

enum class Plant { OtherOwner, HardLink, LinkOutside, Fifo, Folder, OursFromAKilledRun };

struct PlantCase {
    const char* what;
    Plant plant;
    const char* detail;  // why, at the end of the line after "Feil nr.5, IKKE TILGANG TIL"; nullptr: the run completes
};

const PlantCase kPlants[] = {
    {"a file of another user", Plant::OtherOwner, "filen tilhører en annen bruker"},
    {"a second name of a file outside", Plant::HardLink, "filen har flere harde lenker"},
    {"a link to a file outside", Plant::LinkOutside, "navnet er en symbolsk lenke"},
    {"a named pipe", Plant::Fifo, "navnet er ikke en vanlig fil"},
    {"a folder", Plant::Folder, "navnet er en mappe"},
    {"a test file of ours a killed run left", Plant::OursFromAKilledRun, nullptr},
};

// The target and a file outside it, both in a folder that `runner` (this
// user, or nobody when the tests run as root) owns; `other` is a user that
// is not the runner.
class PlantedSlot {
public:
    explicit PlantedSlot(uid_t runner) : runner_(runner)
    {
        target = dir.filePath(QStringLiteral("target"));
        outside = dir.filePath(QStringLiteral("precious"));
        EXPECT_TRUE(QDir().mkpath(target));
        testsupport::writeBytes(outside, kPrecious);
        // Writable for the other user too, so that only the run's own check
        // can keep it from the file.
        ::chmod(enc(outside).constData(), 0666);
    }
    ~PlantedSlot()
    {
        if (::geteuid() == 0)
            testsupport::handOver(dir.path(), 0);
    }
    // Plants FIL2; false when this user cannot make the case here.
    bool plant(Plant p)
    {
        const QByteArray fil2 = enc(target + QStringLiteral("/FIL2"));
        switch (p) {
        case Plant::OtherOwner:
            if (::geteuid() != 0)
                return false;
            testsupport::writeBytes(target + QStringLiteral("/FIL2"), kPrecious);
            ::chmod(fil2.constData(), 0666);
            planted_ = fil2;
            plantedOwner_ = runner_ == 0 ? testsupport::kNobody : 0;
            break;
        case Plant::HardLink:
            if (::link(enc(outside).constData(), fil2.constData()) != 0)
                return false;
            break;
        case Plant::LinkOutside:
            if (::symlink(enc(outside).constData(), fil2.constData()) != 0)
                return false;
            break;
        case Plant::Fifo:
            if (::mkfifo(fil2.constData(), 0666) != 0)
                return false;
            break;
        case Plant::Folder:
            if (::mkdir(fil2.constData(), 0777) != 0)
                return false;
            testsupport::writeBytes(target + QStringLiteral("/FIL2/inside"), kPrecious);
            break;
        case Plant::OursFromAKilledRun:
            testsupport::writeBytes(target + QStringLiteral("/FIL2"), QByteArray(5000, 'x'));
            break;
        }
        if (::geteuid() == 0) {
            testsupport::handOver(dir.path(), runner_);
            if (!planted_.isEmpty())
                ::lchown(planted_.constData(), plantedOwner_, plantedOwner_);
            if (p == Plant::HardLink)  // the file outside is another's
                ::lchown(enc(outside).constData(), plantedOwner(), plantedOwner());
        }
        return true;
    }
    uid_t plantedOwner() const { return runner_ == 0 ? testsupport::kNobody : 0; }

    static inline const QByteArray kPrecious = QByteArrayLiteral("not the run's to touch");
    QTemporaryDir dir{testsupport::scratchBase()};
    QString target, outside;

private:
    uid_t runner_;
    QByteArray planted_;
    uid_t plantedOwner_ = 0;
};

// Runs 3 files × 2 blocks, 2 rounds, on the target with FIL2 planted, as
// `runner`, and checks what is left.
void runWithPlant(const PlantCase& c, bool unprivileged)
{
    const uid_t runner = unprivileged && ::geteuid() == 0 ? testsupport::kNobody : ::geteuid();
    PlantedSlot slot(runner);
    if (!slot.plant(c.plant)) {
        std::printf("[ skipped ] %s: cannot be planted by this user\n", c.what);
        return;
    }
    const QString fil2 = slot.target + QStringLiteral("/FIL2");
    struct stat before {};
    ASSERT_EQ(::lstat(enc(fil2).constData(), &before), 0);
    auto body = [&] {
        ::alarm(20);  // a run held on the pipe ends the test here
        EngineState st;
        st.TestTarget = slot.target;
        testsupport::FakeHost view;
        view.fields = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("512"), QStringLiteral("2")};
        testsupport::FakeClock clock;
        clock.stepPerRead = 1.0;
        testsupport::ClockScope clockScope(clock);
        TransferRun run(st, view);
        run.start(prepareTransferRun(view, st));
        ::alarm(0);
        if (!c.detail) {
            EXPECT_TRUE(st.lastRun.completed) << st.lastRun.errorText.toStdString();
            EXPECT_EQ(st.IoStatus, 0);
            EXPECT_TRUE(testFilesIn(slot.target).isEmpty()) << testFilesIn(slot.target).join(u' ').toStdString();
            return;
        }
        EXPECT_FALSE(st.lastRun.completed);
        EXPECT_EQ(st.IoStatus, 5);
        // The table's text first, and on the next line which file and why.
        ASSERT_GE(view.log.size(), 3);
        EXPECT_EQ(view.log[view.log.size() - 2], QStringLiteral("Feil nr.5, IKKE TILGANG TIL"));
        EXPECT_EQ(view.log.back(), QStringLiteral("Oppretting av «%1/FIL2» mislyktes: %2")
                                       .arg(platform::pathText(slot.target), QString::fromUtf8(c.detail)));
        EXPECT_EQ(st.lastRun.errorText, QStringLiteral("IKKE TILGANG TIL"));
        EXPECT_EQ(st.lastRun.errorDetail, view.log.back());
        EXPECT_EQ(view.panels[3], QStringLiteral("Oppretter fil 2 av 3"));
        // Stopped in the creations: nothing was written to any file.
        EXPECT_EQ(QFileInfo(slot.target + QStringLiteral("/FIL1")).size(), 0);
    };
    if (unprivileged)
        testsupport::runUnprivileged({}, body);
    else
        body();
    if (!c.detail)
        return;
    // What was planted is there as it was: the same file, the same bytes.
    struct stat after {};
    ASSERT_EQ(::lstat(enc(fil2).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(testsupport::readBytes(slot.outside), PlantedSlot::kPrecious);
    if (c.plant == Plant::OtherOwner) {
        EXPECT_EQ(testsupport::readBytes(fil2), PlantedSlot::kPrecious);
    }
    if (c.plant == Plant::Folder) {
        EXPECT_EQ(testsupport::readBytes(fil2 + QStringLiteral("/inside")), PlantedSlot::kPrecious);
    }
}

TEST(OwnFiles, APlantedNameIsNeverWrittenOrRemovedAndTheRunSaysWhichAndWhy)
{
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.what);
        runWithPlant(c, /*unprivileged=*/false);
    }
}

TEST(OwnFiles, APlantedNameIsNeverWrittenOrRemovedWithoutTheRightsOfRoot)
{
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.what);
        runWithPlant(c, /*unprivileged=*/true);
    }
}

// ---- A file swapped for another between the steps --------------------------

struct SwapCase {
    const char* what;
    const char* call;  // the call before which FIL2 is swapped
    int nth;           // the how-manieth of these calls
    const char* detail;
};

TEST(OwnFiles, AFileSwappedBetweenRoundsIsNotTouched)
{
    // 2 files, 2 rounds with read-back: create, create, write…, close,
    // close, open, open, read…, close, close, then round 2, then the deletion.
    const SwapCase cases[] = {
        {"before round 2 empties it", "create", 4, "filen er byttet ut med en annen fil under testen"},
        {"before the read-back opens it", "open", 2, "filen er byttet ut med en annen fil under testen"},
        {"before the last read-back opens it", "open", 4, "filen er byttet ut med en annen fil under testen"},
        // While FIL1 is removed, before FIL2 is looked at.
        {"before the deletion", "unlink", 1, nullptr},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir(testsupport::scratchBase());
        const QString fil2 = dir.filePath(QStringLiteral("FIL2"));
        const QByteArray theirs = QByteArrayLiteral("someone else's, put here meanwhile");
        FileLayerScope layer;
        int seen = 0;
        bool swapped = false;
        // The swap comes just before the call is made.
        const std::string at = c.call;
        const int nth = c.nth;
        fileCalls().onCall = [&](const std::string& call) {
            if (call != at || ++seen != nth || swapped)
                return;
            swapped = true;
            // Ours, with one name, but another file than the run made.
            ASSERT_TRUE(QFile::rename(fil2, fil2 + QStringLiteral(".old")));
            testsupport::writeBytes(fil2, theirs);
        };
        EngineState st;
        st.TestTarget = dir.path();
        testsupport::FakeHost view;
        view.fields = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("512"), QStringLiteral("2")};
        testsupport::FakeClock clock;
        testsupport::ClockScope clockScope(clock);
        TransferRun run(st, view);
        run.start(prepareTransferRun(view, st));
        ASSERT_TRUE(swapped);
        EXPECT_EQ(testsupport::readBytes(fil2), theirs) << "the file swapped in is as it was put there";
        if (c.detail) {
            EXPECT_FALSE(st.lastRun.completed);
            // In the last round the read and close of the slot whose open
            // was refused fail last (103); the line after names why.
            const bool last = std::string(c.call) == "open" && c.nth == 4;
            EXPECT_EQ(st.lastRun.errorCode, last ? 103 : 5);
            EXPECT_EQ(st.lastRun.errorText, last ? QStringLiteral("FILEN ER IKKE ÅPEN") : QStringLiteral("IKKE TILGANG TIL"));
            // The line after names the file and why.
            const QString& line = st.lastRun.errorDetail;
            EXPECT_TRUE(line.contains(QStringLiteral("FIL2»")) && line.contains(QString::fromUtf8(c.detail)))
                << line.toStdString();
            EXPECT_TRUE(view.log.contains(line)) << view.log.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(st.lastRun.completed);
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("FIL1"))));
        }
    }
}

// ---- Every kind of run where a file cannot be reopened read-write -----------

struct ModeCase {
    const char* what;
    RunOptions options;
    bool readBack;
    int rounds;
};

RunOptions with(void (*set)(RunOptions&))
{
    RunOptions o;
    set(o);
    return o;
}

TEST(OwnFiles, EveryKindOfRunWorksWhereAFileCannotBeReopenedForReadingAndWriting)
{
    const ModeCase cases[] = {
        {"the default", {}, true, 3},
        {"one round without read-back", {}, false, 1},
        {"rounds without read-back", {}, false, 3},
        {"uncached", with([](RunOptions& o) { o.uncached = true; }), true, 2},
        {"direct", with([](RunOptions& o) { o.direct = true; }), true, 2},
        {"verified", with([](RunOptions& o) { o.verify = true; }), true, 2},
        {"random data", with([](RunOptions& o) { o.randomData = true; }), true, 2},
        {"three streams", with([](RunOptions& o) { o.streams = 3; }), true, 2},
        {"three streams, verified, uncached", with([](RunOptions& o) {
             o.streams = 3;
             o.verify = true;
             o.uncached = true;
         }),
         true, 2},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir(testsupport::scratchBase());
        FileLayerScope layer;  // refuses a read-write open of a file that exists, as gvfs does
        ASSERT_TRUE(fileCalls().refuseReadWriteReopen);
        EngineState st;
        st.TestTarget = dir.path();
        st.options = c.options;
        testsupport::FakeHost view;
        view.read = c.readBack;
        view.fields = {QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("4096"), QString::number(c.rounds)};
        testsupport::FakeClock clock;
        clock.stepPerRead = 1.0;
        testsupport::ClockScope clockScope(clock);
        TransferRun run(st, view);
        run.start(prepareTransferRun(view, st));
        EXPECT_TRUE(st.lastRun.completed) << st.lastRun.errorText.toStdString();
        EXPECT_EQ(st.IoStatus, 0);
        EXPECT_EQ(fileCalls().refusedReopens, 0);
        EXPECT_EQ(fileCalls().writes, 4 * 3 * c.rounds);
        EXPECT_EQ(fileCalls().reads, c.readBack ? 4 * 3 * c.rounds : 0);
        if (c.options.verify) {
            EXPECT_EQ(st.lastRun.verifiedBlocks, 4 * 3 * c.rounds);
        }
        EXPECT_TRUE(testFilesIn(dir.path()).isEmpty());
    }
}

TEST(OwnFiles, TheRandomAccessTestWorksWhereAFileCannotBeReopenedForReadingAndWriting)
{
    QTemporaryDir dir(testsupport::scratchBase());
    FileLayerScope layer;
    AccessOptions o;
    o.fileBytes = 256 * 1024;
    o.blockBytes = 4096;
    o.threads = 2;
    o.ops = 200;
    o.readPercent = 50;
    const ResultRecord r = runAccess(dir.path(), o);
    EXPECT_TRUE(r.completed) << r.errorText.toStdString();
    EXPECT_EQ(fileCalls().refusedReopens, 0);
    EXPECT_TRUE(testFilesIn(dir.path()).isEmpty());
}

// ---- The stall clock ---------------------------------------------------------

// A steady clock the test moves, read coarsely.
struct CoarseClock : testsupport::FakeClock {
    std::atomic<double> coarse{500.0};
    double coarseSteadySeconds() const override { return coarse.load(); }
};

TEST(OwnFiles, AStallIsAWaitForABlockNotALongStep)
{
    struct Case {
        const char* what;
        int streams;
        bool stops;  // the target stops for 10 s in the 50th write
    };
    const Case cases[] = {
        {"slow but steady", 1, false},
        {"slow but steady, two streams", 2, false},
        {"stopped for 10 s in a write", 1, true},
    };
    for (const Case& c : cases) {
        const bool stops = c.stops;
        SCOPED_TRACE(c.what);
        CoarseClock clock;
        testsupport::ClockScope clockScope(clock);
        FileLayerScope layer(/*nullData=*/true);
        EngineState st;
        st.TestTarget = QStringLiteral("/nowhere");
        st.options.streams = c.streams;
        testsupport::FakeHost view;
        view.read = false;
        // 2 files of 40 blocks: each block takes half a second, so each
        // file takes 20 s to write, while data flows all the time.
        view.fields = {QStringLiteral("2"), QStringLiteral("40"), QStringLiteral("65536"), QStringLiteral("1")};
        int writes = 0;
        double waitSeen = 0;  // the longest wait the window would show meanwhile
        fileCalls().beforeWrite = [&] {
            const double since = st.stepEndedAt.load();
            waitSeen = std::max(waitSeen, clock.coarse.load() - since);
            ++writes;
            clock.coarse = clock.coarse.load() + (stops && writes == 50 ? 10.0 : 0.5);
            return 0;
        };
        TransferRun run(st, view);
        run.start(prepareTransferRun(view, st));
        ASSERT_TRUE(st.lastRun.completed);
        EXPECT_EQ(writes, 80);
        if (!stops) {
            EXPECT_EQ(st.lastRun.longestStallSeconds, 0.0);
            EXPECT_LE(waitSeen, 0.5 * c.streams);
        } else {
            EXPECT_EQ(st.lastRun.longestStallSeconds, 10.0);
            EXPECT_EQ(st.lastRun.stallStep, QStringLiteral("Skriver til fil 2 av 2[65536]"));
        }
    }
}

}  // namespace
