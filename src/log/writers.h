// SPDX-License-Identifier: MIT
#pragma once
// The formats a run's result is written out in, one writer each over the
// field table: the history's "Eksporter…" and "Kopier", and lynmaler-run's
// standard output, all write through them, so a new format is one row of
// the list in writers.cpp.
//
// A writer gives its bytes in pieces, so that a runner can write each run's
// row as the run ends: what comes before the first row (a header line),
// then each row with its line end. A file of rows is the head and the rows
// one after the other, but for JSON, whose file is one indented array of
// the rows' objects; as rows come (the runner), each is a compact object on
// a line of its own.
//
//   name              suffix  what it writes
//   csv               csv     RFC 4180: the JSON keys as header, numbers with a full stop, CR LF
//   json              json    an array of the rows' objects, indented; as rows come, one object a line
//   spreadsheet-csv   csv     semicolons, decimal comma, CR LF, UTF-8 with a byte-order mark
//   jsonl             jsonl   the results file's lines: one compact object a line
//   tsv               tsv     the text of "Kopier": tabs, numbers in the given locale, LF
//   text              txt     lynmaler-run's figures, one "Caption: value" a line
#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "engine/resultrecord.h"

namespace writers {

// What a row may carry besides its record, in a format that has room for
// it (json; the others leave it out): the run's warnings and whether a
// signal stopped it.
struct RowNotes {
    std::optional<QStringList> warnings;  // "warnings"
    std::optional<bool> stopped;          // "stopped"
};

struct Writer {
    QLatin1StringView name;    // lynmaler-run --format NAME
    QLatin1StringView suffix;  // a file's, without the dot
    // The file type "Eksporter…" offers it as (UTF-8); empty: not offered
    // there.
    const char* filter;
    // What comes before the first row; `locale` is the one numbers are
    // written in where the format takes it (tsv, text).
    QByteArray (*head)(const QLocale& locale);
    // One row, its line end included.
    QByteArray (*row)(const ResultRecord& record, const RowNotes& notes, const QLocale& locale);
    // A file of `rows` where it is not the head and the rows; nullptr
    // where it is.
    QByteArray (*file)(const QList<ResultRecord>& rows, const QLocale& locale) = nullptr;

    // The file type as the dialog shows it.
    QString filterText() const { return QString::fromUtf8(filter); }
    QString nameText() const { return QString::fromLatin1(name); }
};

// Every writer, those "Eksporter…" offers first, in its order.
const QList<Writer>& all();
// The writer of that name, or nullptr.
const Writer* named(QStringView name);
// The names, in the order of all(), joined by `separator`.
QString names(const QString& separator);
// The writers "Eksporter…" offers, in its order; the first is its default.
QList<const Writer*> exportWriters();
// The dialog's filter list: the file types of exportWriters(), ";;" between.
QString exportFilters();

// The writers by what they write.
const Writer& csv();
const Writer& json();
const Writer& spreadsheetCsv();
const Writer& jsonLines();
const Writer& tsv();
const Writer& text();

// A file of `rows` in the writer's format.
QByteArray write(const Writer& writer, const QList<ResultRecord>& rows, const QLocale& locale = QLocale::c());

// Writes the rows into the file at `path` in the writer's format (UTF-8;
// the spreadsheet CSV with a byte-order mark). The user chose the name, so
// a link there is gone through to the file it names. Returns 0 or the
// result code of common::replaceFile.
int exportFile(const QString& path, const QList<ResultRecord>& rows, const Writer& writer);
// The writer "Eksporter…" offers for the name's suffix (any case; the
// first that has it), CSV for any other name.
int exportFile(const QString& path, const QList<ResultRecord>& rows);

}  // namespace writers
