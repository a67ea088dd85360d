// SPDX-License-Identifier: MIT
#pragma once
// The results history: every run's ResultRecord, kept across restarts in a
// results file of JSON Lines (one JSON object a line, UTF-8, LF), and the
// exports of its rows as CSV, JSON and tab-separated text.
//
// The file is always written whole through common::replaceFile, so a
// failure or a kill at any point leaves the old file as it was and no line
// is ever half written. Before each write the file is read again, so that
// rows another copy of the program added meanwhile are kept.
//
// Each line carries the format version it was written in ("format"; none
// is version 1), so that a line written before a field existed loads with
// that field's default. A line that cannot be read is moved, byte for
// byte, into "<name>.skadet-<yyyyMMdd-HHmmss>" (a name that is not taken)
// and the other lines stay. A results file that cannot be read at all is
// never written over: a regular file is renamed aside to such a name and a
// new history is started; a link, folder, pipe or device of that name is
// left alone and nothing is saved until it is gone.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QString>

#include "engine/resultfields.h"
#include "engine/resultrecord.h"

// What became of the results file on reading it.
struct HistoryLoad {
    enum class State {
        Read,       // read and parsed (also an empty file)
        Missing,    // not there: an empty history
        KeptAside,  // could not be read; renamed to asidePath
        LinesKeptAside,  // read, but `badLines` lines were not records: moved to asidePath
        Refused,    // could not be used and was left where it is (code)
    };
    State state = State::Missing;
    int code = 0;         // Refused: the result code; KeptAside: the read's code
    QString path;         // the results file
    QString asidePath;    // KeptAside, LinesKeptAside: where the file or its bad lines went
    int badLine = 0;      // LinesKeptAside: the first bad line, counting from 1
    int badLines = 0;     // LinesKeptAside: how many

    // True when the user should be told.
    bool isProblem() const { return state != State::Read && state != State::Missing; }
    // The text for the user; empty when there is nothing to tell.
    QString message() const;
};

class ResultHistory {
public:
    // Reads the results file at `path`; the history then holds its rows,
    // or none when the file is missing or could not be used.
    HistoryLoad load(const QString& path);

    // Adds a row and saves the file. Returns 0 or the result code of the
    // save; on failure the row stays in the history and is saved with the
    // next one. A file that was changed meanwhile is read first: its rows
    // are the history's from then on (if it cannot be used, it is kept
    // aside or left alone as by load, and that outcome is given by
    // takeProblem()). A file as this history last wrote it is not parsed
    // again, and only the new line is made: the cost of a save is reading
    // and writing the bytes.
    int append(const ResultRecord& record);

    // What the last append found about the file, if anything to tell;
    // cleared by reading it.
    HistoryLoad takeProblem();

    const QList<ResultRecord>& records() const { return records_; }
    QString path() const { return path_; }

    // The results file in the program's data folder.
    static QString defaultPath();

    // The file's bytes for `rows`: one compact JSON object per line.
    static QByteArray toJsonLines(const QList<ResultRecord>& rows);

    // CSV (RFC 4180): a header line of the JSON keys in their order, then
    // one line per row; lines end in CR LF; a text field is quoted when it
    // holds a comma, a quote or a line break, its quotes doubled. Numbers
    // are written with a full stop as decimal separator and without
    // exponent, whatever the locale; yes/no as true/false; no error as an
    // empty field.
    static QString exportCsv(const QList<ResultRecord>& rows);
    // CSV as a Norwegian spreadsheet opens it in columns: fields separated
    // by semicolons (quoted when they hold one, a quote or a line break),
    // numbers with a decimal comma and without grouping, lines ending in
    // CR LF, UTF-8 with a byte-order mark.
    static QByteArray exportSpreadsheetCsv(const QList<ResultRecord>& rows);
    // A JSON array of the rows' objects, indented, UTF-8.
    static QByteArray exportJson(const QList<ResultRecord>& rows);

    enum class ExportFormat { Csv, Json, SpreadsheetCsv };
    // Writes the rows in `format`; CSV and JSON in UTF-8 without a
    // byte-order mark. The user chose the name, so a link there is gone
    // through to the file it names. Returns 0 or the result code of
    // common::replaceFile.
    static int exportFile(const QString& path, const QList<ResultRecord>& rows, ExportFormat format);
    // JSON when the name ends in ".json" (any case), CSV otherwise.
    static int exportFile(const QString& path, const QList<ResultRecord>& rows);

    // Tab-separated text to paste into a spreadsheet: the header line of
    // exportCsv once, then one line per row, each line ending in LF. Tabs
    // and line breaks inside a field become spaces; nothing is quoted.
    // Numbers use the decimal separator of `locale`, without grouping, so
    // that a spreadsheet in that locale takes them as numbers.
    static QString tsvRows(const QList<ResultRecord>& rows, const QLocale& locale = QLocale::c());

private:
    // Reads the file into `bytes` and parses it into `rows`, or keeps it
    // aside or refuses it as needed; lines that are not records are moved
    // aside and left out of `bytes`, which the caller then writes back.
    // With `knownBytes`, a file that holds exactly what this history last
    // wrote is not parsed again: Read, and `rows` left empty.
    HistoryLoad readFile(QList<ResultRecord>& rows, QByteArray& bytes, bool knownBytes) const;

    QString path_;
    QList<ResultRecord> records_;  // the saved rows, then the unsaved ones
    QByteArray saved_;             // the file as last read or written
    QByteArray unsavedLines_;      // the lines of rows whose save failed
    qsizetype unsavedCount_ = 0;
    HistoryLoad problem_;
};
