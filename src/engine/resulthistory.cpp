// SPDX-License-Identifier: MIT
#include "engine/resulthistory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "common/hs_reg.h"
#include "common/safefile.h"
#include "platform/clock.h"
#include "platform/dosresult.h"

namespace {

// The keys of a record, in the order of the exports' columns.
const QStringList& columnKeys()
{
    static const QStringList keys = {
        QStringLiteral("target"),         QStringLiteral("file_system"),     QStringLiteral("files"),
        QStringLiteral("blocks"),         QStringLiteral("block_size"),      QStringLiteral("rounds"),
        QStringLiteral("read_back"),      QStringLiteral("random_data"),     QStringLiteral("uncached"),
        QStringLiteral("kb_per_s"),       QStringLiteral("write_mb_per_s"),  QStringLiteral("read_mb_per_s"),
        QStringLiteral("file_op_seconds"), QStringLiteral("total_seconds"),  QStringLiteral("start"),
        QStringLiteral("error_code"),     QStringLiteral("error"),
    };
    return keys;
}

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// "2024-05-01T12:00:00.123+02:00": the wall-clock time where the run was
// made and its offset from UTC. A time read back from the file keeps the
// offset it was written with.
QString isoLocalTime(const QDateTime& t)
{
    if (!t.isValid())
        return {};
    const int offset = t.offsetFromUtc();
    const QDateTime wall = t.toUTC().addSecs(offset);
    const int minutes = std::abs(offset) / 60;
    return wall.date().toString(Qt::ISODate) + u'T' + wall.time().toString(Qt::ISODateWithMs) +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool readInt(const QJsonObject& o, const QString& key, int32_t& out)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(d);
    return true;
}

bool readDouble(const QJsonObject& o, const QString& key, double& out)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

bool readBool(const QJsonObject& o, const QString& key, bool& out)
{
    const QJsonValue v = o.value(key);
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

bool readString(const QJsonObject& o, const QString& key, QString& out)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// The fields of a row as text, in the order of columnKeys(); numbers with
// `locale`'s decimal separator and no grouping.
QStringList fieldTexts(const ResultRecord& r, const QLocale& locale)
{
    const auto whole = [&](int32_t v) { return locale.toString(v); };
    const auto real = [&](double v) { return locale.toString(finiteOrZero(v), 'f', QLocale::FloatingPointShortest); };
    const auto yesNo = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return {
        r.target,
        r.fileSystem,
        whole(r.config.FileCount),
        whole(r.config.BlocksPerFile),
        whole(r.config.BlockBytes),
        whole(r.config.RepeatCount),
        yesNo(r.readBack),
        yesNo(r.options.randomData),
        yesNo(r.options.uncached),
        whole(r.rateKBs),
        real(r.writeMBs),
        real(r.readMBs),
        real(r.fileOpSeconds),
        real(r.totalSeconds),
        isoLocalTime(r.start),
        r.errorCode != 0 ? whole(r.errorCode) : QString(),
        r.errorText,
    };
}

QLocale plainLocale(QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString tsvField(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Renames `from` to `to` unless `to` exists. 0, EEXIST or another errno.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name, then the old one goes.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

// Moves a regular file at `path` aside under a name not taken yet. Returns
// 0 and the new name, or a DOS result code (5 for anything but a regular
// file: a link is never renamed in its target's place).
int keepAside(const QString& path, QString& aside)
{
    const std::string from = native(path);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return platform::dosCodeFromErrno(errno, from, platform::IoDirection::Write);
    if (!S_ISREG(st.st_mode))
        return 5;
    const QString stamp = platform::fromDateTime(platform::clock().now()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".skadet-") + stamp;
    for (int n = 1; n <= 100; ++n) {
        const QString candidate = n == 1 ? base : base + u'-' + QString::number(n);
        const int err = renameNoReplace(from, native(candidate));
        if (err == 0) {
            aside = candidate;
            return 0;
        }
        if (err != EEXIST)
            return platform::dosCodeFromErrno(err, from, platform::IoDirection::Write);
    }
    return platform::dosCodeFromErrno(EEXIST, from, platform::IoDirection::Write);
}

// The rows of the file's bytes; false and the first bad line (from 1) when
// a line is not a record (the JSON reader also refuses bytes that are not
// UTF-8). Empty lines are skipped; CR LF is taken as LF; a byte-order mark
// at the start is skipped.
bool parseJsonLines(const QByteArray& bytes, QList<ResultRecord>& rows, int& badLine)
{
    QList<ResultRecord> out;
    out.reserve(bytes.count('\n') + 1);
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int line = 1; at < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        QByteArrayView text(bytes.constData() + at, end - at);
        at = end + 1;
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.trimmed().isEmpty())
            continue;
        QJsonParseError err{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &err);
        ResultRecord r;
        if (err.error != QJsonParseError::NoError || !doc.isObject() || !recordFromJson(doc.object(), r)) {
            badLine = line;
            return false;
        }
        out.append(std::move(r));
    }
    rows = std::move(out);
    return true;
}

}  // namespace

QJsonObject recordToJson(const ResultRecord& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("target"), r.target);
    o.insert(QStringLiteral("file_system"), r.fileSystem);
    o.insert(QStringLiteral("files"), r.config.FileCount);
    o.insert(QStringLiteral("blocks"), r.config.BlocksPerFile);
    o.insert(QStringLiteral("block_size"), r.config.BlockBytes);
    o.insert(QStringLiteral("rounds"), r.config.RepeatCount);
    o.insert(QStringLiteral("read_back"), r.readBack);
    o.insert(QStringLiteral("random_data"), r.options.randomData);
    o.insert(QStringLiteral("uncached"), r.options.uncached);
    o.insert(QStringLiteral("kb_per_s"), r.rateKBs);
    // JSON has no NaN or infinity; Qt would write null, which no reader
    // takes as a number.
    o.insert(QStringLiteral("write_mb_per_s"), finiteOrZero(r.writeMBs));
    o.insert(QStringLiteral("read_mb_per_s"), finiteOrZero(r.readMBs));
    o.insert(QStringLiteral("file_op_seconds"), finiteOrZero(r.fileOpSeconds));
    o.insert(QStringLiteral("total_seconds"), finiteOrZero(r.totalSeconds));
    o.insert(QStringLiteral("start"), r.start.isValid() ? QJsonValue(isoLocalTime(r.start)) : QJsonValue());
    o.insert(QStringLiteral("error_code"), r.errorCode != 0 ? QJsonValue(r.errorCode) : QJsonValue());
    o.insert(QStringLiteral("error"), !r.errorText.isEmpty() ? QJsonValue(r.errorText) : QJsonValue());
    return o;
}

