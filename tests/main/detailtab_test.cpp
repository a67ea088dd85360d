// SPDX-License-Identifier: MIT
// The "Detaljer" tab as the user reads it after a run of the real window.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QLineEdit>
#include <QComboBox>
#include <QApplication>
#include <QLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

#include "common/hs_reg.h"
#include "common/safefile.h"
#include "engine/resulthistory.h"
#include "log/ui/historymodel.h"
#include "log/ui/historytable.h"
#include "log/ui/resultchart.h"
#include "log/ui/resultswindow.h"
#include "main/ui/detailtab.h"
#include "main/ui/filform.h"
#include "main/ui/rowtabbar.h"
#include "platform/messages.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"
#include "windowfixture.h"

using testsupport::FileLayerScope;
using testsupport::fileCalls;

namespace {

class DetailTabTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        useFolder(dir.path());
        setFields("2", "5", "1000", "1");  // 2 files of 5 blocks of 1000 bytes, once: 10000 bytes each way
    }
    DetailTab& tab() { return *form->detailTab; }
    // The history is kept in the program's data folder, which each test
    // has to itself (tests/support/testmain.cpp).
    qsizetype rows() const { return form->detailTab->history->history().records().size(); }
    static QString dp() { return QLocale().decimalPoint(); }
};

TEST_F(DetailTabTest, TabComesAfterManuellAndStartsEmpty)
{
    const int manual = form->PageControl->indexOf(form->TabSheet7);
    EXPECT_EQ(form->PageTabs->tabText(manual + 1), QStringLiteral("Detaljer"));
    EXPECT_EQ(tab().writeValue->text(), QStringLiteral("–"));
    EXPECT_FALSE(tab().randomBox->isChecked());
    EXPECT_FALSE(tab().uncachedBox->isChecked());
    EXPECT_EQ(tab().randomBox->text(), QStringLiteral("Tilfeldige testdata (kan ikke komprimeres)"));
    EXPECT_EQ(tab().uncachedBox->text(), QStringLiteral("Les uten hurtigbuffer"));
    EXPECT_FALSE(tab().verifyBox->isChecked());
    EXPECT_EQ(tab().verifyBox->text(), QStringLiteral("Kontroller data"));
    EXPECT_EQ(tab().history->title(), QStringLiteral("Tidligere resultater"));
}

// Every write takes 1 ms, every read 2 ms and the file operations 1 s in
// all: the tab shows 1 MB/s written, 0.5 MB/s read and the second, in the
// user's own decimal sign, beside the window's KB/s.
TEST_F(DetailTabTest, RunShowsWriteReadAndFileOperationFiguresInTheUsersLocale)
{
    FileLayerScope layer;
    const std::map<std::string, double> cost{{"create", 0.1}, {"open", 0.1}, {"close", 0.05},
                                             {"unlink", 0.2},  {"write", 0.001}, {"read", 0.002}};
    fileCalls().onCall = [&](const std::string& call) {
        if (auto it = cost.find(call); it != cost.end())
            clock.split += it->second;
    };
    const qsizetype before = rows();
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    form->PageControl->setCurrentWidget(form->DetaljerSide);
    EXPECT_EQ(tab().writeValue->text(), "1" + dp() + "0 MB/s   8" + dp() + "0 Mbit/s");
    EXPECT_EQ(tab().readValue->text(), "0" + dp() + "5 MB/s   4" + dp() + "0 Mbit/s");
    EXPECT_EQ(tab().fileOpsValue->text(), "1" + dp() + "000 s");
    EXPECT_EQ(tab().rateValue->text(), QString::number(form->state().LastRate) + " KB/s på 20" + dp() + "000 s");
    // 10 KB in a 20 s run on tmpfs fits in memory: the read figure is memory's.
    EXPECT_TRUE(tab().warnings->isVisibleTo(&tab()));
    EXPECT_TRUE(tab().warnings->text().startsWith(QStringLiteral("Lesing kan komme fra minnet")));
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(tab().history->model()->rowCount(), rows());
}

TEST_F(DetailTabTest, OptionsTakenFromTheBoxesAndTheirWarning)
{
    QTest::mouseClick(tab().randomBox, Qt::LeftButton, {}, QPoint(4, tab().randomBox->height() / 2));
    QTest::mouseClick(tab().uncachedBox, Qt::LeftButton, {}, QPoint(4, tab().uncachedBox->height() / 2));
    EXPECT_TRUE(form->state().options.randomData);
    EXPECT_TRUE(form->state().options.uncached);
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    EXPECT_TRUE(tab().writeValue->text().endsWith(QStringLiteral("(med fsync)")));
    // tmpfs keeps its files in memory, whatever the run asks of the cache.
    EXPECT_EQ(tab().warnings->text().left(39), QStringLiteral("Hurtigbufferen kan ikke tømmes på tmpfs"));
    const ResultRecord& r = tab().history->history().records().back();
    EXPECT_TRUE(r.options.randomData);
    EXPECT_TRUE(r.options.uncached);
    EXPECT_EQ(r.fileSystem, QStringLiteral("tmpfs"));
}

