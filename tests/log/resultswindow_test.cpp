// SPDX-License-Identifier: MIT
// The "Resultater" window over a results history: the chart follows the
// chosen target, says what it shows in words, and rows chosen in the table
// are compared side by side.
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QSet>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "common/hs_reg.h"
#include "engine/resulthistory.h"
#include "log/ui/historymodel.h"
#include "log/ui/historytable.h"
#include "log/ui/resultchart.h"
#include "log/ui/resultswindow.h"
#include "log/runcomparison.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"
#include "platform/regional.h"
#include "support/records.h"
#include "support/testsupport.h"

using testsupport::NorwegianNumbers;

namespace {

const QString kNas = QStringLiteral("/mnt/nas");
const QString kLocal = QStringLiteral("/tmp/lokal");
const QString kNbsp = QString(QChar(0x00A0));

// A run of `target` on day `day` of December 2026 at noon; without `read`,
// one without read-back.
ResultRecord run(const QString& target, int day, int kbs, double write, std::optional<double> read,
                 double fileOps = 2.0)
{
    ResultRecord r;
    r.start = QDateTime(QDate(2026, 12, day), QTime(12, 0));
    r.target = target;
    r.fileSystem = QStringLiteral("cifs");
    r.config = {8, 256, 4096, 3};
    r.readBack = read.has_value();
    r.readMBs = read.value_or(0.0);
    r.rateKBs = kbs;
    r.writeMBs = write;
    r.fileOpSeconds = fileOps;
    r.totalSeconds = 3;
    r.completed = true;
    return r;
}

ResultRecord failedRun(const QString& target, int day)
{
    ResultRecord r;
    r.start = QDateTime(QDate(2026, 12, day), QTime(13, 0));
    r.target = target;
    r.errorCode = 5;
    r.errorText = QStringLiteral("Ingen tilgang");
    return r;
}

QString description(const QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    return a ? a->text(QAccessible::Description) : QString();
}

class ResultsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetSettingsForTests();
        table.loadHistory(dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl")));
    }
    void add(const ResultRecord& r) { table.showAdded(store.append(r)); }
    ResultsWindow& open()
    {
        window = std::make_unique<ResultsWindow>(store, table.model(), nullptr);
        window->show();
        return *window;
    }
    QStringList targets() const
    {
        QStringList out;
        for (int i = 0; i < window->targetBox->count(); ++i)
            out << window->targetBox->itemText(i);
        return out;
    }
    QList<double> values(ChartSeries s) const
    {
        QList<double> out;
        for (const ChartPoint& p : window->chart->points(s))
            out << p.value;
        return out;
    }
    // A click on a row of the window's table, as the user chooses rows.
    void click(int row, Qt::KeyboardModifiers keys = Qt::ControlModifier)
    {
        QTableView* t = window->table;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, keys, t->visualRect(t->model()->index(row, 1)).center());
    }
    QStringList comparisonRow(int row) const
    {
        QStringList out;
        for (int c = 0; c < window->comparison->columnCount(); ++c)
            out << window->comparison->item(row, c)->text();
        return out;
    }
    QStringList comparisonHeadings() const
    {
        QStringList out;
        for (int c = 0; c < window->comparison->columnCount(); ++c)
            out << window->comparison->horizontalHeaderItem(c)->text();
        return out;
    }

    QTemporaryDir dir{testsupport::scratchBase()};
    ResultHistory store;
    HistoryTable table{store};
    std::unique_ptr<ResultsWindow> window;
};

