// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "benchmarks/ui/searchtab.h"
#include "benchmarks/searchwalk.h"
#include "benchmarks/systemformat.h"
#include "platform/messages.h"
#include "support/testsupport.h"

using testsupport::FakeHost;

namespace {

// Records every text set on the status bar, in order.
class RecordingHost : public FakeHost {
public:
    QStringList texts;
    void setStatusPanel(int p, const QString& t) override
    {
        FakeHost::setStatusPanel(p, t);
        if (p == 3)
            texts << t;
    }
};

void makeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/f%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
}

int32_t walkCount(const QString& folder, bool stop = false, int32_t limit = 0)
{
    SearchRun run;
    run.stopFlag = stop;
    run.limit = limit;
    WalkFolder(folder, run);
    return run.steps;
}

class SearchWalk : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString root() const { return tmp.path(); }
};

}  // namespace

TEST_F(SearchWalk, CountsEveryListingStep)
{
    // root: a, b, empty/, two/ (x, y)
    makeFiles(root(), 2);
    QDir().mkpath(root() + "/empty");
    makeFiles(root() + "/two", 2);

    EXPECT_EQ(walkCount(root() + "/missing"), 1);
    EXPECT_EQ(walkCount(root() + "/empty"), 3);
    EXPECT_EQ(walkCount(root() + "/two"), 2 + 3);
    EXPECT_EQ(walkCount(root()), (4 + 3) + 3 + (2 + 3));
    // A file given as the folder cannot be listed.
    EXPECT_EQ(walkCount(root() + "/f0.txt"), 1);
}

TEST_F(SearchWalk, DateAndAttributeReadsLeaveTheCount)
{
    makeFiles(root() + "/d", 5);
    makeFiles(root() + "/d/e", 3);
    const int32_t plain = walkCount(root());
    for (const auto& [date, attr] : {std::pair{true, false}, {false, true}, {true, true}}) {
        SearchRun run;
        run.dateFlag = date;
        run.attrFlag = attr;
        WalkFolder(root(), run);
        EXPECT_EQ(run.steps, plain) << date << attr;
    }
}

TEST_F(SearchWalk, DoesNotDescendThroughLinks)
{
    makeFiles(root() + "/sub", 1);
    ASSERT_TRUE(QFile::link(root(), root() + "/sub/back"));
    ASSERT_TRUE(QFile::link(root() + "/nowhere", root() + "/sub/dangling"));
    // sub: f0.txt, back, dangling -> 3 + 3; root: sub -> 1 + 3
    EXPECT_EQ(walkCount(root()), 4 + 6);
    // A link given as the target itself is followed.
    ASSERT_TRUE(QFile::link(root() + "/sub", root() + "/tosub"));
    EXPECT_EQ(walkCount(root() + "/tosub"), 6);
}

TEST_F(SearchWalk, StopEndsEveryEnclosingFolderWithOneMoreStep)
{
    // A chain root -> a -> b with 20 files in b: the stop falls inside b
    // whatever order the listing gives, and each of the two enclosing
    // folders adds its one further step.
    makeFiles(root() + "/a/b", 20);
    const int32_t whole = 4 + 4 + 23;
    struct Case {
        bool stop;
        int32_t limit;
        int32_t expected;
    };
    const Case cases[] = {
        {false, 10, whole}, {true, 10, 12}, {true, 15, 17}, {true, whole + 10, whole},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walkCount(root(), c.stop, c.limit), c.expected) << c.stop << " " << c.limit;
}

TEST_F(SearchWalk, LimitPassedOnTheFirstStepStillTakesOneMore)
{
    QDir().mkpath(root() + "/empty");
    for (int32_t limit : {1, 0, -5})
        EXPECT_EQ(walkCount(root() + "/empty", true, limit), 2) << limit;
    EXPECT_EQ(walkCount(root() + "/missing", true, 0), 1);
}

