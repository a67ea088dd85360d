// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <clocale>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sched.h>
#include <cerrno>
#include <cstring>
#include <vector>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/safefile.h"
#include "engine/resulthistory.h"
#include "log/writers.h"
#include "support/records.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"
#include "platform/pathbytes.h"

using testsupport::NorwegianNumbers;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {


// A record with every field set, and texts that need quoting.
ResultRecord fullRecord()
{
    ResultRecord r;
    r.start = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789));
    r.target = QStringLiteral("/mnt/del, \"kontor\"/æøå");
    r.fileSystem = QStringLiteral("cifs");
    r.config = {8, 256, 4096, 3};
    r.readBack = true;
    r.options.randomData = true;
    r.options.uncached = true;
    r.options.verify = true;
    r.options.direct = true;
    r.writeMethod = QStringLiteral("o_direct");  // the writes past the cache, the reads through it
    r.readMethod = QStringLiteral("dropped_pages");
    r.verifiedBlocks = 6144;
    r.options.streams = 4;
    r.streamSlowestMBs = 2.5;
    r.streamFastestMBs = 3.75;
    r.clients = 3;
    r.rateKBs = 12345;
    r.writeMBs = 12.5;
    r.readMBs = 98.765;
    r.fileOpSeconds = 0.125;
    r.totalSeconds = 3.75;
    r.longestStepMs = 812.5;
    r.options.blockLatency = true;
    r.longestStallSeconds = 12.25;
    r.stallStep = QStringLiteral("Skriver til fil 3 av 8[4096]");
    r.latency[LatencyKind::Create] = {64, 120.5, 180, 250, 999.5, 1250, 7800.25};
    r.latency[LatencyKind::Delete] = {8, 40, 41, 42.125, 42.125, 42.125, 24000};
    r.latency[LatencyKind::Read] = {2048, 0.25, 0.5, 1.5, 30, 812.5, 1.5e6};
    r.pattern = QStringLiteral("random");
    r.access.fileBytes = int64_t{1} << 40;
    r.access.readPercent = 70;
    r.access.threads = 8;
    r.access.queueDepth = 32;
    r.access.engine = QStringLiteral("io_uring");
    r.access.seed = 9007199254740992;
    r.access.ops = 123456;
    r.access.readIops = 45678.25;
    r.access.writeIops = 19576.5;
    r.access.cpuMicrosPerOp = 2.75;
    r.share.client = QStringLiteral("cifs");
    r.share.server = QStringLiteral("nas");
    r.share.exportName = QStringLiteral("Deling \"æøå\",;");
    r.share.protocol = QStringLiteral("smb");
    r.share.protocolVersion = QStringLiteral("3.1.1");
    r.share.cacheMode = QStringLiteral("strict");
    r.share.speedOptions = QStringLiteral("rsize=4194304,wsize=4194304");
    r.share.interfaceName = QStringLiteral("eth0");
    r.share.linkMbits = 1000;
    r.share.mtu = 9000;
    r.share.note = QStringLiteral("1 Gbit/s: høyst omtrent 123 MB/s");
    r.errorCode = 5;
    r.errorText = QStringLiteral("Ingen tilgang,\nlinje to");
    r.errorDetail = QStringLiteral("Oppretting av «/mnt/del/FIL1» mislyktes: ingen tilgang");
    return r;
}

ResultRecord plainRecord()
{
    ResultRecord r;
    r.start = QDateTime(QDate(2024, 12, 24), QTime(8, 0, 1));
    r.target = QStringLiteral("/tmp/lyn");
    r.readBack = false;
    r.rateKBs = 900;
    r.writeMBs = 1234567.25;
    r.fileOpSeconds = 0.0005;
    r.totalSeconds = 60;
    r.bytesWritten = 12345678901234;
    r.writeSeconds = 0.25;
    return r;
}

void expectSame(const ResultRecord& a, const ResultRecord& b)
{
    // Also with the offset it was written with.
    EXPECT_EQ(a.start, b.start);
    testsupport::expectSameResult(a, b);
}

const QStringList kKeys = {"target",         "file_system",    "files",         "blocks",        "block_size",
                           "rounds",         "read_back",      "random_data",   "uncached",      "kb_per_s",
                           "write_mb_per_s", "read_mb_per_s",  "file_op_seconds", "verify",
                           "verified_blocks", "total_seconds",
                           "bytes_written",  "write_seconds",  "bytes_read",    "read_seconds",
                           "longest_step_ms", "streams",    "stream_slowest_mb_per_s", "stream_fastest_mb_per_s",
                           "clients",
                           "longest_stall_s", "stall_step", "block_latency", "direct",
                           "write_method",   "read_method",    "create_p99_ms",
                           "open_p99_ms",    "close_p99_ms",   "delete_p99_ms", "write_p99_ms",  "read_p99_ms",
                           "latency",        "pattern",        "file_bytes",    "read_percent",  "threads",
                           "queue_depth",    "io_engine",      "seed",          "ops",           "read_iops",
                           "write_iops",     "cpu_us_per_op",  "share",          "start",          "error_code",     "error",
                           "error_detail"};

// RFC 4180: records end in CR LF, a quoted field may hold commas, doubled
// quotes and line breaks.
std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += u'"', ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            row << field, field.clear(), ++i;
            rows.push_back(row), row.clear();
        } else {
            field += c;
        }
    }
    EXPECT_FALSE(quoted);
    EXPECT_TRUE(field.isEmpty() && row.isEmpty()) << "last line without CR LF";
    return rows;
}

class ResultHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("Lynmaler-resultater.jsonl"));
    }
    void TearDown() override { common::setBeforeAppendHook({}); }
    QTemporaryDir dir{testsupport::scratchBase()};
    QString file;
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }
};

TEST(ResultJson, EveryFieldGoesThereAndBack)
{
    const QJsonObject o = recordToJson(fullRecord());
    QStringList keys = kKeys;
    keys << QStringLiteral("format");  // the line's format version
    keys.sort();
    EXPECT_EQ(o.keys(), keys);
    EXPECT_EQ(o.value("target").toString(), fullRecord().target);
    EXPECT_EQ(o.value("error_code").toInt(), 5);
    // Local time with its offset, to the millisecond.
    const QString start = o.value("start").toString();
    EXPECT_TRUE(start.startsWith("2024-05-01T12:34:56.789")) << start.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("[+-]\\d\\d:\\d\\d$")).match(start).hasMatch()) << start.toStdString();

    ResultRecord back;
    ASSERT_TRUE(recordFromJson(o, back));
    expectSame(back, fullRecord());

    // No error, no start: null, and back again.
    ResultRecord none = plainRecord();
    none.start = QDateTime();
    const QJsonObject n = recordToJson(none);
    EXPECT_TRUE(n.value("error_code").isNull());
    EXPECT_TRUE(n.value("error").isNull());
    EXPECT_TRUE(n.value("start").isNull());
    ASSERT_TRUE(recordFromJson(n, back));
    expectSame(back, none);
}