// The chooser lists each target once and starts on the last run's; the
// chart's three series are that target's runs in time order (reading only
// where there was read-back, failed runs not at all), and follow the
// choice, and new runs as they come.
TEST_F(ResultsWindowTest, ChartFollowsTheChosenTargetAndNewRuns)
{
    add(run(kNas, 1, 10000, 11.5, 90.0));
    add(run(kLocal, 2, 500000, 900.0, 2000.0));
    add(run(kNas, 3, 9800, 10.0, std::nullopt));
    add(failedRun(kNas, 4));
    add(run(kNas, 5, 11200, 12.5, 95.5));
    open();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Resultater"));
    EXPECT_EQ(targets(), (QStringList{kNas, kLocal}));
    EXPECT_EQ(window->targetBox->currentText(), kNas);
    EXPECT_EQ(window->chart->target(), kNas);
    EXPECT_EQ(values(ChartSeries::Rate), (QList<double>{10000, 9800, 11200}));
    EXPECT_EQ(values(ChartSeries::Write), (QList<double>{11.5, 10.0, 12.5}));
    EXPECT_EQ(values(ChartSeries::Read), (QList<double>{90.0, 95.5}));
    const QList<ChartPoint> read = window->chart->points(ChartSeries::Read);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].start, QDateTime(QDate(2026, 12, 5), QTime(12, 0)));
    // The window's table is the history table's model: every row, also the failed one.
    EXPECT_EQ(window->table->model(), table.model());
    EXPECT_EQ(window->table->model()->rowCount(), 5);

    // The user picks the other target with the keyboard.
    window->targetBox->setFocus();
    QTest::keyClick(window->targetBox, Qt::Key_Down);
    EXPECT_EQ(window->targetBox->currentText(), kLocal);
    EXPECT_EQ(values(ChartSeries::Rate), (QList<double>{500000}));
    EXPECT_EQ(values(ChartSeries::Read), (QList<double>{2000.0}));
    EXPECT_TRUE(description(window->chart).contains(kLocal));

    // A run elsewhere appears in the table and the chooser but leaves the
    // chart on the user's choice; one of the chosen target joins its chart.
    add(run(QStringLiteral("/media/usb"), 6, 3000, 4.0, 5.0));
    EXPECT_EQ(window->table->model()->rowCount(), 6);
    EXPECT_EQ(targets(), (QStringList{QStringLiteral("/media/usb"), kNas, kLocal}));
    EXPECT_EQ(window->chart->target(), kLocal);
    add(run(kLocal, 7, 510000, 950.0, 2100.0));
    EXPECT_EQ(values(ChartSeries::Rate), (QList<double>{500000, 510000}));
}

// Folders whose names are not UTF-8, or hold a backslash, are listed as
// their names are shown (\xNN, \\), each its own, also after the history
// is read again from the file; the chart has the chosen one's runs.
TEST_F(ResultsWindowTest, ChooserShowsOddNamesAsTheyAreShownAndKeepsThemApart)
{
    const QString byte = platform::pathFromBytes(QByteArray("/mnt/dir\xff"));
    const QString text = QStringLiteral("/mnt/dir\\xff");  // the four characters
    add(run(byte, 1, 10000, 11.5, 90.0));
    add(run(text, 2, 20000, 12.5, 91.0));
    ResultHistory again;
    again.load(dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl")));
    HistoryTable reread{again};
    reread.loadHistory(dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl")));
    window = std::make_unique<ResultsWindow>(again, reread.model(), nullptr);
    window->show();
    QStringList shown = targets();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("/mnt/dir\\\\xff"), QStringLiteral("/mnt/dir\\xff")}));
    EXPECT_EQ(window->targetBox->currentText(), QStringLiteral("/mnt/dir\\\\xff"));
    EXPECT_EQ(values(ChartSeries::Rate), (QList<double>{20000}));
    window->targetBox->setFocus();
    QTest::keyClick(window->targetBox, window->targetBox->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(window->targetBox->currentText(), QStringLiteral("/mnt/dir\\xff"));
    EXPECT_EQ(values(ChartSeries::Rate), (QList<double>{10000}));
    window.reset();  // before the history it shows
}

TEST_F(ResultsWindowTest, UntouchedChooserFollowsTheLastRunsTarget)
{
    add(run(kNas, 1, 10000, 11.5, 90.0));
    open();
    EXPECT_EQ(window->chart->target(), kNas);
    add(run(kLocal, 2, 500000, 900.0, 2000.0));
    EXPECT_EQ(window->targetBox->currentText(), kLocal);
    EXPECT_EQ(values(ChartSeries::Write), (QList<double>{900.0}));
}

