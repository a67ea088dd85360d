// SPDX-License-Identifier: MIT
// lynmaler-run as its users start it: the real executable in a process of
// its own, with no display, its standard output and error read back, its
// exit status, the files it leaves and the files it must not write.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <csignal>
#include <map>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/textfile.h"
#include "engine/folderlock.h"
#include "engine/resultfields.h"
#include "log/ui/logtab.h"
#include "log/writers.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"

using testsupport::scratchBase;

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QByteArray outBytes;  // as written, a byte-order mark and all
    QString err;
    qint64 ms = 0;
};

// A private home: the runner must leave every folder of it empty.
QTemporaryDir& privateHome()
{
    static QTemporaryDir home;
    return home;
}

QStringList homeFolders() { return {"home", "config", "data", "cache", "state", "appdata", "temp", "cwd"}; }

// The environment of a server without a desktop: no display, no platform
// plugin chosen, and every place a program keeps settings or logs pointed
// into the private home.
QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(v));
    const QDir home(privateHome().path());
    for (const QString& f : homeFolders())
        home.mkpath(f);
    env.insert("HOME", home.filePath("home"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("APPDATA", home.filePath("appdata"));
    env.insert("TEMP", home.filePath("temp"));
    env.insert("TMPDIR", home.filePath("temp"));
    return env;
}

void startRunner(QProcess& p, const QStringList& args)
{
    p.setProcessEnvironment(headlessEnvironment());
    p.setWorkingDirectory(QDir(privateHome().path()).filePath("cwd"));
    p.start(QStringLiteral(LYN_RUNNER_PATH), args);
    ASSERT_TRUE(p.waitForStarted(10000));
}

Outcome finish(QProcess& p, const QElapsedTimer& since, int timeoutMs = 60000)
{
    Outcome o;
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "lynmaler-run did not end in time";
    }
    o.ms = since.elapsed();
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.outBytes = p.readAllStandardOutput();
    o.out = QString::fromUtf8(o.outBytes);
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

Outcome run(const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    startRunner(p, args);
    return finish(p, t, timeoutMs);
}

// Runs the runner with parameters that are bytes, not text: a name that is
// not UTF-8 would not survive QProcess, which encodes its parameters as
// UTF-8. A shell turns each one back into its bytes (printf's octal
// escapes) before it starts the runner.
Outcome runBytes(const QList<QByteArray>& args, int timeoutMs = 60000)
{
    QStringList escaped;
    for (const QByteArray& a : args) {
        QString e;
        for (const char ch : a) {
            const auto b = static_cast<unsigned char>(ch);
            if (b >= 0x80 || b == '\\' || b < 0x20)
                e += QStringLiteral("\\0%1").arg(b, 3, 8, QLatin1Char('0'));
            else
                e += QLatin1Char(static_cast<char>(b));
        }
        escaped << e;
    }
    // Each parameter gets a '.' after it inside the command substitution, so
    // that a trailing newline would survive it, and loses it again after.
    const QString script = QStringLiteral(
        "for a; do b=$(printf '%b.' \"$a\"); set -- \"$@\" \"${b%.}\"; shift; done; exec \"$LYN_RUNNER\" \"$@\"");
    QProcess p;
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("LYN_RUNNER"), QStringLiteral(LYN_RUNNER_PATH));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir(privateHome().path()).filePath("cwd"));
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + escaped);
    EXPECT_TRUE(p.waitForStarted(10000));
    return finish(p, t, timeoutMs);
}

QStringList nonEmptyLines(const QString& text) { return text.split(u'\n', Qt::SkipEmptyParts); }

QJsonObject parseLine(const QString& line)
{
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(line.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_TRUE(d.isObject()) << line.toStdString();
    return d.object();
}

QStringList testFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("FIL*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

class Runner : public ::testing::Test {
protected:
    QTemporaryDir dir{scratchBase()};
    QString path() const { return dir.path(); }
};

TEST_F(Runner, JsonRunReportsItsConfigurationAndFigures)
{
    struct Case {
        QStringList args;
        int files, blocks, blockSize, rounds;
        bool readBack, randomData, uncached;
        bool blockLatency = false;
    };
    const Case cases[] = {
        {{"--files", "3", "--blocks", "4", "--block-size", "512", "--rounds", "2"}, 3, 4, 512, 2, true, false, false},
        {{"--preset", "tele", "--no-read-back"}, 1, 256, 64, 16, false, false, false},
        {{"--files", "2", "--blocks", "2", "--rounds", "1", "--random-data", "--uncached"}, 2, 2, 1024, 1, true,
         true, true},
        {{"--files", "3", "--blocks", "5", "--rounds", "2", "--block-latency"}, 3, 5, 1024, 2, true, false, false,
         true},
        // The window's limit: at most 1024 files. (A block size past 65536
        // is refused, like any number out of its range.)
        {{"--files", "2000", "--blocks", "1", "--block-size", "1", "--rounds", "1"}, 1024, 1, 1, 1, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const Outcome o = run(QStringList{"--json"} + c.args + QStringList{path()});
        ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
        // Standard error is no terminal here: no progress, nothing at all
        // but the line for a value the run brought into its limits.
        const QString cut = c.args.contains(QStringLiteral("2000"))
                                ? QStringLiteral("Advarsel: --files 2000 er over grensen på 1024; kjøringen bruker 1024\n")
                                : QString();
        EXPECT_EQ(o.err, cut);
        ASSERT_TRUE(o.out.endsWith(u'\n'));
        const QStringList lines = nonEmptyLines(o.out);
        ASSERT_EQ(lines.size(), 1) << o.out.toStdString();
        const QJsonObject j = parseLine(lines.first());
        // Every field of a run's result, the format it is written in, and
        // the warnings the Detaljer tab would show.
        QStringList keys{QStringLiteral("format"), QStringLiteral("warnings"), QStringLiteral("stopped")};
        for (const ResultField& f : resultFields())
            keys << QString::fromLatin1(f.key);
        keys.sort();
        EXPECT_EQ(j.keys(), keys);
        EXPECT_EQ(j["format"].toInt(), kResultFormat);
        EXPECT_TRUE(j["warnings"].isArray());
        EXPECT_EQ(j["stopped"], QJsonValue(false));
        // The bytes and seconds the rates are made of.
        const double bytes = double(std::min(c.files, 1024)) * c.blocks * c.blockSize * c.rounds;
        EXPECT_EQ(j["bytes_written"].toDouble(), bytes);
        EXPECT_EQ(j["bytes_read"].toDouble(), c.readBack ? bytes : 0.0);
        EXPECT_GT(j["write_seconds"].toDouble(), 0.0);
        EXPECT_EQ(j["target"].toString(), path());
        EXPECT_FALSE(j["file_system"].toString().isEmpty());
        EXPECT_EQ(j["files"].toInt(), c.files);
        EXPECT_EQ(j["blocks"].toInt(), c.blocks);
        EXPECT_EQ(j["block_size"].toInt(), c.blockSize);
        EXPECT_EQ(j["rounds"].toInt(), c.rounds);
        EXPECT_EQ(j["clients"].toInt(), 1);  // a run of one client
        EXPECT_EQ(j["read_back"].toBool(), c.readBack);
        EXPECT_TRUE(j["read_back"].isBool());
        EXPECT_EQ(j["random_data"].toBool(), c.randomData);
        EXPECT_EQ(j["uncached"].toBool(), c.uncached);
        EXPECT_EQ(j["block_latency"].toBool(), c.blockLatency);
        // Each kind that was timed, with as many operations as the run made.
        const QJsonObject latency = j["latency"].toObject();
        const int64_t perFile = int64_t{c.files} * c.rounds;
        const int64_t blocks = perFile * c.blocks;
        const std::vector<std::pair<QString, int64_t>> kinds{
            {"create", perFile},
            {"open", c.readBack ? perFile : 0},
            {"close", c.readBack ? 2 * perFile : perFile},
            {"delete", c.files},
            {"write", c.blockLatency ? blocks : 0},
            {"read", c.blockLatency && c.readBack ? blocks : 0}};
        QStringList timed;
        for (const auto& [kind, count] : kinds) {
            SCOPED_TRACE(kind.toStdString());
            if (count == 0)
                continue;
            timed << kind;
            const QJsonObject k = latency[kind].toObject();
            EXPECT_EQ(k.keys(), (QStringList{"count", "max_us", "ops_per_s", "p50_us", "p90_us", "p99.9_us", "p99_us"}));
            EXPECT_EQ(k["count"].toInteger(), count);
            EXPECT_LE(k["p50_us"].toDouble(), k["p90_us"].toDouble());
            EXPECT_LE(k["p90_us"].toDouble(), k["p99_us"].toDouble());
            EXPECT_LE(k["p99_us"].toDouble(), k["p99.9_us"].toDouble());
            EXPECT_LE(k["p99.9_us"].toDouble(), k["max_us"].toDouble());
            EXPECT_GT(k["max_us"].toDouble(), 0.0);
            EXPECT_GT(k["ops_per_s"].toDouble(), 0.0);
            EXPECT_DOUBLE_EQ(j[kind + "_p99_ms"].toDouble(), k["p99_us"].toDouble() / 1000);
        }
        timed.sort();
        EXPECT_EQ(latency.keys(), timed);
        // And the record reads back with them.
        ResultRecord back;
        ASSERT_TRUE(recordFromJson(j, back));
        EXPECT_EQ(back.latency[LatencyKind::Create].count, perFile);
        EXPECT_EQ(back.latency[LatencyKind::Create].p99, latency["create"].toObject()["p99_us"].toDouble());
        EXPECT_TRUE(j["kb_per_s"].isDouble());
        EXPECT_GT(j["total_seconds"].toDouble(), 0.0);
        EXPECT_TRUE(j["error_code"].isNull());
        EXPECT_TRUE(j["error"].isNull());
        // Local time with its offset written out.
        const QString start = j["start"].toString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"))
                        .match(start)
                        .hasMatch())
            << start.toStdString();
        const QDateTime started = QDateTime::fromString(start, Qt::ISODateWithMs);
        EXPECT_GE(started, before);
        EXPECT_LE(started, QDateTime::currentDateTime());
        EXPECT_TRUE(testFiles(path()).isEmpty());
    }
}

TEST_F(Runner, TextOutputIsTheStatusTextAndTheFigures)
{
    const Outcome o = run({"--files", "2", "--blocks", "8", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    // 32 KB read back fit in memory: the warning the Detaljer tab shows.
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("Advarsel: Lesing kan komme fra minnet"))) << o.err.toStdString();
    const QStringList lines = nonEmptyLines(o.out);
    ASSERT_EQ(lines.size(), 11) << o.out.toStdString();
    // 2 × 8 × 1024 bytes each way, read back: 32 KB.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^32 KB overført, {1,20}\\d+ KB sec$")).match(lines[0]).hasMatch())
        << lines[0].toStdString();
    const QString number = QStringLiteral("\\d+[.,]\\d");
    EXPECT_TRUE(QRegularExpression("^Skriving: " + number + " MB/s \\(" + number + " Mbit/s\\)$").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression("^Lesing: " + number + " MB/s \\(" + number + " Mbit/s\\)$").match(lines[2]).hasMatch())
        << lines[2].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Filoperasjoner: \\d+[.,]\\d{3} s$")).match(lines[3]).hasMatch())
        << lines[3].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lengste steg: \\d+[.,]\\d ms$")).match(lines[4]).hasMatch())
        << lines[4].toStdString();
    // The latency table: a heading, then one row per kind of file operation.
    EXPECT_EQ(lines[5], QStringLiteral("Ventetid:"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ +Antall +p50 +p90 +p99 +p99,9 +Maks +Op/s$")).match(lines[6]).hasMatch())
        << lines[6].toStdString();
    const QString time = QStringLiteral(" +\\d+([.,]\\d+)? (µs|ms|s)");
    const QStringList rows{"Opprett +2", "Lukk +4", "Åpne +2", "Slett +2"};
    for (int i = 0; i < 4; ++i) {
        const QString row = lines[7 + i];
        EXPECT_TRUE(QRegularExpression("^  (" + rows.join(u'|') + ")(" + time + "){5} +\\d+([.,]\\d)?$").match(row).hasMatch())
            << row.toStdString();
    }
    const Outcome timed = run({"--files", "2", "--blocks", "8", "--rounds", "1", "--block-latency", path()});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n  Skriv blokk +16 ")).match(timed.out).hasMatch()) << timed.out.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n  Les blokk +16 ")).match(timed.out).hasMatch()) << timed.out.toStdString();

    const Outcome noReadBack = run({"--files", "1", "--blocks", "1", "--rounds", "1", "--no-read-back", path()});
    ASSERT_EQ(noReadBack.exitCode, 0);
    EXPECT_TRUE(noReadBack.out.startsWith(QStringLiteral("1 KB overført, "))) << noReadBack.out.toStdString();
    EXPECT_TRUE(noReadBack.out.contains(QStringLiteral("\nLesing: ikke målt")));
}

// The figures follow the shell's locale: a decimal point under C, a comma
// under Norwegian Bokmål.
TEST_F(Runner, FiguresInTheNumberFormatOfTheLocale)
{
    for (const auto& [locale, point] : {std::pair{"C.UTF-8", u'.'}, std::pair{"nb_NO.UTF-8", u','}}) {
        SCOPED_TRACE(locale);
        QProcessEnvironment env = headlessEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LYN_RUNNER_PATH), {"--files", "1", "--blocks", "1", "--rounds", "1", path()});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0);
        const QStringList lines = nonEmptyLines(QString::fromUtf8(p.readAllStandardOutput()));
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Filoperasjoner: \\d+\\") + point + QStringLiteral("\\d{3} s$"))
                        .match(lines[3])
                        .hasMatch())
            << lines[3].toStdString();
    }
}

