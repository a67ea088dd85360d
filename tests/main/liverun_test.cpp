// SPDX-License-Identifier: MIT
// The window while a test runs: the file steps of a run go on while the
// window paints, answers and takes "Avbryt", a close or a termination
// signal; every test handler leaves its final text painted.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "benchmarks/ui/searchtab.h"
#include "benchmarks/searchwalk.h"
#include "common/hs_reg.h"
#include "log/ui/logtab.h"
#include "main/ui/detailtab.h"
#include "main/ui/filform.h"
#include "main/ui/rowtabbar.h"
#include "platform/ui/shape.h"
#include "platform/ui/modaldialogs.h"
#include "platform/quitsignals.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"
#include "windowfixture.h"

using testsupport::FileLayerScope;
using testsupport::fileCalls;

namespace {

// Holds a run's worker inside one file operation (a step on a share that
// has stalled) until the test lets it go. `whileHeld` runs on the window's
// thread as soon as the worker is held, with the window's event loop
// running around it.
class StepGate {
public:
    // The hook for the file layer: holds the `n`th call (1-based), lets the others pass.
    std::function<int()> holdCall(int n)
    {
        return [this, n] {
            if (++calls_ == n) {
                held_ = true;
                for (int i = 0; i < 20000 && !released_; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return 0;
        };
    }
    void whileHeld(QObject* context, std::function<void()> fn)
    {
        auto* poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, context, [this, poll, fn = std::move(fn)] {
            if (!held_)
                return;
            poll->stop();
            poll->deleteLater();
            fn();
            released_ = true;
        });
        poll->start(2);
    }
    bool wasHeld() const { return held_; }

private:
    std::atomic<int> calls_{0};
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
};

// Processes events until `cond` holds or `ms` have passed.
bool waitFor(const std::function<bool()>& cond, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return cond();
}

// The longest gap between the ticks of a 10 ms timer over `ms`: how long
// the window can take to answer anything.
qint64 longestGap(int ms)
{
    QElapsedTimer total, since;
    total.start();
    since.start();
    qint64 worst = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { worst = std::max(worst, since.restart()); });
    tick.start(10);
    while (total.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::max(worst, since.elapsed());
}

class LiveRunTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        form->show();  // first: showing brings back the remembered target controls
        useFolder(dir.path());
        form->state().LastTestId = kTestSingleRun;
    }
    QString shown(int panel) const { return form->StatusPanels[static_cast<std::size_t>(panel)]->text(); }

    StepGate gate;
};

TEST_F(LiveRunTest, LongStepShowsItsTextAndTheWindowAnswers)
{
    FileLayerScope layer(true);
    setFields("2", "1", "512", "1");
    fileCalls().beforeWrite = gate.holdCall(2);  // the write of file 2
    QString during;
    qint64 gap = -1;
    bool tabChanged = false;
    QString spoken;
    gate.whileHeld(form.get(), [&] {
        waitFor([&] { return shown(3) == QStringLiteral("Skriver til fil 2 av 2[512]"); });
        during = shown(3);
        // A click on a tab and an accessibility query are answered at once.
        QTest::mouseClick(form->PageTabs, Qt::LeftButton, {},
                          form->PageTabs->tabRect(form->PageControl->indexOf(form->TabSheet7)).center());
        tabChanged = form->PageControl->currentWidget() == form->TabSheet7;
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(form->StatusPanels[3]))
            spoken = a->text(QAccessible::Name);
        gap = longestGap(300);
    });
    form->SpeedButton10Click();
    ASSERT_TRUE(gate.wasHeld());
    EXPECT_EQ(during, QStringLiteral("Skriver til fil 2 av 2[512]"));
    EXPECT_EQ(spoken, during);
    EXPECT_TRUE(tabChanged);
    EXPECT_GE(gap, 0);
    // A window frozen by the step would show no tick for the whole 300 ms;
    // the bound leaves room for a loaded or sanitized build. The response
    // time itself is measured by the transfer benchmark's probe.
    EXPECT_LT(gap, 250);
    // The run then went to its end as usual.
    EXPECT_EQ(shown(0), QStringLiteral("FERDIG."));
    EXPECT_TRUE(shown(3).startsWith(QStringLiteral("2 KB overført, "))) << shown(3).toStdString();
    EXPECT_EQ(fileCalls().unlinks, 2);
}