// "Kontroller data": the tab counts the blocks checked and notes that the
// reads came from the cache; a block read back wrong is the run's error,
// in the figures and in the history; a block too small for the check is
// refused before the run.
TEST_F(DetailTabTest, VerifiedRunShowsTheBlocksCheckedAndItsFaults)
{
    auto* verifiedValue = tab().findChild<QLabel*>(QStringLiteral("verifiedValue"));
    ASSERT_NE(verifiedValue, nullptr);
    form->start();
    EXPECT_EQ(verifiedValue->text(), QStringLiteral("nei"));

    QTest::mouseClick(tab().verifyBox, Qt::LeftButton, {}, QPoint(4, tab().verifyBox->height() / 2));
    EXPECT_TRUE(form->state().options.verify);
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    EXPECT_EQ(verifiedValue->text(), QStringLiteral("10 blokker, ingen feil"));
    EXPECT_TRUE(tab().warnings->text().contains(
        QStringLiteral("Dataene ble kontrollert mot lesing fra hurtigbufferen, ikke fra lagringen.")));
    EXPECT_TRUE(tab().history->history().records().back().options.verify);

    form->show();
    form->PageControl->setCurrentWidget(form->DetaljerSide);
    QCoreApplication::processEvents();
    const QSize shown = form->frameGeometry().size();
    {
        FileLayerScope layer;
        int reads = 0;
        fileCalls().afterRead = [&](const std::string&, int64_t, unsigned char* b, size_t n) {
            if (++reads == 7 && n > 0)  // file 2, block 1
                b[n - 1] ^= 1;
        };
        const qsizetype before = rows();
        form->start();
        const QString text = QStringLiteral("Feil i data: fil 2, blokk 1 (byte 1000): innholdet stemmer ikke med "
                                            "kontrollsummen. 1 av 10 kontrollerte blokker hadde feil.");
        EXPECT_EQ(tab().rateValue->text(), QStringLiteral("Feil nr.23, ") + text);
        // The long text does not make the window any larger.
        form->PageControl->setCurrentWidget(form->DetaljerSide);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->frameGeometry().size(), shown);
        EXPECT_EQ(verifiedValue->text(), QStringLiteral("–"));
        ASSERT_EQ(rows(), before + 1);
        EXPECT_EQ(tab().history->history().records().back().errorCode, 23);
        EXPECT_EQ(tab().history->history().records().back().errorText, text);
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("FIL*")}, QDir::Files).isEmpty());
    }

    testsupport::messages().clear();
    setFields("2", "5", "16", "1");
    const qsizetype before = rows();
    form->start();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.contains(QStringLiteral("den minste blokkstørrelsen er 32 byte")));
    EXPECT_EQ(rows(), before);
}

// "Blokktest" begins at 16 bytes, too small for the check: one message,
// and the sweep stops there instead of counting a run that was not made.
TEST_F(DetailTabTest, SweepWithVerificationStopsAtTheFirstBlockTooSmall)
{
    tab().verifyBox->setChecked(true);
    testsupport::messages().clear();
    FileLayerScope layer;
    const qsizetype before = rows();
    form->OptimalKnappClick();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith(QStringLiteral("Blokkstørrelsen 16 byte er for liten")));
    EXPECT_EQ(fileCalls().creates, 0);
    EXPECT_EQ(rows(), before);
}