// A local start time that the clock of the machine's time zone skips or
// shows twice is a usage error that says so; nothing is waited for or written.
TEST_F(Runner, StartTimeTheLocalClockSkipsOrShowsTwiceIsAUsageError)
{
    const struct {
        const char* time;
        const char* says;
    } cases[] = {
        {"2026-03-29T02:30:00", "klokkeslettet finnes ikke i den lokale tidssonen (sommertid)"},
        {"2026-10-25T02:30:00", "klokkeslettet finnes to ganger i den lokale tidssonen (sommertiden slutter)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        QProcessEnvironment env = headlessEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Oslo"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LYN_RUNNER_PATH), {"--start-at", QString::fromLatin1(c.time), path()});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        const QStringList lines = nonEmptyLines(QString::fromUtf8(p.readAllStandardError()));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("lynmaler-run: --start-at ") + QString::fromLatin1(c.time)
                                        + QStringLiteral(": ") + QString::fromUtf8(c.says)))
            << lines[0].toStdString();
        EXPECT_TRUE(testFiles(path()).isEmpty());
    }
}

// --verify checks every block read back and says so, as text and as JSON;
// a block size without room for the check's header is a usage error.
TEST_F(Runner, VerifiedRunReportsTheBlocksChecked)
{
    Outcome o = run({"--verify", "--files", "2", "--blocks", "8", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    QStringList lines = nonEmptyLines(o.out);
    EXPECT_TRUE(lines.contains(QStringLiteral("Kontrollert: 16 blokker, ingen feil"))) << o.out.toStdString();
    EXPECT_TRUE(testFiles(path()).isEmpty());

    o = run({"--verify", "--json", "--uncached", "--random-data", "--files", "3", "--blocks", "4", "--block-size",
             "4096", "--rounds", "2", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonObject j = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_TRUE(j["verify"].toBool());
    EXPECT_EQ(j["verified_blocks"].toInt(), 24);
    EXPECT_TRUE(j["error_code"].isNull());

    // Without it the JSON says so and the text has no such line.
    o = run({"--json", "--files", "1", "--blocks", "1", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0);
    const QJsonObject off = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_FALSE(off["verify"].toBool());
    EXPECT_EQ(off["verified_blocks"].toInt(), 0);

    o = run({"--verify", "--block-size", "16", path()});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(o.out.isEmpty());
    lines = nonEmptyLines(o.err);
    ASSERT_EQ(lines.size(), 2) << o.err.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("lynmaler-run: --verify: Blokkstørrelsen 16 byte er for liten for «Kontroller "
                                       "data»: hver blokk må ha plass til kontrollfeltet, så den minste "
                                       "blokkstørrelsen er 32 byte."));
    EXPECT_TRUE(testFiles(path()).isEmpty());
}

// --direct: whole pages go past the cache where the file system lets
// them, and the JSON says what ran; other block sizes go through it, and a
// warning says why.
TEST_F(Runner, DirectIoSaysWhichMethodRan)
{
    Outcome o = run({"--direct", "--json", "--files", "2", "--blocks", "4", "--block-size", "8192", "--rounds", "1",
                     path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    QJsonObject j = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_TRUE(j["direct"].toBool());
    const QString warnings = QJsonDocument(j["warnings"].toArray()).toJson();
    if (j["write_method"].toString() == QLatin1String("o_direct")) {
        EXPECT_EQ(j["read_method"].toString(), QStringLiteral("o_direct"));
        EXPECT_FALSE(warnings.contains(QStringLiteral("O_DIRECT"))) << warnings.toStdString();
    } else {  // a file system without O_DIRECT
        EXPECT_EQ(j["write_method"].toString(), QStringLiteral("page_cache"));
        EXPECT_TRUE(warnings.contains(QStringLiteral("tillater det ikke"))) << warnings.toStdString();
    }

    o = run({"--direct", "--uncached", "--json", "--files", "2", "--blocks", "4", "--block-size", "1000", "--rounds",
             "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    j = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_EQ(j["write_method"].toString(), QStringLiteral("fsync"));
    EXPECT_EQ(j["read_method"].toString(), QStringLiteral("dropped_pages"));
    EXPECT_TRUE(QJsonDocument(j["warnings"].toArray())
                    .toJson()
                    .contains(QStringLiteral("blokkstørrelsen 1000 byte er ikke et helt antall sider").toUtf8()));

    // Without either, the cache both ways.
    o = run({"--json", "--no-read-back", "--files", "1", "--blocks", "1", "--rounds", "1", path()});
    j = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_EQ(j["write_method"].toString(), QStringLiteral("page_cache"));
    EXPECT_TRUE(j["read_method"].isNull());
    EXPECT_TRUE(testFiles(path()).isEmpty());
}

// With --format the results go through the writers of the history's
// export: for the same record, the same bytes as "Eksporter…" writes (and
// as "Kopier" copies, for tsv). A run refused on a folder in use leaves the
// same record every time.
TEST_F(Runner, FormatWritesTheBytesOfTheHistorysWriters)
{
    const FolderLock held(path());
    ASSERT_EQ(held.state(), FolderLock::State::Held);
    const QStringList args{"--files", "3", "--blocks", "2", "--rounds", "1", "--random-data", path()};
    const Outcome lines = run(QStringList{"--format", "jsonl"} + args);
    EXPECT_EQ(lines.exitCode, 1) << lines.err.toStdString();
    ResultRecord refused;
    ASSERT_TRUE(recordFromJson(parseLine(lines.out.trimmed()), refused)) << lines.out.toStdString();
    EXPECT_EQ(refused.errorCode, kFolderBusyCode);
    EXPECT_EQ(refused.config.FileCount, 3);
    for (const writers::Writer& w : writers::all()) {
        if (w.name == QLatin1String("text") || w.name == QLatin1String("json"))
            continue;  // the text has no figures of a refused run; json below
        SCOPED_TRACE(w.nameText().toStdString());
        const Outcome o = run(QStringList{"--format", w.nameText()} + args);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.outBytes, writers::write(w, {refused}, QLocale()));
    }
    // --format json is --json, byte for byte: the record with its
    // (no) warnings and whether a signal stopped it, on one line.
    const Outcome json = run(QStringList{"--format", "json"} + args);
    EXPECT_EQ(json.out, run(QStringList{"--json"} + args).out);
    writers::RowNotes notes;
    notes.warnings = QStringList{};
    notes.stopped = false;
    EXPECT_EQ(json.outBytes, writers::json().row(refused, notes, QLocale()));
    // --format text is the text without --format.
    const Outcome text = run(QStringList{"--format", "text"} + args);
    const Outcome plain = run(args);
    EXPECT_EQ(text.out, plain.out);
    EXPECT_EQ(text.err, plain.err);
}

// A completed run: its line of --format jsonl is the line the results file
// keeps for it; a sweep's CSV is one header and a row per block size.
TEST_F(Runner, FormatOfCompletedRuns)
{
    Outcome o = run({"--format", "jsonl", "--files", "2", "--blocks", "4", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    ResultRecord r;
    ASSERT_TRUE(recordFromJson(parseLine(o.out.trimmed()), r)) << o.out.toStdString();
    EXPECT_GT(r.rateKBs, 0);
    EXPECT_EQ(o.outBytes, writers::write(writers::jsonLines(), {r}));

    o = run({"--format", "tsv", "--files", "2", "--blocks", "4", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    QStringList rows = o.out.split(u'\n');
    ASSERT_EQ(rows.size(), 3) << o.out.toStdString();
    EXPECT_EQ(rows[0].toUtf8() + '\n', writers::tsv().head(QLocale()));
    const QStringList fields = rows[1].split(u'\t');
    ASSERT_EQ(fields.size(), resultFields().size());
    // A figure with decimals in the user's format, as "Kopier" gives it.
    qsizetype write = -1;
    for (qsizetype k = 0; k < resultFields().size(); ++k)
        if (QLatin1StringView(resultFields().at(k).key) == QLatin1StringView("write_mb_per_s"))
            write = k;
    ASSERT_GE(write, 0);
    bool number = false;
    EXPECT_GT(QLocale().toDouble(fields.at(write), &number), 0) << fields.at(write).toStdString();
    EXPECT_TRUE(number);

    o = run({"--sweep", "--format", "csv", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    rows = o.out.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 14) << o.out.toStdString();  // the header, twelve rows, after the last line end
    EXPECT_EQ(rows[0].toUtf8() + "\r\n", writers::csv().head(QLocale()));
    EXPECT_TRUE(rows[1].startsWith(path() + QStringLiteral(",")));
    EXPECT_TRUE(rows[13].isEmpty());
    EXPECT_TRUE(testFiles(path()).isEmpty());
}

TEST_F(Runner, SweepRunsTheTwelveBlockSizes)
{
    const Outcome o = run({"--sweep", "--json", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QStringList lines = nonEmptyLines(o.out);
    // A run's object for each step, then the sweep's.
    ASSERT_EQ(lines.size(), 13) << o.out.toStdString();
    int32_t b = 16;
    double fastest = 0;
    int32_t fastestBlock = 0;
    for (const QString& line : lines.mid(0, 12)) {
        const QJsonObject j = parseLine(line);
        EXPECT_EQ(j["block_size"].toInt(), b);
        EXPECT_EQ(j["blocks"].toInt(), 1048576 / b);
        EXPECT_EQ(j["files"].toInt(), 1);
        EXPECT_EQ(j["rounds"].toInt(), 1);
        EXPECT_TRUE(j["error_code"].isNull());
        if (fastestBlock == 0 || j["total_seconds"].toDouble() < fastest) {
            fastest = j["total_seconds"].toDouble();
            fastestBlock = b;
        }
        b *= 2;
    }
    const QJsonObject sweep = parseLine(lines.last())["sweep"].toObject();
    EXPECT_EQ(sweep["best_block_bytes"].toInt(), fastestBlock) << lines.last().toStdString();
    const QJsonArray steps = sweep["steps"].toArray();
    ASSERT_EQ(steps.size(), 12);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // Each step is the run's own object, with its block size and whether it was stopped.
        QJsonObject step = steps[i].toObject();
        EXPECT_EQ(step["block_bytes"].toInt(), 16 << i);
        EXPECT_FALSE(step.take(QStringLiteral("stopped")).toBool());
        step.remove(QStringLiteral("block_bytes"));
        QJsonObject runLine = parseLine(lines[i]);
        runLine.remove(QStringLiteral("warnings"));
        runLine.remove(QStringLiteral("stopped"));
        EXPECT_EQ(step, runLine) << i;
    }
    EXPECT_TRUE(testFiles(path()).isEmpty());

    // The text: each step's rate, the closing text and the best size in a
    // line, the step of the highest rate.
    const Outcome text = run({"--sweep", path()});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out.count(QStringLiteral("Blokkstørrelse ")), 12);
    const QRegularExpressionMatch closing =
        QRegularExpression(QStringLiteral("KB sec   snitt:\\d+\nBeste blokkstørrelse: (\\d+)\n$")).match(text.out);
    ASSERT_TRUE(closing.hasMatch()) << text.out.toStdString();
    std::map<int32_t, int64_t> rates;
    auto it = QRegularExpression(QStringLiteral("Blokkstørrelse (\\d+), \\d+ blokker\n[^\n]* (\\d+) KB sec\n"))
                  .globalMatch(text.out);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        rates[m.captured(1).toInt()] = m.captured(2).toLongLong();
    }
    ASSERT_EQ(rates.size(), 12u) << text.out.toStdString();
    int64_t highest = 0;
    for (const auto& [block, rate] : rates)
        highest = std::max(highest, rate);
    EXPECT_EQ(rates[closing.captured(1).toInt()], highest) << text.out.toStdString();
}

TEST_F(Runner, SweepThatFailsReportsNoBestBlockSize)
{
    // The one test file of each step cannot be made: the first step fails.
    ASSERT_TRUE(QDir(path()).mkdir(QStringLiteral("FIL1")));
    const Outcome o = run({"--sweep", "--json", path()});
    EXPECT_EQ(o.exitCode, 1);
    const QStringList lines = nonEmptyLines(o.out);
    ASSERT_EQ(lines.size(), 2) << o.out.toStdString();
    EXPECT_EQ(parseLine(lines[0])["error_code"].toInt(), 5);
    const QJsonObject sweep = parseLine(lines[1])["sweep"].toObject();
    EXPECT_TRUE(sweep["best_block_bytes"].isNull());
    const QJsonArray steps = sweep["steps"].toArray();
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].toObject()["block_bytes"].toInt(), 16);
    EXPECT_EQ(steps[0].toObject()["error_code"].toInt(), 5);

    const Outcome text = run({"--sweep", path()});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_TRUE(text.out.endsWith(QStringLiteral("\nBeste blokkstørrelse: ingen; blokktesten stoppet ved en feil\n")))
        << text.out.toStdString();
    EXPECT_EQ(testFiles(path()), QStringList{QStringLiteral("FIL1")});
}

TEST_F(Runner, IoErrorsExitOneWithTheErrorText)
{
    // A folder that is not there.
    const QString missing = path() + QStringLiteral("/not/there");
    const QString missingText = QStringLiteral("Mappen «%1» finnes ikke").arg(missing);
    Outcome o = run({missing});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN\n") + missingText + u'\n');
    EXPECT_TRUE(o.out.isEmpty());

    o = run({"--json", missing});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN\n") + missingText + u'\n');
    const QJsonObject j = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_EQ(j["error_code"].toInt(), 3);
    EXPECT_EQ(j["error"].toString(), QStringLiteral("FINNER IKKE MAPPEN"));
    EXPECT_EQ(j["error_detail"].toString(), missingText);
    EXPECT_EQ(j["kb_per_s"].toInt(), 0);

    // The third file cannot be made (a folder holds its name): the two the
    // run made are removed, what was there before stays.
    ASSERT_TRUE(QDir(path()).mkdir(QStringLiteral("FIL3")));
    o = run({"--files", "4", "--blocks", "1", "--rounds", "1", path()});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("Feil nr.5, IKKE TILGANG TIL\n"))) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("Oppretting av «%1/FIL3» mislyktes: navnet er en mappe\n").arg(path())))
        << o.err.toStdString();
    EXPECT_EQ(testFiles(path()), QStringList{QStringLiteral("FIL3")});
}

// A DIR that is a file, a named pipe or a device says what it is, and the
// runner never waits on it.
TEST_F(Runner, ADirThatIsNotAFolderSaysWhatItIs)
{
    const QString plain = path() + QStringLiteral("/plain");
    ASSERT_EQ(common::writeTextFile(plain, {QStringLiteral("x")}, common::TextEncoding::Ansi), 0);
    const QString fifo = path() + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case { QString dir; QString detail; };
    const Case cases[] = {
        {plain, QStringLiteral("«%1» er ikke en mappe, men en vanlig fil").arg(plain)},
        {fifo, QStringLiteral("«%1» er ikke en mappe, men et navngitt rør (FIFO)").arg(fifo)},
        {QStringLiteral("/dev/null"), QStringLiteral("«/dev/null» er ikke en mappe, men en enhet")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.toStdString());
        const Outcome o = run({"--json", "--files", "1", "--blocks", "1", "--rounds", "1", c.dir}, 20000);
        EXPECT_LT(o.ms, 15000);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err, QStringLiteral("Feil nr.3, FINNER IKKE MAPPEN\n") + c.detail + u'\n');
        const QJsonObject j = parseLine(nonEmptyLines(o.out).value(0));
        EXPECT_EQ(j["error"].toString(), QStringLiteral("FINNER IKKE MAPPEN"));
        EXPECT_EQ(j["error_detail"].toString(), c.detail);
    }
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

// A full disk keeps the table's code and text ("112") and says, beside
// them, that the disk is full. The tiny file system is mounted in a mount
// namespace of the runner's own, where the system lets us make one.
TEST_F(Runner, AFullDiskSaysSo)
{
    const QString script = QStringLiteral("mount -t tmpfs -o size=64k none \"$0\" || exit 99; exec \"$@\"");
    QProcess p;
    p.setProcessEnvironment(headlessEnvironment());
    p.setWorkingDirectory(QDir(privateHome().path()).filePath("cwd"));
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "sh", "-c", script, path(),
                                        QStringLiteral(LYN_RUNNER_PATH), "--json", "--files", "2", "--blocks",
                                        "64", "--rounds", "1", path()});
    if (!p.waitForStarted(10000))
        GTEST_SKIP() << "no unshare here";
    const Outcome o = finish(p, t);
    if (o.exitCode == 99 || o.err.contains(QStringLiteral("unshare")))
        GTEST_SKIP() << "no tmpfs can be mounted here: " << o.err.toStdString();
    const QString detail = QStringLiteral("Skriving til «%1/FIL2» mislyktes: disken er full").arg(path());
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, QStringLiteral("Feil nr.112, 112\n") + detail + u'\n');
    const QJsonObject j = parseLine(nonEmptyLines(o.out).value(0));
    EXPECT_EQ(j["error_code"].toInt(), 112);
    EXPECT_EQ(j["error"].toString(), QStringLiteral("112"));
    EXPECT_EQ(j["error_detail"].toString(), detail);
    EXPECT_TRUE(testFiles(path()).isEmpty());  // the tmpfs went with the runner
}

// A folder or log whose name is not UTF-8 is used under its own bytes, never
// under the name Qt's decoding would make of it (U+FFFD for each odd byte),
// even where a folder of that other name exists; texts and JSON show the
// odd bytes as \xNN and a backslash as \\.
TEST_F(Runner, FolderAndLogNamesThatAreNotUtf8AreUsedAsGiven)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"dir\xff", "dir\\xff"},
        {"\x80", "\\x80"},                 // a continuation byte alone
        {"dir\xe2\x82", "dir\\xe2\\x82"},  // a three-byte sequence cut short
        {"\xc3\xa6\xc3\xb8\xc3\xa5", "\xc3\xa6\xc3\xb8\xc3\xa5"},  // æøå, valid: as it is
        {"dir\\xff", "dir\\\\xff"},   // the four characters, not the byte: told apart
        {"a\\b\xff", "a\\\\b\\xff"},  // a backslash, then the byte
    };
    const QByteArray base = QFile::encodeName(path());
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    auto modified = [](const QByteArray& p) {
        struct stat st {};
        return ::stat(p.constData(), &st) == 0 ? st.st_mtim.tv_sec : -1;
    };
    auto isFile = [](const QByteArray& p) {
        struct stat st {};
        return ::lstat(p.constData(), &st) == 0 && S_ISREG(st.st_mode);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const QByteArray name(c.name);
        const QByteArray lossy = QString::fromUtf8(name).toUtf8();  // what Qt makes of the name
        const QByteArray folder = base + '/' + name;
        const QByteArray decoy = base + '/' + lossy;
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        if (decoy != folder) {
            ASSERT_EQ(::mkdir(decoy.constData(), 0700), 0);
            ASSERT_EQ(::utimensat(AT_FDCWD, decoy.constData(), old, 0), 0);
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), old, 0), 0);

        const QByteArray log = base + "/log-" + name + ".txt";
        const Outcome o = runBytes({"--files", "2", "--blocks", "2", "--rounds", "1", "--json", "--log", log, folder});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        const QJsonObject j = parseLine(nonEmptyLines(o.out).value(0));
        EXPECT_EQ(j["target"].toString(), path() + u'/' + QString::fromUtf8(c.shown));
        EXPECT_EQ(j["error_code"], QJsonValue());
        // The test files came and went in the folder named, and only there.
        EXPECT_GT(modified(folder), old[0].tv_sec);
        if (decoy != folder) {
            EXPECT_EQ(modified(decoy), old[0].tv_sec);
        }
        EXPECT_TRUE(isFile(log));
        if (lossy != name) {
            EXPECT_FALSE(isFile(base + "/log-" + lossy + ".txt"));
        }

        // A log in a folder of that name that is not there: the message
        // names it as given.
        const QByteArray missing = base + "/nope-" + name + "/x.log";
        const Outcome m = runBytes({"--files", "1", "--blocks", "1", "--rounds", "1", "--log", missing, folder});
        EXPECT_EQ(m.exitCode, 1);
        EXPECT_EQ(m.err, QStringLiteral("lynmaler-run: kan ikke skrive loggfilen «%1/nope-%2/x.log» (feilkode 3)\n")
                             .arg(path(), QString::fromUtf8(c.shown)));

        // QTemporaryDir would look for these under their Qt names.
        ::unlink(log.constData());
        ::rmdir(folder.constData());
        ::rmdir(decoy.constData());
    }
}