TEST(ResultJson, MissingOrIllTypedKeysAreRefused)
{
    const QJsonObject good = recordToJson(fullRecord());
    for (const QString& key : kKeys) {
        QJsonObject o = good;
        o.remove(key);
        ResultRecord r = plainRecord();
        EXPECT_FALSE(recordFromJson(o, r)) << key.toStdString() << " missing";
        EXPECT_EQ(r.target, plainRecord().target);  // left as it was
    }
    const std::vector<std::pair<const char*, QJsonValue>> bad = {
        {"target", 5},
        {"file_system", QJsonValue()},
        {"files", 1.5},
        {"files", "8"},
        {"blocks", 1e10},
        {"read_back", 1},
        {"random_data", "true"},
        {"kb_per_s", true},
        {"write_mb_per_s", "12.5"},
        {"start", "i går"},
        {"start", 0},
        {"error_code", "5"},
        {"error_code", 2.5},
        {"error", 5},
        {"error_detail", 5},
        {"block_latency", 0},
        {"longest_stall_s", "2"},
        {"stall_step", 3},
        {"create_p99_ms", "0,25"},
        {"latency", 5},
        {"latency", QJsonObject{{"create", 1}}},
        {"latency", QJsonObject{{"read", QJsonObject{{"count", 1}, {"p50_us", 1}}}}},
        {"latency", QJsonObject{{"read", QJsonObject{{"count", -1}, {"p50_us", 1}, {"p90_us", 1}, {"p99_us", 1},
                                                     {"p99.9_us", 1}, {"max_us", 1}, {"ops_per_s", 1}}}}},
    };
    for (const auto& [key, value] : bad) {
        QJsonObject o = good;
        o.insert(key, value);
        ResultRecord r;
        EXPECT_FALSE(recordFromJson(o, r)) << key << " = " << QJsonDocument(QJsonArray{value}).toJson().toStdString();
    }
    // A key this version does not know is no reason to refuse the row.
    QJsonObject more = good;
    more.insert("note", "ny");
    ResultRecord r;
    EXPECT_TRUE(recordFromJson(more, r));
}

TEST(ResultJson, FiguresThatAreNotFiniteAreWrittenAsZero)
{
    ResultRecord r = plainRecord();
    r.writeMBs = std::numeric_limits<double>::quiet_NaN();
    r.readMBs = std::numeric_limits<double>::infinity();
    const QJsonObject o = recordToJson(r);
    EXPECT_EQ(o.value("write_mb_per_s"), QJsonValue(0.0));
    EXPECT_EQ(o.value("read_mb_per_s"), QJsonValue(0.0));
    ResultRecord back;
    EXPECT_TRUE(recordFromJson(o, back));
    EXPECT_EQ(QString::fromUtf8(writers::write(writers::csv(), {r})).count(QStringLiteral("nan"), Qt::CaseInsensitive), 0);
}

TEST_F(ResultHistoryTest, SavedRowsLoadAgainAsTheyWere)
{
    ResultHistory h;
    const HistoryLoad first = h.load(file);
    EXPECT_EQ(first.state, HistoryLoad::State::Missing);
    EXPECT_FALSE(first.isProblem());
    EXPECT_TRUE(first.message().isEmpty());
    ASSERT_EQ(h.append(fullRecord()), 0);
    ASSERT_EQ(h.append(plainRecord()), 0);

    // JSON Lines: one object a line, LF, UTF-8 without a mark.
    const QByteArray bytes = readBytes(file);
    EXPECT_EQ(bytes.count('\n'), 2);
    EXPECT_TRUE(bytes.endsWith('\n'));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("æøå"));
    EXPECT_EQ(entries(), QStringList{QFileInfo(file).fileName()});

    ResultHistory again;
    const HistoryLoad load = again.load(file);
    EXPECT_EQ(load.state, HistoryLoad::State::Read);
    ASSERT_EQ(again.records().size(), 2);
    expectSame(again.records().at(0), fullRecord());
    expectSame(again.records().at(1), plainRecord());
}

TEST_F(ResultHistoryTest, AFileEditedOnAnotherSystemStillReads)
{
    // A mark, CR LF and an empty last line, as an editor may leave them.
    const QByteArray line = ResultHistory::toJsonLines({plainRecord()}).trimmed();
    writeBytes(file, "\xEF\xBB\xBF" + line + "\r\n" + line + "\r\n\r\n");
    ResultHistory h;
    EXPECT_EQ(h.load(file).state, HistoryLoad::State::Read);
    EXPECT_EQ(h.records().size(), 2);
}

// lynmaler-mpi's row: added at the end with one write, without reading
// what is there (a line that is not a record stays as it is, for the
// window's next load to set aside), where a window keeps its history; a
// link in the file's place is refused.
TEST_F(ResultHistoryTest, AppendToAddsOneRowWithoutReadingTheFile)
{
    ResultHistory window;
    window.load(file);
    ASSERT_EQ(window.append(fullRecord()), 0);
    const QByteArray before = readBytes(file) + "not a record\n";
    writeBytes(file, before);
    ASSERT_EQ(ResultHistory::appendTo(file, plainRecord()), 0);
    EXPECT_EQ(readBytes(file), before + ResultHistory::toJsonLines({plainRecord()}));
    // The window takes the row in with its next one.
    ASSERT_EQ(window.append(fullRecord()), 0);
    ASSERT_EQ(window.records().size(), 3);
    expectSame(window.records().at(1), plainRecord());

    const QString real = dir.filePath(QStringLiteral("real.jsonl"));
    writeBytes(real, "");
    const QString linked = dir.filePath(QStringLiteral("linked.jsonl"));
    ASSERT_TRUE(QFile::link(real, linked));
    EXPECT_EQ(ResultHistory::appendTo(linked, plainRecord()), 5);
    EXPECT_TRUE(readBytes(real).isEmpty());
}

TEST_F(ResultHistoryTest, RowsAnotherCopyAddedAreKept)
{
    ResultHistory a, b;
    a.load(file);
    b.load(file);
    ResultRecord r1 = plainRecord(), r2 = plainRecord(), r3 = plainRecord();
    r1.rateKBs = 1, r2.rateKBs = 2, r3.rateKBs = 3;
    ASSERT_EQ(a.append(r1), 0);
    ASSERT_EQ(b.append(r2), 0);
    ASSERT_EQ(a.append(r3), 0);
    ResultHistory c;
    c.load(file);
    ASSERT_EQ(c.records().size(), 3);
    EXPECT_EQ(c.records().at(0).rateKBs, 1);
    EXPECT_EQ(c.records().at(1).rateKBs, 2);
    EXPECT_EQ(c.records().at(2).rateKBs, 3);
    EXPECT_EQ(a.records().size(), 3);
}

