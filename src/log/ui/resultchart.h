// SPDX-License-Identifier: MIT
#pragma once
// The chart of the "Resultater" window: one target's runs from the results
// history, oldest to the left, one step apart, in two panels under one time
// line: the run's KB/s above, writing and reading in MB/s below. Black with
// a gray frame and dotted, labelled grid lines, as the "Monitor" tab's
// graph. A screen reader reads its summary in words (accessibleDescription).
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/resultrecord.h"

// One run of the chart.
struct ChartRun {
    QDateTime start;
    int32_t rateKBs = 0;
    double writeMBs = 0;
    std::optional<double> readMBs;  // none without read-back
    int32_t blockBytes = 0;
    // The block-size sweep the run was a step of, counted from 1 among the
    // target's runs; 0 for a run of its own.
    int sweep = 0;
};

enum class ChartSeries { Rate, Write, Read };
inline constexpr int kChartSeries = 3;

// One point of a series: the run's time and the figure.
struct ChartPoint {
    QDateTime start;
    double value = 0;
    bool operator==(const ChartPoint&) const = default;
};

// The targets of the history, each once, in alphabetical order.
QStringList historyTargets(const QList<ResultRecord>& records);
// The target of the newest run, empty for an empty history.
QString lastTarget(const QList<ResultRecord>& records);
// The runs of `target` that measured something, oldest first; failed runs
// have no figures and are left out.
QList<ChartRun> chartRuns(const QList<ResultRecord>& records, const QString& target);
// The chart in words, numbers and dates in `locale`'s and the user's
// formats: how many runs, against what, from when to when, and each figure's
// lowest, highest and last value. `failed` runs of the target are told too.
QString chartDescription(const QString& target, const QList<ChartRun>& runs, int failed, const QLocale& locale);
// The text under run i on the time axis: its date, or its time of day
// when all the runs are of one day.
QString chartAxisText(const QList<ChartRun>& runs, qsizetype i);
// Whether the chart draws the runs against their block size: when the
// newest run is a step of a sweep. It then shows the sweeps' steps only,
// one line per sweep, the block sizes 16 to 32768 along the axis.
bool chartBySize(const QList<ChartRun>& runs);
// The texts along the axis as drawn, left to right, with their runs' index
// (by time) or block size (by size); `room` is the width of the axis and
// `textWidth` the width a text takes. No text comes twice.
struct AxisLabel {
    qsizetype at = 0;  // index of the run, or the block size
    QString text;
};
QList<AxisLabel> chartAxisLabels(const QList<ChartRun>& runs, int room, const std::function<int(const QString&)>& textWidth);

// The series' caption ("KB/s", "Skriving MB/s", "Lesing MB/s") and color.
QString chartSeriesName(ChartSeries series);
QColor chartSeriesColor(ChartSeries series);

class ResultChart : public QWidget {
    Q_OBJECT
public:
    explicit ResultChart(QWidget* parent = nullptr);

    // Shows the runs of `target` in `records`, and tells the summary.
    void showTarget(const QList<ResultRecord>& records, const QString& target);

    QString target() const { return target_; }
    const QList<ChartRun>& runs() const { return runs_; }
    // The series as drawn, left to right; reading leaves out runs without it.
    QList<ChartPoint> points(ChartSeries series) const;

    QSize sizeHint() const override { return {640, 260}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString target_;
    QList<ChartRun> runs_;
};
