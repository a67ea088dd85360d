// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/hs_reg.h"
#include "engine/errortexts.h"
#include "engine/figures.h"
#include "kinds/transfer/transferrun.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"

using testsupport::ClockScope;
using testsupport::FakeClock;
using testsupport::FileLayerScope;
using testsupport::fileCalls;
using testsupport::scratchBase;

namespace {

class TransferRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        st.TestTarget = dir.path();
        clock.stepPerRead = 20.0;  // every run takes 20.0 seconds
    }
    QStringList filesInTarget() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("FIL*")}, QDir::Files, QDir::Name);
    }
    QTemporaryDir dir{scratchBase()};
    EngineState st;
    testsupport::FakeHost view;
    FakeClock clock;
    ClockScope clockScope{clock};
    TransferRun run{st, view};
};

TEST_F(TransferRunTest, DefaultRunOfTwentySecondsGivesTheDocumentedFigures)
{
    FileLayerScope layer(/*nullData=*/true);
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.LastRate, 26214);
    EXPECT_EQ(st.totalsec, 20.0L);
    EXPECT_EQ(view.panels[0], QStringLiteral("FERDIG."));
    EXPECT_EQ(view.panels[3], QStringLiteral("512 MB overført, ") + QString(15, QLatin1Char(' '))
                                  + QStringLiteral("26214 KB sec"));
    EXPECT_EQ(view.bar.bar, 380);
    EXPECT_EQ(view.bar.bar100, 145);
    EXPECT_EQ(view.bar.bar10, 29);
    ASSERT_EQ(view.log.size(), 1);
    const QStringList parts = view.log[0].split(QStringLiteral("  "));
    // date, start, stop, elapsed, MB, rate (right-aligned), files, rounds, block, "blocks drive"
    EXPECT_EQ(parts[1], QStringLiteral("12:00:00"));
    EXPECT_EQ(parts[2], QStringLiteral("12:00:20"));
    EXPECT_EQ(parts[3], QStringLiteral("00:00:20"));
    EXPECT_EQ(parts[4], QStringLiteral("512"));
    // The folder tested is not the drive box's mount: the line names it.
    EXPECT_TRUE(view.log[0].endsWith(QStringLiteral("26214  32  16  1024  512 ") + dir.path())) << view.log[0].toStdString();
    EXPECT_EQ(view.ioCode, 0);
    EXPECT_FALSE(view.ioFailed);
    EXPECT_EQ(view.ioLabel, QStringLiteral("Status:"));
    // 32 files × 16 rounds: create, write, close, open, read, close; then 32 deletions.
    EXPECT_EQ(fileCalls().creates, 512);
    EXPECT_EQ(fileCalls().opens, 512);
    EXPECT_EQ(fileCalls().writes, 512 * 512);
    EXPECT_EQ(fileCalls().reads, 512 * 512);
    EXPECT_EQ(fileCalls().unlinks, 32);
    EXPECT_TRUE(view.panelHistory[3].contains(QStringLiteral("Skriver til fil 3 av 32[1024]")));
    EXPECT_TRUE(view.panelHistory[3].contains(QStringLiteral("Opner fil 3 av 32 for lesing ")));
    EXPECT_EQ(view.pauses, 1);
}

TEST_F(TransferRunTest, WithoutReadBackHalfTheAmountAndNoReadPhases)
{
    FileLayerScope layer(true);
    view.read = false;
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.LastRate, 13107);  // 262144 KB in 20 s
    EXPECT_EQ(fileCalls().opens, 0);
    EXPECT_EQ(fileCalls().reads, 0);
    for (const QString& t : view.panelHistory[3])
        EXPECT_FALSE(t.startsWith(QStringLiteral("Opner fil"))) << t.toStdString();
}

TEST_F(TransferRunTest, SmallRunShowsKilobytesAndZeroMegabytes)
{
    FileLayerScope layer(true);
    view.fields = {QStringLiteral("1"), QStringLiteral("256"), QStringLiteral("64"), QStringLiteral("16")};
    run.start(prepareTransferRun(view, st));
    EXPECT_TRUE(view.panels[3].startsWith(QStringLiteral("512 KB overført, ")));
    EXPECT_EQ(view.log[0].split(QStringLiteral("  "))[4], QStringLiteral("0"));
}

