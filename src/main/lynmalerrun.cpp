// SPDX-License-Identifier: MIT
// lynmaler-run: the block transfer run, or the block-size sweep, without a
// window. The same engine makes the same system calls in the same order as
// the window does; the figures go to standard output as text or as one JSON
// object per run, the result line optionally to a log file. It reads and
// writes no settings and no program log.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "benchmarks/sweep.h"
#include "common/hs_reg.h"
#include "common/safefile.h"
#include "common/textfile.h"
#include "engine/errortexts.h"
#include "engine/folderlock.h"
#include "engine/latencytext.h"
#include "engine/randomaccess.h"
#include "engine/resultfields.h"
#include "engine/resultrecord.h"
#include "engine/rundiagnosis.h"
#include "engine/testfileset.h"
#include "lynversion.h"
#include "main/headlesshost.h"
#include "main/runnerstart.h"
#include "main/runoptions.h"
#include "platform/clock.h"
#include "platform/dosresult.h"
#include "platform/mounts.h"
#include "platform/pathbytes.h"
#include "platform/quitsignals.h"
#include "platform/regional.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitIoError = 1;
constexpr int kExitUsage = 2;
// Ended by a signal: 128 and its number, as a shell gives for it.
int exitAborted() { return 128 + platform::terminationSignal(); }

QString signalName(int sig)
{
    switch (sig) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(sig);
    }
}

// A name's bytes that are not UTF-8 are shown as \xNN, not lost.
void out(const QString& text)
{
    const QByteArray bytes = platform::pathText(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void err(const QString& text)
{
    const QByteArray bytes = platform::pathText(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The figures of a completed run as text, one a line, in the user's format.
QString figuresText(const ResultRecord& r, const QString& statusText)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = statusText + u'\n';
    for (const ResultField* f : figureFields()) {
        if (!f->onTerminal)
            continue;
        // A figure with nothing to say (no check without --verify) is no line.
        if (const QString value = f->figureText(r, loc, FigureStyle::Terminal); !value.isEmpty())
            text += f->figure + QStringLiteral(": ") + value + u'\n';
    }
    return text + latencyTerminalText(r.latency, loc);
}

// Adds `lines` to a log file in the format the "Logg" tab saves and opens,
// in the encoding and with the line ends the file has. The lines go to the
// file's end with one write, never by replacing it, so runners started side
// by side with one log keep every line, and a log larger than the free
// space is still added to. A link in its place is refused, since the
// runner is often started unattended in a folder others can write.
int appendToLog(const QString& path, const QStringList& lines)
{
    return common::appendTextLines(path, lines, common::TextEncoding::Ansi);
}

// Whether the log file can be added to now (missing is fine: it is
// created). Nothing is read or written.
int checkLog(const QString& path)
{
    const std::string name = platform::nativePath(path);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno == ENOENT && platform::isFolder(platform::parentPath(path)))
            return 0;
        return platform::dosCodeFromErrno(errno, name, platform::IoDirection::Write);
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return 5;  // a link, folder, pipe or device; a read-only file
    return ::access(name.c_str(), W_OK) == 0 ? 0 : 5;
}

QString logError(const QString& path, int code)
{
    return QStringLiteral("lynmaler-run: kan ikke skrive loggfilen «%1» (feilkode %2)\n").arg(path).arg(code);
}

// Waits until `when`; false when a termination signal came meanwhile.
bool waitUntil(const QDateTime& when, bool quiet)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    if (ms <= QDateTime::currentMSecsSinceEpoch()) {
        if (!quiet)
            err(QStringLiteral("Starttiden %1 er passert; testen starter nå.\n").arg(when.toString(Qt::ISODate)));
        return true;
    }
    if (!quiet)
        err(QStringLiteral("Venter til %1 …\n").arg(when.toString(Qt::ISODate)));
    // The wall clock, not a duration: machines whose clocks agree start
    // together, also when a clock is adjusted while they wait.
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    for (;;) {
        const int rc = ::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &ts, nullptr);
        if (platform::terminationRequested())
            return false;
        if (rc != EINTR)
            return true;
    }
}

// With LYNMALER_ACCESS_THREADS set, no ring is set up: the run takes the
// threads a kernel without io_uring gets, for comparisons with the
// threaded form of other tools (bench/random/vs_fio.sh).
class ThreadsOnlyIo : public AccessIo {
public:
    std::unique_ptr<OpRing> makeRing(unsigned, int& error) const override
    {
        error = ENOSYS;
        return nullptr;
    }
};