bool recordFromJson(const QJsonObject& o, ResultRecord& out)
{
    ResultRecord r;
    if (!readString(o, QStringLiteral("target"), r.target) ||
        !readString(o, QStringLiteral("file_system"), r.fileSystem) ||
        !readInt(o, QStringLiteral("files"), r.config.FileCount) ||
        !readInt(o, QStringLiteral("blocks"), r.config.BlocksPerFile) ||
        !readInt(o, QStringLiteral("block_size"), r.config.BlockBytes) ||
        !readInt(o, QStringLiteral("rounds"), r.config.RepeatCount) ||
        !readBool(o, QStringLiteral("read_back"), r.readBack) ||
        !readBool(o, QStringLiteral("random_data"), r.options.randomData) ||
        !readBool(o, QStringLiteral("uncached"), r.options.uncached) ||
        !readInt(o, QStringLiteral("kb_per_s"), r.rateKBs) ||
        !readDouble(o, QStringLiteral("write_mb_per_s"), r.writeMBs) ||
        !readDouble(o, QStringLiteral("read_mb_per_s"), r.readMBs) ||
        !readDouble(o, QStringLiteral("file_op_seconds"), r.fileOpSeconds) ||
        !readDouble(o, QStringLiteral("total_seconds"), r.totalSeconds))
        return false;

    const QJsonValue start = o.value(QStringLiteral("start"));
    if (start.isString()) {
        r.start = QDateTime::fromString(start.toString(), Qt::ISODateWithMs);
        // Kept with the offset it has: converting every row to the local
        // time zone would cost more than the rest of reading it.
        if (!r.start.isValid())
            return false;
    } else if (!start.isNull()) {
        return false;  // also when missing: an absent key is undefined, not null
    }

    const QJsonValue code = o.value(QStringLiteral("error_code"));
    if (!code.isNull() && !readInt(o, QStringLiteral("error_code"), r.errorCode))
        return false;
    const QJsonValue error = o.value(QStringLiteral("error"));
    if (!error.isNull() && !readString(o, QStringLiteral("error"), r.errorText))
        return false;

    out = std::move(r);
    return true;
}

QString HistoryLoad::message() const
{
    switch (state) {
    case State::KeptAside:
        return QStringLiteral("Resultatfilen «%1» kunne ikke leses. Den er lagt til side som «%2», og en ny er startet.")
            .arg(path, asidePath);
    case State::Refused:
        return QStringLiteral(
                   "Resultatfilen «%1» kunne ikke leses (feilkode %2). Den er ikke endret, og nye resultater blir "
                   "ikke lagret i den.")
            .arg(path)
            .arg(code);
    case State::Read:
    case State::Missing:
        break;
    }
    return {};
}