// Test files a killed run left are reported before the next run, with their
// count and size; --clean-leftovers deletes them, and only them: a link, a
// file with a second name, another user's file, a name that is not exactly
// ours and the files the run makes itself are not leftovers.
TEST_F(Runner, LeftoversOfAnEarlierRunAreReportedAndCleanedOnlyWhereOurs)
{
    const QByteArray base = QFile::encodeName(path());
    auto make = [&](const char* name, qint64 bytes) {
        QFile f(path() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes));
    };
    make("FIL5", 3 * 1024 * 1024);
    make("FIL6", 3 * 1024 * 1024);
    make("FIL16", 1);
    make("FIL2", 100);   // the run's own: emptied and deleted by it
    make("FIL05", 10);   // not a name of ours
    make("FIL1025", 10); // past the last slot
    make("FIL9", 10);
    ASSERT_EQ(::link((base + "/FIL9").constData(), (base + "/FIL10").constData()), 0);  // two names
    ASSERT_EQ(::symlink("FIL5", (base + "/FIL11").constData()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        make("FIL12", 10);
        ASSERT_EQ(::chown((base + "/FIL12").constData(), testsupport::kNobody, testsupport::kNobody), 0);
    }
    const QStringList strangers = QStringList{"FIL05", "FIL10", "FIL1025", "FIL11", "FIL9"}
                                  + (root ? QStringList{"FIL12"} : QStringList{});
    const QString said = QStringLiteral("Målet har 3 testfiler (7 MB) igjen fra en tidligere kjøring; "
                                        "--clean-leftovers sletter dem.");
    const QStringList args{"--files", "4", "--blocks", "1", "--rounds", "1"};

    Outcome o = run(args + QStringList{"--json", path()});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("Advarsel: ") + said + u'\n')) << o.err.toStdString();
    EXPECT_EQ(parseLine(nonEmptyLines(o.out).value(0))["warnings"].toArray().first().toString(), said);
    QStringList left = strangers + QStringList{"FIL16", "FIL5", "FIL6"};
    left.sort();
    QStringList there = testFiles(path());
    there.sort();
    EXPECT_EQ(there, left);

    o = run(args + QStringList{"--clean-leftovers", path()});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("Slettet 3 testfiler (7 MB) igjen fra en tidligere kjøring.\n")))
        << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("Målet har"))) << o.err.toStdString();
    there = testFiles(path());
    there.sort();
    QStringList kept = strangers;
    kept.sort();
    EXPECT_EQ(there, kept);

    // Nothing of ours left: nothing said.
    o = run(args + QStringList{path()});
    EXPECT_FALSE(o.err.contains(QStringLiteral("fra en tidligere kjøring"))) << o.err.toStdString();
}

