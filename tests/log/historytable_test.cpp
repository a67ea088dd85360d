// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/safefile.h"
#include "engine/resulthistory.h"
#include "log/ui/historymodel.h"
#include "log/ui/historytable.h"
#include "log/writers.h"
#include "platform/regional.h"
#include "support/records.h"
#include "support/testsupport.h"

using testsupport::NorwegianNumbers;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {


// A run on a network share whose target holds a comma, quotes and non-ASCII letters, so each
// column of the table and of the exports gets a value to format or quote. The expected row shows
// how latencies come out: the fourth value of each entry, divided by 1000, with three decimals. So
// 1250 in the Create entry reads "1,250", and 12.5 in the Write entry reads "0,013".
ResultRecord shareRun()
{
    ResultRecord r;
    r.start = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56));
    r.target = QStringLiteral("/mnt/del, \"kontor\"/æøå");
    r.fileSystem = QStringLiteral("cifs");
    r.config = {8, 256, 4096, 3};
    r.readBack = true;
    r.options.randomData = true;
    r.options.uncached = true;
    r.readMethod = QStringLiteral("dropped_pages");
    r.rateKBs = 12345;
    r.writeMBs = 12.5;
    r.readMBs = 98.25;
    r.fileOpSeconds = 0.125;
    r.totalSeconds = 3.75;
    r.longestStepMs = 1520.25;
    r.clients = 3;
    r.latency[LatencyKind::Create] = {4, 800, 900, 1250, 1250, 1250, 900};
    r.latency[LatencyKind::Write] = {4096, 2.5, 3, 12.5, 20, 30, 300000};
    r.errorCode = 5;
    r.errorText = QStringLiteral("Ingen tilgang");
    return r;
}

// A local run that leaves the config and latencies at their defaults and has no read-back. Its
// expected row shows the defaults as 32, 512, 1 024 and 16, with empty read and latency columns.
ResultRecord localRun()
{
    ResultRecord r;
    r.start = QDateTime(QDate(2024, 12, 24), QTime(8, 0, 1));
    r.target = QStringLiteral("/tmp/lyn");
    r.fileSystem = QStringLiteral("ext4");
    r.readBack = false;
    r.rateKBs = 900;
    r.writeMBs = 1234.5;
    r.fileOpSeconds = 2;
    r.totalSeconds = 60;
    return r;
}

// The expected texts group thousands with this character, as in "12" + kNbsp + "345" for a rate of
// 12345.
const QString kNbsp = QString(QChar(0x00A0));

// Every test gets a fresh scratch folder, a history file path inside it that is not yet created,
// and a table bound to its own store. The store is declared before the table, so the store is
// built first and destroyed last, and it outlives the table that refers to it.
class HistoryTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The message list is shared across tests, so it is emptied here to make each test see
        // only its own messages.
        testsupport::messages().clear();
        file = dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl"));
    }
    // The full-disk tests install an append hook that returns ENOSPC. Resetting it here keeps a
    // failing hook from reaching the next test even when a test stops early.
    void TearDown() override { common::setBeforeAppendHook({}); }
    // Returns the display text of each column of one row, in column order. These are the strings
    // the tests compare against whole expected rows.
    QStringList rowTexts(int row) const
    {
        QStringList out;
        for (int c = 0; c < table.model()->columnCount(); ++c)
            out << cell(table, row, c);
        return out;
    }
    static QString cell(const HistoryTable& t, int row, int column)
    {
        return t.model()->index(row, column).data().toString();
    }
    // A run's row, and what the table tells of it once the event loop runs.
    void add(const ResultRecord& r)
    {
        // showAdded gets whatever store.append returns. The other store's successful append
        // returns 0, and the full-disk test passes in the failing result.
        table.showAdded(store.append(r));
        // Messages about a save are not given inside showAdded (the full-disk test checks this).
        // They only appear once the event loop has run.
        QApplication::processEvents();
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : testsupport::messages())
            out << m.second;
        return out;
    }
    QTemporaryDir dir{testsupport::scratchBase()};
    QString file;
    ResultHistory store;
    HistoryTable table{store};
};

