// SPDX-License-Identifier: MIT
#include "benchmarks/ui/monitorgraph.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cstdint>

#include "engine/enginestate.h"

namespace {

constexpr int kMargin = 10;
constexpr int kPointRadius = 2;

const QColor kGray(128, 128, 128);

// Far-away points are kept within a range the raster engine handles; such
// points lie millions of pixels outside the box, so nothing visible moves.
constexpr int64_t kCoordLimit = 1 << 24;

int coord(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit));
}

}  // namespace

QColor monitorSeriesColor(int series)
{
    static const QColor colors[MonitorState::kSeries] = {
        QColor(0xFF, 0xFF, 0x00),  // yellow
        QColor(0x80, 0x80, 0x00),  // olive
        QColor(0x00, 0x80, 0x80),  // teal
        QColor(0xFF, 0xFF, 0xFF),  // white
        QColor(0x00, 0x80, 0x00),  // green
        QColor(0xFF, 0x00, 0x00),  // red
        QColor(0x00, 0xFF, 0xFF),  // aqua
        QColor(0xC0, 0xC0, 0xC0),  // silver
    };
    return colors[std::clamp(series, 0, MonitorState::kSeries - 1)];
}

QString monitorGraphText(const MonitorState& state)
{
    const int cs = std::clamp(state.CurrentSeries, 0, MonitorState::kSeries - 1);
    const int last = std::clamp(state.SeriesLastIndex[cs], 0, MonitorState::kSamples - 1);
    const auto& samples = state.SeriesSamples[cs];
    QStringList rates;
    for (int j = 0; j <= last; ++j)
        rates << QString::number(samples[j]);
    return QStringLiteral("Serie ") + QString::number(cs + 1) + QStringLiteral(", siste ") +
           QString::number(samples[last]) + QStringLiteral(" KB/s. Alle: ") + rates.join(QStringLiteral(", ")) +
           QStringLiteral(" KB/s");
}

MonitorGrid monitorGrid(int32_t M, int32_t D, int labelHeight)
{
    if (D <= 0)
        D = 1;
    labelHeight = std::max(labelHeight, 1);
    // 1000, 2000, 5000, 10000, 20000, … : the first whose lines lie at
    // least labelHeight rows apart. y = H - r div D - m, so lines a step s
    // apart are never closer than s div D rows.
    static constexpr int64_t kFactors[3] = {1, 2, 5};
    for (int64_t decade = 1000;; decade *= 10) {
        for (const int64_t f : kFactors) {
            const int64_t step = f * decade;
            if (step / D >= labelHeight || step > M)
                return {step, M >= step ? static_cast<int32_t>(M / step) : 0};
        }
    }
}

QString TegnGraf(QPainter& p, int W, int H, MonitorState& state, const QString& grafH)
{
    const int m = kMargin;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setBrush(Qt::black);
    p.setBackground(Qt::black);

    // Clear, then the frame. A cosmetic pen's rectangle covers both its
    // corner points, so the frame lines lie on x = m, x = W - m, y = m and
    // y = H - m; rate 0 lands on the bottom line.
    p.fillRect(0, 0, W, H, Qt::black);
    p.setPen(QPen(kGray, 0, Qt::SolidLine));
    p.drawRect(m, m, W - 2 * m, H - 2 * m);

    // The buffer's writers keep the indices in range; a stray value must not
    // make the paint handler read outside the buffer.
    const int cs = std::clamp(state.CurrentSeries, 0, MonitorState::kSeries - 1);
    auto lastIndex = [&](int s) { return std::clamp(state.SeriesLastIndex[s], 0, MonitorState::kSamples - 1); };
    const int best = std::clamp(state.SeriesBestIndex[cs], 0, MonitorState::kSamples - 1);

    // Scale top: the typed height, raised to the best sample of the current
    // series when that is higher.
    QString text = grafH;
    bool ok = false;
    int32_t M = grafH.toInt(&ok, 10);
    if (!ok)
        M = 10000;
    const int32_t P = state.SeriesSamples[cs][best];
    if (P > M) {
        M = P;
        text = QString::number(P);
    }

    const int span = H - 3 * m;
    if (span <= 0) {
        p.restore();
        return text;
    }

    int32_t D = M / span;
    if (D == 0)
        D = 1;
    int32_t X = (W - 2 * m) / (lastIndex(cs) + 1);
    if (X == 0)
        X = 1;
    auto yOf = [&](int64_t r) { return coord(int64_t(H) - r / D - m); };
    auto xOf = [&](int j) { return coord(int64_t(j + 1) * X); };

    // Grid: dotted, labelled lines up to M, one per 1000 KB/s while they
    // stand a label's height apart, else at the step that keeps them so.
    // The labels sit on the black brush below their line.
    QFont font(QStringLiteral("Small Fonts"));
    font.setPointSize(6);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    const MonitorGrid grid = monitorGrid(M, D, QFontMetrics(font, p.device()).height());
    QPen dotted(kGray, 0, Qt::CustomDashLine);
    dotted.setDashPattern({1, 1});
    p.setPen(dotted);
    p.setBackgroundMode(Qt::OpaqueMode);
    for (int32_t i = 1; i <= grid.lines; ++i) {
        const int64_t rate = int64_t(i) * grid.step;
        const int y = yOf(rate);
        p.drawLine(m, y, W - m, y);
        p.drawText(QRect(m + 1, y + 1, W, H), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::number(rate));
    }
    p.setBackgroundMode(Qt::TransparentMode);

    // The curves stay inside the frame; a point on the frame line keeps its
    // whole circle.
    p.setClipRect(QRect(m - kPointRadius, m - kPointRadius, W - 2 * m + 2 * kPointRadius + 1,
                        H - 2 * m + 2 * kPointRadius + 1));

    // Series 0 to 7, later ones over earlier ones; each point a small circle
    // with a black inside.
    for (int s = 0; s < MonitorState::kSeries; ++s) {
        p.setPen(QPen(monitorSeriesColor(s), 0, Qt::SolidLine));
        QPoint prev(xOf(0), yOf(state.SeriesSamples[s][0]));
        p.drawEllipse(QRect(prev.x() - kPointRadius, prev.y() - kPointRadius, 2 * kPointRadius, 2 * kPointRadius));
        const int last = lastIndex(s);
        for (int j = 1; j <= last; ++j) {
            const QPoint pt(xOf(j), yOf(state.SeriesSamples[s][j]));
            p.drawLine(prev, pt);
            p.drawEllipse(QRect(pt.x() - kPointRadius, pt.y() - kPointRadius, 2 * kPointRadius, 2 * kPointRadius));
            prev = pt;
        }
    }

    p.restore();
    return text;
}
