// SPDX-License-Identifier: MIT
#include "engine/resulthistory.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

#include "common/hs_reg.h"
#include "common/safefile.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"

namespace {

// Reads the lines of a results file as its bytes come, a piece at a time,
// into rows. A line that is not a record (the JSON reader also refuses
// bytes that are not UTF-8) goes, with its line end, into `bad`, and the
// first one's number (from 1) into `firstBad`; every other byte, in its
// order, goes to `good` when one is given (the file without the bad
// lines). Empty lines are skipped; CR LF is taken as LF; a byte-order mark
// at the start is skipped.
class JsonLinesReader {
public:
    QList<ResultRecord> rows;
    QByteArray bad;
    int firstBad = 0;
    int badLines = 0;
    qint64 bytes = 0;  // all that came
    common::ByteSink good;

    void feed(QByteArrayView piece)
    {
        bytes += piece.size();
        if (bytes == piece.size() && piece.startsWith("\xEF\xBB\xBF")) {
            giveGood(piece.first(3));
            piece = piece.sliced(3);
        }
        while (!piece.isEmpty()) {
            const qsizetype lf = piece.indexOf('\n');
            if (lf < 0) {
                carry_.append(piece.data(), piece.size());
                return;
            }
            if (carry_.isEmpty()) {
                takeLine(piece.first(lf + 1));
            } else {
                carry_.append(piece.data(), lf + 1);
                takeLine(carry_);
                carry_.clear();
            }
            piece = piece.sliced(lf + 1);
        }
    }
    // The last line, when it has no line end.
    void finish()
    {
        if (!carry_.isEmpty())
            takeLine(carry_);
        carry_.clear();
        rows.squeeze();
    }

private:
    void giveGood(QByteArrayView b)
    {
        if (good && !b.isEmpty())
            good(b);
    }
    void takeLine(QByteArrayView line)
    {
        ++line_;
        QByteArrayView text = line;
        if (text.endsWith('\n'))
            text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.trimmed().isEmpty()) {
            giveGood(line);
            return;
        }
        QJsonParseError err{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &err);
        ResultRecord r;
        if (err.error != QJsonParseError::NoError || !doc.isObject() || !recordFromJson(doc.object(), r)) {
            if (badLines++ == 0)
                firstBad = line_;
            bad.append(line.data(), line.size());
            return;
        }
        giveGood(line);
        rows.append(std::move(r));
    }

    int line_ = 0;
    QByteArray carry_;  // the start of a line whose end has not come yet
};

}  // namespace

QString HistoryLoad::message() const
{
    QString text;
    switch (state) {
    case State::KeptAside:
        text = QStringLiteral("Resultatfilen «%1» kunne ikke leses. Den er lagt til side som «%2», og en ny er startet.")
                   .arg(path, asidePath);
        break;
    case State::LinesKeptAside:
        text = QStringLiteral("I resultatfilen «%1» kunne %2 ikke leses. %3 er lagt til side i «%4»; de andre "
                              "resultatene er beholdt.")
                   .arg(path,
                        badLines == 1 ? QStringLiteral("linje %1").arg(badLine)
                                      : QStringLiteral("%1 linjer (den første er linje %2)").arg(badLines).arg(badLine),
                        badLines == 1 ? QStringLiteral("Den") : QStringLiteral("De"), asidePath);
        break;
    case State::Refused:
        if (notRegular)
            text = QStringLiteral("Resultatfilen «%1» er ikke en vanlig fil, men en lenke, en mappe eller en annen "
                                  "spesiell fil. Den er ikke endret, og nye resultater blir ikke lagret i den.")
                       .arg(path);
        else
            text = QStringLiteral("Resultatfilen «%1» kunne ikke leses (feilkode %2). Den er ikke endret, og nye "
                                  "resultater blir ikke lagret i den.")
                       .arg(path)
                       .arg(code);
        break;
    case State::Rotated:
        text = QStringLiteral("Resultatfilen «%1» er større enn %2 MB. Den er tatt vare på som «%3», og en ny "
                              "resultatfil er startet; de siste resultatene vises fortsatt.")
                   .arg(path)
                   .arg(common::kMaxWholeFileBytes / (1024 * 1024))
                   .arg(asidePath);
        break;
    case State::Read:
    case State::Missing:
        break;
    }
    if (lockMissed) {
        const QString lock = QStringLiteral("Mappen til resultatfilen «%1» kunne ikke låses. Nye resultater legges "
                                            "likevel til på slutten av filen; opprydding i filen venter til mappen "
                                            "kan låses.")
                                 .arg(path);
        text = text.isEmpty() ? lock : text + u'\n' + lock;
    }
    return text;
}