TEST_F(TransferRunTest, FieldsOutsideTheirRangeOrNotNumbersAreReplacedAndWrittenBack)
{
    FileLayerScope layer(true);
    view.fields = {QStringLiteral("2000"), QStringLiteral("x"), QStringLiteral("100000"), QStringLiteral("0")};
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(view.fields[0], QStringLiteral("1024"));
    EXPECT_EQ(view.fields[1], QStringLiteral("512"));
    EXPECT_EQ(view.fields[2], QStringLiteral("65536"));  // the block buffer's size
    EXPECT_EQ(view.fields[3], QStringLiteral("0"));
    // No round ran; the deletion phase still ran over the 1024 names; 0 KB gives rate 0.
    EXPECT_EQ(fileCalls().creates, 0);
    EXPECT_EQ(fileCalls().unlinks, 1024);
    EXPECT_EQ(st.LastRate, 0);
    view.fields = {QStringLiteral("abc"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")};
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(view.fields[0], QStringLiteral("32"));
    EXPECT_EQ(view.fields[2], QStringLiteral("1"));
}

TEST_F(TransferRunTest, SpeedBarAndRangeMarkFollowTheRates)
{
    FileLayerScope layer(true);
    // One block of 1024 bytes, one round, no read-back: 1 KB per run, so the
    // rate is 1 / totalsec.
    view.read = false;
    // Above 10000 KB/s the bar is full and the three marks stand where 2000,
    // 10000 and 100000 KB/s fall on the scale whose full bar is the rate;
    // the gigabit mark is at most its 400 pixels.
    struct Step { double seconds; int32_t rate; int bar, bar10, bar100, shape6, left, width; };
    const Step steps[] = {
        {1.0 / 5000, 5000, 40, 20, 80, 400, 90, 0},
        {1.0 / 8000, 8000, 64, 20, 80, 400, 90, 24},
        {1.0 / 10000, 10000, 80, 20, 80, 400, 90, 40},
        {1.0 / 12500, 12500, 380, 61, 304, 400, 90, 60},
        {1.0 / 5000, 5000, 40, 61, 304, 400, 90, 60},
        {1.0 / 12003, 12003, 380, 63, 317, 400, 90, 60},
        {1.0 / 150000, 150000, 380, 5, 25, 253, 90, 1160},
        {1.0 / 1300000, 1300000, 380, 1, 3, 29, 90, 10360},
        {1.0 / 5000, 5000, 40, 1, 3, 29, 90, 10360},  // the marks keep the last fast run's scale
    };
    for (const Step& s : steps) {
        view.fields = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1024"), QStringLiteral("1")};
        clock.stepPerRead = s.seconds;
        run.start(prepareTransferRun(view, st));
        EXPECT_EQ(st.LastRate, s.rate);
        EXPECT_EQ(view.bar.bar, s.bar) << s.rate;
        EXPECT_EQ(view.bar.bar10, s.bar10) << s.rate;
        EXPECT_EQ(view.bar.bar100, s.bar100) << s.rate;
        EXPECT_EQ(view.bar.shape6, s.shape6) << s.rate;
        EXPECT_EQ(view.bar.areaLeft, s.left) << s.rate;
        EXPECT_EQ(view.bar.areaWidth, s.width) << s.rate;
        // A faster rate is never drawn shorter than a slower one's mark.
        if (s.rate > 100000) {
            EXPECT_LT(view.bar.shape6, view.bar.bar) << s.rate;
        }
    }
    EXPECT_EQ(st.MinRate, 5000);
    EXPECT_EQ(st.MaxRate, 1300000);
}

// The result line's last field: the drive box's text when the folder tested
// is the mount the box stands for, else the folder itself.
TEST_F(TransferRunTest, ResultLineNamesTheFolderTestedUnlessItIsTheDriveBoxesMount)
{
    class DriveHost : public testsupport::FakeHost {
    public:
        QString folder;
        QString driveBoxFolder() const override { return folder; }
    };
    FileLayerScope layer(true);
    DriveHost host;
    TransferRun own{host.st, host};
    host.fields = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1024"), QStringLiteral("1")};
    host.drive = QStringLiteral("/mnt/nas  [//nas/deling]");
    QDir(dir.path()).mkdir(QStringLiteral("a b"));
    const QString below = dir.filePath(QStringLiteral("a b"));
    struct Case { QString target, boxFolder, ends; };
    const Case cases[] = {
        {dir.path(), dir.path(), QStringLiteral(" 1 /mnt/nas  [//nas/deling]")},        // the box's mount itself
        {dir.path() + u'/', dir.path(), QStringLiteral(" 1 /mnt/nas  [//nas/deling]")},  // the same folder
        {below, dir.path(), QStringLiteral(" 1 ") + below},                              // a folder below it
        {below, QString(), QStringLiteral(" 1 ") + below},                               // no drive box: a runner's folder
    };
    for (const Case& c : cases) {
        host.log.clear();
        host.folder = c.boxFolder;
        host.st.TestTarget = c.target;
        own.start(host.prepareRun());
        ASSERT_EQ(host.log.size(), 1) << c.target.toStdString();
        EXPECT_TRUE(host.log[0].endsWith(c.ends)) << host.log[0].toStdString();
        // The fields before it stay where they were.
        EXPECT_TRUE(host.log[0].contains(QStringLiteral("  1  1  1024  1 "))) << host.log[0].toStdString();
    }
}

// A folder the user may not write in is refused before a file is tried,
// with a text that names it and says what to do; as root the case runs as
// another user.
TEST_F(TransferRunTest, AFolderWithoutWriteAccessIsRefusedBeforeAnyFile)
{
    const QString locked = dir.filePath(QStringLiteral("låst"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("låst")));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    testsupport::runUnprivileged({dir.path()}, [&] {
        EXPECT_NE(::access(QFile::encodeName(locked).constData(), W_OK), 0);
        st.TestTarget = locked;
        view.fields = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1024"), QStringLiteral("1")};
        run.start(prepareTransferRun(view, st));
        EXPECT_EQ(st.IoStatus, 5);
        EXPECT_EQ(view.ioCode, 5);
        EXPECT_TRUE(view.ioFailed);
        EXPECT_EQ(view.ioLabel, QStringLiteral("Status: (siste feil nr.5)"));
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Not one creation was tried.
        for (const QString& t : view.panelHistory[3])
            EXPECT_FALSE(t.startsWith(QStringLiteral("Oppretter"))) << t.toStdString();
        ASSERT_EQ(view.records.size(), 1u);
        EXPECT_EQ(view.records[0].errorText, QStringLiteral("IKKE TILGANG TIL"));
        const QString why = view.records[0].errorDetail;
        EXPECT_TRUE(why.contains(QStringLiteral("«") + locked + QStringLiteral("»"))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("Velg en mappe du kan skrive i"))) << why.toStdString();
        // The two error lines, then the one that names the folder.
        ASSERT_EQ(view.log.size(), 3);
        EXPECT_EQ(view.log[1], QStringLiteral("Feil nr.5, IKKE TILGANG TIL"));
        EXPECT_EQ(view.log[2], why);
        EXPECT_EQ(st.LastRate, 0);
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST(TransferRunRounding, StoredRateToEvenTextAwayFromZero)
{
    EXPECT_EQ(roundEven(26214.5L), 26214);
    EXPECT_EQ(roundEven(26215.5L), 26216);
    EXPECT_EQ(TransferRun::rateText(26214.5L), QString(15, QLatin1Char(' ')) + QStringLiteral("26215"));
}

TEST_F(TransferRunTest, AbortInRoundTwoLeavesFilesAndNoResult)
{
    view.fields = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("512"), QStringLiteral("3")};
    st.LastRate = 777;
    int steps = 0;
    view.onEvents = [&] {
        if (++steps == 13)  // round 1 has twelve steps; abort after the first of round 2
            st.AbortRequested = true;
    };
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(view.panels[0], QStringLiteral("Runde nr. 2"));
    EXPECT_EQ(st.LastRate, 777);
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(view.bar.areaWidth, 1);
    EXPECT_EQ(view.ioLabel, QStringLiteral("Status:"));
    EXPECT_EQ(filesInTarget(), (QStringList{QStringLiteral("FIL1"), QStringLiteral("FIL2")}));
    EXPECT_GT(st.UtTid, 0);
    // The next run binds the slot again and cleans up after itself.
    view.onEvents = nullptr;
    run.start(prepareTransferRun(view, st));
    EXPECT_TRUE(filesInTarget().isEmpty());
}

TEST_F(TransferRunTest, MissingFolderStopsAtTheFirstCreation)
{
    st.TestTarget = dir.filePath(QStringLiteral("missing"));
    view.onTarget = [&] { st.TestTarget = dir.filePath(QStringLiteral("missing")); };
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.IoStatus, 3);
    EXPECT_EQ(view.panels[3], QStringLiteral("Oppretter fil 1 av 32"));
    EXPECT_TRUE(view.ioFailed);
    EXPECT_EQ(view.ioLabel, QStringLiteral("Status: (siste feil nr.3)"));
    ASSERT_EQ(view.log.size(), 3);
    EXPECT_TRUE(view.log[0].endsWith(QStringLiteral(" FEIL på /  [/dev/test]")));
    EXPECT_EQ(view.log[1], QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN"));
    EXPECT_EQ(view.log[2], QStringLiteral("Mappen «%1» finnes ikke").arg(dir.filePath(QStringLiteral("missing"))));
}

TEST_F(TransferRunTest, ErrorLinesAppearEvenWithoutLogging)
{
    FileLayerScope layer;
    fileCalls().beforeOpen = [](const std::string&, bool) { return EACCES; };
    view.logChecked = false;
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.IoStatus, 5);
    ASSERT_EQ(view.log.size(), 3);
    EXPECT_EQ(view.log[1], QStringLiteral("Feil nr.5, IKKE TILGANG TIL"));
    EXPECT_EQ(view.log[2], QStringLiteral("Oppretting av «%1/FIL1» mislyktes: ingen tilgang").arg(dir.path()));
}

TEST_F(TransferRunTest, FailedBlockTransferIsReportedAndGivesNoRate)
{
    // A full disk fails the writes (or a lost link the reads) while the
    // closes succeed: the run goes on to the end and reports the failure as
    // a failed close is reported, but keeps no rate made from bytes that
    // were never moved.
    FileLayerScope layer(true);
    struct Case { const char* name; bool failWrites; int errnoValue; int code; };
    for (const Case& c : {Case{"write", true, ENOSPC, 112}, Case{"read", false, EIO, 30}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        auto fail = [&] { return ++calls > 3 ? c.errnoValue : 0; };
        fileCalls().beforeWrite = c.failWrites ? std::function<int()>(fail) : nullptr;
        fileCalls().beforeRead = c.failWrites ? nullptr : std::function<int()>(fail);
        fileCalls().unlinks = 0;
        view.clear();
        view.fields = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("512"), QStringLiteral("1")};
        st.LastRate = 777;
        st.MinRate = 700;
        st.MaxRate = 800;
        st.totalsec = 5.0L;
        const SpeedBar before = view.bar;
        run.start(prepareTransferRun(view, st));
        EXPECT_EQ(st.IoStatus, c.code);
        EXPECT_TRUE(view.ioFailed);
        EXPECT_EQ(view.ioLabel, QStringLiteral("Status: (siste feil nr.%1)").arg(c.code));
        ASSERT_EQ(view.log.size(), 3) << view.log.join(u'|').toStdString();
        EXPECT_TRUE(view.log[0].endsWith(QStringLiteral(" FEIL på /  [/dev/test]")));
        EXPECT_EQ(view.log[1], QStringLiteral("Feil nr.%1, ").arg(c.code) + IoErrorText(c.code));
        EXPECT_EQ(view.log[2], QStringLiteral("%1 «%2/FIL2» mislyktes: %3")
                                   .arg(c.failWrites ? QStringLiteral("Skriving til") : QStringLiteral("Lesing av"),
                                        dir.path(), IoReasonText(c.errnoValue)));
        EXPECT_EQ(st.LastRate, 777);
        EXPECT_EQ(st.MinRate, 700);
        EXPECT_EQ(st.MaxRate, 800);
        EXPECT_EQ(st.totalsec, 5.0L);
        EXPECT_EQ(view.panels[0], QStringLiteral("Runde nr. 1"));
        EXPECT_EQ(view.panels[3], QStringLiteral("Sletter fil 2 av 2"));
        EXPECT_EQ(view.bar.bar, before.bar);
        EXPECT_EQ(view.bar.areaWidth, 1);  // the mark of a run in progress, as after an abort
        EXPECT_EQ(fileCalls().unlinks, 2);  // the run still went to the end
    }
}

TEST_F(TransferRunTest, FailedLastCloseIsReportedBesideItsRate)
{
    FileLayerScope layer(true);
    view.fields = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1024"), QStringLiteral("1")};
    view.read = false;
    fileCalls().beforeClose = [] { return EIO; };
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.IoStatus, 29);
    EXPECT_TRUE(view.ioFailed);
    EXPECT_EQ(view.panels[0], QStringLiteral("FERDIG."));
    EXPECT_TRUE(view.panels[3].endsWith(QStringLiteral(" KB sec")));
    EXPECT_EQ(st.LastRate, 0);  // 1 KB in 20 s
    ASSERT_EQ(view.log.size(), 4);  // the result line, the two error lines and what failed
    EXPECT_EQ(view.log[3], QStringLiteral("Lukking av «%1/FIL1» mislyktes: inn-/utdatafeil").arg(dir.path()));
}

// What the run tells its host, in order: the plan with its step count,
// each round, each step begun and ended with its kind, file and result,
// and the end with its outcome.
TEST_F(TransferRunTest, EventsComeInTheOrderOfTheSteps)
{
    FileLayerScope layer(true);
    view.recordEvents = true;
    view.fields = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("512"), QStringLiteral("2")};
    auto steps = [](const char* kind, int code = 0) {
        const QString k = QString::fromLatin1(kind);
        return QStringList{"begin " + k + " 1", QStringLiteral("end %1 1 %2").arg(k).arg(code), "begin " + k + " 2",
                           QStringLiteral("end %1 2 %2").arg(k).arg(code)};
    };
    QStringList round;
    for (const char* kind : {"Create", "Write", "Close", "Open", "Read", "CloseRead"})
        round << steps(kind);
    run.start(prepareTransferRun(view, st));
    // 2 rounds × 2 files × 6 steps, then 2 deletions.
    EXPECT_EQ(view.events, (QStringList{"started 26"} + QStringList{"round 1"} + round + QStringList{"round 2"} + round
                            + steps("Delete") + QStringList{"measured 4 KB", "finished completed"}));

    // Without read-back the plan is smaller; a creation that fails ends the
    // run with its code, and the end says so.
    view.events.clear();
    view.read = false;
    fileCalls().beforeOpen = [](const std::string&, bool) { return EACCES; };
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(view.events, (QStringList{"started 14", "round 1", "begin Create 1", "end Create 1 5", "finished failed 5"}));

    // Stopped with "Avbryt" after the first step: neither completed nor failed.
    view.events.clear();
    fileCalls().beforeOpen = nullptr;
    view.onEvents = [&] { st.AbortRequested = true; };
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(view.events.last(), QStringLiteral("finished stopped"));
    EXPECT_EQ(view.events.size(), 5);
    run.files().closeAll();
}