// The Norwegian number settings stay in force for the whole test, so the rows show decimal commas
// and grouping with a no-break space.
TEST_F(HistoryTableTest, RowsShowInTheUsersNumberFormat)
{
    NorwegianNumbers nb;
    table.loadHistory(file);
    add(shareRun());
    add(localRun());
    // Loading a file that does not yet exist and adding two rows must say nothing.
    EXPECT_TRUE(messageTexts().isEmpty());

    EXPECT_EQ(table.title(), QStringLiteral("Tidligere resultater"));
    QStringList headers;
    for (int c = 0; c < table.model()->columnCount(); ++c)
        headers << table.model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Tid", "Mål", "Filsystem", "Filer", "Blokker", "Blokk", "Runder", "Les",
                                    "Tilfeldig", "Uten hurtigbuffer", "Lesemetode", "KB/s", "Skriving MB/s", "Lesing MB/s",
                                    "Filoperasjoner s", "Strømmer", "Klienter", "Lengste steg ms", "Kontrollert", "Opprett p99 ms",
                                    "Åpne p99 ms", "Lukk p99 ms", "Slett p99 ms", "Skriv blokk p99 ms", "Les blokk p99 ms",
                                    "Mønster", "Les IOPS", "Skriv IOPS", "Deling", "Feil"}));
    ASSERT_EQ(table.model()->rowCount(), 2);
    // The first run added is row 0. Traced values: 4096 reads "4 096", 12.5 MB/s reads "12,50",
    // 0.125 s reads "0,125", a longest step of 1520.25 ms reads "1 520,3", and error 5 with its
    // text reads "Ingen tilgang (feilkode 5)". The read method "dropped_pages" is shown as "tømt
    // hurtigbuffer".
    EXPECT_EQ(rowTexts(0),
              (QStringList{platform::dateTimeText(platform::toDateTime(shareRun().start)), shareRun().target, "cifs",
                           "8", "256", "4" + kNbsp + "096", "3", "Ja", "Ja", "Ja", "tømt hurtigbuffer", "12" + kNbsp + "345", "12,50",
                           "98,25", "0,125", "1", "3", "1" + kNbsp + "520,3", "Nei", "1,250", "", "", "", "0,013", "", "", "", "", "",
                           "Ingen tilgang (feilkode 5)"}));
    // Without read-back there is no read rate to show.
    EXPECT_EQ(rowTexts(1),
              (QStringList{platform::dateTimeText(platform::toDateTime(localRun().start)), "/tmp/lyn", "ext4", "32",
                           "512", "1" + kNbsp + "024", "16", "Nei", "Nei", "Nei", "", "900", "1" + kNbsp + "234,50", "",
                           "2,000", "1", "1", "0,0", "Nei", "", "", "", "", "", "", "", "", "", "", ""}));
    // The number columns Filer, KB/s, Skriving MB/s and Filoperasjoner s are right-aligned, while
    // the path in Mål is left-aligned.
    for (const int c : {3, 11, 12, 14})
        EXPECT_TRUE(table.model()->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight) << c;
    EXPECT_TRUE(table.model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);

    // Saved as they were added, and shown again after a restart.
    ResultHistory againStore;
    // A second store and table reading the same file. This shows that add() wrote both rows to
    // disk in the order they were added.
    HistoryTable again{againStore};
    again.loadHistory(file);
    ASSERT_EQ(again.model()->rowCount(), 2);
    EXPECT_EQ(cell(again, 1, 1), "/tmp/lyn");
}