// The chart's text for a screen reader, in Norwegian numbers and dates.
TEST_F(ResultsWindowTest, ChartDescriptionSumsItUpInTheUsersNumbers)
{
    NorwegianNumbers nb;
    struct Case {
        const char* name;
        QList<ResultRecord> runs;
        QString text;
    };
    const QList<Case> cases = {
        {"several runs, one failed, one without read-back",
         {run(kNas, 1, 12000, 10.5, 80.0), run(kLocal, 2, 99, 1, 1), run(kNas, 9, 9800, 12.2, std::nullopt),
          failedRun(kNas, 10), run(kNas, 16, 11200, 11.0, 95.5)},
         "3 kjøringer mot /mnt/nas fra 01.12.2026 til 16.12.2026: KB/s fra 9" + kNbsp + "800 til 12" + kNbsp
             + "000, siste 11" + kNbsp + "200; skriving fra 10,5 til 12,2 MB/s, siste 11,0; lesing fra 80,0 til "
               "95,5 MB/s, siste 95,5. 1 kjøring feilet."},
        {"one run without read-back",
         {run(kLocal, 2, 1234567, 1234.5, std::nullopt)},
         "1 kjøring mot /tmp/lokal 02.12.2026: KB/s 1" + kNbsp + "234" + kNbsp
             + "567; skriving 1" + kNbsp + "234,5 MB/s; lesing ikke målt."},
        {"failed runs only", {failedRun(kNas, 3), failedRun(kNas, 4)},
         "Ingen fullførte kjøringer mot /mnt/nas. 2 kjøringer feilet."},
        {"no history", {}, "Ingen tidligere resultater."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        table.loadHistory(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".jsonl")));
        for (const ResultRecord& r : c.runs)
            add(r);
        open();
        EXPECT_EQ(window->chart->accessibleName(), QStringLiteral("Diagram over tidligere resultater"));
        EXPECT_EQ(description(window->chart), c.text);
    }
}

TEST_F(ResultsWindowTest, ChartDescriptionFollowsNewRunsAndTheTarget)
{
    NorwegianNumbers nb;
    add(run(kNas, 1, 10000, 11.5, 90.0));
    open();
    EXPECT_EQ(description(window->chart),
              "1 kjøring mot /mnt/nas 01.12.2026: KB/s 10" + kNbsp + "000; skriving 11,5 MB/s; lesing 90,0 MB/s.");
    add(run(kNas, 2, 12000, 12.5, 91.0));
    EXPECT_EQ(description(window->chart),
              "2 kjøringer mot /mnt/nas fra 01.12.2026 til 02.12.2026: KB/s fra 10" + kNbsp + "000 til 12" + kNbsp
                  + "000, siste 12" + kNbsp + "000; skriving fra 11,5 til 12,5 MB/s, siste 12,5; lesing fra 90,0 til "
                    "91,0 MB/s, siste 91,0.");
    add(run(kLocal, 3, 500, 0.5, std::nullopt));
    EXPECT_TRUE(description(window->chart).startsWith(QStringLiteral("1 kjøring mot /tmp/lokal 03.12.2026: KB/s 500;")))
        << description(window->chart).toStdString();
}

// Two rows chosen: each figure of the second beside its difference from the
// first one chosen, which need not be the upper one; the p99 columns come
// with a run that has them.
TEST_F(ResultsWindowTest, ChosenRowsAreComparedWithTheFirstChosenInPercent)
{
    NorwegianNumbers nb;
    add(run(kNas, 1, 11430, 15.0, 95.0, 2.0));
    add(run(kLocal, 2, 500000, 900.0, 2000.0));
    add(run(kNas, 3, 10000, 20.0, std::nullopt, 2.0));
    ResultRecord timed = run(kNas, 4, 10500, 21.0, 96.0, 2.5);
    timed.options.blockLatency = true;
    timed.latency[LatencyKind::Write] = {4096, 2.5, 3, 1500, 2000, 3000, 300000};
    add(timed);
    open();
    EXPECT_FALSE(window->comparison->isVisible());
    EXPECT_EQ(window->comparisonNote->text(), QStringLiteral("Velg to eller flere rader i tabellen for å sammenligne dem."));

    click(2, Qt::NoModifier);
    EXPECT_FALSE(window->comparison->isVisible());
    click(0);
    EXPECT_EQ(window->chosenRows(), (QList<int>{2, 0}));
    ASSERT_TRUE(window->comparison->isVisible());
    EXPECT_EQ(window->comparisonNote->text(), QStringLiteral("Prosent: forskjell fra den første valgte kjøringen."));
    EXPECT_EQ(comparisonHeadings(),
              (QStringList{"Tid", "Mål", "KB/s", "Skriving MB/s", "Lesing MB/s", "Filoperasjoner s"}));
    ASSERT_EQ(window->comparison->rowCount(), 2);
    EXPECT_EQ(comparisonRow(0), (QStringList{"03.12.2026 12:00:00", kNas, "10" + kNbsp + "000", "20,00", "", "2,000"}));
    // Without read-back in the first there is nothing to measure reading against.
    EXPECT_EQ(comparisonRow(1), (QStringList{"01.12.2026 12:00:00", kNas, "11" + kNbsp + "430 (+14,3" + kNbsp + "%)",
                                             "15,00 (−25,0" + kNbsp + "%)", "95,00", "2,000 (0,0" + kNbsp + "%)"}));

    click(3);
    EXPECT_EQ(window->chosenRows(), (QList<int>{2, 0, 3}));
    EXPECT_EQ(comparisonHeadings(), (QStringList{"Tid", "Mål", "KB/s", "Skriving MB/s", "Lesing MB/s",
                                                 "Filoperasjoner s", "Skriv blokk p99 ms"}));
    EXPECT_EQ(comparisonRow(0).last(), QString());
    EXPECT_EQ(comparisonRow(2), (QStringList{"04.12.2026 12:00:00", kNas, "10" + kNbsp + "500 (+5,0" + kNbsp + "%)",
                                             "21,00 (+5,0" + kNbsp + "%)", "96,00", "2,500 (+25,0" + kNbsp + "%)",
                                             "1,500"}));

    // Back to one row: nothing to compare.
    click(0);
    click(3);
    EXPECT_EQ(window->chosenRows(), (QList<int>{2}));
    EXPECT_FALSE(window->comparison->isVisible());
}