// Two copies of the program saving at the same moment: neither waits for
// the other, and both rows are there.
TEST_F(ResultHistoryTest, TwoCopiesSavingAtOnceKeepBothRows)
{
    ResultHistory a, b;
    a.load(file);
    b.load(file);
    ResultRecord r1 = plainRecord(), r2 = plainRecord();
    r1.rateKBs = 1, r2.rateKBs = 2;
    std::atomic<bool> started{false};
    std::atomic<int> secondCode{-1};
    std::thread second;
    common::setBeforeAppendHook([&](const QString&) {
        if (started.exchange(true))
            return 0;
        // The first copy has looked at the file's end; the other saves now.
        second = std::thread([&] { secondCode = b.append(r2); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 0;
    });
    const int firstCode = a.append(r1);
    second.join();
    common::setBeforeAppendHook({});
    ASSERT_EQ(firstCode, 0);
    ASSERT_EQ(secondCode, 0);
    ResultHistory c;
    c.load(file);
    ASSERT_EQ(c.records().size(), 2);
    EXPECT_EQ(c.records().at(0).rateKBs + c.records().at(1).rateKBs, 3);
    EXPECT_EQ(a.records().size(), 2);  // the other's row, read back after its own
}

// Three copies adding 100 runs each at the same time, on tmpfs and on a
// file system slowed between looking at the file's end and writing: every
// row is saved once, whole, and the file keeps its line ends.
TEST_F(ResultHistoryTest, ThreeCopiesAddingAtOnceKeepEveryRow)
{
    const struct {
        const char* name;
        int slowMs;
        QByteArray lineEnd;
    } cases[] = {{"tmpfs, LF", 0, "\n"}, {"slowed, LF", 2, "\n"}, {"slowed, CR LF", 2, "\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray first = ResultHistory::toJsonLines({plainRecord()});
        first.replace("\n", c.lineEnd);
        writeBytes(file, first);
        common::setBeforeAppendHook([&](const QString&) {
            if (c.slowMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(c.slowMs));
            return 0;
        });
        constexpr int kCopies = 3, kRuns = 100;
        std::vector<std::thread> copies;
        std::vector<int> failures(kCopies, 0);
        for (int copy = 0; copy < kCopies; ++copy)
            copies.emplace_back([&, copy] {
                ResultHistory h;
                h.load(file);
                for (int i = 0; i < kRuns; ++i) {
                    ResultRecord r = plainRecord();
                    r.config.FileCount = copy;
                    r.rateKBs = i;
                    if (h.append(r) != 0)
                        ++failures[static_cast<std::size_t>(copy)];
                }
            });
        for (std::thread& t : copies)
            t.join();
        common::setBeforeAppendHook({});
        EXPECT_EQ(failures, std::vector<int>(kCopies, 0));

        const QByteArray bytes = readBytes(file);
        EXPECT_EQ(bytes.count('\n'), 1 + kCopies * kRuns);
        EXPECT_EQ(bytes.count(c.lineEnd), 1 + kCopies * kRuns);
        ResultHistory all;
        EXPECT_EQ(all.load(file).state, HistoryLoad::State::Read);
        ASSERT_EQ(all.records().size(), 1 + kCopies * kRuns);
        std::vector<int> next(kCopies, 0);
        for (qsizetype i = 1; i < all.records().size(); ++i) {
            const ResultRecord& r = all.records().at(i);
            ASSERT_GE(r.config.FileCount, 0);
            ASSERT_LT(r.config.FileCount, kCopies);
            EXPECT_EQ(r.rateKBs, next[static_cast<std::size_t>(r.config.FileCount)]++);
        }
        EXPECT_EQ(next, std::vector<int>(kCopies, kRuns));
    }
}

// A save never writes the file anew: the bytes already there stay as they
// are (the same file, its own line ends) and the new line goes after them.
TEST_F(ResultHistoryTest, ASaveAddsToTheEndOfTheFileItself)
{
    const QByteArray line = ResultHistory::toJsonLines({plainRecord()}).trimmed();
    const QByteArray before = "\xEF\xBB\xBF" + line + "\r\n" + line;  // a mark, CR LF, no end on the last line
    writeBytes(file, before);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    ResultHistory h;
    EXPECT_EQ(h.load(file).state, HistoryLoad::State::Read);
    ASSERT_EQ(h.append(fullRecord()), 0);
    const QByteArray after = readBytes(file);
    EXPECT_EQ(after, before + "\r\n" + ResultHistory::toJsonLines({fullRecord()}).trimmed() + "\r\n");
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &now), 0);
    EXPECT_EQ(now.st_ino, st.st_ino);
    EXPECT_EQ(entries(), QStringList{QFileInfo(file).fileName()});
}

// Saves that fail (a full disk) keep their rows; the first save that works
// writes them all, in their order, and the count of unsaved rows is 0 again.
TEST_F(ResultHistoryTest, RowsThatCouldNotBeSavedGoWithTheNextSave)
{
    ResultHistory h;
    h.load(file);
    ASSERT_EQ(h.append(plainRecord()), 0);
    common::setBeforeAppendHook([](const QString&) { return ENOSPC; });
    for (int i = 1; i <= 3; ++i) {
        ResultRecord r = plainRecord();
        r.rateKBs = i;
        EXPECT_EQ(h.append(r), 112);
        EXPECT_EQ(h.unsavedCount(), i);
    }
    EXPECT_EQ(h.records().size(), 4);
    EXPECT_EQ(ResultHistory().load(file).state, HistoryLoad::State::Read);
    common::setBeforeAppendHook({});
    ResultRecord last = plainRecord();
    last.rateKBs = 4;
    ASSERT_EQ(h.append(last), 0);
    EXPECT_EQ(h.unsavedCount(), 0);
    ResultHistory again;
    again.load(file);
    ASSERT_EQ(again.records().size(), 5);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(again.records().at(i).rateKBs, i);

    // At the close: what is left unsaved is saved without a new row.
    common::setBeforeAppendHook([](const QString&) { return ENOSPC; });
    EXPECT_EQ(h.append(plainRecord()), 112);
    EXPECT_EQ(h.saveUnsaved(), 112);
    common::setBeforeAppendHook({});
    EXPECT_EQ(h.saveUnsaved(), 0);
    EXPECT_EQ(h.unsavedCount(), 0);
    again.load(file);
    EXPECT_EQ(again.records().size(), 6);
}

TEST_F(ResultHistoryTest, ABadLineIsKeptAsideByteForByteAndTheGoodRowsStay)
{
    testsupport::FakeClock clock;
    clock.wall = platform::toDateTime(QDateTime(QDate(2024, 3, 15), QTime(9, 8, 7)));
    testsupport::ClockScope scope(clock);

    const QByteArray good = ResultHistory::toJsonLines({fullRecord()});
    const QByteArray bad = "{\"target\": \"/mnt\", \"files\": \r\n";
    writeBytes(file, good + bad + good);

    ResultHistory h;
    const HistoryLoad load = h.load(file);
    EXPECT_EQ(load.state, HistoryLoad::State::LinesKeptAside);
    EXPECT_EQ(load.badLine, 2);
    EXPECT_EQ(load.badLines, 1);
    ASSERT_EQ(h.records().size(), 2);
    expectSame(h.records().at(1), fullRecord());
    const QString aside = file + QStringLiteral(".skadet-20240315-090807");
    EXPECT_EQ(load.asidePath, aside);
    EXPECT_EQ(readBytes(aside), bad);
    EXPECT_EQ(readBytes(file), good + good);
    EXPECT_EQ(load.message(), QStringLiteral("I resultatfilen «%1» kunne linje 2 ikke leses. Den er lagt til side i "
                                             "«%2»; de andre resultatene er beholdt.")
                                  .arg(file, aside));

    // The history goes on in the same file.
    ASSERT_EQ(h.append(plainRecord()), 0);
    ResultHistory again;
    EXPECT_EQ(again.load(file).state, HistoryLoad::State::Read);
    EXPECT_EQ(again.records().size(), 3);

    // Broken again within the same second: a name of its own, the first
    // one kept as it is.
    writeBytes(file, "not json\n" + good + "[]");
    const HistoryLoad second = again.load(file);
    EXPECT_EQ(second.state, HistoryLoad::State::LinesKeptAside);
    EXPECT_EQ(second.badLines, 2);
    EXPECT_EQ(second.asidePath, aside + QStringLiteral("-2"));
    EXPECT_EQ(readBytes(aside), bad);
    EXPECT_EQ(readBytes(aside + QStringLiteral("-2")), QByteArray("not json\n[]"));
    EXPECT_EQ(second.message(), QStringLiteral("I resultatfilen «%1» kunne 2 linjer (den første er linje 1) ikke "
                                               "leses. De er lagt til side i «%2»; de andre resultatene er beholdt.")
                                    .arg(file, aside + QStringLiteral("-2")));
    EXPECT_EQ(again.records().size(), 1);
}

// A line written before a field existed loads with the field's default; a
// line of the newer format must have it.
TEST_F(ResultHistoryTest, AnOlderLineLoadsWithTheDefaultsOfNewerFields)
{
    // A line as format `format` wrote it: without the keys of later formats.
    auto lineOf = [](int format) {
        QJsonObject o = recordToJson(fullRecord());
        for (const ResultField& f : resultFields())
            if (f.since > format)
                o.remove(QLatin1StringView(f.key));
        if (format == 1)
            o.remove(QStringLiteral("format"));
        else
            o.insert(QStringLiteral("format"), format);
        return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    };
    // Lines of the newest format that lack a key of an older one, and of
    // its own.
    auto without = [](const char* key) {
        QJsonObject o = recordToJson(fullRecord());
        o.remove(QLatin1StringView(key));
        return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    };
    const QByteArray good = lineOf(1) + lineOf(2) + lineOf(3);
    writeBytes(file, good + without("longest_step_ms") + without("latency"));

    ResultHistory h;
    const HistoryLoad load = h.load(file);
    EXPECT_EQ(load.badLines, 2);
    EXPECT_EQ(load.badLine, 4);
    ASSERT_EQ(h.records().size(), 3);
    // Each field as written where its format had it, else its default.
    const ResultRecord full = fullRecord();
    const ResultRecord none;
    for (int format = 1; format <= 3; ++format) {
        SCOPED_TRACE(format);
        for (const ResultField& f : resultFields())
            EXPECT_EQ(f.get(h.records().at(format - 1)), f.since <= format ? f.get(full) : f.get(none)) << f.key;
    }
    // The old lines stay as they were until the file is written again.
    EXPECT_EQ(readBytes(file), good);
}

TEST_F(ResultHistoryTest, WhatCannotBeReadAsRecordsIsKeptAside)
{
    const QByteArray good = ResultHistory::toJsonLines({plainRecord()});
    const struct {
        const char* name;
        QByteArray bytes;
        int badLine;
        QByteArray bad;
        int goodRows;
    } cases[] = {
        {"not UTF-8", good + "{\"target\": \"\xFF\"}\n", 2, "{\"target\": \"\xFF\"}\n", 1},
        {"an array", good + good + "[1, 2]\n", 3, "[1, 2]\n", 2},
        {"a wrong type", QByteArray(good).replace("\"files\":32", "\"files\":\"32\""), 1, {}, 0},
        {"text after the object", good.trimmed() + " x\n", 1, good.trimmed() + " x\n", 0},
        {"a format that is not a number", QByteArray(good).replace("\"format\":" + QByteArray::number(kResultFormat), "\"format\":\"x\""), 1, {}, 0},
        {"a key of the first format missing", QByteArray(good).replace("\"files\":32,", ""), 1, {}, 0},
        {"a byte count below 0", QByteArray(good).replace("\"bytes_written\":12345678901234", "\"bytes_written\":-1"), 1, {}, 0},
        {"a byte count not whole", QByteArray(good).replace("\"bytes_written\":12345678901234", "\"bytes_written\":1.5"), 1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bytes, good);
        writeBytes(file, c.bytes);
        ResultHistory h;
        const HistoryLoad load = h.load(file);
        EXPECT_EQ(load.state, HistoryLoad::State::LinesKeptAside);
        EXPECT_EQ(load.badLine, c.badLine);
        EXPECT_EQ(readBytes(load.asidePath), c.bad.isEmpty() ? c.bytes : c.bad);
        EXPECT_EQ(h.records().size(), c.goodRows);
        QFile::remove(load.asidePath);
    }
}

// A valid file that has grown past the read limit is kept whole under a
// dated name (a name of its own when that one is taken) and a new one is
// started; the runs at its end stay in the history, and the message gives
// the size as the reason.
TEST_F(ResultHistoryTest, AFilePastTheLimitIsKeptUnderADatedNameAndANewOneStarted)
{
    testsupport::FakeClock clock;
    clock.wall = platform::toDateTime(QDateTime(QDate(2026, 12, 16), QTime(9, 8, 7)));
    testsupport::ClockScope scope(clock);
    const QByteArray line = ResultHistory::toJsonLines({plainRecord()});
    ResultRecord newest = fullRecord();
    newest.rateKBs = 777;
    const QByteArray last = ResultHistory::toJsonLines({newest});
    QByteArray big = line.repeated(common::kMaxWholeFileBytes / line.size() + 1) + last;
    const QString dated = dir.filePath(QStringLiteral("Lynmaler-resultater-2026-12-16.jsonl"));
    writeBytes(dated, "taken\n");  // an earlier rotation the same day
    writeBytes(file, big);

    ResultHistory h;
    const HistoryLoad load = h.load(file);
    EXPECT_EQ(load.state, HistoryLoad::State::Rotated);
    const QString kept = dir.filePath(QStringLiteral("Lynmaler-resultater-2026-12-16-2.jsonl"));
    EXPECT_EQ(load.asidePath, kept);
    EXPECT_EQ(readBytes(kept), big);
    EXPECT_EQ(readBytes(dated), QByteArray("taken\n"));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(load.message(),
              QStringLiteral("Resultatfilen «%1» er større enn 64 MB. Den er tatt vare på som «%2», og en ny "
                             "resultatfil er startet; de siste resultatene vises fortsatt.")
                  .arg(file, kept));
    EXPECT_FALSE(load.message().contains(QStringLiteral("kunne ikke leses")));
    for (const QString& name : entries())
        EXPECT_FALSE(name.contains(QStringLiteral("skadet"))) << name.toStdString();
    // The last runs of the kept file, the newest last.
    ASSERT_GT(h.records().size(), 1000);
    EXPECT_LT(h.records().size(), 10000);
    EXPECT_EQ(h.records().last().rateKBs, 777);

    // The next run starts the new file.
    ASSERT_EQ(h.append(plainRecord()), 0);
    EXPECT_EQ(readBytes(file), line);
    EXPECT_EQ(ResultHistory().load(file).state, HistoryLoad::State::Read);
}

// A file that grows past the limit while the window is open is rotated by
// the next save, which goes to the new file and tells why.
TEST_F(ResultHistoryTest, AFileThatGrowsPastTheLimitIsRotatedByTheNextSave)
{
    testsupport::FakeClock clock;
    clock.wall = platform::toDateTime(QDateTime(QDate(2026, 12, 16), QTime(9, 8, 7)));
    testsupport::ClockScope scope(clock);
    ResultHistory h;
    h.load(file);
    ASSERT_EQ(h.append(fullRecord()), 0);
    const QByteArray line = ResultHistory::toJsonLines({plainRecord()});
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_GT(f.write(line.repeated(common::kMaxWholeFileBytes / line.size() + 1)), 0);
    }
    ASSERT_EQ(h.append(plainRecord()), 0);
    const HistoryLoad problem = h.takeProblem();
    EXPECT_EQ(problem.state, HistoryLoad::State::Rotated);
    EXPECT_EQ(problem.asidePath, dir.filePath(QStringLiteral("Lynmaler-resultater-2026-12-16.jsonl")));
    EXPECT_TRUE(problem.message().contains(QStringLiteral("større enn 64 MB")));
    EXPECT_EQ(readBytes(file), line);
}

