// SPDX-License-Identifier: MIT
// The writers by format: what each writes for the rows of the history, read
// back where the format can be, and the export dialog built from their list.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <gtest/gtest.h>

#include "engine/resulthistory.h"
#include "log/ui/historytable.h"
#include "log/writers.h"
#include "support/records.h"
#include "support/testsupport.h"

namespace {

// Texts a format must carry through: separators of every format, quotes,
// a line break, æøå; numbers with decimals, a large count, latency.
ResultRecord oddRun()
{
    ResultRecord r;
    r.start = QDateTime(QDate(2025, 3, 30), QTime(2, 30, 15, 250));
    r.target = QStringLiteral("/mnt/del, \"kontor\";\tæøå ÆØÅ");
    r.fileSystem = QStringLiteral("cifs");
    r.config = {8, 256, 4096, 3};
    r.options.randomData = true;
    r.options.blockLatency = true;
    r.rateKBs = 12345;
    r.writeMBs = 0.1 + 0.2;
    r.readMBs = 98765.4321;
    r.fileOpSeconds = 1e-6;
    r.totalSeconds = 3.75;
    r.bytesWritten = 9007199254740992;
    r.latency[LatencyKind::Write] = {4096, 2.5, 3, 12.5, 20, 30, 300000};
    r.errorCode = 5;
    r.errorText = QStringLiteral("Ingen tilgang,\nlinje to");
    return r;
}

ResultRecord plainRun()
{
    ResultRecord r;
    r.target = QStringLiteral("/tmp/lyn");
    r.readBack = false;
    r.rateKBs = 900;
    r.writeMBs = 1234.5;
    r.totalSeconds = 60;
    return r;
}

const QList<ResultRecord> kRows = {oddRun(), plainRun()};

const writers::Writer& writerNamed(const char* name)
{
    const writers::Writer* w = writers::named(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w ? *w : writers::csv();
}

TEST(Writers, EveryWriterHasItsOwnNameAndAPartForEachStep)
{
    QSet<QString> names;
    for (const writers::Writer& w : writers::all()) {
        SCOPED_TRACE(w.nameText().toStdString());
        EXPECT_FALSE(names.contains(w.nameText()));
        names.insert(w.nameText());
        EXPECT_EQ(writers::named(w.nameText()), &w);
        EXPECT_FALSE(w.suffix.isEmpty());
        EXPECT_TRUE(w.head && w.row);
    }
    for (const char* n : {"text", "json", "jsonl", "csv", "spreadsheet-csv", "tsv"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    EXPECT_EQ(writers::named(u"CSV"), nullptr);
    EXPECT_EQ(writers::named(u""), nullptr);
    EXPECT_EQ(writers::names(QStringLiteral(", ")), QStringLiteral("csv, json, spreadsheet-csv, jsonl, tsv, text"));
}

// Written a row at a time as runs end (the runner), a format gives the
// bytes of its file: the head once, then each row. JSON's file is one
// array; its rows as they come are an object a line.
TEST(Writers, RowsWrittenAsTheyComeAreTheFile)
{
    const QLocale locale;
    for (const writers::Writer& w : writers::all()) {
        if (w.file)
            continue;
        SCOPED_TRACE(w.nameText().toStdString());
        QByteArray piecewise = w.head(locale);
        for (const ResultRecord& r : kRows)
            piecewise += w.row(r, {}, locale);
        EXPECT_EQ(piecewise, writers::write(w, kRows, locale));
    }
    EXPECT_EQ(writers::write(writers::jsonLines(), kRows), ResultHistory::toJsonLines(kRows));
    EXPECT_EQ(writers::write(writers::tsv(), {}), writers::tsv().head(QLocale::c()));
    EXPECT_EQ(writers::write(writers::json(), {}), QByteArray("[\n]\n"));
}

// Where a format can be read back, its rows are the records again, field
// by field, in either locale.
TEST(Writers, JsonAndJsonLinesReadBackAsTheRecords)
{
    for (const bool norwegian : {false, true}) {
        SCOPED_TRACE(norwegian);
        std::optional<testsupport::NorwegianNumbers> nb;
        if (norwegian)
            nb.emplace();
        const QByteArray lines = writers::write(writers::jsonLines(), kRows, QLocale());
        const QList<QByteArray> split = lines.split('\n');
        ASSERT_EQ(split.size(), kRows.size() + 1);
        EXPECT_TRUE(split.last().isEmpty());
        for (qsizetype i = 0; i < kRows.size(); ++i) {
            ResultRecord back;
            ASSERT_TRUE(recordFromJson(QJsonDocument::fromJson(split[i]).object(), back));
            testsupport::expectSameResult(back, kRows[i]);
        }

        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(writers::write(writers::json(), kRows, QLocale()), &err);
        ASSERT_EQ(err.error, QJsonParseError::NoError);
        ASSERT_EQ(doc.array().size(), kRows.size());
        for (qsizetype i = 0; i < kRows.size(); ++i) {
            ResultRecord back;
            ASSERT_TRUE(recordFromJson(doc.array().at(i).toObject(), back));
            testsupport::expectSameResult(back, kRows[i]);
        }

        // A row as it comes: the record with its notes, on one line.
        writers::RowNotes notes;
        notes.warnings = QStringList{QStringLiteral("Målet har 2 filer igjen")};
        notes.stopped = true;
        const QByteArray row = writers::json().row(oddRun(), notes, QLocale());
        ASSERT_TRUE(row.endsWith('\n'));
        EXPECT_EQ(row.count('\n'), 1);
        const QJsonObject o = QJsonDocument::fromJson(row).object();
        EXPECT_EQ(o.value("warnings").toArray(), QJsonArray{QStringLiteral("Målet har 2 filer igjen")});
        EXPECT_EQ(o.value("stopped"), QJsonValue(true));
        ResultRecord back;
        ASSERT_TRUE(recordFromJson(o, back));
        testsupport::expectSameResult(back, oddRun());
        // Without notes, no such keys: the line the results file keeps.
        EXPECT_EQ(writers::json().row(oddRun(), {}, QLocale()), ResultHistory::toJsonLines({oddRun()}));
    }
}

// The runner's text: its figures, one "Caption: value" a line, numbers in
// the locale given.
TEST(Writers, TextIsTheFiguresInTheLocale)
{
    const QString nb = QString::fromUtf8(writers::text().row(oddRun(), {}, QLocale(QLocale::NorwegianBokmal)));
    const QString c = QString::fromUtf8(writers::text().row(oddRun(), {}, QLocale::c()));
    EXPECT_TRUE(nb.contains(QStringLiteral(": 98765,4 MB/s"))) << nb.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral(": 98765.4 MB/s"))) << c.toStdString();
    for (const QString& line : nb.split(u'\n', Qt::SkipEmptyParts).mid(0, 2))
        EXPECT_TRUE(line.contains(QStringLiteral(": "))) << line.toStdString();
    // Two runs: an empty line between them.
    const QByteArray two = writers::write(writers::text(), kRows, QLocale::c());
    EXPECT_EQ(two, writers::text().row(oddRun(), {}, QLocale::c()) + '\n'
                       + writers::text().row(plainRun(), {}, QLocale::c()));
}

class WritersExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        testsupport::messages().clear();
        store.load(dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl")));
        for (const ResultRecord& r : kRows)
            table.showAdded(store.append(r));
        QApplication::processEvents();
    }
    QTemporaryDir dir{testsupport::scratchBase()};
    ResultHistory store;
    HistoryTable table{store};
};

// "Eksporter…" offers the file types of the writers that have one, in the
// list's order, and each writes that writer's bytes.
TEST_F(WritersExportTest, TheDialogOffersTheWritersAndWritesTheirBytes)
{
    QString offered;
    HistoryTable::SaveChoice answer;
    table.setSaveNameAsker([&](QWidget*, const QString&, const QString&, const QString& filters) {
        offered = filters;
        return answer;
    });
    answer = {};
    QTest::mouseClick(table.ExportButton, Qt::LeftButton);
    const QStringList types = offered.split(QStringLiteral(";;"));
    ASSERT_EQ(types.size(), writers::exportWriters().size());
    for (qsizetype i = 0; i < types.size(); ++i) {
        const writers::Writer* w = writers::exportWriters().at(i);
        SCOPED_TRACE(w->nameText().toStdString());
        EXPECT_EQ(types[i], w->filterText());
        const QString name = dir.filePath(QStringLiteral("ut%1").arg(i));
        answer = {name, types[i]};
        QTest::mouseClick(table.ExportButton, Qt::LeftButton);
        EXPECT_EQ(testsupport::readBytes(name + u'.' + QString(w->suffix)), writers::write(*w, kRows));
    }
    EXPECT_TRUE(testsupport::messages().empty());
    // What is offered today, and that every writer not offered is still
    // one the runner writes.
    EXPECT_EQ(offered, QStringLiteral("CSV (*.csv);;JSON (*.json);;CSV for regneark (semikolon, desimalkomma) (*.csv)"));
    EXPECT_EQ(&writerNamed("csv"), writers::exportWriters().first());
}

}  // namespace