// A step the target does not answer: after 2 s without a step ending the
// last panel says how long the window has waited, counting up, and shows
// the steps again once the step has ended. The run keeps the longest wait.
TEST_F(LiveRunTest, AStepWithoutAnswerIsReportedEverySecondUntilItEnds)
{
    struct CoarseClock : testsupport::FakeClock {
        std::atomic<double> coarse{500.0};
        double coarseSteadySeconds() const override { return coarse.load(); }
    };
    CoarseClock c;
    c.stepPerRead = 20.0;
    testsupport::ClockScope scope(c);
    FileLayerScope layer(true);
    setFields("2", "1", "512", "1");
    fileCalls().beforeWrite = gate.holdCall(2);  // the write of file 2
    StepGate next;
    fileCalls().beforeRead = next.holdCall(1);  // then the read of file 1
    const QString step = QStringLiteral("Skriver til fil 2 av 2[512]");
    auto stall = [&](int s) { return QStringLiteral("Venter på svar fra målet: %1 s (%2)").arg(s).arg(step); };
    QStringList seen;
    QString spoken, afterwards;
    auto after = [&](double seconds, const QString& want) {
        c.coarse = c.coarse.load() + seconds;
        waitFor([&] { return shown(3) == want; }, 1000);
        seen << shown(3);
    };
    gate.whileHeld(form.get(), [&] {
        waitFor([&] { return shown(3) == step; });
        after(1.75, step);
        after(0.25, stall(2));
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(form->StatusPanels[3]))
            spoken = a->text(QAccessible::Name);
        after(1.0, stall(3));
        after(9.5, stall(12));
    });
    next.whileHeld(form.get(), [&] {
        waitFor([&] { return shown(3) == QStringLiteral("Leser fra fil 1 av 2"); });
        afterwards = shown(3);
    });
    form->SpeedButton10Click();
    ASSERT_TRUE(gate.wasHeld());
    ASSERT_TRUE(next.wasHeld());
    EXPECT_EQ(seen, (QStringList{step, stall(2), stall(3), stall(12)}));
    EXPECT_EQ(spoken, stall(2));
    EXPECT_EQ(afterwards, QStringLiteral("Leser fra fil 1 av 2"));
    EXPECT_EQ(shown(0), QStringLiteral("FERDIG."));
    EXPECT_TRUE(shown(3).startsWith(QStringLiteral("2 KB overført, "))) << shown(3).toStdString();
    const ResultRecord& r = form->state().lastRun;
    EXPECT_EQ(r.longestStallSeconds, 12.5);
    EXPECT_EQ(r.stallStep, step);
    EXPECT_TRUE(form->detailTab->findChild<QLabel*>(QStringLiteral("longestStepValue"))
                    ->text()
                    .endsWith("; ventet 12" + QLocale().decimalPoint() + "5 s på svar (" + step + ")"));
}

TEST_F(LiveRunTest, AvbrytDuringALongStepIsTakenAtOnceAndStopsAfterTheStep)
{
    FileLayerScope layer(true);
    setFields("2", "1", "512", "3");
    form->state().LastRate = 4321;
    fileCalls().beforeWrite = gate.holdCall(1);
    bool acknowledged = false;
    gate.whileHeld(form.get(), [&] {
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
        acknowledged = form->state().AbortRequested;
    });
    form->SpeedButton10Click();
    EXPECT_TRUE(acknowledged);
    // The write of file 1 was finished, nothing after it was done.
    EXPECT_EQ(fileCalls().writes, 1);
    EXPECT_EQ(fileCalls().closes, 0);
    EXPECT_EQ(shown(0), QStringLiteral("Runde nr. 1"));
    EXPECT_EQ(shown(3), QStringLiteral("Skriver til fil 1 av 2[512]"));
    EXPECT_EQ(form->state().LastRate, 4321);
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Status:"));
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(LiveRunTest, F5StartsTheTestAndEscStopsItWhereverTheFocusIs)
{
    // The captions stay; the hints name the keys.
    EXPECT_EQ(form->SpeedButton10->text(), QStringLiteral("TEST"));
    EXPECT_EQ(form->SpeedButton1->text(), QStringLiteral("Avbryt"));
    EXPECT_EQ(form->SpeedButton10->toolTip(), QStringLiteral("Kjør siste test på nytt (F5)"));
    EXPECT_EQ(form->SpeedButton1->toolTip(), QStringLiteral("Avbryt operasjon (Esc)"));
    for (QToolButton* b : {form->SpeedButton10, form->SpeedButton1})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description), b->toolTip());

    FileLayerScope layer(true);
    setFields("2", "1", "512", "3");
    fileCalls().beforeWrite = gate.holdCall(1);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->eBane->setFocus();
    QCoreApplication::processEvents();
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);
    bool aborted = false;
    QWidget* focusDuring = nullptr;
    gate.whileHeld(form.get(), [&] {
        QTest::keyClick(typing, Qt::Key_Escape);
        aborted = form->state().AbortRequested;
        focusDuring = QApplication::focusWidget();
    });
    int finished = 0;
    QObject::connect(form.get(), &TFilForm::testFinished, [&] { ++finished; });
    QTest::keyClick(typing, Qt::Key_F5);
    ASSERT_TRUE(gate.wasHeld());  // F5 started the run
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(aborted);
    // The write of file 1 was finished, nothing after it was done.
    EXPECT_EQ(fileCalls().writes, 1);
    EXPECT_EQ(fileCalls().closes, 0);
    EXPECT_EQ(focusDuring, typing);
    EXPECT_EQ(QApplication::focusWidget(), typing);
}

