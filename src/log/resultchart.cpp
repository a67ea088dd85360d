// SPDX-License-Identifier: MIT
#include "log/resultchart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/clock.h"
#include "platform/regional.h"

namespace {

// Pixels kept clear at the widget's left and right edges and before the scale labels; the legend's
// top sits at half of it.
constexpr int kMargin = 10;
// Half the side of each run's mark; the panel's clip rectangle is widened by it so that marks on a
// frame's edge are drawn whole.
constexpr int kPointRadius = 3;
constexpr int kPad = 8;  // from the frame to the first and the last run

// The one gray used for frames, grid lines, scale labels and the dates.
const QColor kGray(128, 128, 128);

// An invalid start gives an empty string, so that run's date label and description part stay
// blank.
QString dateText(const QDateTime& t) { return t.isValid() ? platform::shortDateText(platform::toDateTime(t)) : QString(); }

// Reads one series' figure from a run and sets `present` to whether the run has it. Only Read can
// be absent, when `readMBs` is empty; 0 is returned then, and callers must skip it rather than
// plot it.
double seriesValue(const ChartRun& run, ChartSeries s, bool& present)
{
    present = true;
    switch (s) {
    case ChartSeries::Rate:
        return run.rateKBs;
    case ChartSeries::Write:
        return run.writeMBs;
    case ChartSeries::Read:
        present = run.readMBs.has_value();
        return run.readMBs.value_or(0.0);
    }
    // Only for a value outside the three enumerators: 0, with `present` left true.
    return 0;
}

// "fra 9 800 til 11 200, siste 10 950", or the one value of a single run.
QString rangeText(const QList<double>& values, const std::function<QString(double)>& text, const QString& unit)
{
    // An empty unit adds nothing; any other unit follows the number after a space.
    const QString u = unit.isEmpty() ? QString() : u' ' + unit;
    if (values.size() == 1)
        return text(values.first()) + u;
    // Callers pass at least one value. The lowest and highest are by value, and "siste" is the
    // last in list order, which for chart runs is the latest start.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("fra %1 til %2%3, siste %4").arg(text(*lo), text(*hi), u, text(values.last()));
}

// 1, 2 or 5 times a power of ten: the smallest such step that gives no
// more than `lines` grid lines up to `top`.
double gridStep(double top, int lines)
{
    // At least one line, so that a zero or negative count cannot divide by zero.
    lines = std::max(lines, 1);
    const double rough = top / lines;
    // `rough` is the step that gives exactly `lines` lines; `decade` is the power of ten at or
    // below it. E.g. top 12 100 and 5 lines: rough 2420, decade 1000; 1000 and 2000 are below
    // 2420, so 5000 is returned, with lines at 0, 5000 and 10 000.
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double f : {1.0, 2.0, 5.0, 10.0})
        if (f * decade >= rough)
            return f * decade;
    // Reached only when every comparison fails, as for a NaN `top`.
    return 10.0 * decade;
}

// One of the two stacked plots: its frame in widget pixels, the unit written above its scale, and
// the series drawn in it, which all share one scale.
struct Panel {
    QRect frame;
    QString unit;
    QList<ChartSeries> series;
};

}  // namespace

// Each distinct target once, an empty one included, sorted with localeAwareCompare so that the
// list follows the user's language rather than code-point order.
QStringList historyTargets(const QList<ResultRecord>& records)
{
    QStringList out;
    for (const ResultRecord& r : records)
        if (!out.contains(r.target))
            out.append(r.target);
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    return out;
}

// The target of the last record in the list; empty when there are no records.
QString lastTarget(const QList<ResultRecord>& records) { return records.isEmpty() ? QString() : records.last().target; }