TEST_F(ResultHistoryTest, ALinkFolderOrPipeIsLeftAloneAndNotWrittenThrough)
{
    const QString real = dir.filePath(QStringLiteral("real.jsonl"));
    const QByteArray good = ResultHistory::toJsonLines({plainRecord()});
    writeBytes(real, good);
    const struct {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"link", [&] { return QFile::link(real, file); }},
        {"folder", [&] { return QDir().mkdir(file); }},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0644) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const QStringList before = entries();
        ResultHistory h;
        const HistoryLoad load = h.load(file);  // a pipe must not block here
        EXPECT_EQ(load.state, HistoryLoad::State::Refused);
        EXPECT_EQ(load.code, 5);
        EXPECT_TRUE(h.records().isEmpty());
        EXPECT_TRUE(load.notRegular);
        EXPECT_EQ(load.message(), QStringLiteral("Resultatfilen «%1» er ikke en vanlig fil, men en lenke, en mappe "
                                                 "eller en annen spesiell fil. Den er ikke endret, og nye resultater "
                                                 "blir ikke lagret i den.")
                                      .arg(file));
        EXPECT_EQ(h.append(fullRecord()), 5);
        EXPECT_EQ(h.records().size(), 1);  // kept in memory
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(readBytes(real), good);
        ASSERT_TRUE(QFile::remove(file) || QDir().rmdir(file));
    }
}

