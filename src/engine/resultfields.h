// SPDX-License-Identifier: MIT
#pragma once
// The fields of a run's result, each described once, as one row of a
// table: its key, its type, the format version of the results file that
// added it, and where and how it is shown. The results file, the exports
// (CSV, JSON, the tab-separated text of "Kopier"), the "Tidligere
// resultater" table, the figures of the "Detaljer" tab and lynmaler-run's
// text all walk this table, so a new figure of a run is one row here.
//
// A field's value travels as a QJsonValue: a number, a string, a bool, an
// object (the latency figures), or null for "none" (no start time, no error).
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "engine/resultrecord.h"

enum class FieldType {
    Text,     // a string
    Whole,    // a whole number that fits 32 bits
    Count,    // a whole number from 0 to 2^53, which a JSON number holds exactly
    Real,     // a number; one that is not finite is written as 0
    YesNo,    // true or false
    Time,     // local time with its UTC offset, milliseconds; null when unknown
    Code,     // a whole number, null for 0 (no error)
    OptText,  // a string, null when empty
    Object,   // a JSON object; in CSV and TSV its compact JSON text
};

// Where a figure is written out as a line of "Caption: value".
enum class FigureStyle {
    Screen,    // the "Detaljer" tab: "12,3 MB/s   98,4 Mbit/s"
    Terminal,  // lynmaler-run's text: "12,3 MB/s (98,4 Mbit/s)"
};

// Whose figures they are: the block transfer run's (the "Detaljer" tab,
// lynmaler-run's text) or those of a run of "Tilfeldig tilgang" (its tab,
// lynmaler-run's text with --pattern).
enum class FigureRun {
    Transfer,
    Access,
};

struct ResultField {
    const char* key;   // JSON key and CSV/TSV heading
    FieldType type;
    int since;         // the results file's format version that added it

    QJsonValue (*get)(const ResultRecord& r);
    // False, and the record unchanged, for a value of the wrong type.
    bool (*set)(ResultRecord& r, const QJsonValue& v);

    // The "Tidligere resultater" table: the column's heading (empty: no
    // column), its place from the left, and its text where it is not the
    // plain value in the user's number format.
    QString heading = {};
    int column = -1;
    int places = 0;  // decimals of a Real on screen
    QString (*cell)(const ResultRecord& r, const QLocale& locale) = nullptr;

    // The figures of a completed run on the "Detaljer" tab and in
    // lynmaler-run's text: the caption (empty: not a figure), the tab's
    // widget name (none: the terminal's only) and the text. Not every
    // figure goes to the terminal.
    QString figure = {};
    const char* figureWidget = nullptr;
    bool onTerminal = false;
    QString (*figureText)(const ResultRecord& r, const QLocale& locale, FigureStyle style) = nullptr;
    // Whose figure it is, and its place from the top among the figures of
    // "Tilfeldig tilgang" (those of the block transfer run keep the
    // table's order).
    FigureRun figureRun = FigureRun::Transfer;
    int figureAt = 0;
};

// The format version this program writes into each line of the results file.
// 8: a name's backslash is written doubled, as pathText() shows it; error_detail; share.
constexpr int kResultFormat = 8;

// Every field, in the order of the exports' columns.
const QList<ResultField>& resultFields();
// The fields that are columns of the history table, left to right.
const QList<const ResultField*>& tableColumns();
// The fields that are figures of the block transfer run, top to bottom.
const QList<const ResultField*>& figureFields();
// Those of `run`'s figures, top to bottom.
const QList<const ResultField*>& figureFields(FigureRun run);

// The record as one JSON object, with "format" and every field's key.
QJsonObject recordToJson(const ResultRecord& record);
// The inverse. A key of a field newer than the object's format (no
// "format" is format 1) may be missing and then keeps its default; false,
// and `out` unchanged, when another key is missing or a value has the
// wrong type. Unknown keys are ignored.
bool recordFromJson(const QJsonObject& object, ResultRecord& out);

// The field's value as plain text for CSV and TSV: numbers with `locale`'s
// decimal separator (give it without grouping), yes/no as true/false, none
// as an empty field.
QString fieldText(const ResultField& field, const ResultRecord& record, const QLocale& locale);
// The field's cell of the history table in the user's number format.
QString cellText(const ResultField& field, const ResultRecord& record, const QLocale& locale);

// What a run's target is on, in a line: "cifs nas/Deling, smb 3.1.1, cache=strict,
// eth0 1 Gbit/s MTU 1500. 1 Gbit/s: høyst omtrent 117 MB/s"; empty for a
// local folder or a run from before it was kept.
QString shareDescription(const ResultRecord& record);

// A rate as "12,3 MB/s" and "98,4 Mbit/s" in `locale`, MB being 10^6 bytes.
struct RateTexts {
    QString megabytes;
    QString megabits;
    QString joined(FigureStyle style) const;
};
RateTexts rateTexts(double megabytesPerSecond, const QLocale& locale);
