// SPDX-License-Identifier: MIT
#pragma once
// Runs chosen in the results table side by side: one row per run in the
// order they were chosen, the main figures of the history table as
// columns, and each figure of a later run with its difference from the
// first run's in percent.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "engine/resultfields.h"
#include "engine/resultrecord.h"

struct RunComparison {
    QStringList headings;
    QList<QStringList> rows;  // the cells' texts, one list per run
};

// The columns compared, left to right: "Tid", "Mål", "KB/s", "Skriving
// MB/s", "Lesing MB/s", "Filoperasjoner s", and each p99 column that one of
// `runs` has a figure in.
QList<const ResultField*> comparedFields(const QList<ResultRecord>& runs);

// "+14,3 %" or "−5,0 %" in `locale`: how much `value` is above or below
// `base`; empty when `base` is 0.
QString percentDifference(double value, double base, const QLocale& locale);

// The cells as the history table writes them; a figure of a later run has
// its difference from the first run's after it: "11 200 (+14,3 %)".
RunComparison compareRuns(const QList<ResultRecord>& runs, const QLocale& locale);