HistoryLoad ResultHistory::readFile(QList<ResultRecord>& rows, QByteArray& bytes, bool knownBytes) const
{
    HistoryLoad result;
    result.path = path_;
    const int code = common::readFile(path_, bytes, common::Links::Refuse);
    if (code == 0 && knownBytes && bytes == saved_) {
        result.state = HistoryLoad::State::Read;  // as this history last wrote it: rows are known
        return result;
    }
    rows.clear();
    if (code == 0 && parseJsonLines(bytes, rows, result.badLine)) {
        result.state = HistoryLoad::State::Read;
        return result;
    }
    bytes.clear();
    if (code == 2 || code == 3) {
        result.state = HistoryLoad::State::Missing;
        return result;
    }
    // Not usable. A regular file is moved aside whole; anything else (a
    // link, folder, pipe, device) is not the program's to move.
    const int aside = keepAside(path_, result.asidePath);
    if (aside == 0) {
        result.state = HistoryLoad::State::KeptAside;
        result.code = code;
    } else {
        result.state = HistoryLoad::State::Refused;
        result.code = code != 0 ? code : aside;
        result.badLine = 0;
    }
    return result;
}

HistoryLoad ResultHistory::load(const QString& path)
{
    path_ = path;
    problem_ = {};
    unsavedLines_.clear();
    unsavedCount_ = 0;
    QList<ResultRecord> rows;
    const HistoryLoad result = readFile(rows, saved_, false);
    records_ = std::move(rows);
    return result;
}

int ResultHistory::append(const ResultRecord& record)
{
    const QByteArray line = toJsonLines({record});
    const common::UpdateLock lock(path_);
    QList<ResultRecord> rows;
    QByteArray onDisk;
    const HistoryLoad now = readFile(rows, onDisk, true);
    QByteArray data;
    switch (now.state) {
    case HistoryLoad::State::Read:
        if (onDisk != saved_) {
            // Changed by someone else, another copy of the program adding
            // its rows perhaps: those rows are the history's from now on.
            rows.append(records_.mid(records_.size() - unsavedCount_));
            records_ = std::move(rows);
        }
        data = onDisk;
        if (!data.isEmpty() && !data.endsWith('\n'))
            data += '\n';
        break;
    case HistoryLoad::State::KeptAside:
        problem_ = now;  // unusable meanwhile: set aside, the rows of the history go to a new file
        [[fallthrough]];
    case HistoryLoad::State::Missing:
        // Written anew with all that the history holds.
        data = toJsonLines(records_.first(records_.size() - unsavedCount_));
        break;
    case HistoryLoad::State::Refused:
        records_.append(record);
        unsavedLines_ += line;
        ++unsavedCount_;
        return now.code;
    }
    data += unsavedLines_ + line;
    records_.append(record);
    const int code = common::replaceFile(path_, data, common::Links::Refuse);
    if (code != 0) {
        saved_ = now.state == HistoryLoad::State::Read ? onDisk : QByteArray();
        unsavedLines_ += line;
        ++unsavedCount_;
        return code;
    }
    saved_ = std::move(data);
    unsavedLines_.clear();
    unsavedCount_ = 0;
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

QString ResultHistory::exportCsv(const QList<ResultRecord>& rows)
{
    const QLocale c = plainLocale(QLocale::c());
    QString out = columnKeys().join(u',') + QStringLiteral("\r\n");
    for (const ResultRecord& r : rows) {
        QStringList fields = fieldTexts(r, c);
        for (QString& f : fields)
            f = csvField(f);
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

QByteArray ResultHistory::exportJson(const QList<ResultRecord>& rows)
{
    QJsonArray array;
    for (const ResultRecord& r : rows)
        array.append(recordToJson(r));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

int ResultHistory::exportFile(const QString& path, const QList<ResultRecord>& rows)
{
    const QByteArray data = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? exportJson(rows)
                                                                                          : exportCsv(rows).toUtf8();
    return common::replaceFile(path, data, common::Links::Follow);
}

QString ResultHistory::tsvRows(const QList<ResultRecord>& rows, const QLocale& locale)
{
    const QLocale plain = plainLocale(locale);
    QString out = columnKeys().join(u'\t') + u'\n';
    for (const ResultRecord& r : rows) {
        QStringList fields = fieldTexts(r, plain);
        for (QString& f : fields)
            f = tsvField(f);
        out += fields.join(u'\t') + u'\n';
    }
    return out;
}