// "Resultater…" on the tab and in the "Fil" menu open the same window, which
// shows the tab's history and takes in a run that ends while it is open.
TEST_F(DetailTabTest, ResultsWindowOpensFromTheTabAndTheMenuAndShowsNewRuns)
{
    form->show();
    form->PageControl->setCurrentWidget(form->DetaljerSide);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab().resultsButton->text(), QStringLiteral("Resultater…"));
    // In room of its own: the tab is no larger with it.
    EXPECT_TRUE(tab().rect().contains(tab().resultsButton->geometry()));
    EXPECT_FALSE(tab().resultsButton->geometry().intersects(tab().latencyButton->geometry()));
    EXPECT_LE(tab().minimumSizeHint().height(), form->DetaljerSide->height());
    EXPECT_EQ(form->resultsWindow(), nullptr);

    QTest::mouseClick(tab().resultsButton, Qt::LeftButton);
    ResultsWindow* window = form->resultsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Resultater"));
    EXPECT_EQ(window->table->model(), tab().history->model());
    window->close();
    EXPECT_FALSE(window->isVisible());

    QMenu* fil = form->menuBar()->actions().first()->menu();
    ASSERT_NE(fil, nullptr);
    EXPECT_EQ(fil->title(), QStringLiteral("&Fil"));
    QAction* entry = fil->actions().first();
    EXPECT_EQ(entry->text(), QStringLiteral("&Resultater…"));
    entry->trigger();
    EXPECT_EQ(form->resultsWindow(), window);  // the same window again
    EXPECT_TRUE(window->isVisible());

    // The main window stays usable: a run started there lands in both views.
    const qsizetype before = rows();
    useFolder(dir.path());  // showing the window gave the path box its remembered text
    form->eBaneChange();
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    ASSERT_EQ(rows(), before + 1);
    EXPECT_EQ(window->table->model()->rowCount(), rows());
    EXPECT_EQ(window->targetBox->currentText(), dir.path());
    const QList<ChartPoint> rates = window->chart->points(ChartSeries::Rate);
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_EQ(rates.last().value, form->state().LastRate);
}

TEST_F(DetailTabTest, FailedRunShowsItsErrorAndKeepsItsRow)
{
    form->eBane->setEditText(dir.path() + QStringLiteral("/finnes-ikke"));
    const qsizetype before = rows();
    form->start();
    // The code and the table's text, and below them the folder by name.
    const QString detail = QStringLiteral("Mappen «%1/finnes-ikke» finnes ikke").arg(dir.path());
    EXPECT_EQ(tab().rateValue->text(), QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN\n") + detail);
    EXPECT_EQ(tab().writeValue->text(), QStringLiteral("–"));
    ASSERT_EQ(rows(), before + 1);
    EXPECT_EQ(tab().history->history().records().back().errorCode, 3);
    // The history keeps the line beside the error.
    EXPECT_EQ(tab().history->history().records().back().errorDetail, detail);
}

}  // namespace

namespace {

// The latency page after a run: a row per kind timed, each cell named for a
// screen reader; the block rows only with «Mål ventetid per blokk».
TEST_F(DetailTabTest, LatencyPageShowsEveryKindTimedInTheUsersLocale)
{
    FileLayerScope layer;
    const std::map<std::string, double> cost{{"create", 0.1}, {"open", 0.0025}, {"close", 0.05},
                                             {"unlink", 2.0},  {"write", 0.001}, {"read", 0.00005}};
    fileCalls().onCall = [&](const std::string& call) {
        if (auto it = cost.find(call); it != cost.end())
            clock.split += it->second;
    };
    auto cell = [&](const char* kind, const char* column) {
        auto* l = tab().latencyTable->findChild<QLabel*>(QStringLiteral("latency_%1_%2").arg(kind, column));
        EXPECT_TRUE(l) << kind << ' ' << column;
        return l;
    };
    EXPECT_TRUE(tab().latencyEmpty->isVisibleTo(tab().latencyTable));
    EXPECT_EQ(tab().blockLatencyBox->text(), QStringLiteral("Mål ventetid per blokk"));
    for (bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "blocks timed" : "file operations only");
        tab().blockLatencyBox->setChecked(blocks);
        form->start();
        ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
        EXPECT_FALSE(tab().latencyEmpty->isVisibleTo(tab().latencyTable));
        const struct {
            const char* kind;
            QString count, p50, max;
            bool shown;
        } rows[] = {
            {"create", "2", "100 ms", "100 ms", true},
            {"open", "2", "2" + dp() + "50 ms", "2" + dp() + "50 ms", true},
            {"close", "4", "50" + dp() + "0 ms", "50" + dp() + "0 ms", true},
            {"delete", "2", "2" + dp() + "00 s", "2" + dp() + "00 s", true},
            {"write", "10", "1" + dp() + "00 ms", "1" + dp() + "00 ms", blocks},
            {"read", "10", "50" + dp() + "0 µs", "50" + dp() + "0 µs", blocks},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.kind);
            QLabel* count = cell(r.kind, "count");
            ASSERT_TRUE(count);
            EXPECT_EQ(count->isVisibleTo(tab().latencyTable), r.shown);
            if (!r.shown)
                continue;
            EXPECT_EQ(count->text(), r.count);
            EXPECT_EQ(cell(r.kind, "p50")->text(), r.p50);
            EXPECT_EQ(cell(r.kind, "p99_9")->text(), r.p50);
            EXPECT_EQ(cell(r.kind, "max")->text(), r.max);
        }
        EXPECT_EQ(cell("create", "p99")->accessibleName(), QStringLiteral("Opprett p99"));
        EXPECT_EQ(cell("read", "ops")->accessibleName(), QStringLiteral("Les blokk Op/s"));
        EXPECT_EQ(cell("delete", "ops")->text(), "0" + dp() + "5");  // one every 2 s
        EXPECT_EQ(form->state().lastRun.options.blockLatency, blocks);
    }
}