TEST(RunComparison, PercentDifferenceInTheLocale)
{
    struct Case {
        double value, base;
        const char* nb;
        const char* c;
    };
    const Case cases[] = {
        {11430, 10000, "+14,3 %", "+14.3 %"}, {15, 20, "−25,0 %", "-25.0 %"}, {2, 2, "0,0 %", "0.0 %"},
        {10.004, 10, "0,0 %", "0.0 %"},       {1, 0, "", ""},                 {0, 4, "−100,0 %", "-100.0 %"},
    };
    const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nb);
        EXPECT_EQ(percentDifference(c.value, c.base, nb), QString::fromUtf8(c.nb).replace(u' ', QChar(0x00A0)));
        EXPECT_EQ(percentDifference(c.value, c.base, QLocale::c()), QString::fromUtf8(c.c).replace(u' ', QChar(0x00A0)));
    }
}

// The window's size is written when it is closed and used when it is made
// again; a size larger than the screen is cut to it.
TEST_F(ResultsWindowTest, SizeIsKeptInTheSettings)
{
    open();
    EXPECT_EQ(window->size(), ResultsWindow::defaultSize().boundedTo(window->screen()->availableSize()));
    window->resize(700, 450);
    window->close();
    {
        const SectionScope section(QStringLiteral("Resultater"));
        EXPECT_EQ(ReadInteger(QStringLiteral("Bredde")), 700);
        EXPECT_EQ(ReadInteger(QStringLiteral("Hoyde")), 450);
        WriteInteger(QStringLiteral("Hoyde"), 100000);
    }
    open();
    EXPECT_EQ(window->width(), 700);
    EXPECT_EQ(window->height(), window->screen()->availableSize().height());
}

}  // namespace

// Under the chart: each run's date, or, where all the runs are of one day,
// its time of day, so that the labels tell the runs apart.
TEST(ResultChart, AxisShowsTimesWithinOneDayAndDatesAcrossDays)
{
    const auto at = [](int day, int hour, int minute) {
        ChartRun r;
        r.start = QDateTime(QDate(2026, 12, day), QTime(hour, minute, 5));
        return r;
    };
    const QList<ChartRun> oneDay = {at(16, 9, 0), at(16, 11, 14)};
    EXPECT_EQ(chartAxisText(oneDay, 0), platform::longTimeText(platform::toDateTime(oneDay[0].start)));
    EXPECT_EQ(chartAxisText(oneDay, 1), platform::longTimeText(platform::toDateTime(oneDay[1].start)));
    EXPECT_NE(chartAxisText(oneDay, 0), chartAxisText(oneDay, 1));
    const QList<ChartRun> twoDays = {at(15, 23, 59), at(16, 0, 1)};
    EXPECT_EQ(chartAxisText(twoDays, 0), platform::shortDateText(platform::toDateTime(twoDays[0].start)));
    EXPECT_EQ(chartAxisText(twoDays, 1), platform::shortDateText(platform::toDateTime(twoDays[1].start)));
}

