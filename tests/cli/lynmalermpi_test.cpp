// SPDX-License-Identifier: MIT
// lynmaler-mpi as mpirun starts it: three ranks on this machine, in
// folders of their own on a tmpfs, once as they should run and once with
// one of them finding its disk full; the aggregate of each in a results
// history of the test's own.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "engine/figures.h"
#include "engine/resulthistory.h"
#include "support/testsupport.h"

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Where the ranks keep what a user's programs keep: a home of the test's
// own, so that the results history rank 0 adds to is not the user's. The
// data folder is not made: lynmaler-mpi makes it as the window does.
class PrivateHome {
public:
    PrivateHome()
    {
        for (const char* f : {"home", "data"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(f));
    }
    QString resultsFile() const
    {
        return dir_.filePath(QStringLiteral("data/Norvalde/data/Lynmaler-resultater.jsonl"));
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("APPDATA"));
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        return env;
    }

private:
    QTemporaryDir dir_{testsupport::scratchBase()};
};

Outcome mpirun(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // As CI runs it: as root, three ranks on a machine with fewer cores.
    QStringList launch{"-np", "3", "--oversubscribe", "--allow-run-as-root"};
    for (const char* v : {"LYN_MPI_FAIL_RANK", "LYN_MPI_FAIL_WRITE", "LYN_MPI_WRITE_PAUSE_MS", "HOME", "XDG_DATA_HOME"})
        launch << QStringLiteral("-x") << QString::fromLatin1(v);
    p.start(QStringLiteral(LYN_MPIRUN), launch + QStringList{QStringLiteral(LYN_MPI_PATH)} + args);
    Outcome o;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "mpirun did not end in time";
    }
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

QProcessEnvironment withFailure(QProcessEnvironment env, const char* rank, const char* write, const char* pauseMs)
{
    env.insert("LYN_MPI_FAIL_RANK", rank);
    env.insert("LYN_MPI_FAIL_WRITE", write);
    env.insert("LYN_MPI_WRITE_PAUSE_MS", pauseMs);
    return env;
}

QStringList entries(const QString& dir) { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

ResultRecord windowRun(const QString& target)
{
    ResultRecord r;
    r.start = QDateTime::currentDateTime();
    r.target = target;
    r.rateKBs = 100;
    return r;
}

}  // namespace