// Runs the runner as an unprivileged user where the tests run as root, so
// that permissions are what a user meets. That user starts a copy of the
// runner in a folder it can enter, as the build tree may lie in one it
// cannot (root's home).
Outcome runUnprivileged(const QStringList& runnerArgs)
{
    QStringList args = runnerArgs;
    QString program = QStringLiteral(LYN_RUNNER_PATH);
    QProcessEnvironment env = headlessEnvironment();
    if (::geteuid() == 0) {
        const QString copy = testsupport::reachableCopy(program);
        EXPECT_FALSE(copy.isEmpty()) << "no copy of " << program.toStdString() << " for user 65534";
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", copy} + args;
        program = QStringLiteral("setpriv");
        testsupport::reachableSanitizerFiles(env);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted(10000));
    return finish(p, t);
}

TEST_F(Runner, PermissionsRefusedAreErrorsAndForeignFilesStay)
{
    const QByteArray folder = QFile::encodeName(path());
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.constData(), testsupport::kNobody, testsupport::kNobody), 0);
    }

    // A folder the user may not write in.
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    // Refused before a file is tried, with the folder named and what to do.
    Outcome o = runUnprivileged({"--json", path()});
    EXPECT_EQ(o.exitCode, 1);
    const QString refused = QStringLiteral("Du har ikke skrivetilgang til mappen «%1». Velg en mappe du kan "
                                           "skrive i, for eksempel en i hjemmemappen din.").arg(path());
    EXPECT_EQ(o.err, QStringLiteral("Feil nr.5, IKKE TILGANG TIL\n") + refused + u'\n');
    EXPECT_EQ(parseLine(o.out.trimmed())["error_detail"].toString(), refused);
    EXPECT_EQ(parseLine(o.out.trimmed())["error_code"].toInt(), 5);

    // A read-only file of another in the place of the second test file:
    // the run stops there, removes the first file, which it made, and
    // leaves the other's file as it was.
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    const QString foreign = path() + QStringLiteral("/FIL2");
    ASSERT_EQ(common::writeTextFile(foreign, {QStringLiteral("not the runner's")}, common::TextEncoding::Ansi), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0444), 0);
    o = runUnprivileged({"--files", "3", "--blocks", "1", "--rounds", "1", path()});
    EXPECT_EQ(o.exitCode, 1);
    // As root the file is root's and the runner another user, and the
    // second line says so; otherwise it is the runner's own, read-only.
    const QString why = ::geteuid() == 0 ? QStringLiteral("filen tilhører en annen bruker") : QStringLiteral("ingen tilgang");
    EXPECT_EQ(o.err, QStringLiteral("Feil nr.5, IKKE TILGANG TIL\nOppretting av «%1» mislyktes: %2\n").arg(foreign, why));
    EXPECT_EQ(testFiles(path()), QStringList{QStringLiteral("FIL2")});
    common::TextLines kept;
    ASSERT_EQ(common::readTextFile(foreign, kept), 0);
    EXPECT_EQ(kept.lines, QStringList{QStringLiteral("not the runner's")});
    ::chmod(folder.constData(), 0700);
}