TEST_F(HistoryTableTest, TheNewestRowIsAtTheBottomAndInView)
{
    table.loadHistory(file);
    table.resize(600, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Forty rows in a 200-pixel-high table give the vertical scroll bar a range, so the check that
    // it sits at its maximum means something.
    for (int i = 0; i < 40; ++i) {
        ResultRecord r = localRun();
        r.rateKBs = i;
        add(r);
    }
    QApplication::processEvents();
    const QScrollBar* bar = table.Table->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Column 11 (KB/s) holds the loop index, so "39" in row 39 marks the last run added.
    EXPECT_EQ(cell(table, 39, 11), "39");
    // Extended selection is what lets the copy test pick several separate rows.
    EXPECT_EQ(table.Table->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// A row added widens the columns it does not fit in, and the widths come
// out as sizing every column from all rows would give them.
TEST_F(HistoryTableTest, EachColumnFitsItsWidestCellAsRunsComeIn)
{
    table.loadHistory(file);
    table.resize(600, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // The long target and the nine-digit rate make the Mål and KB/s columns grow past their
    // headings.
    ResultRecord wide = shareRun();
    wide.target = QStringLiteral("/mnt/a much longer share name than any heading of the table");
    wide.rateKBs = 123456789;
    add(localRun());
    // Rows that come while the table is out of sight are fitted when it shows.
    table.hide();
    for (const ResultRecord& r : {shareRun(), wide})
        add(r);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    add(localRun());
    QList<int> grown;
    const int columns = table.model()->columnCount();
    for (int c = 0; c < columns; ++c)
        grown << table.Table->columnWidth(c);
    // Sizing every column from all rows at once gives the reference widths. The widths reached one
    // row at a time must match them.
    table.Table->resizeColumnsToContents();
    for (int c = 0; c + 1 < columns; ++c)  // the last one stretches to the edge
        EXPECT_EQ(grown[c], table.Table->columnWidth(c)) << HistoryTable::columnTitles().at(c).toStdString();
}

TEST_F(HistoryTableTest, CopyPutsTheSelectedRowsOnTheClipboard)
{
    NorwegianNumbers nb;
    table.loadHistory(file);
    add(shareRun());
    add(localRun());
    add(shareRun());
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Writing no records in TSV gives just the header line. Trimming removes the line end so the
    // header can be compared with the first clipboard line.
    const QString header = QString::fromUtf8(writers::write(writers::tsv(), {})).trimmed();

    table.Table->selectRow(1);
    QTest::mouseClick(table.CopyButton, Qt::LeftButton);
    // The copy ends with a line break, so one selected row splits into three parts: header, row
    // and an empty last part.
    QStringList lines = clipboard->text().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], header);
    const QStringList fields = lines[1].split(u'\t');
    ASSERT_EQ(fields.size(), header.split(u'\t').size());
    EXPECT_EQ(fields[0], "/tmp/lyn");
    // The table shows this same value as "1 234,50"; the copy drops the grouping and the trailing
    // zero.
    EXPECT_EQ(fields[10], "1234,5");  // a number to a Norwegian spreadsheet: comma, no grouping

    // Two rows picked out of order come in the table's order; the copy
    // keys do what the button does.
    clipboard->clear();
    // Rows 2 and 0 are selected, and deselecting row 1 (which is not selected) leaves those two.
    // That makes header, two rows and the empty part after the last line break.
    table.Table->selectionModel()->select(table.Table->model()->index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.Table->selectionModel()->select(table.Table->model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.Table->selectionModel()->select(table.Table->model()->index(1, 0),
                                          QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QTest::keySequence(table.Table, QKeySequence::Copy);
    lines = clipboard->text().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(shareRun().target + u'\t'));
    EXPECT_TRUE(lines[2].startsWith(shareRun().target + u'\t'));

    // Nothing selected: every row.
    table.Table->clearSelection();
    QTest::mouseClick(table.CopyButton, Qt::LeftButton);
    // Four line breaks are the header plus all three rows.
    EXPECT_EQ(clipboard->text().count(u'\n'), 4);
}

TEST_F(HistoryTableTest, ExportWritesTheFileTheUserNamed)
{
    table.loadHistory(file);
    add(shareRun());
    add(localRun());
    QString offered;
    HistoryTable::SaveChoice answer;
    // The asker stands in for the save dialog. It captures answer by reference, so each assignment
    // below sets what the next export click gets, and it records the filter list it was offered.
    table.setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString& filters) {
        offered = filters;
        return answer;
    });

    // JSON picked in the dialog, the name typed without a suffix.
    answer = {dir.filePath("ut"), QStringLiteral("JSON (*.json)")};
    QTest::mouseClick(table.ExportButton, Qt::LeftButton);
    EXPECT_EQ(offered, QStringLiteral("CSV (*.csv);;JSON (*.json);;CSV for regneark (semikolon, desimalkomma) (*.csv)"));
    // The name was typed without a suffix and JSON was picked, so the file is written as
    // "ut.json".
    const QJsonDocument doc = QJsonDocument::fromJson(readBytes(dir.filePath("ut.json")));
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 2);
    ResultRecord back;
    // The exported JSON parses back into a record that keeps the target text and the exact read
    // rate.
    ASSERT_TRUE(recordFromJson(doc.array().at(0).toObject(), back));
    EXPECT_EQ(back.target, shareRun().target);
    EXPECT_EQ(back.readMBs, 98.25);

    // CSV: header line, then the rows, numbers with a full stop.
    answer = {dir.filePath("ut.csv"), QStringLiteral("CSV (*.csv)")};
    {
        // The Norwegian number settings apply only to this CSV export, yet the CSV checked below
        // uses a full stop. CSV number format does not follow the user's locale.
        NorwegianNumbers nb;
        QTest::mouseClick(table.ExportButton, Qt::LeftButton);
    }
    const QStringList lines = QString::fromUtf8(readBytes(dir.filePath("ut.csv"))).split(QStringLiteral("\r\n"));
    // CRLF line ends give four parts: header, two rows and the empty part after the last line end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("target,file_system,files,"));
    EXPECT_TRUE(lines[2].startsWith("/tmp/lyn,ext4,32,512,1024,16,false,false,false,900,1234.5,0,2,false,0,60,"));
    EXPECT_TRUE(messageTexts().isEmpty());

    // A cancelled dialog writes nothing; a failure is told.
    answer = {};
    QTest::mouseClick(table.ExportButton, Qt::LeftButton);
    EXPECT_TRUE(messageTexts().isEmpty());
    // The folder does not exist, so the write fails and one message names the file and error code
    // 3.
    answer = {dir.filePath("mangler/ut.csv"), QStringLiteral("CSV (*.csv)")};
    QTest::mouseClick(table.ExportButton, Qt::LeftButton);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Kan ikke lagre filen «%1» (feilkode 3).")
                                              .arg(dir.filePath("mangler/ut.csv"))});
}

