// SPDX-License-Identifier: MIT
// lynmaler-mpi: lynmaler-run's block transfer run on many clients at once,
// started by mpirun. Each rank works in a folder of its own below DIR,
// "<host>-<rank>", which it makes and removes; the ranks meet before each
// phase of the run (a round's writes, its reads, the deletion), so that
// they write together and read together without their clocks having to
// agree. Rank 0 prints one JSON object: each client's figures, and the
// aggregate, all the bytes of a phase over the time from its start on
// every rank to its end on the last one, which also goes into the user's
// results history. A rank whose run fails stops the others after the step
// each is in; all remove their files and end with status 1.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mpi.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/hs_reg.h"
#include "engine/figures.h"
#include "engine/folderlock.h"
#include "engine/resultfields.h"
#include "engine/resulthistory.h"
#include "lynversion.h"
#include "cli/headlesshost.h"
#include "cli/runnerstart.h"
#include "cli/runoptions.h"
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
    const QByteArray bytes = platform::markersShown(text).toLocal8Bit();  // names are in as pathText() shows them
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

// For the tests of a failing client: the rank named by
// LYN_MPI_FAIL_RANK finds its disk full from the write named by
// LYN_MPI_FAIL_WRITE (the 5th by default) on; with LYN_MPI_WRITE_PAUSE_MS
// every other rank waits that long before each write, so that its phase
// takes long enough to be seen cut short.
class TestDisk : public platform::FileOps {
public:
    TestDisk(long failFrom, long pauseMs) : failFrom_(failFrom), pauseMs_(pauseMs) {}
    ssize_t write(int fd, const void* buf, size_t n) const override
    {
        if (failFrom_ > 0 && ++writes_ >= failFrom_) {
            errno = ENOSPC;
            return -1;
        }
        if (pauseMs_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        return FileOps::write(fd, buf, n);
    }

private:
    long failFrom_;  // 0: never full
    long pauseMs_;
    mutable long writes_ = 0;
};

// The tag of the notice a failing rank sends every other one.
constexpr int kFailedTag = 1;

// The host of one rank: lynmaler-run's, meeting the other ranks before each
// phase. Each meeting tells every rank whether one of them has failed and
// whether all are through; a rank that is through goes on meeting the
// others until they are too.
//
// Between the meetings, a rank whose run fails sends every other rank a
// notice at once, and each rank looks for one after each of its steps
// (one MPI_Test, which does not wait): a rank that has one stops after the
// step it is in, as "Avbryt" and Ctrl+C stop a run. The rank that failed
// goes on as a run of lynmaler-run does, to the next meeting, which stops
// all that are still at work. A run of one rank sends and looks for
// nothing.
class RankHost : public HeadlessHost {
public:
    RankHost(int rank, int size) : rank_(rank), size_(size) {}