// "Tilfeldig tilgang": the settings, then the figures one a line and the
// notes, or one JSON object.
int runAccessPattern(const RunnerOptions& opt, const QString& target, const QString& fileSystem)
{
    static const ThreadsOnlyIo threadsOnly;
    if (!qEnvironmentVariableIsEmpty("LYNMALER_ACCESS_THREADS"))
        setAccessIo(&threadsOnly);
    if (opt.startAt.isValid() && !waitUntil(opt.startAt, opt.json))
        return exitAborted();
    AccessHooks hooks;
    hooks.stopRequested = [] { return platform::terminationRequested(); };
    if (::isatty(STDERR_FILENO) && !opt.json)
        hooks.status = [](const QString& text) { err(text + u'\n'); };
    const QDateTime start = QDateTime::currentDateTime();
    const AccessResult a = runAccess(target, opt.access, hooks);
    ResultRecord r = accessRecord(a);
    r.start = start;
    r.target = target;
    r.fileSystem = fileSystem;
    r.share = platform::describeShare(platform::mountOf(target), target);
    const QStringList notes = accessNotes(a);
    if (a.aborted || (platform::terminationRequested() && !a.completed)) {
        if (opt.json) {
            r.errorText = QStringLiteral("Avbrutt av %1; testfilene er slettet")
                              .arg(signalName(platform::terminationSignal()));
            out(QString::fromUtf8(QJsonDocument(recordToJson(r)).toJson(QJsonDocument::Compact)) + u'\n');
        }
        return exitAborted();
    }
    if (a.errorCode != 0)
        err(QStringLiteral("Feil nr.") + QString::number(a.errorCode) + QStringLiteral(", ") + a.errorText + u'\n');
    if (opt.json) {
        QJsonObject o = recordToJson(r);
        o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(notes));
        out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + u'\n');
    } else if (a.completed) {
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        const AccessOptions& o = a.options;
        QString text = QStringLiteral("%1 tilgang: %2 byte blokker, %3 % lesing, %4 %5 × kødybde %6, %7 byte per fil\n")
                           .arg(o.sequential ? QStringLiteral("Sekvensiell") : QStringLiteral("Tilfeldig"))
                           .arg(o.blockBytes)
                           .arg(o.readPercent)
                           .arg(o.threads)
                           .arg(o.threads == 1 ? QStringLiteral("tråd") : QStringLiteral("tråder"))
                           .arg(o.queueDepth)
                           .arg(r.access.fileBytes);
        for (const auto& [caption, value] : accessFigures(a, loc))
            text += caption + QStringLiteral(": ") + value + u'\n';
        for (const QString& n : notes)
            text += QStringLiteral("Merk: ") + n + u'\n';
        out(text);
    }
    return a.errorCode != 0 ? kExitIoError : kExitDone;
}

}  // namespace