namespace {

// How much of the end of a rotated file is read for the runs shown.
constexpr qint64 kRecentBytes = qint64(4) * 1024 * 1024;

struct FileId {
    bool exists = false;
    bool regular = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
};

FileId fileId(const QString& path)
{
    FileId id;
    struct stat st {};
    if (::lstat(platform::nativePath(path).c_str(), &st) != 0)
        return id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    return id;
}

// The rows in bytes that may begin inside a line: what comes before the
// first line end is skipped unless the bytes are the file's start. Lines
// that are not records are left out.
QList<ResultRecord> rowsIn(const QByteArray& bytes, bool fromStart)
{
    qsizetype at = 0;
    if (!fromStart) {
        at = bytes.indexOf('\n');
        if (at < 0)
            return {};
        ++at;
    }
    JsonLinesReader reader;
    reader.feed(QByteArrayView(bytes).sliced(at));
    reader.finish();
    return std::move(reader.rows);
}

}  // namespace

QString ResultHistory::rotatedName(const QString& path, const QString& date, int n)
{
    QString base = path;
    if (base.endsWith(QStringLiteral(".jsonl")))
        base.chop(6);
    return base + u'-' + date + (n > 1 ? u'-' + QString::number(n) : QString()) + QStringLiteral(".jsonl");
}

void ResultHistory::rotate(const QString& path, int lockWaitMs, HistoryLoad& result, QList<ResultRecord>& rows)
{
    const QString date = platform::fromDateTime(platform::clock().now()).toString(QStringLiteral("yyyy-MM-dd"));
    const common::UpdateLock lock(path, lockWaitMs);
    // Renaming needs no lock against appends (a line being written lands
    // in the kept file), but two copies rotating at once must not both
    // rename: the file is looked at again under the lock.
    result.lockMissed = !lock.held();
    if (fileId(path).size <= common::kMaxWholeFileBytes) {
        result.state = HistoryLoad::State::Read;  // another copy rotated it meanwhile
        QByteArray bytes;
        if (common::readFile(path, bytes, common::Links::Refuse) == 0)
            rows = rowsIn(bytes, true);
        return;
    }
    QString kept;
    const int code = common::moveToFreeName(
        path, [&](int n) { return rotatedName(path, date, n); }, kept);
    if (code != 0) {
        result.state = HistoryLoad::State::Refused;
        result.code = code;
        return;
    }
    result.state = HistoryLoad::State::Rotated;
    result.asidePath = kept;
    QByteArray tail;
    qint64 from = 0;
    if (common::readTail(kept, kRecentBytes, tail, from) == 0)
        rows = rowsIn(tail, from == 0);
}