TEST_F(SearchWalk, PaintsTheEntryInProgressAndEmptiesAtTheEndOfEachFolder)
{
    makeFiles(root() + "/only", 1);
    // Painting takes longer than a frame here, so every entry falls due:
    // longer by more than a tick of the coarse clock the walk paces by.
    struct SlowHost : RecordingHost {
        QStringList painted;
        void repaintStatus() override
        {
            ++repaints;
            painted << panels[3];
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    } host;
    SearchRun run;
    run.host = &host;
    WalkFolder(root() + "/only", run);
    ASSERT_EQ(host.painted.size(), 4) << host.painted.join(u'|').toStdString();
    QStringList entries = host.painted.mid(0, 3);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{root() + "/only/.", root() + "/only/..", root() + "/only/f0.txt"}));
    EXPECT_EQ(host.painted.last(), QString());
    EXPECT_EQ(host.panels[3], QString());
}

TEST_F(SearchWalk, FastEntriesArePaintedAtMostOncePerFrame)
{
    makeFiles(root() + "/many", 500);
    RecordingHost host;
    SearchRun run;
    run.host = &host;
    WalkFolder(root() + "/many", run);
    EXPECT_EQ(run.steps, 503);
    EXPECT_GE(host.repaints, 1);
    EXPECT_LE(host.repaints, 6);
    EXPECT_EQ(host.panels[3], QString());
}

TEST(SearchPath, JoinsWithOneSeparator)
{
    EXPECT_EQ(joinPath("/srv/data", "x"), "/srv/data/x");
    EXPECT_EQ(joinPath("/", "x"), "/x");
    EXPECT_EQ(joinPath("", "x"), "/x");
}