// Only runs against `target` that did not fail. `readMBs` stays empty unless the run read back, so
// such a run breaks the Read line instead of plotting 0.
QList<ChartRun> chartRuns(const QList<ResultRecord>& records, const QString& target)
{
    QList<ChartRun> out;
    for (const ResultRecord& r : records) {
        if (r.target != target || r.failed())
            continue;
        ChartRun run{r.start, r.rateKBs, r.writeMBs, std::nullopt};
        if (r.readBack)
            run.readMBs = r.readMBs;
        out.append(run);
    }
    // The history is in the order the runs were added; a run of another
    // copy of the program may have been added later than it began.
    std::stable_sort(out.begin(), out.end(), [](const ChartRun& a, const ChartRun& b) {
        // A run with an invalid start is never ordered before or after another; stable_sort keeps
        // runs with equal starts in the order they were added.
        return a.start.isValid() && b.start.isValid() && a.start < b.start;
    });
    return out;
}

// `runs` must not be empty and `i` must be in range. Times of day when the first and last runs
// share a date, since after sorting that means one day; otherwise dates.
QString chartAxisText(const QList<ChartRun>& runs, qsizetype i)
{
    const QDateTime& t = runs.at(i).start;
    if (t.isValid() && runs.first().start.date() == runs.last().start.date())
        return platform::longTimeText(platform::toDateTime(t));
    return dateText(t);
}

// The text used as the accessible description and tooltip: a count and date span, each figure's
// range, then the failed count. E.g. 3 runs and failed 2 end with " 2 kjøringer feilet.", failed 1
// with "kjøring".
QString chartDescription(const QString& target, const QList<ChartRun>& runs, int failed, const QLocale& locale)
{
    QString failedText;
    if (failed > 0)
        failedText = QStringLiteral(" %1 %2 feilet.")
                         .arg(locale.toString(failed), failed == 1 ? QStringLiteral("kjøring") : QStringLiteral("kjøringer"));
    if (runs.isEmpty()) {
        // The widget's starting state, as the constructor passes an empty target, no runs and no
        // failures.
        if (target.isEmpty() && failed == 0)
            return QStringLiteral("Ingen tidligere resultater.");
        return QStringLiteral("Ingen fullførte kjøringer mot %1.").arg(target) + failedText;
    }
    const qsizetype n = runs.size();
    QString text = n == 1 ? QStringLiteral("1 kjøring mot %1 %2").arg(target, dateText(runs.first().start))
                          : QStringLiteral("%1 kjøringer mot %2 fra %3 til %4")
                                .arg(locale.toString(n), target, dateText(runs.first().start),
                                     dateText(runs.last().start));
    // `whole` rounds to the nearest integer before formatting, so 10 949.6 shows as 10 950;
    // `decimal` keeps one place, so 52.47 shows as 52.5 with the locale's decimal sign.
    const auto whole = [&locale](double v) { return locale.toString(static_cast<qlonglong>(std::llround(v))); };
    const auto decimal = [&locale](double v) { return locale.toString(v, 'f', 1); };
    // Each run adds to `rates` and `writes`, so both hold at least one value here; `reads` may
    // stay empty.
    QList<double> rates, writes, reads;
    for (const ChartRun& r : runs) {
        rates.append(r.rateKBs);
        writes.append(r.writeMBs);
        if (r.readMBs)
            reads.append(*r.readMBs);
    }
    QStringList parts{QStringLiteral("KB/s ") + rangeText(rates, whole, {}),
                      QStringLiteral("skriving ") + rangeText(writes, decimal, QStringLiteral("MB/s"))};
    // With no run that read back, the part says reading was not measured instead of giving a range
    // of nothing.
    parts << (reads.isEmpty() ? QStringLiteral("lesing ikke målt")
                              : QStringLiteral("lesing ") + rangeText(reads, decimal, QStringLiteral("MB/s")));
    return text + QStringLiteral(": ") + parts.join(QStringLiteral("; ")) + u'.' + failedText;
}

QString chartSeriesName(ChartSeries series)
{
    switch (series) {
    case ChartSeries::Rate:
        return QStringLiteral("KB/s");
    case ChartSeries::Write:
        return QStringLiteral("Skriving MB/s");
    case ChartSeries::Read:
        return QStringLiteral("Lesing MB/s");
    }
    return {};
}