// The results file of the data folder, put back as it was at the end.
class HistoryFileScope {
public:
    HistoryFileScope() : path_(ResultHistory::defaultPath()), saved_(testsupport::readBytes(path_)),
                         existed_(QFileInfo::exists(path_)) {}
    ~HistoryFileScope()
    {
        QFile::remove(path_);
        if (existed_)
            testsupport::writeBytes(path_, saved_);
    }
    const QString& path() const { return path_; }

private:
    QString path_;
    QByteArray saved_;
    bool existed_;
};

// The history is read after the window is shown, on a thread of its own:
// the window shows and answers while the reading waits (here for the
// folder's lock, which setting a bad line aside takes), and the rows come
// once it is done.
TEST_F(DetailTabTest, TheHistoryIsReadAfterTheWindowIsShownAndOffItsThread)
{
    HistoryFileScope history;
    ResultRecord r;
    r.target = QStringLiteral("/mnt/lest");
    r.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    constexpr int kRows = 2000;
    testsupport::writeBytes(history.path(), ResultHistory::toJsonLines(QList<ResultRecord>(kRows, r)) + "{}\n");
    const int folder = ::open(QFile::encodeName(QFileInfo(history.path()).path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);

    QElapsedTimer shown;
    shown.start();
    form->show();
    QApplication::processEvents();
    EXPECT_LT(shown.elapsed(), 1000);  // the reading waits up to 3 s for the lock
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(tab().history->model()->rowCount(), 0);
    ::close(folder);
    QElapsedTimer waited;
    waited.start();
    while (tab().history->model()->rowCount() != kRows && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(tab().history->model()->rowCount(), kRows);
    EXPECT_EQ(tab().history->history().records().back().target, r.target);
    EXPECT_EQ(tab().history->history().path(), history.path());
}

// What there is to tell about the history after a run (here: the save
// failed) comes after the run's result is on the status bar.
TEST_F(DetailTabTest, AMessageAboutTheHistoryComesAfterTheRunsResult)
{
    HistoryFileScope history;
    struct StatusAtMessage : platform::MessageSink {
        TFilForm* form = nullptr;
        mutable QStringList seen;
        void show(const QString&, const QString& text, platform::MessageParent) const override
        {
            seen << form->StatusPanels[0]->text() + u'|' + text;
        }
    } sink;
    sink.form = form.get();
    platform::setMessageSink(&sink);
    common::setBeforeAppendHook([](const QString&) { return ENOSPC; });
    form->start();
    common::setBeforeAppendHook({});
    EXPECT_TRUE(sink.seen.isEmpty());
    QApplication::processEvents();
    platform::setMessageSink(nullptr);
    testsupport::installMessageRecorder();
    ASSERT_EQ(sink.seen.size(), 1);
    EXPECT_EQ(sink.seen[0], QStringLiteral("FERDIG.|Kan ikke lagre resultatfilen «%1» (feilkode 112).").arg(history.path()));
    EXPECT_EQ(tab().history->history().unsavedCount(), 1);
}

}  // namespace

// "Parallelle strømmer": 1 at every start of the window, and a run with
// more shows how many and the slowest and fastest stream's rate, and keeps
// them in its row.
TEST_F(DetailTabTest, StreamsBoxStartsAtOneAndTheRunShowsItsStreams)
{
    QLabel* label = nullptr;
    for (QLabel* l : tab().findChildren<QLabel*>())
        if (l->buddy() == tab().streamsBox)
            label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Parallelle strømmer"));
    EXPECT_EQ(tab().streamsBox->value(), 1);
    EXPECT_EQ(tab().streamsBox->minimum(), 1);
    EXPECT_EQ(tab().streamsBox->maximum(), 64);
    EXPECT_EQ(form->state().options.streams, 1);

    setFields("6", "4", "4096", "2");
    tab().streamsBox->setValue(3);
    EXPECT_EQ(form->state().options.streams, 3);
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    auto* value = tab().findChild<QLabel*>(QStringLiteral("streamsValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^3, [0-9]+[.,][0-9]–[0-9]+[.,][0-9] MB/s$"))
                    .match(value->text())
                    .hasMatch())
        << value->text().toStdString();
    const ResultRecord& r = tab().history->history().records().back();
    EXPECT_EQ(r.options.streams, 3);
    EXPECT_LE(r.streamSlowestMBs, r.streamFastestMBs);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("FIL*")}, QDir::Files).isEmpty());

    // One stream again: its figure says just that.
    tab().streamsBox->setValue(1);
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    EXPECT_EQ(value->text(), QStringLiteral("1"));
}

