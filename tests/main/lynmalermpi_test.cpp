// SPDX-License-Identifier: MIT
// lynmaler-mpi as mpirun starts it: three ranks on this machine, in
// folders of their own on a tmpfs, once as they should run and once with
// one of them finding its disk full.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

#include "support/testsupport.h"

namespace {

// Runs lynmaler-mpi under mpirun with three ranks and checks its JSON report, once on a clean run
// and once with rank 1 told to fail. mpirun() starts the launcher with fixed flags, passes
// LYN_MPI_FAIL_RANK and LYN_MPI_FAIL_WRITE on with -x, waits up to two minutes, and gathers the
// exit code and both output streams into an Outcome. Each test sets those two variables and parses
// stdout as one JSON object holding "clients" and "aggregate". Each test then checks that the
// scratch folder is left empty. exitCode keeps -1 unless the process exited normally.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// env defaults to the caller's own environment, but both tests pass a copy with the two failure
// variables set, which the -x flags then hand to every rank.
Outcome mpirun(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // As CI runs it: as root, three ranks on a machine with fewer cores.
    p.start(QStringLiteral(LYN_MPIRUN), QStringList{"-np", "3", "--oversubscribe", "--allow-run-as-root", "-x",
                                                    "LYN_MPI_FAIL_RANK", "-x", "LYN_MPI_FAIL_WRITE",
                                                    QStringLiteral(LYN_MPI_PATH)}
                                            + args);
    Outcome o;
    // The wait is 120000 ms, two minutes. On timeout the process is killed and a failure is
    // recorded, but the Outcome is still returned so the test can go on reporting.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "mpirun did not end in time";
    }
    // A crash or kill is reported as -1, so it never matches the 0 or 1 the tests expect.
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

// Lists everything but "." and "..", so that leftover files or folders can be named in a failure
// message.
QStringList entries(const QString& dir) { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

}  // namespace

TEST(LynmalerMpi, ClientsAndTheirAggregateOverTheCommonSpan)
{
    QTemporaryDir dir(testsupport::scratchBase());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these values no rank is made to fail, as the null error_code of every client confirms.
    env.insert("LYN_MPI_FAIL_RANK", "-1");
    env.insert("LYN_MPI_FAIL_WRITE", "0");
    // Each rank writes 4 files × 16 blocks × 4096 bytes × 3 rounds = 786432 bytes, the figure
    // checked per client below.
    const Outcome o = mpirun({"--json", "--files", "4", "--blocks", "16", "--block-size", "4096", "--rounds", "3",
                              dir.path()},
                             env);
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
        // The target is the scratch path plus a name ending in "-<rank>", e.g. ".../x-2" for rank
        // 2. The client is that name alone, the path's length plus one for the slash being cut
        // off.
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
    // Six phases: each of the three rounds has one write phase and one read phase.
    EXPECT_EQ(a["phases"].toInt(), 6);  // three rounds of writes and reads
    ASSERT_GT(a["write_seconds"].toDouble(), 0.0);
    // MB means 1e6 bytes. For example, 3 × 786432 = 2359296 bytes over 0.5 s gives 4.718592 MB/s.
    EXPECT_DOUBLE_EQ(a["write_mb_per_s"].toDouble(), written / 1e6 / a["write_seconds"].toDouble());
    EXPECT_DOUBLE_EQ(a["read_mb_per_s"].toDouble(), read / 1e6 / a["read_seconds"].toDouble());
    // Each phase on the common span lasts at least as long as on any one rank.
    for (const QJsonValue& v : clients)
        EXPECT_LE(v.toObject()["write_seconds"].toDouble(), a["write_seconds"].toDouble());
    EXPECT_GE(a["barrier_seconds"].toDouble(), 0.0);
    // Each rank must have removed its own folder by the time mpirun returns.
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(u' ').toStdString();
}

TEST(LynmalerMpi, AFailingRankStopsAllAndEveryRankRemovesItsFiles)
{
    QTemporaryDir dir(testsupport::scratchBase());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only rank 1 is told to fail. With 1000 rounds, the other ranks are expected to be stopped
    // early rather than finish.
    env.insert("LYN_MPI_FAIL_RANK", "1");
    env.insert("LYN_MPI_FAIL_WRITE", "20");
    const Outcome o = mpirun({"--json", "--files", "4", "--blocks", "16", "--block-size", "4096", "--rounds", "1000",
                              dir.path()},
                             env);
    // Even with exit code 1, stdout must still hold a report with all three clients.
    EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(o.out.trimmed().toUtf8()).object();
    const QJsonArray clients = all["clients"].toArray();
    ASSERT_EQ(clients.size(), 3) << o.out.toStdString();
    for (const QJsonValue& v : clients) {
        const QJsonObject c = v.toObject();
        SCOPED_TRACE(c["rank"].toInt());
        // The failing rank has its error; the others were stopped, early.
        EXPECT_EQ(c["error_code"].isNull(), c["rank"].toInt() != 1);
        // No rank reports a speed, whether it failed or was stopped.
        EXPECT_EQ(c["kb_per_s"].toInt(), 0);
    }
    // The second array entry is taken as rank 1's report. Its message must also appear on stderr
    // and inside the aggregate's error.
    const QString error = clients[1].toObject()["error"].toString();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(o.err.contains(error)) << o.err.toStdString();
    EXPECT_TRUE(all["aggregate"].toObject()["error"].toString().contains(error));
    // Cleanup must happen on every rank even after the failure.
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(u' ').toStdString();
}