QColor chartSeriesColor(ChartSeries series)
{
    // The "Monitor" graph's yellow, aqua and red.
    switch (series) {
    case ChartSeries::Rate:
        return {0xFF, 0xFF, 0x00};
    case ChartSeries::Write:
        return {0x00, 0xFF, 0xFF};
    case ChartSeries::Read:
        return {0xFF, 0x00, 0x00};
    }
    return Qt::white;
}

ResultChart::ResultChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultChart"));
    setAccessibleName(QStringLiteral("Diagram over tidligere resultater"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent fills the whole rectangle with black first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Gives assistive tools the no-history text before showTarget is first called.
    setAccessibleDescription(chartDescription({}, {}, 0, QLocale()));
}

void ResultChart::showTarget(const QList<ResultRecord>& records, const QString& target)
{
    target_ = target;
    // chartRuns drops failed runs, so they are counted separately here for the description.
    runs_ = chartRuns(records, target);
    int failed = 0;
    for (const ResultRecord& r : records)
        if (r.target == target && r.failed())
            ++failed;
    const QString description = chartDescription(target, runs_, failed, QLocale());
    if (description != accessibleDescription())
        setAccessibleDescription(description);
    setToolTip(description);
    // The chart is only repainted later, from runs_ as now set.
    update();
}

// The series' values in run order, skipping runs without that figure; paintEvent uses it to find
// each panel's highest value.
QList<ChartPoint> ResultChart::points(ChartSeries series) const
{
    QList<ChartPoint> out;
    for (const ChartRun& r : runs_) {
        bool present = false;
        const double v = seriesValue(r, series, present);
        if (present)
            out.append({r.start, v});
    }
    return out;
}

void ResultChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    const QLocale locale;
    const QFontMetrics fm = p.fontMetrics();
    const int lineH = fm.height();
    // Everything is painted over, as the widget is marked opaque.
    p.fillRect(rect(), Qt::black);
    // Frames, grid, text and legend are drawn aliased; only the series lines and marks turn
    // antialiasing on.
    p.setRenderHint(QPainter::Antialiasing, false);

    // The legend along the top: the series' marks and captions.
    int x = kMargin;
    const int legendY = kMargin / 2;
    // Every series in enumerator order, which takes them to be numbered 0 up to kChartSeries - 1.
    for (int s = 0; s < kChartSeries; ++s) {
        const auto series = static_cast<ChartSeries>(s);
        // An 8-pixel square centred on the caption's line; the caption starts 12 pixels on, and
        // the next mark 16 pixels after it.
        p.fillRect(QRect(x, legendY + lineH / 2 - 4, 8, 8), chartSeriesColor(series));
        x += 12;
        p.setPen(Qt::white);
        const QString name = chartSeriesName(series);
        p.drawText(QRect(x, legendY, W, lineH), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += fm.horizontalAdvance(name) + 16;
    }

    // Each panel's unit above its scale, in a line of its own.
    const int top = legendY + 2 * lineH + 4;
    const int bottom = H - lineH - 6;  // the dates below
    // Room on the left for the scale's labels.
    double rateTop = 0, mbTop = 0;
    for (const ChartRun& r : runs_) {
        rateTop = std::max(rateTop, static_cast<double>(r.rateKBs));
        mbTop = std::max({mbTop, r.writeMBs, r.readMBs.value_or(0.0)});
    }
    // Fits twice the highest rate, at least 2000, as a whole number, which covers the KB/s scale
    // labels since its top is 1.1 times the highest; or the width of "MB/s" if that is wider. E.g.
    // highest 11 200 measures "22 400".
    const int labelW = std::max(fm.horizontalAdvance(locale.toString(static_cast<qlonglong>(std::max(rateTop, 1000.0)) * 2)),
                                fm.horizontalAdvance(QStringLiteral("MB/s")));
    const int left = kMargin + labelW + 6;
    const int right = W - kMargin;
    // Each panel needs three lines of height and the plot at least 40 pixels of width; otherwise
    // only an outline is drawn.
    if (right - left < 40 || bottom - top < 2 * (3 * lineH)) {
        p.setPen(QPen(kGray, 0));
        // The height is kept at least 1 so the rectangle is never inverted.
        p.drawRect(kMargin, top, W - 2 * kMargin, std::max(bottom - top, 1));
        return;
    }
    // The gap between the panels holds the lower panel's unit, drawn one line above its frame.
    const int gap = lineH + 4;
    // E.g. top 40, bottom 300, lineH 16: gap 20, panelH 120, so the upper frame spans 40 to 160
    // and the lower 180 to 300.
    const int panelH = (bottom - top - gap) / 2;
    const Panel panels[2] = {
        {QRect(QPoint(left, top), QPoint(right, top + panelH)), QStringLiteral("KB/s"), {ChartSeries::Rate}},
        {QRect(QPoint(left, top + panelH + gap), QPoint(right, bottom)), QStringLiteral("MB/s"),
         {ChartSeries::Write, ChartSeries::Read}},
    };

    const qsizetype n = runs_.size();
    // Inset by kPad so the first and last marks do not sit on the frame.
    const int plotLeft = left + kPad;
    const int plotWidth = right - kPad - plotLeft;
    // Runs are spaced evenly by index, not by time; a single run sits in the middle. E.g.
    // plotWidth 400 and 5 runs: run 2 lands 200 pixels in.
    auto xOf = [&](qsizetype i) {
        return n <= 1 ? (plotLeft + plotWidth / 2)
                      : plotLeft + static_cast<int>(std::lround(static_cast<double>(i) * plotWidth / (n - 1)));
    };

    // No runs: both empty frames and a centred notice, no scales.
    if (n == 0) {
        for (const Panel& panel : panels) {
            p.setPen(QPen(kGray, 0));
            p.drawRect(panel.frame);
        }
        p.setPen(Qt::white);
        p.drawText(QRect(left, top, right - left, bottom - top), Qt::AlignCenter,
                   QStringLiteral("Ingen kjøringer å vise."));
        return;
    }

    for (const Panel& panel : panels) {
        // The highest over all the panel's series, so writing and reading share one scale.
        double highest = 0;
        for (const ChartSeries s : panel.series)
            for (const ChartPoint& pt : points(s))
                highest = std::max(highest, pt.value);
        // From 0 to a tenth above the highest point; grid lines at a round
        // step, their labels apart.
        const double scaleTop = highest > 0 ? highest * 1.1 : 1.0;
        // As many lines as fit with a text line and 4 pixels each, but between 2 and 5.
        const int maxLines = std::clamp(panel.frame.height() / (lineH + 4), 2, 5);
        const double step = gridStep(scaleTop, maxLines);
        // Decimals enough to tell the steps apart: step 0.2 gives 1 place, 0.05 gives 2, any step
        // of 1 or more gives 0.
        const int places = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
        // Value 0 at the frame's bottom edge, rising by the frame's height at scaleTop; no point
        // reaches the top, as scaleTop is a tenth above the highest.
        auto yOf = [&](double v) {
            return panel.frame.bottom() - static_cast<int>(std::lround(v / scaleTop * panel.frame.height()));
        };

        // Frame, then the dotted grid with its labels to the left.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kGray, 0));
        p.drawRect(panel.frame);
        p.drawText(QRect(kMargin, panel.frame.top() - lineH - 1, labelW, lineH), Qt::AlignRight | Qt::AlignVCenter,
                   panel.unit);
        QPen dotted(kGray, 0, Qt::CustomDashLine);
        dotted.setDashPattern({1, 2});
        // Lines at each multiple of step up to scaleTop. E.g. scaleTop 57.2 with 5 lines: step 20,
        // so 0, 20 and 40.
        for (int i = 0; i * step <= scaleTop; ++i) {
            const double v = i * step;
            const int y = yOf(v);
            // Nothing within half a line of the top, where its label would meet the unit above;
            // the zero line is the frame's own bottom edge, so it gets a label but no dotted line.
            if (i > 0 && y > panel.frame.top() + lineH / 2) {
                p.setPen(dotted);
                p.drawLine(panel.frame.left(), y, panel.frame.right(), y);
            }
            if (i == 0 || y > panel.frame.top() + lineH / 2) {
                p.setPen(kGray);
                p.drawText(QRect(kMargin, y - lineH / 2, labelW, lineH), Qt::AlignRight | Qt::AlignVCenter,
                           places == 0 ? locale.toString(static_cast<qlonglong>(std::llround(v)))
                                       : locale.toString(v, 'f', places));
            }
        }

        // The series: a line from run to run, broken where a run has no
        // such figure (reading without read-back), each run a mark;
        // writing's round, reading's square, so that they differ without
        // their colors too.
        p.setRenderHint(QPainter::Antialiasing, true);
        // Lines and marks stay in the frame, widened by a mark's radius so that marks on its edges
        // are whole.
        p.setClipRect(panel.frame.adjusted(-kPointRadius, -kPointRadius, kPointRadius + 1, kPointRadius + 1));
        for (const ChartSeries s : panel.series) {
            p.setPen(QPen(chartSeriesColor(s), 1.5));
            // Marks are filled black so the line under them does not show through.
            p.setBrush(Qt::black);
            QPoint prev;
            bool havePrev = false;
            // Lines first, then the marks over them in the second loop.
            for (qsizetype i = 0; i < n; ++i) {
                bool present = false;
                const double v = seriesValue(runs_.at(i), s, present);
                // A missing figure breaks the line: the next run with one starts a new segment.
                if (!present) {
                    havePrev = false;
                    continue;
                }
                const QPoint pt(xOf(i), yOf(v));
                if (havePrev)
                    p.drawLine(prev, pt);
                prev = pt;
                havePrev = true;
            }
            for (qsizetype i = 0; i < n; ++i) {
                bool present = false;
                const double v = seriesValue(runs_.at(i), s, present);
                if (!present)
                    continue;
                const QRect mark(xOf(i) - kPointRadius, yOf(v) - kPointRadius, 2 * kPointRadius, 2 * kPointRadius);
                if (s == ChartSeries::Read)
                    p.drawRect(mark);
                else
                    p.drawEllipse(mark);
            }
        }
        // Clipping and brush are reset before the next panel's frame and labels, which lie outside
        // this clip.
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
    }

    // The runs' dates (their times, all on one day) under the lower panel,
    // as many as fit side by side, the last one always.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kGray);
    // The last run's label width, plus 12 pixels, stands for every label's width.
    const int dateW = fm.horizontalAdvance(chartAxisText(runs_, n - 1)) + 12;
    // Labels go on every `every`-th run so that they do not overlap. E.g. dateW 80, 21 runs,
    // plotWidth 400: ceil(80 × 20 / 400) = 4.
    const qsizetype every =
        n <= 1 ? 1 : std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(static_cast<double>(dateW) * (n - 1) / std::max(plotWidth, 1))));
    auto label = [&](qsizetype i) {
        const int cx = xOf(i);
        p.drawLine(cx, bottom, cx, bottom + 3);
        // Kept inside the widget; pinned at 0 when a label is wider than the widget.
        const int lx = std::clamp(cx - dateW / 2, 0, std::max(0, W - dateW));
        p.drawText(QRect(lx, bottom + 3, dateW, lineH), Qt::AlignCenter, chartAxisText(runs_, i));
    };
    // A run is labelled only if at least `every` runs lie between it and the last, which is always
    // labelled. E.g. 10 runs, every 4: runs 0, 4 and 9; run 8 is skipped as only one step from 9.
    for (qsizetype i = 0; i < n - 1; i += every)
        if (n - 1 - i >= every)
            label(i);
    label(n - 1);
}