// A host that knows nothing of fields, panels or bars: the run takes its
// plan as given and tells only its events.
class PlanObserver final : public RunHost {
public:
    bool okLes() const override { return readBack; }
    bool stepsOnWorker() const override { return false; }
    void showPendingStatus() override {}
    void processEvents() override {}
    void repaintStatus() override {}
    void runStarted(const RunPlan& plan) override
    {
        events << QStringLiteral("started %1 files %2 bytes %3").arg(plan.steps()).arg(plan.config.FileCount)
                      .arg(plan.config.BlockBytes);
    }
    void roundBegun(int32_t round) override { events << QStringLiteral("round %1").arg(round); }
    void stepBegun(const RunStep& s) override { events << stepText(s); }
    void stepEnded(const RunStep& s, int code) override { events << QStringLiteral("end %1 %2").arg(s.file).arg(code); }
    void runMeasured(const RunMeasure& m) override
    {
        measure = m;
        events << QStringLiteral("measured");
    }
    void runFinished(const ResultRecord& r) override
    {
        result = r;
        events << QStringLiteral("finished");
    }
    bool readBack = false;
    QStringList events;
    RunMeasure measure;
    ResultRecord result;
};

TEST_F(TransferRunTest, RunsFromAPlanAndTellsItsEventsInOrder)
{
    FileLayerScope layer(true);
    PlanObserver host;
    TransferRun own{st, host};
    RunPlan plan;
    plan.folder = dir.path();
    plan.targetName = QStringLiteral("målet");
    plan.nameFolder = dir.path();
    // A block larger than the buffer is taken at the buffer's size.
    plan.config = TestConfig{1, 2, 100000, 2};
    plan.readBack = false;
    own.start(plan);
    const QStringList round{"Oppretter fil 1 av 1", "end 1 0", "Skriver til fil 1 av 1[65536]", "end 1 0",
                            "Lukker fil 1 av 1", "end 1 0"};
    EXPECT_EQ(host.events, (QStringList{"started 7 files 1 bytes 65536"} + QStringList{"round 1"} + round
                            + QStringList{"round 2"} + round
                            + QStringList{"Sletter fil 1 av 1", "end 1 0", "measured", "finished"}));
    EXPECT_EQ(fileCalls().writes, 2 * 2);
    EXPECT_EQ(st.TestTarget, dir.path());
    EXPECT_EQ(st.config.BlockBytes, 65536);
    // 2 rounds of 2 blocks of 64 KB in 20 s, not read back: 256 KB.
    EXPECT_EQ(host.measure.kb, 256);
    EXPECT_EQ(host.measure.lastRate, 13);
    // The result line names the target as the plan does, the folder tested being the one the name stands for.
    EXPECT_EQ(host.measure.target, QStringLiteral("målet"));
    EXPECT_TRUE(host.result.completed);
    EXPECT_EQ(host.result.config.BlockBytes, 65536);
    EXPECT_EQ(host.result.target, dir.path());
    EXPECT_TRUE(filesInTarget().isEmpty());

    // Another folder than the one the name stands for: the line names the folder.
    host.events.clear();
    plan.nameFolder = QStringLiteral("/");
    own.start(plan);
    EXPECT_EQ(host.measure.target, dir.path());
}