TEST_F(Runner, UsageErrorsExitTwo)
{
    struct Case {
        QStringList args;
        const char* named;
    };
    const Case cases[] = {
        {{"--files", "many", "/tmp"}, "--files"},
        {{"--bogus", "/tmp"}, "--bogus"},
        {{"--json"}, "DIR"},
        {{"--start-at", "soon", "/tmp"}, "--start-at"},
        {{"--files", "-5", "/tmp"}, "--files: «-5» er utenfor området 1–2147483647"},
        {{"--files", "0", "--blocks", "0", "--rounds", "0", "/tmp"}, "--files"},
        {{"--rounds", "99999999999", "/tmp"}, "--rounds"},
        {{"--threads", "4", "/tmp"}, "--threads brukes bare med --pattern"},
        {{"--pattern", "random", "--queue-depth", "300", "/tmp"}, "--queue-depth: «300» er utenfor området 1–256"},
        {{"--format", "xml", "/tmp"},
         "--format: «xml» er ikke en av csv, json, spreadsheet-csv, jsonl, tsv, text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome o = run(c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.out.isEmpty());
        const QStringList lines = nonEmptyLines(o.err);
        ASSERT_EQ(lines.size(), 2) << o.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("lynmaler-run: ")));
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.named)));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Bruk: lynmaler-run ")));
    }
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Bruk: lynmaler-run ")));
    EXPECT_TRUE(help.err.isEmpty());
}

TEST_F(Runner, SignalStopsTheRunAndRemovesItsFiles)
{
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // A run far longer than the test: many rounds of a few files.
        QProcess p;
        QElapsedTimer t;
        t.start();
        startRunner(p, {"--json", "--files", "16", "--blocks", "64", "--block-size", "65536", "--rounds",
                        "1000000", path()});
        // Wait until the files are there and the rounds go on.
        for (int i = 0; i < 1000 && testFiles(path()).size() < 16; ++i)
            QThread::msleep(10);
        ASSERT_EQ(testFiles(path()).size(), 16);
        QThread::msleep(200);
        ASSERT_EQ(p.state(), QProcess::Running);
        QElapsedTimer stop;
        stop.start();
        ::kill(static_cast<pid_t>(p.processId()), sig);
        const Outcome o = finish(p, t, 30000);
        EXPECT_EQ(o.exitCode, 128 + sig);
        EXPECT_LT(stop.elapsed(), 5000);  // at the next step, not at the end of the run
        // The run's object says what became of it.
        const QStringList lines = nonEmptyLines(o.out);
        ASSERT_EQ(lines.size(), 1) << o.out.toStdString();
        const QJsonObject j = parseLine(lines.first());
        EXPECT_TRUE(j["error"].toString().startsWith(QStringLiteral("Avbrutt av SIG"))) << lines.first().toStdString();
        EXPECT_EQ(j["stopped"], QJsonValue(true));
        EXPECT_TRUE(j["error_code"].isNull());
        EXPECT_EQ(j["files"].toInt(), 16);
        // What it had done: whole files of 4 MiB, in the time it ran.
        const double file = 64.0 * 65536;
        EXPECT_GE(j["bytes_written"].toDouble(), file) << lines.first().toStdString();
        EXPECT_EQ(std::fmod(j["bytes_written"].toDouble(), file), 0.0);
        EXPECT_EQ(std::fmod(j["bytes_read"].toDouble(), file), 0.0);
        EXPECT_GT(j["write_seconds"].toDouble(), 0.0);
        EXPECT_GE(j["total_seconds"].toDouble(), 0.2);
        EXPECT_LE(j["total_seconds"].toDouble(), t.elapsed() / 1000.0);
        EXPECT_GE(j["total_seconds"].toDouble(), j["write_seconds"].toDouble() + j["read_seconds"].toDouble());
        EXPECT_TRUE(testFiles(path()).isEmpty()) << testFiles(path()).join(u' ').toStdString();
    }
}

