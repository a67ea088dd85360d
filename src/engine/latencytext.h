// SPDX-License-Identifier: MIT
#pragma once
// The latency figures of a run as text: the kinds' captions, a time in
// microseconds or milliseconds as fits, and the table lynmaler-run prints.
#include <QLocale>
#include <QString>

#include "engine/latencyhistogram.h"

// "Opprett", "Åpne", "Lukk", "Slett", "Skriv blokk", "Les blokk".
QString latencyCaption(LatencyKind kind);
// "0,85 µs", "12,5 µs", "250 µs", "1,25 ms", "812 ms", "2,50 s": three
// significant digits, at least whole microseconds.
QString durationText(double microseconds, const QLocale& locale);
// Operations per second, whole above 100.
QString opsText(double perSecond, const QLocale& locale);
// The headings of the table's columns after the caption.
QStringList latencyHeadings();
// One row per kind that was timed: its caption, then the texts under
// latencyHeadings(). Empty when nothing was timed.
QList<QStringList> latencyRows(const RunLatency& latency, const QLocale& locale);
// The rows as aligned text for a terminal, after the line "Ventetid:";
// empty when nothing was timed.
QString latencyTerminalText(const RunLatency& latency, const QLocale& locale);
