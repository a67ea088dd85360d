// SPDX-License-Identifier: MIT
// lynmaler-run: the block transfer run, or the block-size sweep, without a
// window. The same engine makes the same system calls in the same order as
// the window does; the figures go to standard output as text or, with
// --format (--json), as the rows of a writer, one per run; the result line
// optionally to a log file. It reads and writes no settings and no program
// log.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "kinds/sweep/sweep.h"
#include "common/hs_reg.h"
#include "common/safefile.h"
#include "common/textfile.h"
#include "engine/errortexts.h"
#include "engine/folderlock.h"
#include "kinds/random/randomaccess.h"
#include "engine/resultfields.h"
#include "engine/resultrecord.h"
#include "engine/rundiagnosis.h"
#include "kinds/transfer/testfileset.h"
#include "lynversion.h"
#include "cli/headlesshost.h"
#include "cli/runnerstart.h"
#include "cli/runoptions.h"
#include "log/writers.h"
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

// Names go into the texts as pathText() shows them; a name's byte that is
// not UTF-8 and got in otherwise is shown as \xNN too, not lost.
void out(const QString& text)
{
    const QByteArray bytes = platform::markersShown(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void err(const QString& text)
{
    const QByteArray bytes = platform::markersShown(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// Standard output's results with --format: the writer's head before the
// first run, then each run's row as it ends. With json, the row is the one
// object of the run on a line of its own, with the warnings where it has
// them and whether a signal stopped it.
class RowOutput {
public:
    // None for the text, which the runner writes itself.
    explicit RowOutput(const QString& format)
        : writer_(format.isEmpty() || format == QLatin1String("text") ? nullptr : writers::named(format))
    {
    }
    explicit operator bool() const { return writer_ != nullptr; }

    void row(const ResultRecord& r, const QStringList* warnings, bool stopped)
    {
        writers::RowNotes notes;
        if (warnings)
            notes.warnings = *warnings;
        notes.stopped = stopped;
        QByteArray bytes = headDone_ ? QByteArray() : writer_->head(locale_);
        headDone_ = true;
        bytes += writer_->row(r, notes, locale_);
        // A byte-order mark (the spreadsheet's CSV) is a character of the
        // output like any other.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        out(utf8(bytes));
    }

private:
    const writers::Writer* writer_;
    QLocale locale_;  // the user's, where the format writes numbers in it
    bool headDone_ = false;
};

QString stoppedText()
{
    return QStringLiteral("Avbrutt av %1; testfilene er slettet").arg(signalName(platform::terminationSignal()));
}

// What a run that a signal stopped had done: the bytes it moved in each
// direction with their seconds, and the seconds of the whole run so far.
QString stoppedFigures(const ResultRecord& r, bool writes, bool reads)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    auto seconds = [&loc](double s) { return loc.toString(s, 'f', 3) + QStringLiteral(" s"); };
    QString text = stoppedText() + u'\n';
    if (writes)
        text += QStringLiteral("Skrevet så langt: %1 byte på %2\n").arg(r.bytesWritten).arg(seconds(r.writeSeconds));
    if (reads)
        text += QStringLiteral("Lest så langt: %1 byte på %2\n").arg(r.bytesRead).arg(seconds(r.readSeconds));
    return text + QStringLiteral("Tid så langt: ") + seconds(r.totalSeconds) + u'\n';
}

// The figures of a completed run as text, one a line, in the user's format.
QString figuresText(const ResultRecord& r, const QString& statusText)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // A figure with nothing to say (no check without --verify) is no line.
    return statusText + u'\n' + QString::fromUtf8(writers::text().row(r, {}, loc));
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
    return QStringLiteral("lynmaler-run: kan ikke skrive loggfilen «%1» (feilkode %2)\n")
        .arg(platform::pathText(path))
        .arg(code);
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
    // together, also when a clock is adjusted while they wait. A signal
    // caught at any time before the time came ends the wait.
    if (platform::waitForWallClock(ms))
        return true;
    if (!quiet)
        err(QStringLiteral("Avbrutt av %1 før starttiden; ingenting er målt.\n")
                .arg(signalName(platform::terminationSignal())));
    return false;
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
int runAccessPattern(const RunnerOptions& opt, RowOutput& rows, const QString& target, const QString& fileSystem)
{
    static const ThreadsOnlyIo threadsOnly;
    if (!qEnvironmentVariableIsEmpty("LYNMALER_ACCESS_THREADS"))
        setAccessIo(&threadsOnly);
    if (opt.startAt.isValid() && !waitUntil(opt.startAt, opt.json))
        return exitAborted();
    AccessHooks hooks;
    hooks.stopRequested = [] { return platform::terminationRequested(); };
    // On a terminal each step's text on a line of its own, and while the
    // operations run their share done, rate and time left after it.
    struct Line {
        QString text;
        bool open = false;
        double drawn = -1;
        ProgressRate rate;
    } line;
    if (::isatty(STDERR_FILENO) && !opt.json) {
        hooks.status = [&line](const QString& text) {
            err((line.open ? QStringLiteral("\n") : QString()) + text);
            line = Line{text, true, -1, {}};
        };
        hooks.progress = [&line](int64_t bytes, double seconds, double fraction) {
            const double now = platform::clock().coarseSteadySeconds();
            if (line.drawn >= 0 && now - line.drawn < 0.1)
                return;
            line.drawn = now;
            line.rate.add(seconds, bytes);
            QLocale loc;
            loc.setNumberOptions(QLocale::OmitGroupSeparator);
            err(QStringLiteral("\r\033[K") + line.text + QStringLiteral("  ")
                + QString::number(static_cast<int>(fraction * 100)) + QStringLiteral(" %")
                + line.rate.text(seconds, fraction, loc));
        };
    }
    const QDateTime start = QDateTime::currentDateTime();
    ResultRecord r = runAccess(target, opt.access, hooks);
    if (line.open)
        err(QStringLiteral("\n"));
    r.start = start;
    r.target = target;
    r.fileSystem = fileSystem;
    r.share = platform::describeShare(platform::mountOf(target), target);
    const QStringList notes = accessNotes(r);
    if (r.access.aborted || (platform::terminationRequested() && !r.completed)) {
        r.errorText = stoppedText();
        if (rows)
            rows.row(r, nullptr, true);
        else
            out(stoppedFigures(r, r.access.readPercent < 100, r.access.readPercent > 0));
        return exitAborted();
    }
    if (r.errorCode != 0) {
        err(QStringLiteral("Feil nr.") + QString::number(r.errorCode) + QStringLiteral(", ") + r.errorText + u'\n');
        if (!r.errorDetail.isEmpty())
            err(r.errorDetail + u'\n');
    }
    if (rows) {
        rows.row(r, &notes, false);
    } else if (r.completed) {
        QLocale loc;
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        QString text = QStringLiteral("%1 tilgang: %2 byte blokker, %3 % lesing, %4 %5 × kødybde %6, %7 byte per fil\n")
                           .arg(r.pattern == QLatin1String("sequential") ? QStringLiteral("Sekvensiell")
                                                                          : QStringLiteral("Tilfeldig"))
                           .arg(r.config.BlockBytes)
                           .arg(r.access.readPercent)
                           .arg(r.access.threads)
                           .arg(r.access.threads == 1 ? QStringLiteral("tråd") : QStringLiteral("tråder"))
                           .arg(r.access.queueDepth)
                           .arg(r.access.fileBytes);
        for (const auto& [caption, value] : accessFigures(r, loc))
            text += caption + QStringLiteral(": ") + value + u'\n';
        for (const QString& n : notes)
            text += QStringLiteral("Merk: ") + n + u'\n';
        out(text);
    }
    return r.errorCode != 0 ? kExitIoError : kExitDone;
}

// The sweep's choice in a line: the block size it left in the fields, or
// why there is none.
QString bestBlockText(const SweepResult& sweep)
{
    if (sweep.bestBlockBytes > 0)
        return QStringLiteral("Beste blokkstørrelse: %1").arg(sweep.bestBlockBytes);
    if (sweep.end == SweepResult::End::Failed)
        return QStringLiteral("Beste blokkstørrelse: ingen; blokktesten stoppet ved en feil");
    if (sweep.end == SweepResult::End::Aborted)
        return QStringLiteral("Beste blokkstørrelse: ingen; blokktesten ble avbrutt");
    return QStringLiteral("Beste blokkstørrelse: ingen; ingen blokkstørrelse ble ferdig på under %1 s")
        .arg(Sweeps::kNoBestTime);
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
    RowOutput rows(opt.format);
    if (opt.help) {
        out(runnerHelpText());
        return kExitDone;
    }
    if (opt.version) {
        out(QStringLiteral("lynmaler-run " LYN_VERSION "\n"));
        return kExitDone;
    }
    for (const QString& w : cutValueWarnings(opt))
        err(w + u'\n');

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
        if (rows) {
            const QStringList none;
            rows.row(refused, &none, false);
        }
        return kExitIoError;
    }
    if (folderLock.lockError() != 0)
        err(QStringLiteral("lynmaler-run: ") + folderUnlockableText(target, folderLock.lockError()) + u'\n');
    const QList<platform::MountEntry> mounts = platform::listMounts();
    const QString canonical = platform::canonicalPath(target);
    const int mount = platform::mountIndexFor(mounts, canonical.isEmpty() ? target : canonical);
    const QString driveText = mount >= 0 ? mounts[mount].displayText() : platform::pathText(target);
    if (!opt.pattern.isEmpty())
        return runAccessPattern(opt, rows, target, mount >= 0 ? mounts[mount].fsType : QString());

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
        // A run cut short by a signal says what it had done, and that a
        // signal stopped it.
        if (platform::terminationRequested() && !host.lastRunCompleted()) {
            ResultRecord stopped = host.lastResult();
            stopped.errorText = stoppedText();
            if (rows)
                rows.row(stopped, nullptr, true);
            else
                out(stoppedFigures(stopped, true, stopped.readBack));
            return;
        }
        const ResultRecord& r = host.lastResult();
        const bool completed = r.completed;
        if (r.errorCode != 0) {
            failed = true;
            err(QStringLiteral("Feil nr.") + QString::number(r.errorCode) + QStringLiteral(", ") + r.errorText
                + u'\n');
            // What failed, in which file or folder, and why.
            if (!r.errorDetail.isEmpty())
                err(r.errorDetail + u'\n');
        }
        // Where the figures may describe something other than the storage,
        // as the Detaljer tab warns.
        const QStringList warnings = leftoverWarnings + runWarnings(r);
        if (rows) {
            rows.row(r, &warnings, false);
        } else if (completed) {
            for (const QString& w : runWarnings(r))
                err(QStringLiteral("Advarsel: ") + w + u'\n');
            if (opt.sweep)
                out(QStringLiteral("Blokkstørrelse %1, %2 blokker\n").arg(st.config.BlockBytes)
                        .arg(st.config.BlocksPerFile));
            out(figuresText(r, transferredText(host.lastMeasure())) + (opt.sweep ? QStringLiteral("\n") : QString()));
        }
    });

    if (opt.startAt.isValid() && !waitUntil(opt.startAt, opt.json))
        return exitAborted();

    Sweeps sweeps(st, host);
    SweepResult swept;
    host.runExclusive([&] {
        if (opt.sweep)
            swept = sweeps.sweepBlockSizes();
        else
            host.runOnce();
    });
    const bool aborted = platform::terminationRequested();
    if (opt.sweep && opt.json) {
        // After the runs' objects, the sweep's own: also for a sweep that
        // stopped, with the steps it made.
        QJsonObject o;
        o.insert(QStringLiteral("sweep"), sweepToJson(swept));
        out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + u'\n');
    } else if (opt.sweep && !rows && !aborted) {
        // The sweep's closing text, and the block size it found fastest.
        out(swept.statusText + u'\n' + bestBlockText(swept) + u'\n');
    }

    // The files are gone: the folder goes too, and with it the lock.
    folderLock.release();
    if (opt.ownFolder && !own.remove())
        err(QStringLiteral("Advarsel: mappen «%1» er ikke tom og er ikke slettet\n").arg(platform::pathText(target)));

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