TEST_F(ResultHistoryTest, ABrokenFileThatCannotBeMovedIsNeverWrittenOver)
{
    writeBytes(file, "broken\n");
    testsupport::runUnprivileged({dir.path()}, [&] {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        ResultHistory h;
        const HistoryLoad load = h.load(file);
        EXPECT_EQ(load.state, HistoryLoad::State::Refused);
        EXPECT_NE(load.code, 0);
        EXPECT_NE(h.append(plainRecord()), 0);
        EXPECT_EQ(readBytes(file), QByteArray("broken\n"));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    });
}

TEST_F(ResultHistoryTest, AFileWithoutReadPermissionIsKeptAside)
{
    writeBytes(file, ResultHistory::toJsonLines({plainRecord()}));
    testsupport::runUnprivileged({dir.path()}, [&] {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0200), 0);
        ResultHistory h;
        const HistoryLoad load = h.load(file);
        EXPECT_EQ(load.state, HistoryLoad::State::KeptAside);
        EXPECT_EQ(load.code, 5);
        EXPECT_EQ(h.append(plainRecord()), 0);
    });
}

// A bad line another writer left meanwhile is not the save's to move: the
// save only adds, and the next load sets the line aside.
TEST_F(ResultHistoryTest, ALineBrokenMeanwhileIsKeptAsideOnTheNextLoad)
{
    ResultHistory h;
    h.load(file);
    ASSERT_EQ(h.append(fullRecord()), 0);
    // Another writer leaves a good row and a bad one.
    const QByteArray meanwhile = ResultHistory::toJsonLines({fullRecord()}) + "{}\n";
    writeBytes(file, meanwhile);
    ASSERT_EQ(h.append(plainRecord()), 0);
    EXPECT_FALSE(h.takeProblem().isProblem());
    EXPECT_EQ(readBytes(file), meanwhile + ResultHistory::toJsonLines({plainRecord()}));
    ResultHistory again;
    const HistoryLoad load = again.load(file);
    EXPECT_EQ(load.state, HistoryLoad::State::LinesKeptAside);
    EXPECT_EQ(readBytes(load.asidePath), QByteArray("{}\n"));
    ASSERT_EQ(again.records().size(), 2);
    expectSame(again.records().at(0), fullRecord());
    expectSame(again.records().at(1), plainRecord());
}