TEST_F(TransferRunTest, ByteCountsGrowPerBlockWhileShown)
{
    FileLayerScope layer(true);
    view.fields = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1024"), QStringLiteral("1")};
    view.read = false;
    view.setVisBytes(true);
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.WriteByteCount, 6144);
    EXPECT_EQ(view.panelHistory[1],
              (QStringList{"1024", "2048", "3072", "4096", "5120", "6144"}));
    view.setVisBytes(false);
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.WriteByteCount, 6144);
}

TEST(ErrorTexts, LookupsByPosition)
{
    ASSERT_EQ(IoErrorTexts().size(), 217);
    const std::pair<int, const char*> cases[] = {
        {0, "Ok."}, {3, "FINNER IKKE MAPPEN"}, {5, "IKKE TILGANG TIL"}, {32, "SHARING VIOLATION"},
        {103, "FILEN ER IKKE ÅPEN"}, {112, "112"}, {150, "DISKETTEN ER SKRIVEBESKYTTET"},
        {19, "DISKETTEN ER SKRIVEBESKYTTET"}, {30, "LESEFEIL"}, {161, "LESEFEIL"}, {199, "199"},
        {216, "GENERELL BESKYTTELSE FEIL"}, {217, ""}, {-1, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(IoErrorText(code), QString::fromUtf8(text)) << code;
}

}  // namespace

TEST_F(TransferRunTest, APlantedNameStopsTheRunAndNothingOutsideIsWritten)
{
    // FIL3 is a link to a file outside the target; FIL5 is a named pipe.
    QTemporaryDir outsideDir;
    const QString outside = outsideDir.filePath(QStringLiteral("precious"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    const QByteArray fil3 = QFile::encodeName(dir.filePath(QStringLiteral("FIL3")));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), fil3.constData()), 0);
    run.start(prepareTransferRun(view, st));
    EXPECT_EQ(st.IoStatus, 5);
    EXPECT_EQ(view.panels[3], QStringLiteral("Oppretter fil 3 av 32"));
    EXPECT_TRUE(view.ioFailed);
    ASSERT_EQ(view.log.size(), 3);
    EXPECT_EQ(view.log[1], QStringLiteral("Feil nr.5, IKKE TILGANG TIL"));
    EXPECT_EQ(view.log[2], QStringLiteral("Oppretting av «%1» mislyktes: navnet er en symbolsk lenke")
                               .arg(QString::fromLocal8Bit(fil3)));
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));

    ASSERT_EQ(::unlink(fil3.constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("FIL5"))).constData(), 0666), 0);
    view.log.clear();
    ::alarm(20);  // a run blocked on the pipe ends the test program here
    run.start(prepareTransferRun(view, st));
    ::alarm(0);
    EXPECT_EQ(st.IoStatus, 5);
    EXPECT_EQ(view.panels[3], QStringLiteral("Oppretter fil 5 av 32"));
    ASSERT_EQ(view.log.size(), 3);
    EXPECT_EQ(view.log[2], QStringLiteral("Oppretting av «%1» mislyktes: navnet er ikke en vanlig fil")
                               .arg(dir.filePath(QStringLiteral("FIL5"))));
}