    // Before the run: the receive that takes another rank's notice.
    void listen()
    {
        if (size_ > 1)
            MPI_Irecv(&heard_, 1, MPI_INT, MPI_ANY_SOURCE, kFailedTag, MPI_COMM_WORLD, &listening_);
    }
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
        ++steps_;
        if (code > 0) {
            failed_ = true;
            tellOthers(code);
        }
        if (heardOfFailure())
            state().AbortRequested = true;
    }
    // A run may also fail without a step that did (its folder in use, a
    // block read back that differs).
    void runFinished(const ResultRecord& result) override
    {
        HeadlessHost::runFinished(result);
        if (result.failed()) {
            failed_ = true;
            tellOthers(result.errorCode);
        }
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
                break;
        }
        allThrough_ = platform::clock().steadySeconds();
    }
    // After drain(), on every rank: each notice sent is received by its
    // rank and each send is complete, so that nothing is left under way
    // when MPI ends.
    void settleNotices()
    {
        if (size_ <= 1)
            return;
        const int mine = told_ ? 1 : 0;
        int tellers = 0;
        MPI_Allreduce(&mine, &tellers, 1, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
        const int expected = tellers - mine;
        if (listening_ != MPI_REQUEST_NULL) {
            if (received_ < expected) {
                MPI_Wait(&listening_, MPI_STATUS_IGNORE);
                ++received_;
            } else {
                MPI_Cancel(&listening_);
                MPI_Wait(&listening_, MPI_STATUS_IGNORE);
            }
        }
        for (int code = 0; received_ < expected; ++received_)
            MPI_Recv(&code, 1, MPI_INT, MPI_ANY_SOURCE, kFailedTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        MPI_Waitall(static_cast<int>(sends_.size()), sends_.data(), MPI_STATUSES_IGNORE);
        sends_.clear();
    }
    // The steady clock after each meeting, and the time spent in each.
    const std::vector<double>& meetings() const { return meetings_; }
    const std::vector<double>& waits() const { return waits_; }
    // The steady clock when every rank was through its run.
    double allThrough() const { return allThrough_; }
    // The file steps this rank's run made.
    int64_t steps() const { return steps_; }

private:
    // True when a rank has failed.
    bool meet(bool running)
    {
        int mine[2] = {failed_ ? 1 : 0, running ? 1 : 0};
        int all[2] = {0, 0};
        MPI_Allreduce(mine, all, 2, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        return all[0] != 0;
    }
    void tellOthers(int code)
    {
        if (told_ || size_ <= 1)
            return;
        told_ = true;
        notice_ = code;
        sends_.resize(static_cast<std::size_t>(size_ - 1), MPI_REQUEST_NULL);
        std::size_t i = 0;
        for (int other = 0; other < size_; ++other)
            if (other != rank_)
                MPI_Isend(&notice_, 1, MPI_INT, other, kFailedTag, MPI_COMM_WORLD, &sends_[i++]);
    }
    bool heardOfFailure()
    {
        if (!heardOne_ && listening_ != MPI_REQUEST_NULL) {
            int arrived = 0;
            MPI_Test(&listening_, &arrived, MPI_STATUS_IGNORE);
            if (arrived) {
                heardOne_ = true;
                ++received_;
                failed_ = true;
            }
        }
        return heardOne_;
    }

    const int rank_;
    const int size_;
    bool failed_ = false;
    int64_t steps_ = 0;
    std::vector<double> meetings_;
    std::vector<double> waits_;
    double allThrough_ = 0;
    // The notices: the one this rank sends (once), the sends under way,
    // the receive posted for another's, and how many it has received.
    int notice_ = 0;
    bool told_ = false;
    std::vector<MPI_Request> sends_;
    int heard_ = 0;
    MPI_Request listening_ = MPI_REQUEST_NULL;
    bool heardOne_ = false;
    int received_ = 0;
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

// What rank 0 measured of the phases, over the common spans of all ranks.
struct Spans {
    int64_t written = 0;
    int64_t read = 0;
    double writeSeconds = 0;
    double readSeconds = 0;
    double totalSeconds = 0;  // from the first meeting to the end of the last rank's run
};

// The run of all clients together, as the results history keeps it: rank
// 0's configuration, options and mount, DIR as its target, all the bytes
// over the phases' common spans, the file operations and checked blocks of
// all, the longest step and wait of any, and the first failing client's
// error. The latency figures are each client's own: the aggregate has none.
ResultRecord aggregateRecord(const ResultRecord& own, const QString& base, const QList<QJsonObject>& clients,
                             const Spans& spans, bool completed)
{
    ResultRecord all;
    all.start = own.start;
    all.target = base;
    all.fileSystem = own.fileSystem;
    all.mount = own.mount;
    all.share = own.share;
    all.config = own.config;
    all.readBack = own.readBack;
    all.options = own.options;
    all.writeMethod = own.writeMethod;
    all.readMethod = own.readMethod;
    all.directWrite = own.directWrite;
    all.directRead = own.directRead;
    all.clients = static_cast<int32_t>(clients.size());
    bool firstStream = true;
    for (const QJsonObject& o : clients) {
        ResultRecord c;
        if (!recordFromJson(o, c))
            continue;
        const QString name = o.value(QStringLiteral("client")).toString();
        if (c.failed() && !all.failed()) {
            all.errorCode = c.errorCode;
            all.errorText = name + QStringLiteral(": ") + c.errorText;
            all.errorDetail = c.errorDetail;
        }
        all.fileOpSeconds += c.fileOpSeconds;
        all.verifiedBlocks += c.verifiedBlocks;
        all.longestStepMs = std::max(all.longestStepMs, c.longestStepMs);
        if (c.longestStallSeconds > all.longestStallSeconds) {
            all.longestStallSeconds = c.longestStallSeconds;
            all.stallStep = name + QStringLiteral(": ") + c.stallStep;
        }
        if (all.options.streams > 1) {
            all.streamSlowestMBs = firstStream ? c.streamSlowestMBs : std::min(all.streamSlowestMBs, c.streamSlowestMBs);
            all.streamFastestMBs = std::max(all.streamFastestMBs, c.streamFastestMBs);
            firstStream = false;
        }
    }
    if (!completed || all.failed()) {
        clearFigures(all);
        return all;
    }
    all.completed = true;
    all.bytesWritten = spans.written;
    all.bytesRead = spans.read;
    all.writeSeconds = spans.writeSeconds;
    all.readSeconds = spans.readSeconds;
    all.totalSeconds = spans.totalSeconds;
    all.writeMBs = megabytesPerSecond(spans.written, spans.writeSeconds);
    all.readMBs = megabytesPerSecond(spans.read, spans.readSeconds);
    // KB per second as the run of one gives it: the KB of each direction
    // over the whole run.
    all.rateKBs = kilobytesPerSecond(spans.written, spans.read, spans.totalSeconds);
    return all;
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
    const RunnerStart start(argc, argv);
    const RunnerParse& parsed = start.parsed();
    QString usage = parsed.error;
    const RunnerOptions& opt = parsed.options;
    if (usage.isEmpty())
        usage = mpiRefusal(opt);
    if (!usage.isEmpty()) {
        if (rank == 0)
            write(stderr, QStringLiteral("lynmaler-mpi: ") + usage + u'\n' + mpiUsageLine() + u'\n');
        return finishWith(kExitUsage);
    }
    if (opt.help || opt.version) {
        const QString help = QStringLiteral("Bruk: mpirun [...] ") + mpiUsageLine().mid(6)
                             + QStringLiteral("\n\nValgene virker som for lynmaler-run. Hver prosess tester i sin "
                                              "egen mappe DIR/VERT-RANG; alle møtes\nfør hver fase, og prosess 0 "
                                              "skriver ett JSON-objekt med hver klients tall («clients»)\nog "
                                              "summen («aggregate»).\n");
        if (rank == 0)
            write(stdout, opt.version ? QStringLiteral("lynmaler-mpi " LYN_VERSION "\n") : help);
        return finishWith(kExitDone);
    }
    if (rank == 0)
        for (const QString& w : cutValueWarnings(opt))
            write(stderr, w + u'\n');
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

    std::unique_ptr<TestDisk> testDisk;
    const char* failing = std::getenv("LYN_MPI_FAIL_RANK");
    const char* pause = std::getenv("LYN_MPI_WRITE_PAUSE_MS");
    if (failing && std::atoi(failing) == rank) {
        const char* from = std::getenv("LYN_MPI_FAIL_WRITE");
        testDisk = std::make_unique<TestDisk>(std::max(from ? std::atol(from) : 5L, 1L), 0);
    } else if (failing && pause && std::atol(pause) > 0) {
        testDisk = std::make_unique<TestDisk>(0, std::atol(pause));
    }
    if (testDisk)
        platform::setFileOps(testDisk.get());

    RankHost host(rank, size);
    configureRun(host, opt, own.path(), platform::pathText(own.path()));
    host.listen();
    host.runExclusive([&] { host.runOnce(); });
    host.drain();
    host.settleNotices();
    platform::setFileOps(nullptr);
    ResultRecord r = host.lastResult();
    r.clients = size;
    const bool removed = own.remove();

    // Each client's figures, with its name, to rank 0.
    QJsonObject mine = recordToJson(r);
    mine.insert(QStringLiteral("client"), client);
    mine.insert(QStringLiteral("rank"), rank);
    mine.insert(QStringLiteral("steps"), static_cast<double>(host.steps()));
    if (!removed)
        mine.insert(QStringLiteral("warnings"),
                    QJsonArray{QStringLiteral("Mappen «%1» er ikke tom og er ikke slettet").arg(platform::pathText(own.path()))});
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
        QList<QJsonObject> objects;
        int64_t written = 0, read = 0;
        QStringList errors;
        for (const QString& text : clients) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            list.append(o);
            objects.append(o);
            written += static_cast<int64_t>(o.value(QStringLiteral("bytes_written")).toDouble());
            read += static_cast<int64_t>(o.value(QStringLiteral("bytes_read")).toDouble());
            if (!o.value(QStringLiteral("error_code")).isNull()) {
                errors << QStringLiteral("%1: Feil nr.%2, %3")
                              .arg(o.value(QStringLiteral("client")).toString())
                              .arg(o.value(QStringLiteral("error_code")).toInt())
                              .arg(o.value(QStringLiteral("error")).toString());
                // The line beside it that says what failed, on a line of its own.
                if (const QString detail = o.value(QStringLiteral("error_detail")).toString(); !detail.isEmpty())
                    errors << o.value(QStringLiteral("client")).toString() + QStringLiteral(": ") + detail;
            }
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

        // Into the user's results history, beside the window's own runs: a
        // run that completed or failed, not one stopped by a signal.
        Spans spans{written, read, writeSeconds, readSeconds, 0.0};
        if (!at.empty())
            spans.totalSeconds = host.allThrough() - at.front();
        const ResultRecord together = aggregateRecord(r, base, objects, spans, status == kExitDone);
        if (together.worthKeeping()) {
            const QString path = ResultHistory::defaultPath();
            if (const int code = ResultHistory::appendTo(path, together); code != 0)
                write(stderr, QStringLiteral("lynmaler-mpi: Advarsel: kan ikke lagre resultatfilen «%1» (feilkode %2)\n")
                                  .arg(platform::pathText(path))
                                  .arg(code));
        }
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
