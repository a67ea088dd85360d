// SPDX-License-Identifier: MIT
#include "log/ui/resultchart.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>

#include "kinds/registry.h"
#include "platform/clock.h"
#include "platform/regional.h"

namespace {

constexpr int kMargin = 10;
constexpr int kPointRadius = 3;
constexpr int kPad = 8;  // from the frame to the first and the last run

const QColor kGray(128, 128, 128);
// A sweep's block sizes: 16 doubled eleven times reaches 32768, so the block-size axis has
// kSweepSteps, 12, places.
constexpr int32_t kSweepFirstBlock = 16;
constexpr int32_t kSweepLastBlock = 32768;
constexpr int kSweepSteps = 12;

// Empty for an invalid time, so a run without a start shows no date.
QString dateText(const QDateTime& t) { return t.isValid() ? platform::shortDateText(platform::toDateTime(t)) : QString(); }

// `present` is false only for Read on a run without read-back; the 0 returned then must not be
// drawn or counted.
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
    return 0;
}

// "fra 9 800 til 11 200, siste 10 950", or the one value of a single run.
QString rangeText(const QList<double>& values, const std::function<QString(double)>& text, const QString& unit)
{
    // Callers pass at least one value. The unit is set off by a space when given; min and max come
    // from one pass, and the last value is the newest run, as the runs are sorted by start.
    const QString u = unit.isEmpty() ? QString() : u' ' + unit;
    if (values.size() == 1)
        return text(values.first()) + u;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("fra %1 til %2%3, siste %4").arg(text(*lo), text(*hi), u, text(values.last()));
}

// 1, 2 or 5 times a power of ten: the smallest such step that gives no
// more than `lines` grid lines up to `top`.
double gridStep(double top, int lines)
{
    // `top` must be above 0 for the logarithm; the chart always passes at least 1. E.g. top 1650
    // and 4 lines: rough 412.5, decade 100; 100 and 200 are too small, so the step is 500.
    lines = std::max(lines, 1);
    const double rough = top / lines;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double f : {1.0, 2.0, 5.0, 10.0})
        if (f * decade >= rough)
            return f * decade;
    return 10.0 * decade;
}

// One of the chart's two panels: its plot frame, the unit shown above its scale, and the series
// drawn in it.
struct Panel {
    QRect frame;
    QString unit;
    QList<ChartSeries> series;
};

}  // namespace

QStringList historyTargets(const QList<ResultRecord>& records)
{
    // Each target once, in the locale's order, whatever order the history has.
    QStringList out;
    for (const ResultRecord& r : records)
        if (!out.contains(r.target))
            out.append(r.target);
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    return out;
}

// The target of the last record in the history, empty when there is none.
QString lastTarget(const QList<ResultRecord>& records) { return records.isEmpty() ? QString() : records.last().target; }