// Setting bad lines aside writes the file anew, which needs the folder's
// lock; without it the file is left as it is until a later load, the good
// rows are read, and the message says why.
TEST_F(ResultHistoryTest, WithoutTheLockBadLinesWaitAndTheUserIsTold)
{
    const QByteArray bytes = ResultHistory::toJsonLines({plainRecord()}) + "{}\n";
    writeBytes(file, bytes);
    const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // another copy, or a share without locks
    ResultHistory h;
    h.setLockWait(50);
    const HistoryLoad load = h.load(file);
    EXPECT_TRUE(load.lockMissed);
    EXPECT_TRUE(load.isProblem());
    EXPECT_EQ(load.message(), QStringLiteral("Mappen til resultatfilen «%1» kunne ikke låses. Nye resultater legges "
                                             "likevel til på slutten av filen; opprydding i filen venter til mappen "
                                             "kan låses.")
                                  .arg(file));
    EXPECT_EQ(h.records().size(), 1);
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(entries(), QStringList{QFileInfo(file).fileName()});
    // A save goes ahead: an append needs no lock.
    EXPECT_EQ(h.append(fullRecord()), 0);
    EXPECT_TRUE(h.takeProblem().lockMissed);
    ::close(other);
    ResultHistory again;
    EXPECT_EQ(again.load(file).state, HistoryLoad::State::LinesKeptAside);
    EXPECT_EQ(again.records().size(), 2);
}

// A field's text as CSV or TSV writes it, read back in `locale`, is the
// field's value again: numbers, yes/no, times and texts with commas,
// quotes, tabs and æøå alike.
QJsonValue valueFromText(const ResultField& f, const QString& text, const QLocale& locale)
{
    bool ok = true;
    switch (f.type) {
    case FieldType::Text: return text;
    case FieldType::OptText: return text.isEmpty() ? QJsonValue() : QJsonValue(text);
    case FieldType::Whole: return locale.toInt(text, &ok);
    case FieldType::Count: return static_cast<double>(locale.toLongLong(text, &ok));
    case FieldType::Code: return text.isEmpty() ? QJsonValue() : QJsonValue(locale.toInt(text, &ok));
    case FieldType::Object: return QJsonDocument::fromJson(text.toUtf8()).object();
    case FieldType::Real: {
        const double v = locale.toDouble(text, &ok);
        EXPECT_TRUE(ok) << f.key << ": " << text.toStdString();
        return v;
    }
    case FieldType::YesNo: return text == QLatin1String("true");
    case FieldType::Time:
        return text.isEmpty() ? QJsonValue() : QJsonValue(QDateTime::fromString(text, Qt::ISODateWithMs).isValid() ? text : QString());
    }
    return {};
}

TEST(ResultFields, EveryRecordGoesThroughJsonCsvAndTsvAndBack)
{
    ResultRecord odd = plainRecord();
    odd.target = QStringLiteral("/srv/\"a\",b\tc;æøå ÆØÅ");
    odd.fileSystem = QStringLiteral("nfs4");
    odd.start = {};
    odd.writeMBs = 0.1 + 0.2;
    odd.readMBs = 1e-7;
    odd.config = {-1, 2147483647, 1, 0};
    const std::vector<ResultRecord> records{fullRecord(), plainRecord(), odd};
    const QLocale user = [] { QLocale l; l.setNumberOptions(QLocale::OmitGroupSeparator); return l; }();
    const std::vector<QStringList> csv = parseCsv(QString::fromUtf8(writers::write(writers::csv(), {records.begin(), records.end()})));
    const QStringList tsv = QString::fromUtf8(writers::write(writers::tsv(), {records.begin(), records.end()}, QLocale())).split(u'\n');
    ASSERT_EQ(csv.size(), records.size() + 1);
    ASSERT_EQ(tsv.size(), static_cast<qsizetype>(records.size()) + 2);  // the header, the rows, after the last LF
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const ResultRecord& r = records[i];
        ResultRecord back;
        ASSERT_TRUE(recordFromJson(QJsonDocument::fromJson(ResultHistory::toJsonLines({r})).object(), back));
        expectSame(back, r);
        const QStringList tsvRow = tsv.at(static_cast<qsizetype>(i) + 1).split(u'\t');
        ASSERT_EQ(tsvRow.size(), resultFields().size());
        ASSERT_EQ(csv[i + 1].size(), resultFields().size());
        for (qsizetype k = 0; k < resultFields().size(); ++k) {
            const ResultField& f = resultFields().at(k);
            SCOPED_TRACE(f.key);
            EXPECT_EQ(valueFromText(f, csv[i + 1].at(k), QLocale::c()), f.get(r));
            QJsonValue expected = f.get(r);
            if (expected.isString())  // TSV has no tabs or line breaks inside a field
                expected = expected.toString().replace(u'\t', u' ').replace(u'\n', u' ');
            EXPECT_EQ(valueFromText(f, tsvRow.at(k), user), expected);
        }
    }
}

// A run of "Tilfeldig tilgang" in the history table: its pattern with the
// queue depth and threads as users know them, its IOPS per direction;
// the block transfer run has neither.
TEST(ResultFields, AccessRunCells)
{
    NorwegianNumbers nb;
    const QLocale locale;
    auto cells = [&](const ResultRecord& r) {
        QStringList out;
        for (const char* key : {"pattern", "read_iops", "write_iops"})
            for (const ResultField* f : tableColumns())
                if (QLatin1StringView(f->key) == QLatin1StringView(key))
                    out << cellText(*f, r, locale);
        return out;
    };
    ResultRecord r = fullRecord();
    EXPECT_EQ(cells(r), (QStringList{"tilfeldig Q32T8", "45" + QString(QChar(0xa0)) + "678", "19" + QString(QChar(0xa0)) + "577"}));
    r.pattern = QStringLiteral("sequential");
    r.access.writeIops = 0;
    EXPECT_EQ(cells(r).mid(0, 1), QStringList{"sekvensiell Q32T8"});
    EXPECT_EQ(cells(plainRecord()), (QStringList{"", "", ""}));
}

// "Klienter": a column of every row, and a figure on the tab and in the
// runner's text only for a run of several clients together.
TEST(ResultFields, ClientsFigureOnlyForARunOfSeveral)
{
    const QLocale locale;
    const ResultField* field = nullptr;
    for (const ResultField* f : figureFields())
        if (QLatin1StringView(f->key) == QLatin1StringView("clients"))
            field = f;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->figure, QStringLiteral("Klienter"));
    EXPECT_EQ(field->heading, QStringLiteral("Klienter"));
    EXPECT_TRUE(field->onTerminal);
    const struct {
        int clients;
        const char* figure;  // on the tab and in the runner's text alike
        const char* cell;
    } cases[] = {{1, "", "1"}, {2, "2", "2"}, {12, "12", "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clients);
        ResultRecord r = plainRecord();
        r.clients = c.clients;
        EXPECT_EQ(field->figureText(r, locale, FigureStyle::Screen), QLatin1StringView(c.figure));
        EXPECT_EQ(field->figureText(r, locale, FigureStyle::Terminal), QLatin1StringView(c.figure));
        EXPECT_EQ(cellText(*field, r, locale), QLatin1StringView(c.cell));
    }
    // A row from before the field existed is a run of one.
    QJsonObject old = recordToJson(fullRecord());
    old.remove(QStringLiteral("clients"));
    old.insert(QStringLiteral("format"), 6);
    ResultRecord back;
    ASSERT_TRUE(recordFromJson(old, back));
    EXPECT_EQ(back.clients, 1);
    old.insert(QStringLiteral("format"), 7);
    EXPECT_FALSE(recordFromJson(old, back));
}

