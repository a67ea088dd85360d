// SPDX-License-Identifier: MIT
// A run of "Tilfeldig tilgang" as a record of the field table: a line the
// results file holds from an earlier version reads back to the figures it
// showed then and is written again as it was; a fresh run goes through the
// JSON and the CSV text of every field and back, and shows the same
// figures after it, in the C and the Norwegian number formats.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

#include "engine/resultfields.h"
#include "kinds/random/randomaccess.h"
#include "support/testsupport.h"

namespace {

using Lines = QList<std::pair<QString, QString>>;

// A line of format 8 as lynmaler-run --pattern random --json wrote it (the
// runner's own "stopped" and "warnings" taken out): two threads of queue
// depth 4 on io_uring, half reads, through the page cache.
constexpr const char* kLine =
    R"({"block_latency":false,"block_size":4096,"blocks":64,"bytes_read":827392,"bytes_written":811008,)"
    R"("clients":1,"close_p99_ms":0,"cpu_us_per_op":39.45500000000001,"create_p99_ms":0,"delete_p99_ms":0,)"
    R"("direct":false,"error":null,"error_code":null,"error_detail":null,"file_bytes":262144,"file_op_seconds":0,)"
    R"("file_system":"ext4","files":2,"format":8,"io_engine":"io_uring","kb_per_s":58143,)"
    R"("latency":{"read":{"count":202,"max_us":125.716796875,"ops_per_s":196425.84128714536,"p50_us":3.15625,)"
    R"("p90_us":4.96875,"p99.9_us":125.716796875,"p99_us":40.5},"write":{"count":198,"max_us":18734.20703125,)"
    R"("ops_per_s":1079.4206853443982,"p50_us":122,"p90_us":644,"p99.9_us":18734.20703125,"p99_us":18734.20703125}},)"
    R"("longest_stall_s":0,"longest_step_ms":0,"open_p99_ms":0,"ops":400,"pattern":"random","queue_depth":4,)"
    R"("random_data":false,"read_back":true,"read_iops":7340.627615327969,"read_mb_per_s":30.06721071238336,)"
    R"("read_method":"page_cache","read_p99_ms":0.0405,"read_percent":50,"read_seconds":0.02751808300126868,)"
    R"("rounds":0,"seed":7,"share":{"client":"local"},"stall_step":null,"start":"2026-12-18T03:35:27.425+00:00",)"
    R"("stream_fastest_mb_per_s":0,"stream_slowest_mb_per_s":0,"streams":1,"target":"/tmp/random_fix",)"
    R"("threads":2,"total_seconds":0.02751808300126868,"uncached":false,"verified_blocks":0,"verify":false,)"
    R"("write_iops":7195.268652648207,"write_mb_per_s":29.47182040124705,"write_method":"page_cache",)"
    R"("write_p99_ms":18.73420703125,"write_seconds":0.02751808300126868})";

QLocale numbers(QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The field's CSV or TSV text read back as the value it was written from.
QJsonValue valueOf(const ResultField& f, const QString& text, const QLocale& locale)
{
    bool ok = true;
    switch (f.type) {
    case FieldType::Text:
        return text;
    case FieldType::OptText:
    case FieldType::Time:
        return text.isEmpty() ? QJsonValue() : QJsonValue(text);
    case FieldType::Whole:
    case FieldType::Count:
    case FieldType::Code:
        if (text.isEmpty())
            return QJsonValue();
        return static_cast<double>(locale.toLongLong(text, &ok));
    case FieldType::Real:
        return locale.toDouble(text, &ok);
    case FieldType::YesNo:
        return text == QLatin1String("true");
    case FieldType::Object:
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    return {};
}

TEST(AccessRecord, ALineFromBeforeShowsItsFiguresAndIsWrittenAgainAsItWas)
{
    const QJsonObject line = QJsonDocument::fromJson(QByteArray(kLine)).object();
    ASSERT_FALSE(line.isEmpty());
    ResultRecord r;
    ASSERT_TRUE(recordFromJson(line, r));
    EXPECT_EQ(recordToJson(r), line);
    EXPECT_TRUE(r.completed);

    const struct {
        QLocale locale;
        Lines figures;
    } cases[] = {
        {numbers(QLocale::c()),
         {{"Lesing", "7341 IOPS   30.1 MB/s"},
          {"Ventetid lesing", "p50 3.2 µs · p99 40.5 µs · p99.9 125.7 µs · maks 125.7 µs"},
          {"Skriving", "7195 IOPS   29.5 MB/s"},
          {"Ventetid skriving", "p50 122.0 µs · p99 18.73 ms · p99.9 18.73 ms · maks 18.73 ms"},
          {"I alt", "14536 IOPS på 0.028 s"},
          {"Utført med", "io_uring, kødybde 4 per tråd, gjennom hurtigbufferen"},
          {"CPU per operasjon", "39.5 µs"},
          {"Frø", "7"}}},
        {numbers(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)),
         {{"Lesing", "7341 IOPS   30,1 MB/s"},
          {"Ventetid lesing", "p50 3,2 µs · p99 40,5 µs · p99,9 125,7 µs · maks 125,7 µs"},
          {"Skriving", "7195 IOPS   29,5 MB/s"},
          {"Ventetid skriving", "p50 122,0 µs · p99 18,73 ms · p99,9 18,73 ms · maks 18,73 ms"},
          {"I alt", "14536 IOPS på 0,028 s"},
          {"Utført med", "io_uring, kødybde 4 per tråd, gjennom hurtigbufferen"},
          {"CPU per operasjon", "39,5 µs"},
          {"Frø", "7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(accessFigures(r, c.locale), c.figures);
    }
    EXPECT_EQ(accessNotes(r), QStringList{QStringLiteral("Uten O_DIRECT svarer sidebufferen (hurtigbufferen) på blokker "
                                                         "som leses igjen; tallene kan da vise minnet, ikke lagringen.")});
}

// Writes only, on threads, past the page cache: the figures that change
// with it; a block transfer run has none of them.
TEST(AccessRecord, FiguresOfAWriteRunOnThreadsAndOfNoAccessRun)
{
    ResultRecord r;
    ASSERT_TRUE(recordFromJson(QJsonDocument::fromJson(QByteArray(kLine)).object(), r));
    r.pattern = QStringLiteral("sequential");
    r.access.engine = QStringLiteral("threads");
    r.access.threads = 8;
    r.access.queueDepth = 256;  // 1024 threads in all at most: 128 per file
    r.latency[LatencyKind::Read] = {};
    r.readMBs = 0;
    r.access.readIops = 0;
    r.readMethod.clear();
    r.writeMethod = QStringLiteral("o_direct");
    const Lines figures = accessFigures(r, numbers(QLocale::c()));
    ASSERT_EQ(figures.size(), 7);  // no latency line without reads
    EXPECT_EQ(figures[0], (std::pair<QString, QString>{"Lesing", "ikke målt"}));
    EXPECT_EQ(figures[1].first, QStringLiteral("Skriving"));
    EXPECT_EQ(figures[3], (std::pair<QString, QString>{"I alt", "7195 IOPS på 0.028 s"}));
    EXPECT_EQ(figures[4], (std::pair<QString, QString>{"Utført med", "1024 tråder med pread/pwrite, O_DIRECT"}));
    EXPECT_TRUE(accessNotes(r).isEmpty());

    ResultRecord block;
    block.latency[LatencyKind::Read] = {10, 1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(accessFigures(block, numbers(QLocale::c())).isEmpty());
}

// A fresh run, with io_uring where the kernel has it: every field through
// the JSON line and through its CSV text (and the TSV text in the user's
// number format) and back; the figures the same after it.
TEST(AccessRecord, ARunGoesThroughJsonAndCsvAndShowsTheSameFigures)
{
    QTemporaryDir dir(testsupport::scratchBase());
    ASSERT_TRUE(dir.isValid());
    AccessOptions o;
    o.fileBytes = 256 * 1024;
    o.blockBytes = 4096;
    o.threads = 2;
    o.queueDepth = 4;
    o.ops = 600;
    o.readPercent = 40;
    o.seed = 9007199254740992;  // 2^53, the largest a JSON number holds exactly
    ResultRecord r = runAccess(dir.path(), o);
    ASSERT_TRUE(r.completed) << r.errorText.toStdString();
    r.target = dir.path();
    r.start = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250));

    const QLocale user = numbers(QLocale());
    const Lines shown = accessFigures(r, user);
    ASSERT_EQ(shown.size(), 8);

    ResultRecord back;
    const QByteArray line = QJsonDocument(recordToJson(r)).toJson(QJsonDocument::Compact);
    ASSERT_TRUE(recordFromJson(QJsonDocument::fromJson(line).object(), back));
    EXPECT_EQ(accessFigures(back, user), shown);
    EXPECT_EQ(back.accessOps(), 600);
    EXPECT_EQ(accessFigures(back, user)[7].second, QStringLiteral("9007199254740992"));

    for (const QLocale& locale : {QLocale::c(), user}) {
        SCOPED_TRACE(locale.name().toStdString());
        QJsonObject fromText{{QStringLiteral("format"), kResultFormat}};
        for (const ResultField& f : resultFields())
            fromText.insert(QLatin1StringView(f.key), valueOf(f, fieldText(f, r, locale), locale));
        ResultRecord again;
        ASSERT_TRUE(recordFromJson(fromText, again));
        EXPECT_EQ(recordToJson(again), recordToJson(r));
        EXPECT_EQ(accessFigures(again, user), shown);
    }
}

}  // namespace
