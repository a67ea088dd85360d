// SPDX-License-Identifier: MIT
#include "engine/resulthistory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <cstdint>

#include "common/hs_reg.h"
#include "common/safefile.h"

namespace {

// The keys of a record, in the order of the exports' columns.
QStringList columnKeys()
{
    QStringList keys;
    for (const ResultField& f : resultFields())
        keys << QLatin1StringView(f.key);
    return keys;
}

// The fields of a row as text, in the order of columnKeys().
QStringList fieldTexts(const ResultRecord& r, const QLocale& locale)
{
    QStringList out;
    for (const ResultField& f : resultFields())
        out << fieldText(f, r, locale);
    return out;
}

QLocale plainLocale(QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString csvField(const QString& text, QChar separator = u',')
{
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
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

// The rows of the file's bytes. A line that is not a record (the JSON
// reader also refuses bytes that are not UTF-8) goes, with its line end,
// into `bad`, and the first one's number (from 1) into `firstBad`; `good`
// is the bytes without them. Empty lines are skipped; CR LF is taken as LF;
// a byte-order mark at the start is skipped.
int parseJsonLines(const QByteArray& bytes, QList<ResultRecord>& rows, QByteArray& good, QByteArray& bad,
                   int& firstBad)
{
    QList<ResultRecord> out;
    out.reserve(bytes.count('\n') + 1);
    int badLines = 0;
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    good = bytes.first(at);
    bad.clear();
    for (int line = 1; at < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView whole(bytes.constData() + at, end - at);
        at = end;
        QByteArrayView text = whole;
        if (text.endsWith('\n'))
            text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.trimmed().isEmpty()) {
            good += whole;
            continue;
        }
        QJsonParseError err{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &err);
        ResultRecord r;
        if (err.error != QJsonParseError::NoError || !doc.isObject() || !recordFromJson(doc.object(), r)) {
            if (badLines++ == 0)
                firstBad = line;
            bad += whole;
            continue;
        }
        good += whole;
        out.append(std::move(r));
    }
    rows = std::move(out);
    return badLines;
}

}  // namespace

QString HistoryLoad::message() const
{
    switch (state) {
    case State::KeptAside:
        return QStringLiteral("Resultatfilen «%1» kunne ikke leses. Den er lagt til side som «%2», og en ny er startet.")
            .arg(path, asidePath);
    case State::LinesKeptAside:
        return QStringLiteral("I resultatfilen «%1» kunne %2 ikke leses. %3 er lagt til side i «%4»; de andre "
                              "resultatene er beholdt.")
            .arg(path,
                 badLines == 1 ? QStringLiteral("linje %1").arg(badLine)
                               : QStringLiteral("%1 linjer (den første er linje %2)").arg(badLines).arg(badLine),
                 badLines == 1 ? QStringLiteral("Den") : QStringLiteral("De"), asidePath);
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
    if (code == 0) {
        QByteArray good, bad;
        result.badLines = parseJsonLines(bytes, rows, good, bad, result.badLine);
        if (result.badLines == 0) {
            result.state = HistoryLoad::State::Read;
            return result;
        }
        // The lines that are not records go aside as they were; the others
        // stay the history.
        result.code = common::writeAside(path_, bad, result.asidePath);
        result.state = result.code == 0 ? HistoryLoad::State::LinesKeptAside : HistoryLoad::State::Refused;
        if (result.code == 0)
            bytes = std::move(good);
        return result;
    }
    bytes.clear();
    if (code == 2 || code == 3) {
        result.state = HistoryLoad::State::Missing;
        return result;
    }
    // Not readable. A regular file is moved aside whole; anything else (a
    // link, folder, pipe, device) is not the program's to move.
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
    unsavedLines_.clear();
    unsavedCount_ = 0;
    QList<ResultRecord> rows;
    const common::UpdateLock lock(path_);
    HistoryLoad result = readFile(rows, saved_, false);
    records_ = std::move(rows);
    if (result.state == HistoryLoad::State::LinesKeptAside) {
        // Without the lines kept aside; if that cannot be written now, the
        // next save writes it.
        if (common::replaceFile(path_, saved_, common::Links::Refuse) != 0)
            saved_.clear();
    }
    if (result.state == HistoryLoad::State::Refused)
        saved_.clear();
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
    case HistoryLoad::State::LinesKeptAside:
        problem_ = now;
        [[fallthrough]];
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
        saved_ = now.state == HistoryLoad::State::Read ? onDisk : QByteArray();  // kept-aside lines: written next time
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

QByteArray ResultHistory::exportSpreadsheetCsv(const QList<ResultRecord>& rows)
{
    const QLocale comma = plainLocale(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    QString out = columnKeys().join(u';') + QStringLiteral("\r\n");
    for (const ResultRecord& r : rows) {
        QStringList fields = fieldTexts(r, comma);
        for (QString& f : fields)
            f = csvField(f, u';');
        out += fields.join(u';') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray ResultHistory::exportJson(const QList<ResultRecord>& rows)
{
    QJsonArray array;
    for (const ResultRecord& r : rows)
        array.append(recordToJson(r));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

int ResultHistory::exportFile(const QString& path, const QList<ResultRecord>& rows, ExportFormat format)
{
    QByteArray data;
    switch (format) {
    case ExportFormat::Csv: data = exportCsv(rows).toUtf8(); break;
    case ExportFormat::Json: data = exportJson(rows); break;
    case ExportFormat::SpreadsheetCsv: data = exportSpreadsheetCsv(rows); break;
    }
    return common::replaceFile(path, data, common::Links::Follow);
}

int ResultHistory::exportFile(const QString& path, const QList<ResultRecord>& rows)
{
    return exportFile(path, rows,
                      path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? ExportFormat::Json
                                                                                   : ExportFormat::Csv);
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