TEST_F(LiveRunTest, SecondStartDuringALongStepIsIgnoredAndACloseWaitsForTheRun)
{
    FileLayerScope layer(true);
    setFields("2", "1", "512", "2");
    fileCalls().beforeWrite = gate.holdCall(1);
    bool visibleAfterClose = false;
    gate.whileHeld(form.get(), [&] {
        QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);  // a second "TEST"
        QTest::mouseClick(form->OptimalKnapp, Qt::LeftButton);
        form->close();
        visibleAfterClose = form->isVisible();
    });
    int finished = 0;
    QObject::connect(form.get(), &TFilForm::testFinished, [&] { ++finished; });
    form->SpeedButton10Click();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(fileCalls().creates, 2);  // round 1 only: the close aborted the run
    EXPECT_EQ(fileCalls().writes, 1);
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }));
}

TEST_F(LiveRunTest, PrintOfTheLogDuringARunSaysItMustWaitAndWorksAfterIt)
{
    FileLayerScope layer(true);
    setFields("1", "1", "512", "1");
    int dialogs = 0;
    form->logTab->setDialogRunner([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    fileCalls().beforeWrite = gate.holdCall(1);
    std::vector<std::pair<QString, QString>> shownDuringRun;
    gate.whileHeld(form.get(), [&] {
        form->logTab->BitBtn4->click();
        shownDuringRun = testsupport::messages();
    });
    form->SpeedButton10Click();
    ASSERT_TRUE(gate.wasHeld());
    ASSERT_EQ(shownDuringRun.size(), 1u);
    EXPECT_EQ(shownDuringRun[0].second,
              QStringLiteral("Loggen kan ikke skrives ut mens en test pågår. Prøv igjen når testen er ferdig."));
    EXPECT_EQ(dialogs, 0);  // no print dialog over the run
    EXPECT_EQ(fileCalls().writes, 1);  // the run went on to its end

    // Once the run has ended the same press opens the print dialog.
    testsupport::messages().clear();
    form->logTab->BitBtn4->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(LiveRunTest, TerminationSignalDuringALongStepClosesTheWindowAfterTheStep)
{
    FileLayerScope layer(true);
    setFields("1", "1", "512", "1");
    platform::quitOnTerminationSignals([this] {
        platform::closeModalDialogs();
        form->close();
    });
    fileCalls().beforeWrite = gate.holdCall(1);
    bool abortSeen = false;
    gate.whileHeld(form.get(), [&] {
        ::raise(SIGTERM);
        waitFor([&] { return form->state().AbortRequested.load(); });
        abortSeen = form->state().AbortRequested;
    });
    form->SpeedButton10Click();
    platform::quitOnTerminationSignals({});
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_TRUE(abortSeen);
    EXPECT_EQ(fileCalls().closes, 0);
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }));
}

TEST_F(LiveRunTest, TerminationSignalWhileAPrintDialogIsUpClosesDialogAndWindow)
{
    // A real modal dialog of the log tab's print, with its own event loop.
    platform::quitOnTerminationSignals([this] {
        platform::closeModalDialogs();
        form->close();
    });
    QTimer::singleShot(100, [] { ::raise(SIGTERM); });
    QElapsedTimer t;
    t.start();
    form->logTab->BitBtn4Click();
    const qint64 ms = t.elapsed();
    platform::quitOnTerminationSignals({});
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_LT(ms, 5000);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }));
}