HistoryLoad ResultHistory::readFile(QList<ResultRecord>& rows)
{
    HistoryLoad result;
    result.path = path_;
    rows.clear();
    const FileId before = fileId(path_);
    if (before.exists && !before.regular) {
        // A link, folder, pipe or device is not the program's to move.
        result.state = HistoryLoad::State::Refused;
        result.code = 5;
        result.notRegular = true;
        return result;
    }
    // Read a piece at a time: the file's bytes are never held whole beside
    // its rows.
    JsonLinesReader first;
    const int code = common::readFileInPieces(
        path_, [&](QByteArrayView piece) { first.feed(piece); }, common::Links::Refuse);
    if (code == 0) {
        first.finish();
        result.state = HistoryLoad::State::Read;
        knownEnd_ = first.bytes;
        if (first.badLines == 0) {
            rows = std::move(first.rows);
            return result;
        }
        // The lines that are not records go aside as they were, and the
        // file is written anew without them: only while the folder is
        // locked, and read again under the lock, so that no other copy
        // adds a line in between. The good lines go straight from the old
        // file into the new one, never held whole.
        const common::UpdateLock lock(path_, lockWaitMs_);
        if (!lock.held()) {
            result.lockMissed = true;
            rows = std::move(first.rows);  // without the bad lines, all the same
            return result;
        }
        first = {};
        JsonLinesReader again;
        bool produced = false;
        auto readAgain = [&] {
            produced = true;
            const int read =
                common::readFileInPieces(path_, [&](QByteArrayView p) { again.feed(p); }, common::Links::Refuse);
            if (read == 0)
                again.finish();
            return read;
        };
        int readCode = 0;
        qint64 goodBytes = 0;
        const int replaced = common::replaceFileWith(path_, [&](const common::ByteSink& write) {
            again.good = [&](QByteArrayView b) {
                goodBytes += b.size();
                return write(b);
            };
            readCode = readAgain();
            if (readCode != 0)
                return readCode;
            if (again.badLines == 0)
                return -1;  // another copy set them aside meanwhile: nothing to change
            // Aside first: the new file takes the old one's place only
            // once the bad lines are kept.
            result.code = common::writeAside(path_, again.bad, result.asidePath);
            return result.code;
        });
        if (!produced) {
            // No new file could be started: the bad lines are kept aside
            // all the same, and set aside again by the next load.
            readCode = readAgain();
            if (readCode == 0 && again.badLines > 0)
                result.code = common::writeAside(path_, again.bad, result.asidePath);
        }
        result.badLines = again.badLines;
        result.badLine = again.firstBad;
        rows = std::move(again.rows);
        knownEnd_ = again.bytes;
        if (readCode != 0) {
            // Read a moment ago, but not now: nothing is changed, and
            // nothing is saved into it.
            result.state = HistoryLoad::State::Refused;
            result.code = readCode;
            rows.clear();
            return result;
        }
        if (result.badLines == 0)
            return result;
        if (result.code != 0) {
            result.state = HistoryLoad::State::Refused;
            rows.clear();
            return result;
        }
        result.state = HistoryLoad::State::LinesKeptAside;
        // Without the lines kept aside; if that could not be written now,
        // the next load sets them aside again.
        if (produced && replaced == 0)
            knownEnd_ = goodBytes;
        return result;
    }
    if (code == 2 || code == 3) {
        result.state = HistoryLoad::State::Missing;
        return result;
    }
    if (code == common::kFileTooLarge) {
        // Grown past what is read whole: kept whole under a dated name.
        rotate(path_, lockWaitMs_, result, rows);
        knownEnd_ = result.state == HistoryLoad::State::Read ? fileId(path_).size : 0;
        return result;
    }
    // Not readable: the regular file is moved aside whole.
    const int aside = common::moveAside(path_, result.asidePath);
    if (aside == 0) {
        result.state = HistoryLoad::State::KeptAside;
        result.code = code;
    } else {
        result.state = HistoryLoad::State::Refused;
        result.code = code != 0 ? code : aside;
    }
    return result;
}

HistoryLoad ResultHistory::load(const QString& path)
{
    path_ = path;
    problem_ = {};
    unsavedCount_ = 0;
    refusedCode_ = 0;
    knownEnd_ = 0;
    QList<ResultRecord> rows;
    const HistoryLoad result = readFile(rows);
    records_ = std::move(rows);
    if (result.state == HistoryLoad::State::Refused)
        refusedCode_ = result.code;
    const FileId id = fileId(path_);
    device_ = id.device;
    inode_ = id.inode;
    if (!id.exists)
        knownEnd_ = 0;
    return result;
}

void ResultHistory::add(const ResultRecord& record)
{
    records_.append(record);
    ++unsavedCount_;
}

int ResultHistory::append(const ResultRecord& record)
{
    add(record);
    return save();
}

int ResultHistory::saveUnsaved() { return save(); }