int main(int argc, char** argv)
{
    const RunnerStart start(argc, argv);
    const RunnerParse& parsed = start.parsed();
    if (!parsed.ok()) {
        err(QStringLiteral("lynmaler-run: ") + parsed.error + u'\n' + runnerUsageLine() + u'\n');
        return kExitUsage;
    }
    const RunnerOptions& opt = parsed.options;
    if (opt.help) {
        out(runnerHelpText());
        return kExitDone;
    }
    if (opt.version) {
        out(QStringLiteral("lynmaler-run " LYN_VERSION "\n"));
        return kExitDone;
    }

    // A run of 1024 test files must not meet the usual soft limit of 1024.
    RaiseOpenFileLimit();

    if (!opt.logFile.isEmpty()) {
        // What a runner of an earlier version, killed while it replaced the
        // log, left beside it.
        common::removeStaleTemporaryFiles(platform::parentPath(opt.logFile));
        if (const int code = checkLog(opt.logFile); code != 0) {
            err(logError(opt.logFile, code));
            return kExitIoError;
        }
    }

    // With --own-folder the run works in a folder of its own below DIR,
    // which it makes now and removes when it ends.
    OwnFolder own;
    QString target = platform::absolutePath(opt.dir);
    if (opt.ownFolder) {
        QString problem;
        if (own.make(target, ownFolderName(::getpid()), problem) != 0) {
            err(QStringLiteral("lynmaler-run: ") + problem + u'\n');
            return kExitIoError;
        }
        target = own.path();
    }
    // The folder is this run's until it ends; one in use by another run is
    // refused before anything in it is looked at.
    FolderLock folderLock(target);
    if (folderLock.busy()) {
        ResultRecord refused;
        refused.target = target;
        refused.config = TestConfig{opt.files, opt.blocks, opt.blockSize, opt.rounds};
        refused.readBack = opt.readBack;
        refused.options = opt.runOptions;
        refused.errorCode = kFolderBusyCode;
        refused.errorText = folderBusyText(target);
        err(QStringLiteral("Feil nr.%1, %2; --own-folder gir kjøringen en egen mappe\n")
                .arg(refused.errorCode)
                .arg(refused.errorText));
        if (opt.json) {
            QJsonObject o = recordToJson(refused);
            o.insert(QStringLiteral("warnings"), QJsonArray());
            out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + u'\n');
        }
        return kExitIoError;
    }
    const QList<platform::MountEntry> mounts = platform::listMounts();
    const QString canonical = platform::canonicalPath(target);
    const int mount = platform::mountIndexFor(mounts, canonical.isEmpty() ? target : canonical);
    const QString driveText = mount >= 0 ? mounts[mount].displayText() : platform::pathText(target);
    if (!opt.pattern.isEmpty())
        return runAccessPattern(opt, target, mount >= 0 ? mounts[mount].fsType : QString());

    HeadlessHost host;
    EngineState& st = host.state();
    configureRun(host, opt, target, driveText);
    if (::isatty(STDERR_FILENO))
        host.setProgressStream(stderr);
    host.setRunsPlanned(opt.sweep ? Sweeps::kSteps : 1);

    // Test files of an earlier run that was killed: said, or with
    // --clean-leftovers deleted, before this run adds its own.
    QStringList leftoverWarnings;
    {
        const int32_t filesOfRun = opt.sweep ? 0 : std::min<int32_t>(opt.files, TestFileSet::kSlots);
        const Leftovers found = findLeftovers(target, filesOfRun);
        if (found.count() > 0 && opt.cleanLeftovers) {
            const Leftovers removed = removeLeftovers(target, found);
            err(QStringLiteral("Slettet %1 igjen fra en tidligere kjøring.\n").arg(leftoversText(removed)));
        } else if (found.count() > 0) {
            leftoverWarnings << QStringLiteral("Målet har %1 igjen fra en tidligere kjøring; --clean-leftovers "
                                               "sletter dem.")
                                    .arg(leftoversText(found));
            err(QStringLiteral("Advarsel: ") + leftoverWarnings.first() + u'\n');
        }
    }

    bool failed = false;
    host.setAfterRun([&] {
        // A run cut short by a signal has no figures to report.
        if (platform::terminationRequested() && !host.lastRunCompleted()) {
            // With --json a script still learns what became of the run.
            if (opt.json) {
                ResultRecord stopped = host.lastResult();
                stopped.errorText = QStringLiteral("Avbrutt av %1; testfilene er slettet")
                                        .arg(signalName(platform::terminationSignal()));
                out(QString::fromUtf8(QJsonDocument(recordToJson(stopped)).toJson(QJsonDocument::Compact)) + u'\n');
            }
            return;
        }
        const ResultRecord& r = host.lastResult();
        const bool completed = r.completed;
        if (r.errorCode != 0) {
            failed = true;
            err(QStringLiteral("Feil nr.") + QString::number(r.errorCode) + QStringLiteral(", ") + r.errorText
                + u'\n');
        }
        // Where the figures may describe something other than the storage,
        // as the Detaljer tab warns.
        const QStringList warnings = leftoverWarnings + runWarnings(r);
        if (opt.json) {
            QJsonObject o = recordToJson(r);
            o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
            out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + u'\n');
        } else if (completed) {
            for (const QString& w : runWarnings(r))
                err(QStringLiteral("Advarsel: ") + w + u'\n');
            if (opt.sweep)
                out(QStringLiteral("Blokkstørrelse %1, %2 blokker\n").arg(st.config.BlockBytes)
                        .arg(st.config.BlocksPerFile));
            out(figuresText(r, host.statusPanel(3)) + (opt.sweep ? QStringLiteral("\n") : QString()));
        }
    });

    if (opt.startAt.isValid() && !waitUntil(opt.startAt, opt.json))
        return exitAborted();

    Sweeps sweeps(st, host);
    host.runExclusive([&] {
        if (opt.sweep)
            sweeps.OptimalKnappClick();
        else
            host.runOnce();
    });
    const bool aborted = platform::terminationRequested();
    if (opt.sweep && !opt.json && !aborted) {
        // The sweep's closing text, and the block size it found fastest.
        out(host.statusPanel(3) + u'\n');
        if (!failed)
            out(QStringLiteral("Beste blokkstørrelse: ") + host.fieldText(ConfigField::Blokk) + u'\n');
    }

    // The files are gone: the folder goes too, and with it the lock.
    folderLock.release();
    if (opt.ownFolder && !own.remove())
        err(QStringLiteral("Advarsel: mappen «%1» er ikke tom og er ikke slettet\n").arg(target));

    if (!opt.logFile.isEmpty() && !host.logLines().isEmpty()) {
        if (const int code = appendToLog(opt.logFile, host.logLines()); code != 0) {
            err(logError(opt.logFile, code));
            failed = true;
        }
    }
    if (aborted)
        return exitAborted();
    return failed ? kExitIoError : kExitDone;
}