// The file type chosen in the dialog decides what is written, whatever the
// name typed; a name without a known suffix gets the type's.
TEST_F(HistoryTableTest, ExportWritesTheChosenTypeUnderTheNameTyped)
{
    table.loadHistory(file);
    add(shareRun());
    add(localRun());
    const QString csv = QStringLiteral("CSV (*.csv)");
    const QString json = QStringLiteral("JSON (*.json)");
    const QString sheet = QStringLiteral("CSV for regneark (semikolon, desimalkomma) (*.csv)");
    enum Kind { Csv, Json, Sheet };
    const struct {
        const char* typed;
        QString filter;
        const char* written;
        Kind kind;
    } cases[] = {
        {"a", csv, "a.csv", Csv},          {"b.txt", json, "b.txt.json", Json}, {"c.csv", json, "c.csv", Json},
        {"d.JSON", csv, "d.JSON", Csv},    {"e", sheet, "e.csv", Sheet},       {"f.json", sheet, "f.json", Sheet},
    };
    HistoryTable::SaveChoice answer;
    table.setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString&) { return answer; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        answer = {dir.filePath(QString::fromLatin1(c.typed)), c.filter};
        QTest::mouseClick(table.ExportButton, Qt::LeftButton);
        const QByteArray bytes = readBytes(dir.filePath(QString::fromLatin1(c.written)));
        ASSERT_FALSE(bytes.isEmpty());
        switch (c.kind) {
        case Json: EXPECT_TRUE(QJsonDocument::fromJson(bytes).isArray()); break;
        case Csv: EXPECT_TRUE(bytes.startsWith("target,file_system,")); break;
        // The spreadsheet form starts with a UTF-8 byte order mark and separates fields with
        // semicolons.
        case Sheet: EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFtarget;file_system;")); break;
        }
    }
    EXPECT_TRUE(messageTexts().isEmpty());

    // What a Norwegian spreadsheet takes as columns: semicolons, a decimal
    // comma, no grouping, texts with a semicolon or a quote quoted.
    ResultRecord odd = localRun();
    odd.target = QStringLiteral("/mnt/a;b \"c\"");
    const QStringList lines =
        QString::fromUtf8(writers::write(writers::spreadsheetCsv(), {odd}).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    // The target contains a semicolon and quotes, so it is wrapped in quotes with each inner quote
    // doubled. 1234.5 is written as "1234,5".
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"/mnt/a;b \"\"c\"\"\";ext4;32;512;1024;16;false;false;false;900;1234,5;0;2;false;0;60;")))
        << lines[1].toStdString();
}