QList<ChartRun> chartRuns(const QList<ResultRecord>& records, const QString& target)
{
    struct Row {
        ChartRun run;
        int32_t files = 0, rounds = 0, blocks = 0;
        bool blockRun = true;  // the block transfer run, not "Tilfeldig tilgang"
    };
    QList<Row> rows;
    // Failed runs and other targets are left out; the read figure is kept only when the run read
    // its data back, so a missing read stays absent rather than 0.
    for (const ResultRecord& r : records) {
        if (r.target != target || r.failed())
            continue;
        Row row{ChartRun{r.start, r.rateKBs, r.writeMBs, std::nullopt, r.config.BlockBytes, 0}, r.config.FileCount,
                r.config.RepeatCount, r.config.BlocksPerFile, kinds::kindOf(r).id == kinds::KindId::Transfer};
        if (r.readBack)
            row.run.readMBs = r.readMBs;
        rows.append(row);
    }
    // The history is in the order the runs were added; a run of another
    // copy of the program may have been added later than it began.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.run.start.isValid() && b.run.start.isValid() && a.run.start < b.run.start;
    });
    // A sweep's steps are one file in one round each, the block size
    // doubling from 16 while blocks times block size stay the same amount.
    // The history keeps them as runs of their own; they are known by that.
    int sweeps = 0;
    int64_t amount = -1;
    int32_t next = 0;
    QList<int> steps{0};  // steps of each sweep, by its number
    // A 16-byte step always opens a new sweep. A later step joins only if its block size is the
    // doubled one expected and the amount matches, e.g. 4096 blocks of 16 bytes, then 2048 of 32.
    // Any other row breaks the chain by clearing next, and its sweep stays 0.
    for (Row& row : rows) {
        const int32_t b = row.run.blockBytes;
        const bool step = row.blockRun && row.files == 1 && row.rounds == 1 && b >= kSweepFirstBlock
                          && b <= kSweepLastBlock && (b & (b - 1)) == 0;
        if (step && b == kSweepFirstBlock) {
            row.run.sweep = ++sweeps;
            steps.append(1);
            amount = int64_t{row.blocks} * b;
            next = 2 * b;
        } else if (step && sweeps > 0 && b == next && int64_t{row.blocks} * b == amount) {
            row.run.sweep = sweeps;
            ++steps[sweeps];
            next = 2 * b;
        } else {
            next = 0;
        }
    }
    // One step alone is a run like any other.
    QList<int> renumbered(steps.size(), 0);
    int kept = 0;
    for (qsizetype i = 1; i < steps.size(); ++i)
        if (steps[i] > 1)
            renumbered[i] = ++kept;
    QList<ChartRun> out;
    for (Row& row : rows) {
        // Rows outside any sweep have sweep 0, which maps to 0.
        row.run.sweep = renumbered.value(row.run.sweep, 0);
        out.append(row.run);
    }
    return out;
}

QString chartAxisText(const QList<ChartRun>& runs, qsizetype i)
{
    // Times alone when the first and the last run began on the same day, dates otherwise.
    const QDateTime& t = runs.at(i).start;
    if (t.isValid() && runs.first().start.date() == runs.last().start.date())
        return platform::longTimeText(platform::toDateTime(t));
    return dateText(t);
}

// The chart turns to the block-size axis when the newest run is a step of a kept sweep.
bool chartBySize(const QList<ChartRun>& runs) { return !runs.isEmpty() && runs.last().sweep > 0; }

QList<AxisLabel> chartAxisLabels(const QList<ChartRun>& runs, int room, const std::function<int(const QString&)>& textWidth)
{
    QList<AxisLabel> out;
    if (runs.isEmpty())
        return out;
    // Places 0 … count - 1 along the axis, and their texts.
    QList<AxisLabel> all;
    // Against the block size there are twelve labels whose place is the block size itself, not an
    // index; against time, one per run at its index.
    if (chartBySize(runs)) {
        for (int32_t b = kSweepFirstBlock; b <= kSweepLastBlock; b *= 2)
            all.append({b, QString::number(b)});
    } else {
        for (qsizetype i = 0; i < runs.size(); ++i)
            all.append({i, chartAxisText(runs, i)});
    }
    const qsizetype n = all.size();
    // Each label's room is its width plus 12 pixels of space.
    int widest = 0;
    for (const AxisLabel& l : all)
        widest = std::max(widest, textWidth(l.text) + 12);
    // As many as fit side by side, the last one always.
    const qsizetype every =
        n <= 1 ? 1
               : std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(static_cast<double>(widest) * (n - 1)
                                                                          / std::max(room, 1))));
    // `every` gives each label the widest label's room over the n - 1 gaps: widest 60, 12 labels
    // and 400 pixels give ceil(1.65) = 2. Places 0, 2 … 8 are taken, 10 is dropped as too close to
    // the last, and 11 is always added.
    QList<qsizetype> chosen;
    for (qsizetype i = 0; i < n - 1; i += every)
        if (n - 1 - i >= every)
            chosen.append(i);
    chosen.append(n - 1);
    // Runs of one second (the steps of a sweep) read alike: each text
    // once, at the first place it has.
    QStringList seen;
    for (const qsizetype i : chosen) {
        const AxisLabel& l = all.at(i);
        if (seen.contains(l.text))
            continue;
        seen.append(l.text);
        out.append(l);
    }
    return out;
}

