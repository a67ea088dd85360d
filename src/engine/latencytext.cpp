// SPDX-License-Identifier: MIT
#include "engine/latencytext.h"

#include <QStringList>
#include <algorithm>

// The switch names each of the six kinds; a value outside them, such as one cast from a stray int,
// falls through to the empty string at the end.
QString latencyCaption(LatencyKind kind)
{
    switch (kind) {
    case LatencyKind::Create: return QStringLiteral("Opprett");
    case LatencyKind::Open: return QStringLiteral("Åpne");
    case LatencyKind::Close: return QStringLiteral("Lukk");
    case LatencyKind::Delete: return QStringLiteral("Slett");
    case LatencyKind::Write: return QStringLiteral("Skriv blokk");
    case LatencyKind::Read: return QStringLiteral("Les blokk");
    }
    return {};
}

namespace {
// Three significant digits of a value of at least 1 (fewer than that below).
QString significant(double v, const QLocale& locale)
{
    // Picks the decimals so that a value keeps three significant digits: 8.5 gives "8.50", 12.5
    // gives "12.5" and 250 gives "250". A value below 1 keeps two decimals, so 0.85 shows as
    // "0.85" with only two significant digits.
    const int places = v < 10 ? 2 : v < 100 ? 1 : 0;
    return locale.toString(v, 'f', places);
}
}  // namespace

// Picks the unit by size: below 1000 µs in µs, below one million µs in ms (1250 µs → 1.25 ms),
// else in seconds (2.5e6 µs → 2.50 s). Each then goes through significant().
QString durationText(double us, const QLocale& locale)
{
    if (us < 1000)
        return significant(us, locale) + QStringLiteral(" µs");
    if (us < 1e6)
        return significant(us / 1e3, locale) + QStringLiteral(" ms");
    return significant(us / 1e6, locale) + QStringLiteral(" s");
}

QString opsText(double perSecond, const QLocale& locale)
{
    // One decimal below 100 and none from 100 on, so 42.37 becomes "42.4" (with the locale's own
    // decimal sign) and 1234.6 becomes "1235".
    return locale.toString(perSecond, 'f', perSecond < 100 ? 1 : 0);
}

QStringList latencyHeadings()
{
    // Seven headings, one for each text that latencyRows puts after the caption and in the same
    // order; the two lists must change together.
    return {QStringLiteral("Antall"), QStringLiteral("p50"), QStringLiteral("p90"), QStringLiteral("p99"),
            QStringLiteral("p99,9"), QStringLiteral("Maks"), QStringLiteral("Op/s")};
}

QList<QStringList> latencyRows(const RunLatency& latency, const QLocale& locale)
{
    QList<QStringList> rows;
    // Walks the kinds in enum order, so the rows always come as create, open, close, delete,
    // write, read, minus the untimed ones.
    for (int k = 0; k < kLatencyKinds; ++k) {
        const LatencyFigures& f = latency.kinds[static_cast<std::size_t>(k)];
        if (f.count == 0)
            continue;
        rows.append({latencyCaption(static_cast<LatencyKind>(k)), locale.toString(static_cast<qlonglong>(f.count)),
                     durationText(f.p50, locale), durationText(f.p90, locale), durationText(f.p99, locale),
                     durationText(f.p999, locale), durationText(f.max, locale), opsText(f.opsPerSecond, locale)});
    }
    return rows;
}

QString latencyTerminalText(const RunLatency& latency, const QLocale& locale)
{
    const QList<QStringList> rows = latencyRows(latency, locale);
    if (rows.isEmpty())
        return {};
    QList<QStringList> all = rows;
    // The heading row gets an empty first cell so that it has as many cells as a data row and its
    // headings sit over the figures, not over the captions.
    all.prepend(QStringList{QString()} + latencyHeadings());
    // Sized from the heading row, which has eight cells like every data row; each width becomes
    // the widest text of its column over all rows.
    QList<qsizetype> width(all.first().size(), 0);
    for (const QStringList& r : all)
        for (qsizetype i = 0; i < r.size(); ++i)
            width[i] = std::max(width[i], r[i].size());
    QString text = QStringLiteral("Ventetid:\n");
    for (const QStringList& r : all) {
        // Each line starts with two spaces. The caption is padded on the right and every figure on
        // the left, so the numbers line up at their last digit.
        QString line = QStringLiteral("  ") + r[0].leftJustified(width[0]);
        for (qsizetype i = 1; i < r.size(); ++i)
            line += QStringLiteral("  ") + r[i].rightJustified(width[i]);
        text += line + u'\n';
    }
    return text;
}