// "Klienter": the window's own runs are of one client and have no line
// for it; a run of several (lynmaler-mpi's) says how many to the right of
// "Hele kjøringen", which otherwise has the whole line, as it has for the
// error of a failed run.
TEST_F(DetailTabTest, ClientsLineOnlyForARunOfSeveral)
{
    form->show();
    form->PageControl->setCurrentWidget(form->DetaljerSide);
    auto* value = tab().findChild<QLabel*>(QStringLiteral("clientsValue"));
    ASSERT_NE(value, nullptr);
    QLabel* caption = nullptr;
    for (QLabel* l : tab().findChildren<QLabel*>())
        if (l->buddy() == value)
            caption = l;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Klienter:"));
    EXPECT_FALSE(value->isVisible());
    EXPECT_FALSE(caption->isVisible());

    auto* step = tab().findChild<QLabel*>(QStringLiteral("longestStepValue"));
    ASSERT_NE(step, nullptr);
    auto settle = [this] {
        tab().layout()->activate();
        QApplication::processEvents();
    };
    form->start();
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    settle();
    ResultRecord run = tab().history->history().records().back();
    EXPECT_EQ(run.clients, 1);
    EXPECT_FALSE(value->isVisible());
    // "Hele kjøringen" is as far below "Lengste steg" as that is below
    // "Filoperasjoner", and as wide as the figures: no room is kept.
    const int rowStep = step->y() - tab().fileOpsValue->y();
    const int rateTop = tab().rateValue->y();
    const int rateWidth = tab().rateValue->width();
    EXPECT_EQ(rateTop - step->y(), rowStep);
    EXPECT_EQ(tab().rateValue->geometry().right(), tab().writeValue->geometry().right());

    run.clients = 3;
    tab().showRun(run);
    settle();
    EXPECT_TRUE(value->isVisible());
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(value->text(), QStringLiteral("3"));
    EXPECT_EQ(value->y(), rateTop);
    EXPECT_EQ(tab().rateValue->y(), rateTop);
    EXPECT_LT(tab().rateValue->geometry().right(), caption->x());

    run.errorCode = 39;
    run.errorText = QStringLiteral("vert-1: Disken er full");
    tab().showRun(run);
    settle();
    EXPECT_FALSE(value->isVisible());
    EXPECT_EQ(tab().rateValue->text(), QStringLiteral("Feil nr.39, vert-1: Disken er full"));
    EXPECT_EQ(tab().rateValue->width(), rateWidth);

    run = tab().history->history().records().back();
    tab().showRun(run);
    settle();
    EXPECT_FALSE(value->isVisible());
    EXPECT_EQ(tab().rateValue->y(), rateTop);
    EXPECT_EQ(tab().rateValue->width(), rateWidth);
}

namespace {

// A window made larger gives the room to the history: at 800 × 600 it
// shows at least eight runs, with a run's figures and warnings above it.
TEST_F(DetailTabTest, HistoryGrowsWithTheWindow)
{
    form->show();
    useFolder(dir.path());  // showing the window gave the path box its remembered text
    form->eBaneChange();
    form->start();  // a run's figures and, as they come, its warnings above the table
    ASSERT_EQ(form->panelText(0), QStringLiteral("FERDIG."));
    form->PageControl->setCurrentWidget(form->DetaljerSide);
    QTableView* table = form->detailTab->history->Table;
    auto visibleRows = [&] {
        QCoreApplication::processEvents();
        return table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
    };
    const int small = visibleRows();
    form->resize(800, 600 - (form->frameGeometry().height() - form->height()));
    EXPECT_GE(visibleRows(), std::max(small + 1, 8)) << "viewport " << table->viewport()->height() << " px, warnings "
                                << form->detailTab->warnings->isVisible();
    if (const QByteArray shots = qgetenv("LYN_SCREENSHOT_DIR"); !shots.isEmpty())
        form->grab().save(QFile::decodeName(shots) + QStringLiteral("/detaljer-800x600.png"));
}

}  // namespace