QString chartDescription(const QString& target, const QList<ChartRun>& runs, int failed, const QLocale& locale)
{
    // The failure count follows each description, even with no runs shown, since chartRuns drops
    // failed runs.
    QString failedText;
    if (failed > 0)
        failedText = QStringLiteral(" %1 %2 feilet.")
                         .arg(locale.toString(failed), failed == 1 ? QStringLiteral("kjøring") : QStringLiteral("kjøringer"));
    if (runs.isEmpty()) {
        // Only with no target and no failures does the text say there are no results at all.
        if (target.isEmpty() && failed == 0)
            return QStringLiteral("Ingen tidligere resultater.");
        return QStringLiteral("Ingen fullførte kjøringer mot %1.").arg(target) + failedText;
    }
    const qsizetype n = runs.size();
    QString text = n == 1 ? QStringLiteral("1 kjøring mot %1 %2").arg(target, dateText(runs.first().start))
                          : QStringLiteral("%1 kjøringer mot %2 fra %3 til %4")
                                .arg(locale.toString(n), target, dateText(runs.first().start),
                                     dateText(runs.last().start));
    // Rates as whole numbers and speeds with one decimal, in the locale's digits; read speeds only
    // over runs that read back.
    const auto whole = [&locale](double v) { return locale.toString(static_cast<qlonglong>(std::llround(v))); };
    const auto decimal = [&locale](double v) { return locale.toString(v, 'f', 1); };
    QList<double> rates, writes, reads;
    for (const ChartRun& r : runs) {
        rates.append(r.rateKBs);
        writes.append(r.writeMBs);
        if (r.readMBs)
            reads.append(*r.readMBs);
    }
    QStringList parts{QStringLiteral("KB/s ") + rangeText(rates, whole, {}),
                      QStringLiteral("skriving ") + rangeText(writes, decimal, QStringLiteral("MB/s"))};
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
    // Opaque: paintEvent fills its whole rect black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The description of an empty chart, until showTarget is called.
    setAccessibleDescription(chartDescription({}, {}, 0, QLocale()));
}

void ResultChart::showTarget(const QList<ResultRecord>& records, const QString& target)
{
    target_ = target;
    runs_ = chartRuns(records, target);
    int failed = 0;
    // Failures are counted here from the records, since chartRuns drops them.
    for (const ResultRecord& r : records)
        if (r.target == target && r.failed())
            ++failed;
    const QString description = chartDescription(target, runs_, failed, QLocale());
    // Set only on a change; the tool tip always gets the same text.
    if (description != accessibleDescription())
        setAccessibleDescription(description);
    setToolTip(description);
    update();
}