TEST(ResultExport, CsvOfTwoRowsParsesBack)
{
    NorwegianNumbers nb;
    const QString csv = QString::fromUtf8(writers::write(writers::csv(), {fullRecord(), plainRecord()}));
    const std::vector<QStringList> rows = parseCsv(csv);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], kKeys);
    const QJsonObject full = recordToJson(fullRecord());
    EXPECT_EQ(rows[1],
              (QStringList{fullRecord().target, "cifs", "8", "256", "4096", "3", "true", "true", "true", "12345", "12.5",
                           "98.765", "0.125", "true", "6144", "3.75", "0", "0", "0", "0", "812.5", "4", "2.5",
                           "3.75", "3", "12.25",
                           "Skriver til fil 3 av 8[4096]", "true", "true", "o_direct", "dropped_pages", "0.25", "0", "0", "0.042125", "0", "0.0015",
                           QJsonDocument(full.value("latency").toObject()).toJson(QJsonDocument::Compact),
                           "random", "1099511627776", "70", "8", "32", "io_uring", "9007199254740992", "123456",
                           "45678.25", "19576.5", "2.75",
                           QJsonDocument(full.value("share").toObject()).toJson(QJsonDocument::Compact),
                           full.value("start").toString(), "5", "Ingen tilgang,\nlinje to",
                           "Oppretting av «/mnt/del/FIL1» mislyktes: ingen tilgang"}));
    EXPECT_EQ(rows[2],
              (QStringList{"/tmp/lyn", "", "32", "512", "1024", "16", "false", "false", "false", "900", "1234567.25", "0",
                           "0.0005", "false", "0", "60", "12345678901234", "0.25", "0", "0", "0", "1", "0", "0", "1",
                           "0", "", "false", "false", "", "", "0", "0", "0", "0", "0", "0", "{}", "", "0", "0", "0", "0", "",
                           "0", "0", "0", "0", "0", "{}", recordToJson(plainRecord()).value("start").toString(), "", "", ""}));
    // The quoting as written: doubled quotes inside a quoted field.
    EXPECT_TRUE(csv.contains(QStringLiteral("\"/mnt/del, \"\"kontor\"\"/æøå\"")));
}

TEST(ResultExport, JsonOfTwoRowsParsesBack)
{
    NorwegianNumbers nb;
    const QByteArray json = writers::write(writers::json(), {fullRecord(), plainRecord()});
    EXPECT_TRUE(json.contains("\n    {"));  // indented
    EXPECT_TRUE(json.contains("12.5"));
    EXPECT_FALSE(json.contains("12,5"));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    ASSERT_EQ(err.error, QJsonParseError::NoError);
    ASSERT_TRUE(doc.isArray());
    ASSERT_EQ(doc.array().size(), 2);
    ResultRecord a, b;
    ASSERT_TRUE(recordFromJson(doc.array().at(0).toObject(), a));
    ASSERT_TRUE(recordFromJson(doc.array().at(1).toObject(), b));
    expectSame(a, fullRecord());
    expectSame(b, plainRecord());
}

TEST_F(ResultHistoryTest, ExportFileChoosesByTheNameItsFormat)
{
    const QList<ResultRecord> rows = {fullRecord(), plainRecord()};
    const struct {
        const char* name;
        bool json;
    } cases[] = {{"ut.json", true}, {"UT.JSON", true}, {"ut.csv", false}, {"ut.txt", false}, {"ut.json.csv", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_EQ(writers::exportFile(path, rows), 0);
        const QByteArray bytes = readBytes(path);
        EXPECT_EQ(bytes, writers::write(c.json ? writers::json() : writers::csv(), rows));
    }
    EXPECT_EQ(writers::exportFile(dir.filePath("mangler/ut.csv"), rows), 3);
}

TEST(ResultExport, TabSeparatedRowsForASpreadsheet)
{
    ResultRecord r = fullRecord();
    r.target = QStringLiteral("/mnt/a\tb");
    const QStringList lines = QString::fromUtf8(writers::write(writers::tsv(), {r, plainRecord()})).split(u'\n');
    ASSERT_EQ(lines.size(), 4);  // header, two rows, nothing after the last LF
    EXPECT_EQ(lines[0], kKeys.join(u'\t'));
    EXPECT_TRUE(lines[3].isEmpty());
    const QStringList fields = lines[1].split(u'\t');
    ASSERT_EQ(fields.size(), kKeys.size());
    EXPECT_EQ(fields[0], "/mnt/a b");
    EXPECT_EQ(fields[10], "12.5");
    EXPECT_EQ(fields.at(fields.size() - 2), "Ingen tilgang, linje to");
    EXPECT_EQ(fields.last(), "Oppretting av «/mnt/del/FIL1» mislyktes: ingen tilgang");

    // In a Norwegian spreadsheet a number has a decimal comma and no
    // thousands separator.
    const QStringList nb = QString::fromUtf8(writers::write(writers::tsv(), {plainRecord()},
                                                              QLocale(QLocale::NorwegianBokmal, QLocale::Norway)))
                               .split(u'\n')[1]
                               .split(u'\t');
    EXPECT_EQ(nb[10], "1234567,25");
    EXPECT_EQ(nb[12], "0,0005");
}

TEST(ResultHistoryPath, IsInTheDataFolder)
{
    const QString path = ResultHistory::defaultPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/data/Lynmaler-resultater.jsonl"))) << path.toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(path).path()).isDir());
}

}  // namespace