// Without --json the figures of a stopped run go to standard output as
// text: that a signal stopped it, and the bytes and seconds so far.
TEST_F(Runner, SignalStopsATextRunAndSaysWhatItHadDone)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    startRunner(p, {"--files", "4", "--blocks", "16", "--block-size", "65536", "--rounds", "1000000", path()});
    for (int i = 0; i < 1000 && testFiles(path()).size() < 4; ++i)
        QThread::msleep(10);
    QThread::msleep(300);
    ASSERT_EQ(p.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    const Outcome o = finish(p, t, 30000);
    EXPECT_EQ(o.exitCode, 128 + SIGTERM);
    const QStringList lines = nonEmptyLines(o.out);
    ASSERT_EQ(lines.size(), 4) << o.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Avbrutt av SIGTERM; testfilene er slettet"));
    // Seconds in the number format of the locale, as the other figures.
    const QString number = QLocale().decimalPoint() == QStringLiteral(",") ? QStringLiteral("[0-9]+,[0-9]{3}")
                                                                           : QStringLiteral("[0-9]+\\.[0-9]{3}");
    const QRegularExpression written(QStringLiteral("^Skrevet så langt: ([0-9]+) byte på ") + number + QStringLiteral(" s$"));
    const QRegularExpression read(QStringLiteral("^Lest så langt: ([0-9]+) byte på ") + number + QStringLiteral(" s$"));
    const QRegularExpressionMatch w = written.match(lines[1]);
    ASSERT_TRUE(w.hasMatch()) << lines[1].toStdString();
    EXPECT_GE(w.captured(1).toLongLong(), 4LL * 16 * 65536);
    ASSERT_TRUE(read.match(lines[2]).hasMatch()) << lines[2].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tid så langt: ") + number + QStringLiteral(" s$")).match(lines[3]).hasMatch())
        << lines[3].toStdString();
    EXPECT_TRUE(testFiles(path()).isEmpty());
}

// "Tilfeldig tilgang": the settings and the figures of each direction in
// the JSON, the text's lines, and no test file left.
TEST_F(Runner, AccessPatternReportsIopsAndLatencyPerDirection)
{
    const Outcome json = run({"--pattern", "random", "--size", "1M", "--read-percent", "50", "--threads", "2",
                              "--queue-depth", "4", "--ops", "2000", "--seed", "9", "--json", path()});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QStringList lines = nonEmptyLines(json.out);
    ASSERT_EQ(lines.size(), 1) << json.out.toStdString();
    const QJsonObject j = parseLine(lines.first());
    EXPECT_EQ(j["format"].toInt(), kResultFormat);
    EXPECT_EQ(j["pattern"].toString(), QStringLiteral("random"));
    EXPECT_EQ(j["threads"].toInt(), 2);
    EXPECT_EQ(j["queue_depth"].toInt(), 4);
    EXPECT_EQ(j["read_percent"].toInt(), 50);
    EXPECT_EQ(j["block_size"].toInt(), 4096);
    EXPECT_EQ(j["file_bytes"].toDouble(), 1048576.0);
    EXPECT_EQ(j["seed"].toDouble(), 9.0);
    EXPECT_EQ(j["ops"].toDouble(), 2000.0);
    EXPECT_TRUE(j["io_engine"].toString() == QLatin1String("io_uring") || j["io_engine"].toString() == QLatin1String("threads"));
    EXPECT_EQ(j["read_method"].toString(), QStringLiteral("page_cache"));
    const QJsonObject latency = j["latency"].toObject();
    const double reads = latency["read"].toObject()["count"].toDouble();
    const double writes = latency["write"].toObject()["count"].toDouble();
    EXPECT_EQ(reads + writes, 2000.0);
    EXPECT_GT(reads, 800);
    EXPECT_GT(writes, 800);
    for (const char* dir : {"read", "write"}) {
        const QJsonObject d = latency[QLatin1StringView(dir)].toObject();
        EXPECT_GT(d["p50_us"].toDouble(), 0) << dir;
        EXPECT_LE(d["p50_us"].toDouble(), d["p99_us"].toDouble()) << dir;
        EXPECT_LE(d["p99_us"].toDouble(), d["p99.9_us"].toDouble()) << dir;
        EXPECT_LE(d["p99.9_us"].toDouble(), d["max_us"].toDouble()) << dir;
    }
    EXPECT_NEAR(j["read_iops"].toDouble() / j["write_iops"].toDouble(), reads / writes, 1e-6);
    EXPECT_GT(j["cpu_us_per_op"].toDouble(), 0);
    const QJsonArray warnings = j["warnings"].toArray();
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.last().toString().contains(QStringLiteral("sidebufferen"))) << warnings.last().toString().toStdString();
    EXPECT_TRUE(testFiles(path()).isEmpty());

    const Outcome text = run({"--pattern", "random", "--size", "256K", "--ops", "300", path()});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QStringList t = nonEmptyLines(text.out);
    ASSERT_GE(t.size(), 6) << text.out.toStdString();
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("Tilfeldig tilgang: 4096 byte blokker, 100 % lesing, 1 tråd × kødybde 1")))
        << t[0].toStdString();
    EXPECT_TRUE(t[1].startsWith(QStringLiteral("Lesing: "))) << t[1].toStdString();
    EXPECT_TRUE(t[1].contains(QStringLiteral(" IOPS   "))) << t[1].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Ventetid lesing: p50 [0-9.,]+ [µm]s · p99 [0-9.,]+ [µm]s · "
                                                  "p99[.,]9 [0-9.,]+ [µm]s · maks [0-9.,]+ [µm]s$"))
                    .match(t[2])
                    .hasMatch())
        << t[2].toStdString();
    EXPECT_EQ(t[3], QStringLiteral("Skriving: ikke målt"));
    EXPECT_TRUE(text.out.contains(QStringLiteral("\nFrø: 1\n")));
    EXPECT_TRUE(text.out.contains(QStringLiteral("\nMerk: Uten O_DIRECT")));
    EXPECT_TRUE(testFiles(path()).isEmpty());
}

TEST_F(Runner, SignalStopsAnAccessRunAndRemovesItsFiles)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    startRunner(p, {"--json", "--pattern", "random", "--size", "8M", "--threads", "2", "--queue-depth", "8",
                    "--duration", "3600", path()});
    for (int i = 0; i < 1000 && testFiles(path()).size() < 2; ++i)
        QThread::msleep(10);
    ASSERT_EQ(testFiles(path()).size(), 2);
    QThread::msleep(500);
    ASSERT_EQ(p.state(), QProcess::Running);
    QElapsedTimer stop;
    stop.start();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    const Outcome o = finish(p, t, 30000);
    EXPECT_EQ(o.exitCode, 128 + SIGINT);
    EXPECT_LT(stop.elapsed(), 3000);
    const QStringList lines = nonEmptyLines(o.out);
    ASSERT_EQ(lines.size(), 1) << o.out.toStdString();
    const QJsonObject j = parseLine(lines.first());
    EXPECT_TRUE(j["error"].toString().startsWith(QStringLiteral("Avbrutt av SIGINT")));
    EXPECT_EQ(j["stopped"], QJsonValue(true));
    // The span it measured in, not the hour it was given (here still in
    // the warm-up, which is not counted).
    EXPECT_LT(j["total_seconds"].toDouble(), t.elapsed() / 1000.0);
    EXPECT_TRUE(testFiles(path()).isEmpty()) << testFiles(path()).join(u' ').toStdString();

    // A fixed count far beyond the test, in text: the operations so far.
    QProcess q;
    t.restart();
    startRunner(q, {"--pattern", "random", "--size", "8M", "--read-percent", "50", "--ops", "1000000000000", path()});
    for (int i = 0; i < 1000 && testFiles(path()).size() < 1; ++i)
        QThread::msleep(10);
    QThread::msleep(500);
    ASSERT_EQ(q.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(q.processId()), SIGTERM);
    const Outcome text = finish(q, t, 30000);
    EXPECT_EQ(text.exitCode, 128 + SIGTERM);
    const QStringList said = nonEmptyLines(text.out);
    ASSERT_EQ(said.size(), 4) << text.out.toStdString();
    EXPECT_EQ(said[0], QStringLiteral("Avbrutt av SIGTERM; testfilene er slettet"));
    const QRegularExpression moved(QStringLiteral("^(Skrevet|Lest) så langt: ([0-9]+) byte på [0-9]+[.,][0-9]{3} s$"));
    for (const QString& line : {said[1], said[2]}) {
        const QRegularExpressionMatch m = moved.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_GT(m.captured(2).toLongLong(), 0) << line.toStdString();
        EXPECT_EQ(m.captured(2).toLongLong() % 4096, 0) << line.toStdString();
    }
    EXPECT_TRUE(said[3].startsWith(QStringLiteral("Tid så langt: "))) << said[3].toStdString();
    EXPECT_TRUE(testFiles(path()).isEmpty()) << testFiles(path()).join(u' ').toStdString();
}

