// SPDX-License-Identifier: MIT
// lynmaler-mpi: lynmaler-run's block transfer run on many clients at once,
// started by mpirun. Each rank works in a folder of its own below DIR,
// "<host>-<rank>", which it makes and removes; the ranks meet before each
// phase of the run (a round's writes, its reads, the deletion), so that
// they write together and read together without their clocks having to
// agree. Rank 0 prints one JSON object: each client's figures, and the
// aggregate, all the bytes of a phase over the time from its start on
// every rank to its end on the last one. A rank whose run fails stops the
// others at the next phase; all remove their files and end with status 1.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mpi.h>
#include <unistd.h>
#include <vector>

#include "common/hs_reg.h"
#include "engine/folderlock.h"
#include "engine/resultfields.h"
#include "lynversion.h"
#include "main/headlesshost.h"
#include "main/runoptions.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"
#include "platform/recordfile.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitIoError = 1;
constexpr int kExitUsage = 2;

void write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = platform::pathText(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

// For the tests of a failing client: the rank named by
// LYN_MPI_FAIL_RANK finds its disk full from the write named by
// LYN_MPI_FAIL_WRITE (the 5th by default) on.
class FullDisk : public platform::FileOps {
public:
    explicit FullDisk(long from) : from_(from) {}
    ssize_t write(int fd, const void* buf, size_t n) const override
    {
        if (++writes_ >= from_) {
            errno = ENOSPC;
            return -1;
        }
        return FileOps::write(fd, buf, n);
    }

private:
    long from_;
    mutable long writes_ = 0;
};

// The host of one rank: lynmaler-run's, meeting the other ranks before each
// phase. Each meeting tells every rank whether one of them has failed and
// whether all are through; a rank that is through goes on meeting the
// others until they are too.
class RankHost : public HeadlessHost {
public:
    bool phaseReady() override
    {
        const double t0 = platform::clock().steadySeconds();
        const bool stop = meet(true);
        const double t1 = platform::clock().steadySeconds();
        waits_.push_back(t1 - t0);
        meetings_.push_back(t1);
        return !stop;
    }
    void stepEnded(const RunStep& step, int code) override
    {
        HeadlessHost::stepEnded(step, code);
        if (code > 0)
            failed_ = true;
    }
    // After the run: meets the others until every rank is through.
    void drain()
    {
        if (!lastResult().completed && lastResult().errorCode > 0)
            failed_ = true;
        while (true) {
            int mine[2] = {failed_ ? 1 : 0, 0};
            int all[2] = {0, 0};
            MPI_Allreduce(mine, all, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
            if (all[1] == 0)
                return;
        }
    }
    void markFailed() { failed_ = true; }
    // The steady clock after each meeting, and the time spent in each.
    const std::vector<double>& meetings() const { return meetings_; }
    const std::vector<double>& waits() const { return waits_; }

private:
    // True when a rank has failed.
    bool meet(bool running)
    {
        int mine[2] = {failed_ ? 1 : 0, running ? 1 : 0};
        int all[2] = {0, 0};
        MPI_Allreduce(mine, all, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        return all[0] != 0;
    }
    bool failed_ = false;
    std::vector<double> meetings_;
    std::vector<double> waits_;
};

// Rank 0 gets every rank's text.
QStringList gatherTexts(const QString& mine, int rank, int size)
{
    const QByteArray bytes = mine.toUtf8();
    int length = static_cast<int>(bytes.size());
    std::vector<int> lengths(static_cast<std::size_t>(size));
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<int> offsets(static_cast<std::size_t>(size), 0);
    int total = 0;
    if (rank == 0)
        for (int i = 0; i < size; ++i) {
            offsets[static_cast<std::size_t>(i)] = total;
            total += lengths[static_cast<std::size_t>(i)];
        }
    std::vector<char> all(static_cast<std::size_t>(std::max(total, 1)));
    MPI_Gatherv(bytes.constData(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0,
                MPI_COMM_WORLD);
    QStringList out;
    if (rank == 0)
        for (int i = 0; i < size; ++i)
            out << QString::fromUtf8(all.data() + offsets[static_cast<std::size_t>(i)],
                                     lengths[static_cast<std::size_t>(i)]);
    return out;
}

int finishWith(int code)
{
    MPI_Finalize();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    // The streams of a rank meet the others from one thread at a time.
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_SERIALIZED, &provided);
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    platform::catchTerminationSignals();
    std::signal(SIGPIPE, SIG_IGN);
    ProgramCommandLine commandLine(argc, argv);
    QCoreApplication app(commandLine.qtArgc(), commandLine.qtArgv());
    QLocale::setDefault(QLocale::system());

    const RunnerParse parsed = parseRunnerOptions(commandLine.parameters());
    QString usage = parsed.error;
    const RunnerOptions& opt = parsed.options;
    if (usage.isEmpty()) {
        // What lines the runs up here, or is each rank's own.
        for (const auto& [given, name] : {std::pair{opt.sweep, "--sweep"}, std::pair{opt.startAt.isValid(), "--start-at"},
                                          std::pair{!opt.logFile.isEmpty(), "--log"},
                                          std::pair{opt.ownFolder, "--own-folder"}})
            if (given) {
                usage = QString::fromLatin1(name) + QStringLiteral(" kan ikke brukes med lynmaler-mpi");
                break;
            }
    }
    if (!usage.isEmpty()) {
        if (rank == 0)
            write(stderr, QStringLiteral("lynmaler-mpi: ") + usage + u'\n'
                              + runnerUsageLine().replace(QStringLiteral("lynmaler-run"), QStringLiteral("lynmaler-mpi"))
                              + u'\n');
        return finishWith(kExitUsage);
    }
    if (opt.help || opt.version) {
        if (rank == 0)
            write(stdout, opt.version ? QStringLiteral("lynmaler-mpi " LYN_VERSION "\n")
                                      : QStringLiteral("Bruk: mpirun [...] lynmaler-mpi [valg som lynmaler-run] DIR\n\n"
                                                       "Hver prosess tester i sin egen mappe DIR/VERT-RANG; alle møtes "
                                                       "før hver fase, og prosess 0 skriver\nett JSON-objekt med hver "
                                                       "klients tall («clients») og summen («aggregate»).\n"));
        return finishWith(kExitDone);
    }
    RaiseOpenFileLimit();

    // Each rank's own folder; a rank that cannot make its own stops all.
    const QString base = platform::absolutePath(opt.dir);
    const QString client = ownFolderName(rank);
    OwnFolder own;
    QString problem;
    const int made = own.make(base, client, problem);
    int anyUnmade = 0;
    const int unmade = made != 0 ? 1 : 0;
    MPI_Allreduce(&unmade, &anyUnmade, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (anyUnmade) {
        const QStringList problems = gatherTexts(problem, rank, size);
        if (rank == 0)
            for (const QString& p : problems)
                if (!p.isEmpty())
                    write(stderr, QStringLiteral("lynmaler-mpi: ") + p + u'\n');
        return finishWith(kExitIoError);
    }

    std::unique_ptr<FullDisk> fullDisk;
    if (const char* failing = std::getenv("LYN_MPI_FAIL_RANK"); failing && std::atoi(failing) == rank) {
        const char* from = std::getenv("LYN_MPI_FAIL_WRITE");
        fullDisk = std::make_unique<FullDisk>(from ? std::atol(from) : 5);
        platform::setFileOps(fullDisk.get());
    }

    RankHost host;
    EngineState& st = host.state();
    host.setTarget(own.path(), platform::pathText(own.path()));
    host.setReadBack(opt.readBack);
    host.setFieldText(ConfigField::AntFiler, QString::number(opt.files));
    host.setFieldText(ConfigField::AntBlokk, QString::number(opt.blocks));
    host.setFieldText(ConfigField::Blokk, QString::number(opt.blockSize));
    host.setFieldText(ConfigField::Repeat, QString::number(opt.rounds));
    st.options = opt.runOptions;
    host.runExclusive([&] { host.runOnce(); });
    host.drain();
    platform::setFileOps(nullptr);
    const ResultRecord r = host.lastResult();
    const bool removed = own.remove();

    // Each client's figures, with its name, to rank 0.
    QJsonObject mine = recordToJson(r);
    mine.insert(QStringLiteral("client"), client);
    mine.insert(QStringLiteral("rank"), rank);
    if (!removed)
        mine.insert(QStringLiteral("warnings"),
                    QJsonArray{QStringLiteral("Mappen «%1» er ikke tom og er ikke slettet").arg(own.path())});
    const QStringList clients =
        gatherTexts(QString::fromUtf8(QJsonDocument(mine).toJson(QJsonDocument::Compact)), rank, size);

    // The time each phase took: from one meeting to the next, on rank 0,
    // which leaves a meeting only once every rank has come to it. The
    // meetings' own cost: on each rank the time in them, the shortest of
    // all ranks for each meeting (the last rank to come waits only for the
    // meeting itself).
    std::vector<double> waits = host.waits();
    int count = static_cast<int>(waits.size());
    int fewest = 0;
    MPI_Allreduce(&count, &fewest, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    std::vector<double> shortest(static_cast<std::size_t>(std::max(fewest, 1)), 0.0);
    MPI_Reduce(waits.data(), shortest.data(), fewest, MPI_DOUBLE, MPI_MIN, 0, MPI_COMM_WORLD);

    int status = kExitDone;
    int anyFailed = 0;
    const int failedHere = r.completed ? 0 : 1;
    MPI_Allreduce(&failedHere, &anyFailed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (anyFailed)
        status = kExitIoError;

    if (rank == 0) {
        QJsonArray list;
        int64_t written = 0, read = 0;
        QStringList errors;
        for (const QString& text : clients) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            list.append(o);
            written += static_cast<int64_t>(o.value(QStringLiteral("bytes_written")).toDouble());
            read += static_cast<int64_t>(o.value(QStringLiteral("bytes_read")).toDouble());
            if (!o.value(QStringLiteral("error_code")).isNull())
                errors << QStringLiteral("%1: Feil nr.%2, %3")
                              .arg(o.value(QStringLiteral("client")).toString())
                              .arg(o.value(QStringLiteral("error_code")).toInt())
                              .arg(o.value(QStringLiteral("error")).toString());
        }
        // Meetings: before each round's writes and, read back, its reads;
        // the last before the deletion.
        const std::vector<double>& at = host.meetings();
        double writeSeconds = 0, readSeconds = 0, barrierSeconds = 0;
        const bool reading = r.readBack;
        for (std::size_t i = 0; i + 1 < at.size(); ++i) {
            const double span = at[i + 1] - at[i];
            if (reading && i % 2 == 1)
                readSeconds += span;
            else
                writeSeconds += span;
        }
        for (int i = 0; i < fewest; ++i)
            barrierSeconds += shortest[static_cast<std::size_t>(i)];
        QJsonObject aggregate;
        aggregate.insert(QStringLiteral("clients"), size);
        aggregate.insert(QStringLiteral("bytes_written"), static_cast<double>(written));
        aggregate.insert(QStringLiteral("write_seconds"), writeSeconds);
        aggregate.insert(QStringLiteral("write_mb_per_s"), megabytesPerSecond(written, writeSeconds));
        aggregate.insert(QStringLiteral("bytes_read"), static_cast<double>(read));
        aggregate.insert(QStringLiteral("read_seconds"), readSeconds);
        aggregate.insert(QStringLiteral("read_mb_per_s"), megabytesPerSecond(read, readSeconds));
        aggregate.insert(QStringLiteral("phases"), static_cast<int>(at.size() > 0 ? at.size() - 1 : 0));
        aggregate.insert(QStringLiteral("barrier_seconds"), barrierSeconds);
        if (status != kExitDone) {
            for (const QString& e : errors)
                write(stderr, QStringLiteral("lynmaler-mpi: ") + e + u'\n');
            aggregate = QJsonObject{{QStringLiteral("clients"), size},
                                    {QStringLiteral("error"), errors.isEmpty() ? QStringLiteral("Avbrutt")
                                                                                : errors.first()}};
        }
        const QJsonObject whole{{QStringLiteral("clients"), list}, {QStringLiteral("aggregate"), aggregate}};
        write(stdout, QString::fromUtf8(QJsonDocument(whole).toJson(QJsonDocument::Compact)) + u'\n');
    }
    return finishWith(status);
}