TEST_F(HistoryTableTest, ABadLineIsToldOnceWhenShownAndTheGoodRowsStay)
{
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One good JSON line followed by a line that is not valid JSON. Only the first should
        // become a row.
        f.write(ResultHistory::toJsonLines({localRun()}) + "{broken\n");
    }
    table.loadHistory(file);
    ASSERT_EQ(table.model()->rowCount(), 1);
    EXPECT_EQ(cell(table, 0, 1), "/tmp/lyn");
    EXPECT_TRUE(messageTexts().isEmpty());  // not before the user sees the table
    table.show();
    QApplication::processEvents();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].contains(QStringLiteral("«%1»").arg(file)));
    // The message names the history file and a second path made from the file name followed by
    // ".skadet-".
    EXPECT_TRUE(messageTexts()[0].contains(QStringLiteral("«%1.skadet-").arg(file)));
    table.hide();
    table.show();
    // Hiding, showing again and asking directly for the load problem must not repeat a message
    // that was already given.
    table.showLoadProblem();
    QApplication::processEvents();
    EXPECT_EQ(messageTexts().size(), 1);
}

TEST_F(HistoryTableTest, ASaveThatFailsIsToldOnceAndTheRowsStay)
{
    ASSERT_TRUE(QDir().mkdir(file));  // a folder where the file should be
    table.loadHistory(file);
    // Asked before the table is shown, the problem is told at once instead of waiting for a show.
    table.showLoadProblem();  // the caller asks before showing
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith(QStringLiteral("Resultatfilen «%1» er ikke en vanlig fil").arg(file)));

    testsupport::messages().clear();
    add(shareRun());
    add(localRun());
    // Two failed saves give one message (error code 5), and both rows stay in the table.
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Kan ikke lagre resultatfilen «%1» (feilkode 5).").arg(file)});
    EXPECT_EQ(table.model()->rowCount(), 2);

    // Once the folder is gone the next save works and shows every row.
    ASSERT_TRUE(QDir().rmdir(file));
    // This save writes all three rows kept in memory, and it gives no new message.
    add(localRun());
    EXPECT_EQ(messageTexts().size(), 1);
    ResultHistory saved;
    saved.load(file);
    EXPECT_EQ(saved.records().size(), 3);
}

