// SPDX-License-Identifier: MIT
#include "log/writers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/safefile.h"
#include "engine/latencytext.h"
#include "engine/resultfields.h"
#include "engine/resulthistory.h"

namespace writers {

namespace {

QLocale plainLocale(QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The keys of a record, in the order of the columns, as a header line.
QByteArray headerLine(QChar separator, const char* lineEnd)
{
    QStringList keys;
    for (const ResultField& f : resultFields())
        keys << QLatin1StringView(f.key);
    return keys.join(separator).toUtf8() + lineEnd;
}

// The fields of a row as text, in the order of the header.
QStringList fieldTexts(const ResultRecord& r, const QLocale& locale)
{
    QStringList out;
    for (const ResultField& f : resultFields())
        out << fieldText(f, r, locale);
    return out;
}

QString csvField(const QString& text, QChar separator)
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

QByteArray csvRow(const ResultRecord& r, const QLocale& locale, QChar separator)
{
    QStringList fields = fieldTexts(r, locale);
    for (QString& f : fields)
        f = csvField(f, separator);
    return fields.join(separator).toUtf8() + "\r\n";
}

// CSV (RFC 4180): a header line of the JSON keys in their order, then one
// line per row; lines end in CR LF; a text field is quoted when it holds a
// comma, a quote or a line break, its quotes doubled. Numbers are written
// with a full stop as decimal separator and without exponent, whatever
// the locale; yes/no as true/false; no error as an empty field.
QByteArray csvHead(const QLocale&) { return headerLine(u',', "\r\n"); }
QByteArray csvRowOf(const ResultRecord& r, const RowNotes&, const QLocale&)
{
    return csvRow(r, plainLocale(QLocale::c()), u',');
}

// CSV as a Norwegian spreadsheet opens it in columns: fields separated by
// semicolons (quoted when they hold one, a quote or a line break), numbers
// with a decimal comma and without grouping, lines ending in CR LF, UTF-8
// with a byte-order mark.
QByteArray sheetHead(const QLocale&) { return QByteArray("\xEF\xBB\xBF") + headerLine(u';', "\r\n"); }
QByteArray sheetRow(const ResultRecord& r, const RowNotes&, const QLocale&)
{
    return csvRow(r, plainLocale(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)), u';');
}

// Tab-separated text to paste into a spreadsheet: the header line once,
// then one line per row, each line ending in LF. Tabs and line breaks
// inside a field become spaces; nothing is quoted. Numbers use the decimal
// separator of the locale, without grouping, so that a spreadsheet in that
// locale takes them as numbers.
QByteArray tsvHead(const QLocale&) { return headerLine(u'\t', "\n"); }
QByteArray tsvRow(const ResultRecord& r, const RowNotes&, const QLocale& locale)
{
    QStringList fields = fieldTexts(r, plainLocale(locale));
    for (QString& f : fields)
        f = tsvField(f);
    return fields.join(u'\t').toUtf8() + '\n';
}

QByteArray noHead(const QLocale&) { return {}; }

// One compact object a line, as the results file keeps its rows.
QByteArray jsonLinesRow(const ResultRecord& r, const RowNotes&, const QLocale&)
{
    return ResultHistory::toJsonLines({r});
}

// As rows come: the record's object with its notes, compact, on a line of
// its own.
QByteArray jsonRow(const ResultRecord& r, const RowNotes& notes, const QLocale&)
{
    QJsonObject o = recordToJson(r);
    if (notes.warnings)
        o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(*notes.warnings));
    if (notes.stopped)
        o.insert(QStringLiteral("stopped"), *notes.stopped);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// A file: one array of the rows' objects, indented.
QByteArray jsonFile(const QList<ResultRecord>& rows, const QLocale&)
{
    QJsonArray array;
    for (const ResultRecord& r : rows)
        array.append(recordToJson(r));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// The figures of a run, one "Caption: value" a line in the locale, as
// lynmaler-run writes them, then the latency table where the run timed
// its operations. A figure with nothing to say is no line.
QByteArray textRow(const ResultRecord& r, const RowNotes&, const QLocale& locale)
{
    const QLocale loc = plainLocale(locale);
    QString text;
    for (const ResultField* f : figureFields()) {
        if (!f->onTerminal)
            continue;
        if (const QString value = f->figureText(r, loc, FigureStyle::Terminal); !value.isEmpty())
            text += f->figure + QStringLiteral(": ") + value + u'\n';
    }
    return (text + latencyTerminalText(r.latency, loc)).toUtf8();
}

// Rows of text with an empty line between them.
QByteArray textFile(const QList<ResultRecord>& rows, const QLocale& locale)
{
    QByteArray out;
    for (const ResultRecord& r : rows) {
        if (!out.isEmpty())
            out += '\n';
        out += textRow(r, {}, locale);
    }
    return out;
}

}  // namespace

const QList<Writer>& all()
{
    // Those with a file type are offered by "Eksporter…", in this order.
    static const QList<Writer> list{
        {QLatin1StringView("csv"), QLatin1StringView("csv"), "CSV (*.csv)", csvHead, csvRowOf, nullptr},
        {QLatin1StringView("json"), QLatin1StringView("json"), "JSON (*.json)", noHead, jsonRow, jsonFile},
        {QLatin1StringView("spreadsheet-csv"), QLatin1StringView("csv"),
         "CSV for regneark (semikolon, desimalkomma) (*.csv)", sheetHead, sheetRow, nullptr},
        {QLatin1StringView("jsonl"), QLatin1StringView("jsonl"), "", noHead, jsonLinesRow, nullptr},
        {QLatin1StringView("tsv"), QLatin1StringView("tsv"), "", tsvHead, tsvRow, nullptr},
        {QLatin1StringView("text"), QLatin1StringView("txt"), "", noHead, textRow, textFile},
    };
    return list;
}

const Writer* named(QStringView name)
{
    for (const Writer& w : all())
        if (name == w.name)
            return &w;
    return nullptr;
}

QString names(const QString& separator)
{
    QStringList out;
    for (const Writer& w : all())
        out << w.nameText();
    return out.join(separator);
}

QList<const Writer*> exportWriters()
{
    QList<const Writer*> out;
    for (const Writer& w : all())
        if (w.filter && *w.filter)
            out << &w;
    return out;
}

QString exportFilters()
{
    QStringList out;
    for (const Writer* w : exportWriters())
        out << w->filterText();
    return out.join(QStringLiteral(";;"));
}

namespace {
const Writer& must(const char* name)
{
    const Writer* w = named(QString::fromLatin1(name));
    Q_ASSERT(w);
    return *w;
}
}  // namespace

const Writer& csv()
{
    static const Writer& w = must("csv");
    return w;
}
const Writer& json()
{
    static const Writer& w = must("json");
    return w;
}
const Writer& spreadsheetCsv()
{
    static const Writer& w = must("spreadsheet-csv");
    return w;
}
const Writer& jsonLines()
{
    static const Writer& w = must("jsonl");
    return w;
}
const Writer& tsv()
{
    static const Writer& w = must("tsv");
    return w;
}
const Writer& text()
{
    static const Writer& w = must("text");
    return w;
}

QByteArray write(const Writer& writer, const QList<ResultRecord>& rows, const QLocale& locale)
{
    if (writer.file)
        return writer.file(rows, locale);
    QByteArray out = writer.head(locale);
    for (const ResultRecord& r : rows)
        out += writer.row(r, {}, locale);
    return out;
}

int exportFile(const QString& path, const QList<ResultRecord>& rows, const Writer& writer)
{
    return common::replaceFile(path, write(writer, rows), common::Links::Follow);
}

int exportFile(const QString& path, const QList<ResultRecord>& rows)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const Writer* w : exportWriters())
        if (suffix.compare(w->suffix, Qt::CaseInsensitive) == 0)
            return exportFile(path, rows, *w);
    return exportFile(path, rows, csv());
}

}  // namespace writers