// A data folder that fills up during a save, on a real file system: a
// small tmpfs (mounted in a mount namespace of this test's own, so that
// nothing of it outlives the test). The record does not fit whole: nothing
// of it stays in the file, the save fails once with the full disk's code,
// the row stays unsaved, and another reader sees only whole lines. With
// space again, the next save writes it after the last whole line.
TEST_F(ResultHistoryTest, AFullDataFolderLeavesNoTornLine)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace here: " << std::strerror(errno);
    const QString mnt = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    if (::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mnt)};
    const QString history = mnt + QStringLiteral("/Lynmaler-resultater.jsonl");

    ResultHistory h;
    h.load(history);
    ASSERT_EQ(h.append(plainRecord()), 0);
    const QByteArray before = testsupport::readBytes(history);
    // Fill the folder up to about a kilobyte short of a new record.
    ResultRecord big = plainRecord();
    big.errorCode = 112;
    big.errorText = QString(4000, u'x');  // longer than a page
    const QString filler = mnt + QStringLiteral("/filler");
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'f');
        while (f.write(page) == page.size() && f.flush()) {
        }
        f.close();
    }
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(mnt).constData(), &vfs), 0);
    ASSERT_EQ(vfs.f_bavail, 0u);
    ASSERT_NE(before.size() % 4096, 0);  // room for part of the new line, in the history's last page

    EXPECT_EQ(h.append(big), 112);
    EXPECT_EQ(h.unsavedCount(), 1);
    EXPECT_EQ(testsupport::readBytes(history), before);
    ResultHistory other;
    const HistoryLoad seen = other.load(history);
    EXPECT_EQ(seen.state, HistoryLoad::State::Read);
    EXPECT_EQ(seen.badLines, 0);
    EXPECT_EQ(other.records().size(), 1);

    ASSERT_EQ(::unlink(QFile::encodeName(filler).constData()), 0);
    ASSERT_EQ(h.saveUnsaved(), 0);
    ResultHistory after;
    after.load(history);
    ASSERT_EQ(after.records().size(), 2);
    EXPECT_EQ(after.records().at(1).errorText, big.errorText);
    EXPECT_EQ(testsupport::readBytes(history), before + ResultHistory::toJsonLines({big}));
}

// A test folder's name goes into the results file as it is shown, its odd
// bytes as \xNN and a backslash doubled, and comes back as the same name:
// a folder named with the four characters "\xff" stays another folder than
// one named with the byte. A line of format 7, which wrote a backslash as
// it is, reads as it was meant.
TEST_F(ResultHistoryTest, TargetNamesComeBackAsTheirBytes)
{
    const struct {
        const char* name;
        const char* inFile;
    } cases[] = {
        {"/m/dir\xff", "/m/dir\\\\xff"},
        {"/m/dir\\xff", "/m/dir\\\\\\\\xff"},
        {"/m/a\\b", "/m/a\\\\\\\\b"},
        {"/m/\xc3\xa6\xc3\xb8\xc3\xa5 \xef\xbf\xbd", "/m/\xc3\xa6\xc3\xb8\xc3\xa5 \xef\xbf\xbd"},
    };
    ResultHistory h;
    h.load(file);
    for (const auto& c : cases) {
        ResultRecord r = plainRecord();
        r.target = platform::pathFromBytes(QByteArray(c.name));
        ASSERT_EQ(h.append(r), 0);
    }
    const QList<QByteArray> lines = testsupport::readBytes(file).split('\n');
    ResultHistory back;
    ASSERT_EQ(back.load(file).state, HistoryLoad::State::Read);
    ASSERT_EQ(back.records().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].inFile);
        EXPECT_TRUE(lines.at(static_cast<qsizetype>(i)).contains(QByteArray("\"target\":\"") + cases[i].inFile + '"'));
        EXPECT_EQ(platform::pathBytes(back.records().at(static_cast<qsizetype>(i)).target), QByteArray(cases[i].name));
    }
    // The history table and the exports show the name as the file has it.
    const ResultField& target = resultFields().at(0);
    EXPECT_EQ(cellText(target, back.records().at(1), QLocale::c()), QStringLiteral("/m/dir\\\\xff"));
    EXPECT_EQ(cellText(target, back.records().at(0), QLocale::c()), QStringLiteral("/m/dir\\xff"));

    // Format 7: "\xNN" was the byte, a backslash itself.
    QJsonObject old = recordToJson(plainRecord());
    old.insert(QStringLiteral("format"), 7);
    old.insert(QStringLiteral("target"), QStringLiteral("/m/C:\\dir\\xff"));
    ResultRecord r;
    ASSERT_TRUE(recordFromJson(old, r));
    EXPECT_EQ(platform::pathBytes(r.target), QByteArray("/m/C:\\dir\xff"));
    EXPECT_EQ(cellText(target, r, QLocale::c()), QStringLiteral("/m/C:\\\\dir\\xff"));
}

// The file written anew without its bad lines is read and written a piece
// at a time: over several pieces of the reader (1 MiB), with lines that
// cross from one piece into the next, a byte-order mark, CR LF, empty
// lines and a last line without an end, it keeps exactly the good lines,
// byte for byte and in their order, and the bad ones go aside the same way.
TEST_F(ResultHistoryTest, ARewriteOfALargeHistoryKeepsExactlyTheGoodLines)
{
    ResultRecord r = fullRecord();
    r.errorText = QString(3000, u'e');  // lines of a few KB: many cross a piece's end
    const QByteArray line = ResultHistory::toJsonLines({r});
    QByteArray crlf = line;
    crlf.insert(crlf.size() - 1, '\r');
    QByteArray whole = "\xEF\xBB\xBF";
    QByteArray good = whole, bad;
    int rows = 0;
    QList<int> badAt;
    const QByteArray bads[] = {"{\"target\":\n", "not json at all\r\n", QByteArray(5000, '{') + '\n', "[]\n"};
    for (int i = 1; i <= 1500; ++i) {
        QByteArray piece;
        if (i % 400 == 7) {
            piece = bads[(i / 400) % 4];
            bad += piece;
            badAt << i;
        } else {
            piece = i % 3 == 1 ? crlf : i % 50 == 0 ? QByteArray("\n") : line;
            good += piece;
            rows += piece == "\n" ? 0 : 1;
        }
        whole += piece;
    }
    whole += line.chopped(1);  // the last line without its end
    good += line.chopped(1);
    ++rows;
    ASSERT_GT(whole.size(), 3 * 1024 * 1024);
    writeBytes(file, whole);

    ResultHistory h;
    const HistoryLoad load = h.load(file);
    EXPECT_EQ(load.state, HistoryLoad::State::LinesKeptAside);
    EXPECT_EQ(load.badLines, badAt.size());
    EXPECT_EQ(load.badLine, badAt.first());
    EXPECT_EQ(h.records().size(), rows);
    EXPECT_TRUE(readBytes(file) == good);
    EXPECT_TRUE(readBytes(load.asidePath) == bad);
    // Where the history goes on: after the last line, which gets its end.
    ASSERT_EQ(h.append(plainRecord()), 0);
    EXPECT_TRUE(readBytes(file) == good + '\n' + ResultHistory::toJsonLines({plainRecord()}));
    ResultHistory again;
    EXPECT_EQ(again.load(file).state, HistoryLoad::State::Read);
    EXPECT_EQ(again.records().size(), rows + 1);
}