TEST_F(HistoryTableTest, RowsAnotherCopyAddedAppearOnTheNextRun)
{
    table.loadHistory(file);
    add(shareRun());
    ResultHistory other;
    other.load(file);
    // A second store appends to the same file in between. The table's next add brings that row in,
    // so it lands between the table's own two rows.
    ASSERT_EQ(other.append(localRun()), 0);
    add(shareRun());
    ASSERT_EQ(table.model()->rowCount(), 3);
    EXPECT_EQ(cell(table, 1, 1), "/tmp/lyn");
}

// A full data folder for three runs: the rows stay in the table, the
// failure is told once, after the run's own display; with space again the
// next run saves them all.
TEST_F(HistoryTableTest, RowsOfAFullDiskAreSavedWhenThereIsSpaceAgain)
{
    table.loadHistory(file);
    add(localRun());
    // Each append now fails as if the disk were full.
    common::setBeforeAppendHook([](const QString&) { return ENOSPC; });
    table.showAdded(store.append(shareRun()));
    EXPECT_TRUE(messageTexts().isEmpty());  // not in the middle of the run's display
    QApplication::processEvents();
    // The failure is reported with error code 112, and only after the event loop runs.
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Kan ikke lagre resultatfilen «%1» (feilkode 112).").arg(file)});
    add(shareRun());
    add(shareRun());
    EXPECT_EQ(messageTexts().size(), 1);
    EXPECT_EQ(table.model()->rowCount(), 4);
    // The three runs added while the disk was full are counted as unsaved.
    EXPECT_EQ(store.unsavedCount(), 3);
    common::setBeforeAppendHook({});
    add(localRun());
    EXPECT_EQ(messageTexts().size(), 1);
    EXPECT_EQ(store.unsavedCount(), 0);
    ResultHistory saved;
    saved.load(file);
    ASSERT_EQ(saved.records().size(), 5);
    // After space returns, the file holds the five runs in the order they were added. Index 3 is
    // the last run from the full-disk period and index 4 is the run that saved them all.
    EXPECT_EQ(saved.records().at(3).target, shareRun().target);
    EXPECT_EQ(saved.records().at(4).target, localRun().target);
}

// Still no space at the close: one message with how many rows were not
// saved and where the file is; nothing to save, nothing said.
TEST_F(HistoryTableTest, RowsStillUnsavedAtTheCloseAreToldOnceWithTheirCount)
{
    table.loadHistory(file);
    // Closing with nothing unsaved writes nothing and says nothing.
    table.saveAtClose();
    EXPECT_TRUE(messageTexts().isEmpty());
    common::setBeforeAppendHook([](const QString&) { return ENOSPC; });
    add(shareRun());
    add(localRun());
    // The save failures from the two adds have already produced a message. Clearing the list here
    // leaves only what saveAtClose says.
    testsupport::messages().clear();
    table.saveAtClose();
    common::setBeforeAppendHook({});
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("2 resultater ble ikke lagret i resultatfilen «%1» (feilkode 112).").arg(file)});

    // Space again at the close: saved, and nothing to tell.
    testsupport::messages().clear();
    table.saveAtClose();
    EXPECT_TRUE(messageTexts().isEmpty());
    ResultHistory saved;
    saved.load(file);
    EXPECT_EQ(saved.records().size(), 2);
}

// A folder that cannot be locked is told once, however many runs follow.
TEST_F(HistoryTableTest, AFolderThatCannotBeLockedIsToldOnce)
{
    // The lock wait is set short (20) so the two adds do not stall the test.
    store.setLockWait(20);
    table.loadHistory(file);
    const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    // Holding an exclusive lock on the folder from this process makes the store's own lock on the
    // folder fail.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    add(shareRun());
    add(localRun());
    ::close(other);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith(QStringLiteral("Mappen til resultatfilen «%1» kunne ikke låses").arg(file)));
    ResultHistory saved;
    saved.load(file);
    // Both rows still reach the file even though the folder could not be locked.
    EXPECT_EQ(saved.records().size(), 2);
}

}  // namespace