TEST(SearchLimit, ParsesWholeNumbersOnly)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"1000", true, 1000},       {"  42", true, 42},          {"-7", true, -7},
        {"+3", true, 3},            {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},   {"", false, 0},              {"abc", false, 0},
        {"12x", false, 0},          {"1 000", false, 0},         {"-", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(parseWholeNumber(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SearchFormat, FormatFixedCases)
{
    struct Case {
        int width, decimals;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {6, 2, 12.3, " 12.30"},  {6, 2, 1234.5, "1234.50"}, {6, 2, 1.0 / 3, "  0.33"},
        {6, 2, -1.5, " -1.50"},  {6, 2, 0, "  0.00"},      {6, 2, -0.001, "  0.00"},
        {0, 2, 0.125, "0.13"},   {0, 0, 2.5, "3"},         {0, 0, -2.5, "-3"},
        {0, 2, 1.005, "1.00"},   {0, 2, 9.995, "9.99"},    {0, 1, 99.95, "100.0"},
        {3, 0, 999.5, "1000"},   {0, 3, 1e-9, "0.000"},    {8, 0, 1e15, "1000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.width, c.decimals, c.value), QString::fromLatin1(c.text))
            << c.width << " " << c.decimals << " " << c.value;
}

class SearchTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::messages().clear();
        clock.stepPerRead = 3.0;  // the walk takes three seconds
    }
    testsupport::FakeClock clock;
    testsupport::ClockScope scope{clock};
    QTemporaryDir tmp;
    FakeHost host;
};

TEST_F(SearchTabTest, ShowsTimeCountAndAverage)
{
    QDir().mkpath(tmp.path() + "/empty");
    host.st.TestTarget = tmp.path() + "/empty";
    SearchTab tab(host);
    tab.BitBtn2Click();
    EXPECT_EQ(host.panels[3],
              QStringLiteral("Forbrukt tid: 00:00:03     Antall filer og mapper: 3   Snitt søketid: 1000.00 ms"));
    EXPECT_EQ(host.st.starttid, clock.wall);
    EXPECT_DOUBLE_EQ(static_cast<double>(host.st.sumtid), 3.0 / 86400);
    EXPECT_DOUBLE_EQ(static_cast<double>(host.st.totalsec), 3.0 / 86400);
    EXPECT_NEAR(static_cast<double>(host.st.stopptid - host.st.starttid), 3.0 / 86400, 1e-12);
    EXPECT_TRUE(testsupport::messages().empty());
}

// Before any test has taken a target, the walk takes the one the controls
// show, not the root of the machine; later it keeps to the one taken.
TEST_F(SearchTabTest, WithoutATargetYetTheControlsOneIsTaken)
{
    QDir().mkpath(tmp.path() + "/shown");
    QDir().mkpath(tmp.path() + "/later");
    int taken = 0;
    host.onTarget = [&] {
        ++taken;
        host.st.TestTarget = tmp.path() + "/shown";
    };
    SearchTab tab(host);
    tab.BitBtn2Click();
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(host.panels[3].contains("Antall filer og mapper: 3 ")) << host.panels[3].toStdString();
    host.st.TestTarget = tmp.path() + "/later";
    tab.BitBtn2Click();
    EXPECT_EQ(taken, 1);
}

TEST_F(SearchTabTest, MissingTargetCountsOneStep)
{
    host.st.TestTarget = tmp.path() + "/not-there";
    SearchTab tab(host);
    tab.BitBtn2Click();
    EXPECT_TRUE(host.panels[3].contains("Antall filer og mapper: 1   Snitt søketid: 3000.00 ms")) << host.panels[3].toStdString();
}

TEST_F(SearchTabTest, StopCheckBoxAndLimitAreRead)
{
    makeFiles(tmp.path() + "/a/b", 20);
    host.st.TestTarget = tmp.path();
    SearchTab tab(host);
    tab.stopfil->setText("10");
    tab.BitBtn2Click();
    EXPECT_TRUE(host.panels[3].contains("Antall filer og mapper: 12 ")) << host.panels[3].toStdString();
    tab.STOP->setChecked(false);
    tab.BitBtn2Click();
    EXPECT_TRUE(host.panels[3].contains("Antall filer og mapper: 31 ")) << host.panels[3].toStdString();
}

TEST_F(SearchTabTest, NonNumericLimitBlocksTheTest)
{
    host.st.TestTarget = tmp.path();
    SearchTab tab(host);
    tab.STOP->setChecked(false);
    host.panels[3] = "før";
    for (const char* text : {"", "abc", "10 filer"}) {
        testsupport::messages().clear();
        tab.stopfil->setText(QString::fromLatin1(text));
        tab.BitBtn2Click();
        ASSERT_EQ(testsupport::messages().size(), 1u) << text;
        EXPECT_EQ(testsupport::messages()[0].second, platform::invalidIntegerText(QString::fromLatin1(text)));
        EXPECT_EQ(host.panels[3], "før");
        EXPECT_EQ(host.st.starttid, 0);
        EXPECT_FALSE(host.st.busy);
    }
}

TEST_F(SearchTabTest, IgnoredWhileAnotherTestRuns)
{
    host.st.TestTarget = tmp.path();
    host.st.busy = true;
    SearchTab tab(host);
    tab.BitBtn2Click();
    EXPECT_EQ(host.panels[3], QString());
    EXPECT_EQ(host.st.starttid, 0);
}

// A host like the window: the walk's steps run on a worker, which only
// leaves texts; the first text holds the walk until the window's thread
// has answered once (or 10 s have passed).
struct WorkerHost : FakeHost {
    bool stepsOnWorker() const override { return true; }
    void showPendingStatus() override { ++pendingShown; }
    void setStatusPanel(int p, const QString& t) override
    {
        std::unique_lock lock(mutex);
        FakeHost::setStatusPanel(p, t);
        if (std::this_thread::get_id() == mainThread)
            return;
        if (++fromWorker == 1) {
            if (onFirstText)
                onFirstText();
            answered.wait_for(lock, std::chrono::seconds(10), [this] { return windowAnswered; });
        }
    }
    void repaintStatus() override
    {
        if (std::this_thread::get_id() != mainThread)
            ++repaintsFromWorker;
    }
    // Called from the window's event loop.
    void answer()
    {
        const std::lock_guard lock(mutex);
        windowAnswered = true;
        answered.notify_all();
    }
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable answered;
    std::function<void()> onFirstText;
    bool windowAnswered = false;
    int fromWorker = 0, repaintsFromWorker = 0, pendingShown = 0;
};

// In the window the walk runs on a worker: the window's thread keeps its
// event loop meanwhile, so a stalled share does not freeze it. The stop
// button still has no effect on this test: the walk runs to its end.
TEST_F(SearchTabTest, WalksOnAWorkerWhileTheWindowAnswers)
{
    makeFiles(tmp.path() + "/many", 200);
    WorkerHost worker;
    worker.st.TestTarget = tmp.path() + "/many";
    SearchTab tab(worker);
    tab.STOP->setChecked(false);
    QTimer::singleShot(0, [&] {
        // The window's event loop, during the walk: the user presses stop.
        worker.st.AbortRequested = true;
        worker.answer();
    });
    tab.BitBtn2Click();

    EXPECT_TRUE(worker.windowAnswered);
    EXPECT_GE(worker.fromWorker, 1);
    EXPECT_EQ(worker.repaintsFromWorker, 0);
    EXPECT_GE(worker.pendingShown, 1);
    EXPECT_FALSE(worker.st.busy);
    EXPECT_TRUE(worker.panels[3].startsWith("Forbrukt tid: ")) << worker.panels[3].toStdString();
    EXPECT_TRUE(worker.panels[3].contains("Antall filer og mapper: 203 ")) << worker.panels[3].toStdString();
}

// The application quitting under the walk (its last window closed, the
// session ending) ends the walk after the entry in progress. Quitting is
// for good in a process, so this runs in a child.
TEST_F(SearchTabTest, QuittingEndsTheWalkAfterTheEntryInProgress)
{
    makeFiles(tmp.path() + "/many", 200);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WorkerHost worker;
        worker.st.TestTarget = tmp.path() + "/many";
        // The quit reaches the window's loop while the walk is on its first entry.
        worker.windowAnswered = true;
        // The walk waits until the window's thread has taken the quit (on a
        // slow machine that may take a while), then a little for the loop
        // to end.
        static std::atomic<bool> exitCalled{false};
        worker.onFirstText = [] {
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); exitCalled = true; }, Qt::QueuedConnection);
            for (int i = 0; i < 2000 && !exitCalled; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        SearchTab tab(worker);
        tab.STOP->setChecked(false);
        tab.BitBtn2Click();
        // The folder's first listing step and nothing after it: the next
        // entry is not even asked for.
        const bool stopped = worker.panels[3].contains("Antall filer og mapper: 1 ");
        ::_exit(stopped ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SearchTabTest, ControlsCarryTheirCaptions)
{
    SearchTab tab(host);
    EXPECT_EQ(tab.objectName(), "TabSheet2");
    EXPECT_FALSE(tab.HI->isChecked());
    EXPECT_FALSE(tab.HF->isChecked());
    EXPECT_TRUE(tab.STOP->isChecked());
    EXPECT_EQ(tab.stopfil->text(), "1000");
    EXPECT_EQ(tab.Label1->buddy(), tab.stopfil);
    EXPECT_EQ(tab.STOP->accessibleName(), "Stopp etter");
    EXPECT_EQ(tab.findChild<QWidget*>("BitBtn2")->accessibleName(), "Start søketest");
    if (qEnvironmentVariableIsSet("LYN_SHOTS")) {
        host.st.TestTarget = tmp.path();
        tab.resize(563, 230);
        tab.BitBtn2Click();
        tab.grab().save(qEnvironmentVariable("LYN_SHOTS") + "/search.png");
    }
}