// Whether process `pid` has a handler of its own for `sig` now.
bool catches(qint64 pid, int sig)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1) != 0;
    return false;
}

TEST_F(Runner, StartAtWaitsForItsTime)
{
    // Seconds ahead (more than a loaded machine takes to start a
    // sanitized runner): nothing happens before it.
    const QDateTime at = QDateTime::currentDateTime().addMSecs(2500);
    const QString when = at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
    Outcome o = run({"--json", "--start-at", when, "--files", "1", "--blocks", "1", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty());
    const QDateTime started = QDateTime::fromString(parseLine(o.out.trimmed())["start"].toString(), Qt::ISODateWithMs);
    EXPECT_GE(started.toMSecsSinceEpoch(), at.toMSecsSinceEpoch() - 10);
    EXPECT_LT(started.toMSecsSinceEpoch(), at.toMSecsSinceEpoch() + 3000);
    EXPECT_GE(o.ms, 2000);

    // A time gone by: at once, and with --json not a word about it.
    o = run({"--json", "--start-at", "2000-01-01T00:00:00", "--files", "1", "--blocks", "1", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0);
    EXPECT_TRUE(o.err.isEmpty());
    EXPECT_LT(o.ms, 5000);
    EXPECT_EQ(nonEmptyLines(o.out).size(), 1);

    // A signal while waiting ends the wait, and nothing runs.
    QProcess p;
    QElapsedTimer t;
    t.start();
    startRunner(p, {"--json", "--start-at", QDateTime::currentDateTime().addSecs(3600).toString(Qt::ISODate), path()});
    // Once it catches the signal: before, the signal ends it as any program.
    while (!catches(p.processId(), SIGINT) && p.state() == QProcess::Running && t.elapsed() < 10000)
        QThread::msleep(1);
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    const Outcome waited = finish(p, t, 10000);
    EXPECT_EQ(waited.exitCode, 128 + SIGINT);
    EXPECT_LT(waited.ms, 5000);
    EXPECT_TRUE(waited.out.isEmpty());
    EXPECT_TRUE(testFiles(path()).isEmpty());
}

// A signal in the moments after the runner has its handlers, before its
// wait or its run begins, is not lost: each try ends promptly, stopped,
// with nothing left in the folder.
TEST_F(Runner, ASignalAtOnceAfterStartIsNeverLost)
{
    const QString hour = QDateTime::currentDateTime().addSecs(3600).toString(Qt::ISODate);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const int sig = i % 2 == 0 ? SIGINT : SIGTERM;
        // The wait for --start-at, in text and JSON, and a long run.
        QStringList args;
        if (i % 3 == 2)
            args = {"--json", "--files", "4", "--blocks", "4", "--rounds", "1000000", path()};
        else
            args = {i % 3 == 0 ? "--json" : "--no-read-back", "--start-at", hour, path()};
        QProcess p;
        QElapsedTimer t;
        t.start();
        startRunner(p, args);
        const qint64 pid = p.processId();
        while (!catches(pid, sig) && p.state() == QProcess::Running && t.elapsed() < 10000)
            QThread::usleep(50);
        ASSERT_TRUE(catches(pid, sig));
        // At once, or a little later: the tries spread over the start-up.
        QThread::usleep(static_cast<unsigned long>(i / 3) * 500);
        QElapsedTimer sent;
        sent.start();
        ::kill(static_cast<pid_t>(pid), sig);
        const Outcome o = finish(p, t, 10000);
        EXPECT_EQ(o.exitCode, 128 + sig) << o.err.toStdString();
        EXPECT_LT(sent.elapsed(), 5000);
        if (i % 3 == 2) {
            const QStringList lines = nonEmptyLines(o.out);
            ASSERT_EQ(lines.size(), 1) << o.out.toStdString();
            EXPECT_EQ(parseLine(lines.first())["stopped"], QJsonValue(true));
        } else {
            EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        }
        EXPECT_TRUE(testFiles(path()).isEmpty()) << testFiles(path()).join(u' ').toStdString();
    }
}

// What a runner killed while it replaced its log left beside the log is
// removed by the next one; another process's file of that shape is not.
TEST_F(Runner, ALeftoverBesideTheLogIsRemoved)
{
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("NETTVERK.LOG"));
    const QString stale = log + QStringLiteral(".~4194305.1");  // past the largest process id
    const QString running = log + QStringLiteral(".~%1.1").arg(::getpid());
    for (const QString& f : {stale, running}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a log");
    }
    ASSERT_EQ(run({"--files", "1", "--blocks", "1", "--rounds", "1", "--log", log, path()}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(log));
}

TEST_F(Runner, LogFileOpensInTheLogTab)
{
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("NETTVERK.LOG"));
    const QStringList args{"--files", "2", "--blocks", "4", "--rounds", "1", "--log", log, path()};
    ASSERT_EQ(run(args).exitCode, 0);
    ASSERT_EQ(run(args).exitCode, 0);

    // Two result lines, 8-bit text with CR LF, as the tab saves a log.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_EQ(bytes.count('\n'), 2);
    LogTab tab;
    ASSERT_TRUE(tab.loadFile(log));
    const QStringList lines = tab.lines();
    ASSERT_EQ(lines.size(), 2);
    // Date, start, stop and duration, MB, the rate in 20 places, then the
    // fields: files, rounds, block size, blocks, and the drive.
    const QRegularExpression resultLine(QStringLiteral(
        R"(^\S+  \d\d:\d\d:\d\d  \d\d:\d\d:\d\d  \d\d:\d\d:\d\d  0  [ \d]{20}  2  1  1024  4 \S.*$)"));
    for (const QString& l : lines)
        EXPECT_TRUE(resultLine.match(l).hasMatch()) << l.toStdString();

    // A log in UTF-8 with its mark stays so; its lines stay first.
    const QString utf8 = logs.filePath(QStringLiteral("utf8.log"));
    ASSERT_EQ(common::writeTextFile(utf8, {QStringLiteral("Første linje: æøå")}, common::TextEncoding::Utf8), 0);
    ASSERT_EQ(run({"--files", "1", "--blocks", "1", "--rounds", "1", "--log", utf8, path()}).exitCode, 0);
    common::TextLines read;
    ASSERT_EQ(common::readTextFile(utf8, read), 0);
    EXPECT_EQ(read.encoding, common::TextEncoding::Utf8);
    ASSERT_EQ(read.lines.size(), 2);
    EXPECT_EQ(read.lines[0], QStringLiteral("Første linje: æøå"));

    // A link in the log's place is not written through: the run is not
    // made, and the file the link names is untouched.
    const QString victim = logs.filePath(QStringLiteral("victim"));
    ASSERT_EQ(common::writeTextFile(victim, {QStringLiteral("keep")}, common::TextEncoding::Ansi), 0);
    const QString link = logs.filePath(QStringLiteral("link.log"));
    ASSERT_TRUE(QFile::link(victim, link));
    const Outcome refused = run({"--files", "1", "--blocks", "1", "--rounds", "1", "--log", link, path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(link)) << refused.err.toStdString();
    ASSERT_TRUE(common::readTextFile(victim, read) == 0);
    EXPECT_EQ(read.lines, QStringList{QStringLiteral("keep")});
}

// Runners started side by side with one log each add their lines to its
// end: none waits for another, nor for someone holding the folder's lock,
// and no line is lost; the log keeps its own line ends.
TEST_F(Runner, RunnersSideBySideKeepEveryLineOfTheirLog)
{
    for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(lineEnd.size());
        QTemporaryDir logs;
        const QString log = logs.filePath(QStringLiteral("NETTVERK.LOG"));
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("Start" + lineEnd);
        }
        const int folder = ::open(QFile::encodeName(logs.path()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, LOCK_EX), 0);  // someone holding the folder's lock all along
        constexpr int kRunners = 3, kRuns = 2;
        for (int round = 0; round < kRuns; ++round) {
            std::vector<std::unique_ptr<QProcess>> runners;
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < kRunners; ++i) {
                // Each its own target, one log.
                const QString target = QDir(path()).filePath(QStringLiteral("target%1").arg(i));
                QDir().mkpath(target);
                runners.push_back(std::make_unique<QProcess>());
                startRunner(*runners.back(), {"--files", "1", "--blocks", "1", "--rounds", "1", "--log", log, target});
            }
            for (auto& p : runners) {
                const Outcome o = finish(*p, t);
                EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
                EXPECT_FALSE(o.err.contains(QStringLiteral("lynmaler-run:"))) << o.err.toStdString();
            }
        }
        ::close(folder);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.count('\n'), 1 + kRunners * kRuns);
        EXPECT_EQ(bytes.count(lineEnd), 1 + kRunners * kRuns);
        EXPECT_TRUE(bytes.startsWith("Start" + lineEnd));
        LogTab tab;
        ASSERT_TRUE(tab.loadFile(log));
        EXPECT_EQ(tab.lines().size(), 1 + kRunners * kRuns);
    }
}