TEST_F(LiveRunTest, ReadBackAndByteCountsChangedDuringARunTakeEffectWhereTheyAreLookedAt)
{
    FileLayerScope layer(true);
    // Read-back unchecked during the write phase of round 1: that round's
    // read-back phases, which begin after it, are left out, and the result
    // counts one direction only.
    setFields("1", "4", "1024", "2");
    form->OkLes->setChecked(true);
    fileCalls().beforeWrite = gate.holdCall(2);
    gate.whileHeld(form.get(), [&] { form->OkLes->setChecked(false); });
    form->SpeedButton10Click();
    EXPECT_EQ(fileCalls().opens, 0);
    EXPECT_EQ(fileCalls().reads, 0);
    EXPECT_TRUE(shown(3).startsWith(QStringLiteral("8 KB overført, "))) << shown(3).toStdString();

    // "Vis all skriving og lesing" checked while block 2 is written: it is
    // looked at after every block, so blocks 2, 3 and 4 are counted.
    StepGate second;
    fileCalls() = testsupport::FileCalls{};
    fileCalls().nullData = true;
    setFields("1", "4", "1024", "1");
    form->state().WriteByteCount = 0;
    fileCalls().beforeWrite = second.holdCall(2);
    second.whileHeld(form.get(), [&] { form->VisBytes->setChecked(true); });
    form->SpeedButton10Click();
    EXPECT_EQ(form->state().WriteByteCount, 3 * 1024);
    EXPECT_EQ(shown(1), QStringLiteral("3072"));
}

// However fast the steps go, the panels change at a rate a person can read:
// about ten texts a second during a run, with "Vis all skriving og lesing"
// (the counts coalesced) or without; the step in progress still shows, and
// the run's final texts and counts are on the panels when it has ended.
TEST_F(LiveRunTest, PanelsChangeAboutTenTimesASecondDuringARunAndEndOnTheFinalTexts)
{
    for (const bool vis : {false, true}) {
        SCOPED_TRACE(vis ? "Vis all skriving og lesing" : "without the counts");
        FileLayerScope layer(true);
        // A millisecond a block: some 600 steps in under a second.
        fileCalls().beforeWrite = fileCalls().beforeRead = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        };
        setFields("8", "4", "512", "12");
        form->VisBytes->setChecked(vis);
        form->state().WriteByteCount = form->state().ReadByteCount = 0;
        // Each panel's texts in turn, as the window shows them.
        std::array<QStringList, 4> seen;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (int i = 0; i < 4; ++i)
                if (seen[i].isEmpty() || seen[i].last() != shown(i))
                    seen[i] << shown(i);
        });
        watch.start(1);
        QElapsedTimer run;
        run.start();
        form->SpeedButton10Click();
        const qint64 ms = run.elapsed();
        watch.stop();
        ASSERT_EQ(fileCalls().writes, 8 * 4 * 12);
        ASSERT_GT(ms, 500);
        // At most one change every 100 ms, and the final texts after them.
        const qsizetype most = ms / 100 + 3;
        QStringList steps;
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(seen[i].size() - 1, most) << "panel " << i << " over " << ms << " ms: "
                                                << seen[i].join(QStringLiteral(" | ")).toStdString();
            if (i == 3)
                for (const QString& t : seen[i])
                    if (t.contains(QStringLiteral(" fil ")))
                        steps << t;
        }
        EXPECT_GE(steps.size(), 3) << seen[3].join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(shown(0), QStringLiteral("FERDIG."));
        EXPECT_TRUE(shown(3).startsWith(QStringLiteral("384 KB overført, "))) << shown(3).toStdString();
        if (vis) {
            EXPECT_EQ(shown(1), QStringLiteral("196608"));
            EXPECT_EQ(shown(2), QStringLiteral("196608"));
            EXPECT_GE(seen[1].size(), 3);  // counts in between, not only the last
        }
    }
}

TEST_F(LiveRunTest, FailedWritesShowTheErrorAndNoRateOnTheWindow)
{
    FileLayerScope layer(true);
    setFields("1", "4", "1024", "1");
    form->state().LastRate = 555;
    const int barBefore = form->Bar->width();
    fileCalls().beforeWrite = [] { return ENOSPC; };
    form->SpeedButton10Click();
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Status: (siste feil nr.112)"));
    EXPECT_EQ(form->PageControl->currentWidget(), form->StatusSide);
    EXPECT_EQ(form->state().LastRate, 555);
    EXPECT_EQ(form->Bar->width(), barBefore);
    EXPECT_FALSE(shown(3).contains(QStringLiteral("KB sec")));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" FEIL på ")));
    EXPECT_EQ(lines[1], QStringLiteral("Feil nr.112, 112"));
    // After the two lines, the one that says what failed.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Skriving til «"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("/FIL1» mislyktes: disken er full"))) << lines[2].toStdString();
}