TEST(LynmalerMpi, ClientsAndTheirAggregateOverTheCommonSpan)
{
    QTemporaryDir dir(testsupport::scratchBase());
    const PrivateHome home;
    // A window that has the history open, and a run of its own in it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home.resultsFile()).path()));
    ResultHistory window;
    window.load(home.resultsFile());
    ASSERT_EQ(window.append(windowRun(QStringLiteral("/mnt/før"))), 0);
    const Outcome o = mpirun({"--json", "--files", "4", "--blocks", "16", "--block-size", "4096", "--rounds", "3",
                              dir.path()},
                             withFailure(home.environment(), "-1", "0", "0"));
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(o.out.trimmed().toUtf8()).object();
    const QJsonArray clients = all["clients"].toArray();
    ASSERT_EQ(clients.size(), 3) << o.out.toStdString();
    std::set<int> ranks;
    std::set<QString> targets;
    double written = 0, read = 0;
    for (const QJsonValue& v : clients) {
        const QJsonObject c = v.toObject();
        ranks.insert(c["rank"].toInt());
        targets.insert(c["target"].toString());
        EXPECT_TRUE(c["target"].toString().startsWith(dir.path() + u'/'));
        EXPECT_TRUE(c["target"].toString().endsWith(QStringLiteral("-%1").arg(c["rank"].toInt())));
        EXPECT_EQ(c["client"].toString(), c["target"].toString().mid(dir.path().size() + 1));
        EXPECT_TRUE(c["error_code"].isNull());
        EXPECT_EQ(c["bytes_written"].toDouble(), 4.0 * 16 * 4096 * 3);
        written += c["bytes_written"].toDouble();
        read += c["bytes_read"].toDouble();
    }
    EXPECT_EQ(ranks, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(targets.size(), 3u);
    const QJsonObject a = all["aggregate"].toObject();
    EXPECT_EQ(a["clients"].toInt(), 3);
    // All the bytes of the ranks over the phases' common spans.
    EXPECT_EQ(a["bytes_written"].toDouble(), written);
    EXPECT_EQ(a["bytes_read"].toDouble(), read);
    EXPECT_EQ(a["phases"].toInt(), 6);  // three rounds of writes and reads
    ASSERT_GT(a["write_seconds"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(a["write_mb_per_s"].toDouble(), written / 1e6 / a["write_seconds"].toDouble());
    EXPECT_DOUBLE_EQ(a["read_mb_per_s"].toDouble(), read / 1e6 / a["read_seconds"].toDouble());
    // Each phase on the common span lasts at least as long as on any one rank.
    for (const QJsonValue& v : clients)
        EXPECT_LE(v.toObject()["write_seconds"].toDouble(), a["write_seconds"].toDouble());
    EXPECT_GE(a["barrier_seconds"].toDouble(), 0.0);
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(u' ').toStdString();

    // The aggregate is a row of the user's results history, after the
    // window's own; the window takes it in with its next run.
    ResultHistory later;
    later.load(home.resultsFile());
    ASSERT_EQ(later.records().size(), 2);
    const ResultRecord& row = later.records().at(1);
    EXPECT_EQ(row.clients, 3);
    EXPECT_EQ(row.target, dir.path());
    EXPECT_EQ(row.errorCode, 0);
    EXPECT_EQ(row.config.FileCount, 4);
    EXPECT_EQ(row.config.RepeatCount, 3);
    EXPECT_EQ(static_cast<double>(row.bytesWritten), written);
    EXPECT_EQ(static_cast<double>(row.bytesRead), read);
    EXPECT_DOUBLE_EQ(row.writeMBs, a["write_mb_per_s"].toDouble());
    EXPECT_DOUBLE_EQ(row.readMBs, a["read_mb_per_s"].toDouble());
    // The whole run takes in the phases and the deletion after them.
    EXPECT_GE(row.totalSeconds, a["write_seconds"].toDouble() + a["read_seconds"].toDouble());
    EXPECT_GT(row.rateKBs, 0);
    // The KB per second of a run of one, of all the bytes over the whole run.
    EXPECT_EQ(row.rateKBs, kilobytesPerSecond(row.bytesWritten, row.bytesRead, row.totalSeconds));
    ASSERT_EQ(window.append(windowRun(QStringLiteral("/mnt/etter"))), 0);
    ASSERT_EQ(window.records().size(), 3);
    EXPECT_EQ(window.records().at(0).target, QStringLiteral("/mnt/før"));
    EXPECT_EQ(window.records().at(1).clients, 3);
    EXPECT_EQ(window.records().at(2).target, QStringLiteral("/mnt/etter"));
}

// Rank 1 finds its disk full at its 20th block, in the second of its 64
// files of the first round, while every block of the others takes 2 ms:
// their write phase would take seconds, and they stop after the step they
// are in instead. Rank 1 goes on to the next meeting, as a run of one
// would.
TEST(LynmalerMpi, AFailingRankStopsTheOthersAtTheirNextStepAndEveryRankRemovesItsFiles)
{
    QTemporaryDir dir(testsupport::scratchBase());
    const PrivateHome home;
    constexpr int kFiles = 64;
    const Outcome o = mpirun({"--json", "--files", QString::number(kFiles), "--blocks", "16", "--block-size", "4096",
                              "--rounds", "1000", dir.path()},
                             withFailure(home.environment(), "1", "20", "2"));
    EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(o.out.trimmed().toUtf8()).object();
    const QJsonArray clients = all["clients"].toArray();
    ASSERT_EQ(clients.size(), 3) << o.out.toStdString();
    for (const QJsonValue& v : clients) {
        const QJsonObject c = v.toObject();
        SCOPED_TRACE(c["rank"].toInt());
        // The failing rank has its error; the others were stopped, early.
        EXPECT_EQ(c["error_code"].isNull(), c["rank"].toInt() != 1);
        EXPECT_EQ(c["kb_per_s"].toInt(), 0);
        // Each keeps the bytes of the files it wrote whole: rank 1 its first
        // before its disk was full, the others those before they stopped.
        const double file = 16 * 4096.0;
        EXPECT_EQ(std::fmod(c["bytes_written"].toDouble(), file), 0.0);
        if (c["rank"].toInt() == 1) {
            EXPECT_EQ(c["bytes_written"].toDouble(), file);
        }
        EXPECT_LT(c["bytes_written"].toDouble(), kFiles * file);
        if (c["rank"].toInt() == 1)
            EXPECT_EQ(c["steps"].toInt(), 3 * kFiles);  // creates, writes and closes of the round
        else
            EXPECT_LT(c["steps"].toInt(), 2 * kFiles);  // stopped before the end of the writes
    }
    const QString error = clients[1].toObject()["error"].toString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(o.err.contains(error)) << o.err.toStdString();
    EXPECT_TRUE(all["aggregate"].toObject()["error"].toString().contains(error));
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(u' ').toStdString();

    // The history keeps the failed run of all three, with rank 1's error.
    ResultHistory history;
    history.load(home.resultsFile());
    ASSERT_EQ(history.records().size(), 1);
    const ResultRecord& row = history.records().front();
    EXPECT_EQ(row.clients, 3);
    EXPECT_EQ(row.errorCode, clients[1].toObject()["error_code"].toInt());
    EXPECT_EQ(row.errorText, clients[1].toObject()["client"].toString() + QStringLiteral(": ") + error);
    EXPECT_EQ(row.rateKBs, 0);
}

// Its usage names only the options it takes: one of lynmaler-run's that it
// refuses is named in the message, and is not in the synopsis after it or
// in the help.
TEST(LynmalerMpi, TheUsageNamesOnlyWhatItTakes)
{
    QTemporaryDir dir(testsupport::scratchBase());
    const PrivateHome home;
    const QStringList refused{"--sweep", "--start-at", "--log", "--own-folder", "--pattern"};
    const struct {
        QStringList args;
        const char* named;
    } cases[] = {
        {{"--sweep"}, "--sweep"},
        {{"--own-folder"}, "--own-folder"},
        {{"--log", "x.log"}, "--log"},
        {{"--pattern", "random"}, "--pattern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Outcome o = mpirun(c.args + QStringList{dir.path()}, withFailure(home.environment(), "-1", "0", "0"));
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.out.isEmpty());
        // Rank 0's two lines, among mpirun's own.
        const QStringList lines = o.err.split(u'\n', Qt::SkipEmptyParts);
        const qsizetype at = lines.indexOf(QStringLiteral("lynmaler-mpi: %1 kan ikke brukes med lynmaler-mpi").arg(c.named));
        ASSERT_GE(at, 0) << o.err.toStdString();
        ASSERT_LT(at + 1, lines.size());
        const QString usage = lines[at + 1];
        EXPECT_TRUE(usage.startsWith(QStringLiteral("Bruk: lynmaler-mpi [--preset "))) << usage.toStdString();
        EXPECT_TRUE(usage.contains(QStringLiteral("[--streams N] [--json]"))) << usage.toStdString();
        EXPECT_TRUE(usage.endsWith(QStringLiteral(" DIR"))) << usage.toStdString();
        for (const QString& r : refused)
            EXPECT_FALSE(usage.contains(r)) << usage.toStdString();
    }
    const Outcome help = mpirun({"--help"}, withFailure(home.environment(), "-1", "0", "0"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Bruk: mpirun [...] lynmaler-mpi [--preset "))) << help.out.toStdString();
    for (const QString& r : refused)
        EXPECT_FALSE(help.out.contains(r)) << help.out.toStdString();
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}