int ResultHistory::save()
{
    PendingSave pending = beginSave();
    writeSave(pending);
    return endSave(pending);
}

ResultHistory::PendingSave ResultHistory::beginSave() const
{
    PendingSave p;
    p.path = path_;
    p.rows = unsavedCount_;
    if (unsavedCount_ > 0)
        p.lines = toJsonLines(records_.sliced(records_.size() - unsavedCount_));
    p.refusedCode = refusedCode_;
    p.lockWaitMs = lockWaitMs_;
    p.device = device_;
    p.inode = inode_;
    p.knownEnd = knownEnd_;
    return p;
}

void ResultHistory::writeSave(PendingSave& p)
{
    p.problem.path = p.path;
    if (p.rows == 0)
        return;
    if (p.refusedCode != 0) {
        // What could not be used is never added to; once it is gone, a new
        // file is started.
        if (fileId(p.path).exists) {
            p.code = p.refusedCode;
            return;
        }
        p.knownEnd = 0;
    }
    if (fileId(p.path).size > common::kMaxWholeFileBytes) {
        // Grown past the limit meanwhile (by this copy or others): kept
        // under its dated name, and the rows go to a new file.
        QList<ResultRecord> recent;
        rotate(p.path, p.lockWaitMs, p.problem, recent);
        if (p.problem.state == HistoryLoad::State::Refused)
            p.problem.state = HistoryLoad::State::Read;  // not renamed: the rows go to its end
        else
            p.knownEnd = 0;
    }
    // Shared: other copies append at the same time; only a change of the
    // whole file (bad lines set aside on loading) waits for them.
    const common::UpdateLock lock(p.path, p.lockWaitMs, common::UpdateLock::Mode::Shared);
    if (!lock.held())
        p.problem.lockMissed = true;
    common::AppendFile file;
    p.code = file.open(p.path);
    if (p.code != 0)
        return;
    const QByteArray tail = file.tail(65536);
    qint64 at = 0;
    p.code = file.append(common::linesToAppend(tail, p.lines, "\n"), &at);
    if (p.code == 0 && p.takeOthers) {
        // What others added since this history last read the file comes
        // before these rows.
        const qint64 from = file.device() == p.device && file.inode() == p.inode ? p.knownEnd : 0;
        if (at > from && at - from <= common::kMaxWholeFileBytes)
            p.others = rowsIn(file.read(from, at), true);
    }
    p.device = file.device();
    p.inode = file.inode();
    p.end = file.size();
    const int closed = file.close();
    if (p.code == 0)
        p.code = closed;
}

int ResultHistory::appendTo(const QString& path, const ResultRecord& record)
{
    PendingSave p;
    p.path = path;
    p.rows = 1;
    p.lines = toJsonLines({record});
    p.takeOthers = false;
    writeSave(p);
    return p.code;
}

int ResultHistory::endSave(PendingSave& p)
{
    if (p.problem.isProblem())
        problem_ = p.problem;
    if (p.rows == 0 || p.code != 0)
        return p.code;  // the rows stay unsaved; the next save writes them after what is there then
    // Rows added while the file was written stay unsaved for the next save.
    const qsizetype at = records_.size() - unsavedCount_;
    records_.insert(at, p.others.size(), ResultRecord{});
    std::move(p.others.begin(), p.others.end(), records_.begin() + at);
    unsavedCount_ -= p.rows;
    refusedCode_ = 0;
    device_ = p.device;
    inode_ = p.inode;
    knownEnd_ = p.end;
    return 0;
}

HistoryLoad ResultHistory::takeProblem()
{
    HistoryLoad p = problem_;
    problem_ = {};
    return p;
}

QString ResultHistory::defaultPath()
{
    return norvaldepath(QStringLiteral("data")) + QStringLiteral("Lynmaler-resultater.jsonl");
}

QByteArray ResultHistory::toJsonLines(const QList<ResultRecord>& rows)
{
    QByteArray out;
    for (const ResultRecord& r : rows) {
        out += QJsonDocument(recordToJson(r)).toJson(QJsonDocument::Compact);
        out += '\n';
    }
    return out;
}