// A close during "Start søketest" on a share that lists slowly ends the walk
// after the entry in progress, not after the whole tree; the window then
// closes. "Avbryt" still leaves the walk running.
TEST_F(LiveRunTest, CloseDuringTheSearchWalkEndsItAfterTheEntryInProgress)
{
    for (int i = 0; i < 61; ++i)
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("d%1").arg(i)));
    std::atomic<int> listings{0};
    std::atomic<int> afterClose{-1};
    setReaddirHook([&](const QString&) {
        ++listings;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    });
    QElapsedTimer closedFor;
    QTimer::singleShot(150, form.get(), [&] {
        form->SpeedButton1Click();  // "Avbryt" first: no effect on this test
        QTimer::singleShot(100, form.get(), [&] {
            afterClose = listings.load();
            closedFor.start();
            form->close();
        });
    });
    form->eBaneChange();
    form->searchTab->STOP->setChecked(false);
    QTest::mouseClick(form->searchTab->BitBtn2, Qt::LeftButton);
    const qint64 endedAfter = closedFor.isValid() ? closedFor.elapsed() : -1;
    setReaddirHook({});

    ASSERT_GE(afterClose.load(), 0) << "the walk ended before the close";
    // The whole tree is 61 folders of three listings each, about 2.7 s.
    EXPECT_GT(afterClose.load(), 10);  // "Avbryt" did not stop it
    EXPECT_LE(listings.load() - afterClose.load(), 1);
    EXPECT_LT(endedAfter, 1000);
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }));
}

// Before a test, the window asks once whether to delete the test files an
// earlier run left in the target (not per run of a sweep); "Nei" keeps
// them, "Ja" deletes them and only them.
TEST_F(LiveRunTest, LeftoversOfAnEarlierRunAreOfferedForDeletionOnce)
{
    const QByteArray base = QFile::encodeName(dir.path());
    for (const char* name : {"FIL7", "FIL8", "FIL9", "FIL07"}) {
        QFile f(dir.path() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(1024 * 1024));
    }
    ASSERT_EQ(::symlink("FIL7", (base + "/FIL10").constData()), 0);
    auto names = [&] {
        QStringList n = QDir(dir.path()).entryList({QStringLiteral("FIL*")}, QDir::Files | QDir::System);
        n.sort();
        return n;
    };
    const QString question =
        QStringLiteral("Målet har 3 testfiler (3 MB) igjen fra en tidligere kjøring. Vil du slette dem?");

    FileLayerScope layer(true);
    setFields("2", "1", "512", "1");
    QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
    EXPECT_EQ(questions, QStringList{question});
    EXPECT_EQ(names(), (QStringList{"FIL07", "FIL10", "FIL7", "FIL8", "FIL9"}));

    // Kept once, not asked about again while they stay the same.
    questions.clear();
    QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
    EXPECT_TRUE(questions.isEmpty());
    {
        QFile more(dir.path() + QStringLiteral("/FIL11"));
        ASSERT_TRUE(more.open(QIODevice::WriteOnly));
    }

    // More of them: asked again. A sweep of twelve runs asks once; "Ja"
    // leaves what is not ours.
    answerDelete = true;
    QTest::mouseClick(form->OptimalKnapp, Qt::LeftButton);
    EXPECT_EQ(questions, QStringList{QStringLiteral(
                             "Målet har 4 testfiler (3 MB) igjen fra en tidligere kjøring. Vil du slette dem?")});
    EXPECT_EQ(names(), (QStringList{"FIL07", "FIL10"}));

    questions.clear();
    QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(LiveRunTest, FinalTextsOfSearchAndSweepArePaintedWhenTheHandlerReturns)
{
    // A small tree for the search walk.
    for (int i = 0; i < 5; ++i)
        QDir(dir.path()).mkpath(QStringLiteral("d%1/e").arg(i));
    form->eBaneChange();
    form->searchTab->STOP->setChecked(false);
    QTest::mouseClick(form->searchTab->BitBtn2, Qt::LeftButton);
    ASSERT_EQ(form->state().TestTarget, dir.path());
    EXPECT_TRUE(shown(3).startsWith(QStringLiteral("Forbrukt tid: "))) << shown(3).toStdString();
    EXPECT_TRUE(shown(3).contains(QStringLiteral("Antall filer og mapper: ")));
    EXPECT_TRUE(shown(3).endsWith(QStringLiteral(" ms")));

    FileLayerScope layer(true);
    QTest::mouseClick(form->OptimalKnapp, Qt::LeftButton);
    EXPECT_TRUE(shown(3).contains(QStringLiteral("   snitt:"))) << shown(3).toStdString();
    EXPECT_EQ(shown(3), form->panelText(3));
}

}  // namespace