TEST_F(TransferRunTest, ThousandTwentyFourFilesRunAtTheUsualSoftLimitOf1024)
{
    // The "Små blokker" file count, at the desktop's usual soft limit of
    // open files, once start-up has raised it as far as the hard limit lets.
    struct rlimit rl {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &rl), 0);
    if (rl.rlim_max != RLIM_INFINITY && rl.rlim_max < static_cast<rlim_t>(kOpenFilesNeeded))
        GTEST_SKIP() << "the hard limit here is " << rl.rlim_max;
    view.fields = {QStringLiteral("1024"), QStringLiteral("1"), QStringLiteral("512"), view.fields[3]};
    ::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit low = rl;
        low.rlim_cur = 1024;
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            ::_exit(2);
        RaiseOpenFileLimit();
        run.start(prepareTransferRun(view, st));
        const bool ok = st.IoStatus == 0 && !view.ioFailed && filesInTarget().isEmpty();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run failed or left files behind";
    EXPECT_TRUE(filesInTarget().isEmpty());
}

// Another run holds the folder (another process: a descriptor of its own
// with the lock): this one is refused before any file is touched, and says
// why.
TEST_F(TransferRunTest, AFolderInUseByAnotherRunIsRefusedWithoutTouchingAFile)
{
    const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    FileLayerScope layer;
    fileCalls().trace = true;
    run.start(prepareTransferRun(view, st));
    EXPECT_TRUE(fileCalls().calls.empty());
    EXPECT_TRUE(filesInTarget().isEmpty());
    EXPECT_EQ(view.ioCode, 32);
    EXPECT_TRUE(view.ioFailed);
    ASSERT_EQ(view.records.size(), 1u);
    EXPECT_EQ(view.records[0].errorCode, 32);
    EXPECT_EQ(view.records[0].errorText,
              QStringLiteral("Mappen «%1» brukes av en annen test som kjører nå; vent til den er ferdig, eller velg "
                             "en annen mappe")
                  .arg(dir.path()));
    ASSERT_EQ(view.log.size(), 2);
    EXPECT_EQ(view.log[1], QStringLiteral("Feil nr.32, ") + view.records[0].errorText);

    // Once the other run is over the folder is this one's, and after it
    // free again.
    ::close(other);
    fileCalls().nullData = true;
    run.start(prepareTransferRun(view, st));
    EXPECT_TRUE(st.lastRun.completed);
    const int after = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
    ::close(after);
}