namespace {

// A sweep's twelve steps as the history keeps them: one file, one round,
// the block size doubling from 16 with the amount the same, all begun
// within one second.
QList<ResultRecord> sweepRows(const QString& target, const QDateTime& at, int32_t amount)
{
    QList<ResultRecord> rows;
    for (int32_t b = 16; b <= 32768; b *= 2) {
        ResultRecord r;
        r.target = target;
        r.start = at;
        r.completed = true;
        r.config = TestConfig{1, amount / b, b, 1};
        r.rateKBs = 1000 + b / 16;
        r.writeMBs = 10;
        rows.append(r);
    }
    return rows;
}

}  // namespace

// Two sweeps in a second each: their steps are known as sweeps, drawn
// against their block size, and no text under the axis comes twice.
TEST(ResultChart, SweepsAreDrawnAgainstTheirBlockSizeWithEachLabelOnce)
{
    const QString target = QStringLiteral("/mnt/nas");
    const QDateTime first(QDate(2026, 12, 16), QTime(19, 9, 40));
    QList<ResultRecord> rows;
    ResultRecord single;
    single.target = target;
    single.start = first.addSecs(-60);
    single.completed = true;
    single.rateKBs = 5000;
    single.config = TestConfig{32, 512, 1024, 16};
    rows << single << sweepRows(target, first, 1048576) << sweepRows(target, first.addSecs(30), 524288);
    const QList<ChartRun> runs = chartRuns(rows, target);
    ASSERT_EQ(runs.size(), 25);
    EXPECT_EQ(runs[0].sweep, 0);
    for (qsizetype i = 1; i <= 12; ++i)
        EXPECT_EQ(runs[i].sweep, 1) << i;
    for (qsizetype i = 13; i <= 24; ++i)
        EXPECT_EQ(runs[i].sweep, 2) << i;
    ASSERT_TRUE(chartBySize(runs));
    // The chart as drawn, for a look when LYN_SCREENSHOT_DIR names a folder.
    if (const QByteArray shots = qgetenv("LYN_SCREENSHOT_DIR"); !shots.isEmpty()) {
        ResultChart chart;
        chart.showTarget(rows, target);
        chart.resize(640, 260);
        chart.grab().save(QFile::decodeName(shots) + QStringLiteral("/resultater-blokktest.png"));
    }

    auto width = [](const QString& t) { return int(t.size()) * 7; };
    auto texts = [](const QList<AxisLabel>& labels) {
        QStringList out;
        for (const AxisLabel& l : labels)
            out << l.text;
        return out;
    };
    // Room for all: the twelve block sizes, each once, in order.
    const QList<AxisLabel> wide = chartAxisLabels(runs, 1200, width);
    QStringList sizes;
    for (int b = 16; b <= 32768; b *= 2)
        sizes << QString::number(b);
    EXPECT_EQ(texts(wide), sizes);
    // Narrow: fewer, still none twice, the last one kept.
    const QStringList narrow = texts(chartAxisLabels(runs, 200, width));
    EXPECT_LT(narrow.size(), 12);
    EXPECT_EQ(narrow.last(), QStringLiteral("32768"));
    EXPECT_EQ(QSet<QString>(narrow.begin(), narrow.end()).size(), narrow.size());

    // A single run after them goes back to time; the sweeps' one second each
    // is one text each, never eight of "19:09:40".
    ResultRecord after = single;
    after.start = first.addSecs(90);
    rows << after;
    const QList<ChartRun> byTime = chartRuns(rows, target);
    ASSERT_FALSE(chartBySize(byTime));
    const QStringList times = texts(chartAxisLabels(byTime, 2000, width));
    EXPECT_EQ(QSet<QString>(times.begin(), times.end()).size(), times.size());
    EXPECT_EQ(times.count(platform::longTimeText(platform::toDateTime(first))), 1);
    EXPECT_EQ(times.size(), 4);  // the single runs and the two sweeps' seconds

    // Steps that do not follow on (a single run of 16 bytes, a changed
    // amount) are runs of their own.
    QList<ResultRecord> broken = sweepRows(target, first, 1048576).mid(0, 1);
    broken << sweepRows(target, first, 524288).mid(1, 3);
    for (const ChartRun& r : chartRuns(broken, target))
        EXPECT_EQ(r.sweep, 0);
}