TEST_F(Runner, WritesNoSettingsAndNoProgramLog)
{
    // Runs of every kind, then every folder where settings, logs or caches
    // could go is still empty.
    EXPECT_EQ(run({"--json", "--files", "1", "--blocks", "1", "--rounds", "1", path()}).exitCode, 0);
    EXPECT_EQ(run({"--files", "1", "--blocks", "1", "--rounds", "1", path()}).exitCode, 0);
    EXPECT_EQ(run({"/not/there"}).exitCode, 1);
    EXPECT_EQ(run({"--bogus"}).exitCode, 2);
    const QDir home(privateHome().path());
    for (const QString& f : homeFolders()) {
        QDirIterator it(home.filePath(f), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        EXPECT_TRUE(found.isEmpty()) << f.toStdString() << ": " << found.join(u' ').toStdString();
    }
}

}  // namespace

// Two runners on one folder, as two hosts started with one --start-at
// would be: the second is refused at once and touches nothing, not even
// with --clean-leftovers, and the first goes on as if it were alone.
TEST_F(Runner, ASecondRunOnTheSameFolderIsRefusedAndTouchesNothing)
{
    QProcess first;
    QElapsedTimer t;
    t.start();
    startRunner(first, {"--json", "--files", "4", "--blocks", "16", "--block-size", "65536", "--rounds", "1000000",
                        path()});
    for (int i = 0; i < 1000 && testFiles(path()).size() < 4; ++i)
        QThread::msleep(10);
    ASSERT_EQ(testFiles(path()).size(), 4);

    // With one file of its own, FIL2 … FIL4 would look left over to it.
    const Outcome second = run({"--json", "--clean-leftovers", "--files", "1", "--rounds", "1", path()});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_LT(second.ms, 5000);
    EXPECT_TRUE(second.err.contains(QStringLiteral("brukes av en annen test"))) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("--own-folder"))) << second.err.toStdString();
    const QJsonObject refused = parseLine(second.out.trimmed());
    EXPECT_EQ(refused["error_code"].toInt(), 32);
    EXPECT_EQ(refused["target"].toString(), path());
    EXPECT_EQ(testFiles(path()).size(), 4);

    ASSERT_EQ(first.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first.processId()), SIGINT);
    const Outcome o = finish(first, t, 30000);
    EXPECT_EQ(o.exitCode, 128 + SIGINT);  // stopped, not failed
    EXPECT_TRUE(parseLine(o.out.trimmed())["error_code"].isNull()) << o.out.toStdString();
    EXPECT_TRUE(testFiles(path()).isEmpty());

    // The folder is free again.
    EXPECT_EQ(run({"--files", "1", "--blocks", "1", "--rounds", "1", path()}).exitCode, 0);
}

// --own-folder: the run's files are in DIR/<host>-<pid>, which is there
// only while it runs, also when it is stopped; several such runs share DIR.
TEST_F(Runner, OwnFolderIsMadeForTheRunAndRemovedAfterIt)
{
    auto folders = [this] { return QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); };
    const Outcome o = run({"--json", "--own-folder", "--files", "2", "--blocks", "1", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QString target = parseLine(o.out.trimmed())["target"].toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(path()) + QStringLiteral("/[^/]+-[0-9]+$"))
                    .match(target)
                    .hasMatch())
        << target.toStdString();
    EXPECT_TRUE(folders().isEmpty()) << folders().join(u' ').toStdString();

    // Two at once in one folder, one of them stopped by a signal.
    QProcess a, b;
    QElapsedTimer t;
    t.start();
    const QStringList longRun = {"--json", "--own-folder", "--files", "2", "--blocks", "16", "--block-size", "65536",
                                 "--rounds", "1000000", path()};
    auto filesBelow = [&] {
        int n = 0;
        for (const QString& f : folders())
            n += static_cast<int>(testFiles(path() + u'/' + f).size());
        return n;
    };
    // The long one is at work in its folder before the second one starts.
    startRunner(a, longRun);
    for (int i = 0; i < 1000 && filesBelow() < 2; ++i)
        QThread::msleep(10);
    ASSERT_GE(filesBelow(), 2);
    startRunner(b, {"--json", "--own-folder", "--files", "2", "--blocks", "16", "--rounds", "50", path()});
    const Outcome done = finish(b, t, 60000);
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    EXPECT_EQ(folders().size(), 1);
    ::kill(static_cast<pid_t>(a.processId()), SIGINT);
    EXPECT_EQ(finish(a, t, 30000).exitCode, 128 + SIGINT);
    EXPECT_TRUE(folders().isEmpty()) << folders().join(u' ').toStdString();
}

// --streams: the run's figures and each stream's spread in its object and
// its text, and Ctrl+C stops every stream and leaves no file.
TEST_F(Runner, StreamsReportTheirSpreadAndASignalStopsThemAll)
{
    Outcome o = run({"--json", "--streams", "4", "--files", "8", "--blocks", "8", "--block-size", "4096", "--rounds",
                     "2", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonObject j = parseLine(o.out.trimmed());
    EXPECT_EQ(j["streams"].toInt(), 4);
    EXPECT_EQ(j["bytes_written"].toDouble(), 8.0 * 8 * 4096 * 2);
    EXPECT_GT(j["stream_slowest_mb_per_s"].toDouble(), 0.0);
    EXPECT_LE(j["stream_slowest_mb_per_s"].toDouble(), j["stream_fastest_mb_per_s"].toDouble());
    EXPECT_GT(j["write_mb_per_s"].toDouble(), 0.0);

    o = run({"--streams", "3", "--files", "6", "--blocks", "4", "--rounds", "1", path()});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\nStrømmer: 3 \\(tregeste [0-9.,]+ MB/s, raskeste [0-9.,]+ MB/s\\)\n"))
                    .match(o.out)
                    .hasMatch())
        << o.out.toStdString();
    // One stream: no line of its own, as before there were streams; nor
    // for its one client.
    o = run({"--files", "2", "--blocks", "4", "--rounds", "1", path()});
    EXPECT_FALSE(o.out.contains(QStringLiteral("Strømmer"))) << o.out.toStdString();
    EXPECT_FALSE(o.out.contains(QStringLiteral("Klienter"))) << o.out.toStdString();

    EXPECT_EQ(run({"--streams", "65", path()}).exitCode, 2);
    EXPECT_EQ(run({"--streams", "0", path()}).exitCode, 2);

    QProcess p;
    QElapsedTimer t;
    t.start();
    startRunner(p, {"--json", "--streams", "4", "--files", "16", "--blocks", "64", "--block-size", "65536",
                    "--rounds", "1000000", path()});
    for (int i = 0; i < 1000 && testFiles(path()).size() < 16; ++i)
        QThread::msleep(10);
    ASSERT_EQ(testFiles(path()).size(), 16);
    QThread::msleep(200);
    QElapsedTimer stop;
    stop.start();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    const Outcome stopped = finish(p, t, 30000);
    EXPECT_EQ(stopped.exitCode, 128 + SIGINT);
    EXPECT_LT(stop.elapsed(), 5000);
    EXPECT_TRUE(parseLine(stopped.out.trimmed())["error"].toString().startsWith(QStringLiteral("Avbrutt av SIGINT")));
    EXPECT_TRUE(testFiles(path()).isEmpty()) << testFiles(path()).join(u' ').toStdString();
}

// A test folder on a file system without locks (flock fails there with
// ENOLCK): the run says so once on standard error, naming the folder and
// the reason, and goes on; the figures and the log line come as always.
TEST_F(Runner, AFolderThatCannotBeLockedIsToldAndTheRunGoesOn)
{
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LYN_NOFLOCK_PATH));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
    const QString log = path() + QStringLiteral("/run.log");
    const QStringList runs[] = {{"--files", "1", "--blocks", "1", "--rounds", "1", "--log", log, path()},
                                {"--pattern", "random", "--size", "1M", "--ops", "20", path()}};
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LYN_RUNNER_PATH), args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        const QString told = QStringLiteral("lynmaler-run: Mappen «%1» kan ikke låses (filsystemet har ingen låser). "
                                            "Testen kjører likevel, men en annen test i samme mappe blir ikke stoppet.\n")
                                 .arg(path());
        EXPECT_EQ(err.count(told), 1) << err.toStdString();
        EXPECT_FALSE(nonEmptyLines(QString::fromUtf8(p.readAllStandardOutput())).isEmpty());
    }
    EXPECT_FALSE(testsupport::readBytes(log).contains("kan ikke låses"));
}