QList<ChartPoint> ResultChart::points(ChartSeries series) const
{
    QList<ChartPoint> out;
    // Every run that has the figure, in start order, in a sweep or not.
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
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The legend along the top: the series' marks and captions.
    int x = kMargin;
    const int legendY = kMargin / 2;
    // A colored mark and caption per series, left to right; x ends past the last caption, and the
    // block-size note fills the rest of the line right-aligned.
    for (int s = 0; s < kChartSeries; ++s) {
        const auto series = static_cast<ChartSeries>(s);
        p.fillRect(QRect(x, legendY + lineH / 2 - 4, 8, 8), chartSeriesColor(series));
        x += 12;
        p.setPen(Qt::white);
        const QString name = chartSeriesName(series);
        p.drawText(QRect(x, legendY, W, lineH), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += fm.horizontalAdvance(name) + 16;
    }
    if (chartBySize(runs_)) {
        p.setPen(kGray);
        p.drawText(QRect(x, legendY, std::max(W - x - kMargin, 0), lineH), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("etter blokkstørrelse (byte)"));
    }

    // Each panel's unit above its scale, in a line of its own.
    const int top = legendY + 2 * lineH + 4;
    // The plot runs from below the legend and one unit line down to a line kept at the bottom for
    // the axis labels.
    const int bottom = H - lineH - 6;  // the dates below
    // Room on the left for the scale's labels.
    double rateTop = 0, mbTop = 0;
    for (const ChartRun& r : runs_) {
        rateTop = std::max(rateTop, static_cast<double>(r.rateKBs));
        mbTop = std::max({mbTop, r.writeMBs, r.readMBs.value_or(0.0)});
    }
    // Scale labels get room for twice the highest rate, at least 2000, in the locale's digits, or
    // for the unit text, whichever is wider.
    const int labelW = std::max(fm.horizontalAdvance(locale.toString(static_cast<qlonglong>(std::max(rateTop, 1000.0)) * 2)),
                                fm.horizontalAdvance(QStringLiteral("MB/s")));
    const int left = kMargin + labelW + 6;
    const int right = W - kMargin;
    // Too little room for a plot, under 40 pixels wide or short of two panels of three text lines:
    // only a frame is drawn.
    if (right - left < 40 || bottom - top < 2 * (3 * lineH)) {
        p.setPen(QPen(kGray, 0));
        p.drawRect(kMargin, top, W - 2 * kMargin, std::max(bottom - top, 1));
        return;
    }
    const int gap = lineH + 4;
    // Two equal panels share the height less a gap that holds the lower panel's unit.
    const int panelH = (bottom - top - gap) / 2;
    const Panel panels[2] = {
        {QRect(QPoint(left, top), QPoint(right, top + panelH)), QStringLiteral("KB/s"), {ChartSeries::Rate}},
        {QRect(QPoint(left, top + panelH + gap), QPoint(right, bottom)), QStringLiteral("MB/s"),
         {ChartSeries::Write, ChartSeries::Read}},
    };

    const qsizetype n = runs_.size();
    const int plotLeft = left + kPad;
    const int plotWidth = right - kPad - plotLeft;
    // Against time, each run one step on; against the block size, each
    // doubling one step on, and only the sweeps' steps.
    const bool bySize = chartBySize(runs_);
    // Places spread evenly from plotLeft to plotLeft + plotWidth, a single place in the middle.
    // E.g. 6 runs over 500 pixels put run 2 at 200.
    auto xOfPlace = [&](double place, double places) {
        return places <= 1 ? (plotLeft + plotWidth / 2)
                           : plotLeft + static_cast<int>(std::lround(place * plotWidth / (places - 1)));
    };
    // Block sizes by their doubling: 1024 is log2(64) = 6, so 6/11 of the way across; sizes below
    // 16 go to place 0.
    auto xOfSize = [&](int32_t block) {
        return xOfPlace(std::log2(static_cast<double>(std::max(block, kSweepFirstBlock)) / kSweepFirstBlock),
                        kSweepSteps);
    };
    auto xOf = [&](qsizetype i) {
        return bySize ? xOfSize(runs_.at(i).blockBytes) : xOfPlace(static_cast<double>(i), static_cast<double>(n));
    };
    // Against the block size only the kept sweeps' steps are drawn; against time, every run.
    auto shown = [&](qsizetype i) { return !bySize || runs_.at(i).sweep > 0; };
    // The newest sweep, drawn at full color; the others are drawn faint.
    const int lastSweep = bySize ? runs_.last().sweep : 0;

    // No runs: empty frames and a message, no scale.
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
        // The highest shown value over all of the panel's series sets one scale for them.
        double highest = 0;
        for (const ChartSeries s : panel.series)
            for (qsizetype i = 0; i < n; ++i) {
                bool present = false;
                const double v = seriesValue(runs_.at(i), s, present);
                if (present && shown(i))
                    highest = std::max(highest, v);
            }
        // From 0 to a tenth above the highest point; grid lines at a round
        // step, their labels apart.
        const double scaleTop = highest > 0 ? highest * 1.1 : 1.0;
        // E.g. a highest value of 1500 gives a scale top of 1650; a 150-pixel panel with 20-pixel
        // lines is clamped to 5 lines, so gridStep gives 500.
        const int maxLines = std::clamp(panel.frame.height() / (lineH + 4), 2, 5);
        const double step = gridStep(scaleTop, maxLines);
        // Decimals enough to show the step: 0.5 needs 1, 0.02 needs 2.
        const int places = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
        // 0 at the frame's bottom, scaleTop at its top.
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
        // Lines and labels within half a text line of the frame top are left out, so they stay
        // clear of the unit above it; the 0 label is always drawn, and its line is the frame
        // itself.
        for (int i = 0; i * step <= scaleTop; ++i) {
            const double v = i * step;
            const int y = yOf(v);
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
        // Clipped to the frame grown by a mark's radius, so marks on its edges are drawn whole.
        p.setClipRect(panel.frame.adjusted(-kPointRadius, -kPointRadius, kPointRadius + 1, kPointRadius + 1));
        for (const ChartSeries s : panel.series) {
            // Against the block size the newest sweep stands out; the
            // earlier ones are drawn fainter behind it.
            auto colorOf = [&](qsizetype i) {
                QColor c = chartSeriesColor(s);
                // Alpha 110 of 255 for earlier sweeps.
                if (bySize && runs_.at(i).sweep != lastSweep)
                    c.setAlpha(110);
                return c;
            };
            // The black fill inside the marks hides the line behind them.
            p.setBrush(Qt::black);
            QPoint prev;
            bool havePrev = false;
            int prevSweep = -1;
            // A missing or hidden figure breaks the line; against the block size, so does a change
            // of sweep.
            for (qsizetype i = 0; i < n; ++i) {
                bool present = false;
                const double v = seriesValue(runs_.at(i), s, present);
                if (!present || !shown(i)) {
                    havePrev = false;
                    continue;
                }
                const QPoint pt(xOf(i), yOf(v));
                if (havePrev && (!bySize || runs_.at(i).sweep == prevSweep)) {
                    p.setPen(QPen(colorOf(i), 1.5));
                    p.drawLine(prev, pt);
                }
                prev = pt;
                havePrev = true;
                prevSweep = runs_.at(i).sweep;
            }
            // Marks come in a second pass, over all the lines of the series.
            for (qsizetype i = 0; i < n; ++i) {
                bool present = false;
                const double v = seriesValue(runs_.at(i), s, present);
                if (!present || !shown(i))
                    continue;
                p.setPen(QPen(colorOf(i), 1.5));
                const QRect mark(xOf(i) - kPointRadius, yOf(v) - kPointRadius, 2 * kPointRadius, 2 * kPointRadius);
                if (s == ChartSeries::Read)
                    p.drawRect(mark);
                else
                    p.drawEllipse(mark);
            }
        }
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
    }

    // The runs' dates (their times, all on one day), or the block sizes,
    // under the lower panel: as many as fit side by side, none twice.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kGray);
    // Labels are chosen for the width of the plot itself.
    const QList<AxisLabel> labels =
        chartAxisLabels(runs_, plotWidth, [&fm](const QString& t) { return fm.horizontalAdvance(t); });
    for (const AxisLabel& l : labels) {
        // A label's `at` is a block size on the block-size axis, a run index otherwise.
        const int cx = bySize ? xOfSize(static_cast<int32_t>(l.at)) : xOf(l.at);
        const int textW = fm.horizontalAdvance(l.text) + 12;
        p.drawLine(cx, bottom, cx, bottom + 3);
        // Centred on its tick but kept inside the widget's width.
        const int lx = std::clamp(cx - textW / 2, 0, std::max(0, W - textW));
        p.drawText(QRect(lx, bottom + 3, textW, lineH), Qt::AlignCenter, l.text);
    }
}
