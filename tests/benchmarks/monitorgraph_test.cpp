// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "benchmarks/ui/monitorgraph.h"
#include "engine/enginestate.h"

namespace {

constexpr int kW = 300;
constexpr int kH = 200;
constexpr int kM = 10;

// Colors without alpha, as `Drawn::at` reads them.
constexpr QRgb kGray = 0x808080;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kSilver = 0xC0C0C0;

struct Drawn {
    QImage img;
    QString grafH;
    QRgb at(int x, int y) const { return img.pixel(x, y) & 0xFFFFFF; }
};

Drawn draw(MonitorState& st, const QString& grafH, int W = kW, int H = kH)
{
    Drawn d;
    d.img = QImage(W, H, QImage::Format_RGB32);
    d.img.fill(Qt::magenta);
    QPainter p(&d.img);
    d.grafH = TegnGraf(p, W, H, st, grafH);
    return d;
}

// A grid row: the dotted pattern, gray on every other pixel, right of the
// labels.
bool isGridRow(const Drawn& d, int y, int W = kW)
{
    int gray = 0, total = 0;
    for (int x = kM + 50; x < W - kM; ++x, ++total)
        gray += d.at(x, y) == kGray;
    return gray * 10 >= total * 4 && gray * 10 <= total * 6;
}

int gridRows(const Drawn& d, int W = kW, int H = kH)
{
    int n = 0;
    for (int y = kM + 1; y < H - kM; ++y)
        n += isGridRow(d, y, W);
    return n;
}

int gridY(int i, int D, int H = kH) { return H - (i * 1000) / D - kM; }

void fillSweep(MonitorState& st, int series, int best, int bestRate)
{
    for (int j = 0; j < 12; ++j)
        st.SeriesSamples[series][j] = 1500 * (j + 1);
    st.SeriesSamples[series][best] = bestRate;
    st.SeriesLastIndex[series] = 11;
    st.SeriesBestIndex[series] = best;
}

}  // namespace

TEST(MonitorGraph, StartShowsFrameTenGridLinesAndEightPointsAtTheRight)
{
    MonitorState st;
    const Drawn d = draw(st, QString());
    EXPECT_EQ(d.grafH, QString());

    // Frame on x = m, x = W - m, y = m, y = H - m; black outside it.
    for (int x = kM; x <= kW - kM; ++x) {
        EXPECT_EQ(d.at(x, kM), kGray) << x;
        if (x < kW - 23 || x > kW - 17) {
            EXPECT_EQ(d.at(x, kH - kM), kGray) << x;
        }
    }
    for (int y = kM; y <= kH - kM; ++y) {
        EXPECT_EQ(d.at(kM, y), kGray) << y;
        EXPECT_EQ(d.at(kW - kM, y), kGray) << y;
    }
    for (int i = 0; i < kW - 23; ++i) {
        EXPECT_EQ(d.at(i, kM - 1), kBlack);
        EXPECT_EQ(d.at(i, kH - kM + 1), kBlack);
    }

    // D = 10000 div 170 = 58; lines 1000 .. 10000, dotted.
    const int D = 58;
    EXPECT_EQ(gridRows(d), 10);
    for (int i = 1; i <= 10; ++i) {
        const int y = gridY(i, D);
        ASSERT_TRUE(isGridRow(d, y)) << i;
        for (int x = kM + 50; x < kW - kM; x += 2) {
            EXPECT_EQ(d.at(x, y), kGray);
            EXPECT_EQ(d.at(x + 1, y), kBlack);
        }
    }

    // Eight points at (W - 20, H - m); silver (series 8) on top, black inside.
    const int X = kW - 20;
    EXPECT_EQ(d.at(X - 2, kH - kM), kSilver);
    EXPECT_EQ(d.at(X + 2, kH - kM), kSilver);
    EXPECT_EQ(d.at(X, kH - kM - 2), kSilver);
    EXPECT_EQ(d.at(X, kH - kM + 2), kSilver);
    EXPECT_EQ(d.at(X, kH - kM), kBlack);
}

TEST(MonitorGraph, SweepRaisesScaleAndSpreadsTwelvePoints)
{
    MonitorState st;
    fillSweep(st, 0, 7, 25000);
    const Drawn d = draw(st, QString());
    EXPECT_EQ(d.grafH, QStringLiteral("25000"));

    // 1000-lines would stand 6 rows apart, closer than a label is high:
    // the grid steps to 2000, 12 lines.
    const int D = 25000 / (kH - 30);  // 147
    EXPECT_EQ(gridRows(d), 12);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(isGridRow(d, gridY(2 * i, D))) << i;

    const int X = (kW - 20) / 12;  // 23
    for (int j = 0; j < 12; ++j) {
        const int x = (j + 1) * X;
        const int y = kH - st.SeriesSamples[0][j] / D - kM;
        EXPECT_EQ(d.at(x - 2, y), kYellow) << j;
        EXPECT_EQ(d.at(x, y - 2), kYellow) << j;
        EXPECT_EQ(d.at(x, y + 2), kYellow) << j;
    }
    // Joined by a yellow line: the column half way between two points
    // carries yellow between their heights.
    const int y0 = kH - st.SeriesSamples[0][0] / D - kM;
    const int y1 = kH - st.SeriesSamples[0][1] / D - kM;
    bool joined = false;
    for (int y = y1 - 1; y <= y0 + 1; ++y)
        joined |= d.at(X + X / 2, y) == kYellow;
    EXPECT_TRUE(joined);
    // Nothing yellow right of the last point.
    for (int x = 12 * X + 3; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            ASSERT_NE(d.at(x, y), kYellow) << x << "," << y;
    // The never-written series sit at the current series' first step.
    EXPECT_EQ(d.at(X - 2, kH - kM), kSilver);

    // Series 3 chosen, still empty: one sample, X = W - 20, and series 1
    // spreads far to the right; the field keeps the raised height.
    st.CurrentSeries = 2;
    const Drawn e = draw(st, d.grafH);
    EXPECT_EQ(e.grafH, QStringLiteral("25000"));
    EXPECT_EQ(gridRows(e), 12);
    EXPECT_EQ(e.at(kW - 20 - 2, y0), kYellow);
    EXPECT_EQ(st.CurrentSeries, 2);
}

TEST(MonitorGraph, HeightFieldCases)
{
    // Series 1 holds the best sample at index 0 and a probe rate at index 1,
    // drawn at x = 2 * ((W - 20) div 2) = 280; its height shows the divisor.
    struct Case {
        const char* grafH;
        int best;
        int H;
        const char* after;
        int lines;
        int D;
        int probe;
    };
    const Case cases[] = {
        {"", 0, kH, "", 10, 10000 / 170, 3000},
        {"abc", 0, kH, "abc", 10, 10000 / 170, 3000},
        {"12000", 0, kH, "12000", 12, 12000 / 170, 3000},
        {"", 10001, kH, "10001", 10, 10001 / 170, 3000},
        {"500", 300, 600, "500", 0, 1, 400},
        {"500", 800, 600, "800", 0, 1, 400},
        {"20", 0, 600, "20", 0, 1, 100},
    };
    for (const Case& c : cases) {
        MonitorState st;
        st.SeriesSamples[0][0] = c.best;
        st.SeriesSamples[0][1] = c.probe;
        st.SeriesLastIndex[0] = 1;
        const Drawn d = draw(st, QString::fromLatin1(c.grafH), kW, c.H);
        SCOPED_TRACE(c.grafH);
        EXPECT_EQ(d.grafH, QString::fromLatin1(c.after));
        EXPECT_EQ(gridRows(d, kW, c.H), c.lines);
        const int y = c.H - c.probe / c.D - kM;
        EXPECT_EQ(d.at(280 - 2, y), kYellow);
        EXPECT_EQ(d.at(280 + 2, y), kYellow);
    }
}

TEST(MonitorGraph, IntervalWindowOfThirtyTwoSamples)
{
    MonitorState st;
    for (int j = 0; j < 32; ++j)
        st.SeriesSamples[0][j] = 200 * j + 300;
    st.SeriesLastIndex[0] = 31;
    const Drawn d = draw(st, QString());
    EXPECT_EQ(d.grafH, QString());
    const int X = (kW - 20) / 32;  // 8
    const int D = 10000 / 170;
    for (int j = 0; j < 32; ++j) {
        const int x = (j + 1) * X;
        const int y = kH - st.SeriesSamples[0][j] / D - kM;
        EXPECT_EQ(d.at(x, y - 2), kYellow) << j;
        EXPECT_EQ(d.at(x, y + 2), kYellow) << j;
    }
    for (int x = 32 * X + 3; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            ASSERT_NE(d.at(x, y), kYellow);
}

TEST(MonitorGraph, BoxOfThirtyPixelsOrLessShowsOnlyTheFrame)
{
    for (int H : {30, 25, 12, 3}) {
        SCOPED_TRACE(H);
        MonitorState st;
        fillSweep(st, 0, 3, 25000);
        const Drawn d = draw(st, QString(), kW, H);
        EXPECT_EQ(d.grafH, QStringLiteral("25000"));
        int gray = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb c = d.at(x, y);
                ASSERT_TRUE(c == kBlack || c == kGray) << x << "," << y;
                gray += c == kGray;
            }
        if (H >= 2 * kM) {
            EXPECT_EQ(d.at(kW / 2, kM), kGray);
            EXPECT_EQ(d.at(kW / 2, H - kM), kGray);
        }
        EXPECT_GT(gray, 0);
    }
}

TEST(MonitorGraph, GridStepRule)
{
    // Scale top M, KB/s per pixel row D, label height in rows.
    struct Case {
        int32_t M, D;
        int labelHeight;
        int64_t step;
        int32_t lines;
    };
    const Case cases[] = {
        {10000, 58, 10, 1000, 10},            // start: the plain 1000-grid
        {16000, 80, 10, 1000, 16},            // 12 rows apart: still 1000
        {20000, 100, 10, 1000, 20},           // exactly a label apart
        {20000, 101, 10, 2000, 10},           // one row short of it
        {25000, 147, 10, 2000, 12},
        {110000, 550, 10, 10000, 11},         // 5000 would be 9 rows apart
        {4400000, 22000, 10, 500000, 8},
        {2000000000, 11764705, 7, 100000000, 20},
        {999, 1, 10, 1000, 0},                // below the first line
        {0, 1, 10, 1000, 0},
        {-5, 1, 10, 1000, 0},
        {5000, 1, 0, 1000, 5},                // a label of no height still needs a row
        {2147483647, 1, 10, 1000, 2147483},
        {2147483647, 2147483647 / 170, 10, 200000000, 10},
    };
    for (const Case& c : cases) {
        const MonitorGrid g = monitorGrid(c.M, c.D, c.labelHeight);
        EXPECT_EQ(g.step, c.step) << c.M << " / " << c.D;
        EXPECT_EQ(g.lines, c.lines) << c.M << " / " << c.D;
    }
}

namespace {

// Rows of the grid lines, top to bottom.
std::vector<int> gridRowList(const Drawn& d, int W, int H)
{
    std::vector<int> rows;
    for (int y = kM + 1; y < H - kM; ++y)
        if (isGridRow(d, y, W))
            rows.push_back(y);
    return rows;
}

// Rows of a band left of the grid that carry gray outside the grid rows:
// the label text.
std::vector<int> labelRowList(const Drawn& d, int H, const std::vector<int>& gridRows)
{
    std::vector<int> rows;
    for (int y = kM + 1; y < H - kM; ++y) {
        if (std::find(gridRows.begin(), gridRows.end(), y) != gridRows.end())
            continue;
        for (int x = kM + 1; x < kM + 45; ++x)
            if (d.at(x, y) == kGray) {
                rows.push_back(y);
                break;
            }
    }
    return rows;
}

}  // namespace

TEST(MonitorGraph, FastShareAndTmpfsRatesGetAReadableGridAndStayInTheFrame)
{
    // The box at its natural size; a sweep whose best step is the top rate
    // and an older, faster series that would leave the frame. How far apart
    // the lines must be depends on the height of the label font, which is
    // whatever fontconfig gives for "Small Fonts" on this machine: the grid
    // is the finest of 1000, 2000, 5000, 10000, … whose lines lie a label
    // apart. With DejaVu Sans that is 5000 (22 lines) and 200000 (22 lines).
    constexpr int W = 400, H = 250;
    struct Case {
        const char* name;
        int32_t best;
    };
    const Case cases[] = {
        {"110000", 110000},  // 1000 would be 2 rows apart
        {"4400000", 4400000},
    };
    const QFont labelFont(QStringLiteral("Small Fonts"), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", label font " + QFontInfo(labelFont).family().toStdString());
        MonitorState st;
        fillSweep(st, 0, 11, c.best);
        for (int j = 0; j < 12; ++j)
            st.SeriesSamples[0][j] = c.best / 12 * (j + 1);
        st.SeriesSamples[0][11] = c.best;
        st.SeriesSamples[5][0] = c.best * 2;  // red, far above the scale
        st.SeriesSamples[5][1] = c.best * 2;
        st.SeriesLastIndex[5] = 20;           // and beyond the right edge
        const Drawn d = draw(st, QString(), W, H);
        const QString out = qEnvironmentVariable("LYN_SCREENSHOT_DIR");
        if (!out.isEmpty())
            d.img.save(out + QStringLiteral("/monitor-") + QLatin1String(c.name) + QStringLiteral(".png"));

        const int D = c.best / (H - 3 * kM);
        const std::vector<int> rows = gridRowList(d, W, H);
        const int labelHeight = QFontMetrics(labelFont, &d.img).height();
        // The finest step of the series whose lines lie a label apart; a
        // step's lines lie step div D rows apart.
        int64_t step = 0;
        for (int64_t decade = 1000; step == 0; decade *= 10)
            for (const int64_t f : {1, 2, 5})
                if (step == 0 && f * decade / D >= labelHeight)
                    step = f * decade;
        ASSERT_GT(step, 1000) << "label height " << labelHeight;
        const auto lines = static_cast<int32_t>(c.best / step);
        ASSERT_GE(lines, 2) << "label height " << labelHeight;
        ASSERT_EQ(static_cast<int32_t>(rows.size()), lines) << "label height " << labelHeight << ", step " << step;
        for (int32_t i = 1; i <= lines; ++i)
            EXPECT_EQ(rows[static_cast<std::size_t>(lines - i)], H - int(i * step / D) - kM) << i;

        // Each line has its label just below it, and no label reaches the
        // next line down: the label rows form one block per line, each
        // ending above the next grid row.
        const std::vector<int> labels = labelRowList(d, H, rows);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const int top = rows[k];
            const int next = k + 1 < rows.size() ? rows[k + 1] : H - kM;
            int inBand = 0;
            for (int y : labels)
                inBand += y > top && y < next;
            EXPECT_GT(inBand, 2) << "line " << k << " has no label below it";
            EXPECT_GE(next - top, labelHeight) << "line " << k;
        }
        // A label is a few rows of text: the whole band holds no more
        // label rows than the lines have labels.
        EXPECT_LE(labels.size(), rows.size() * 12);

        // Nothing red outside the frame (a point's radius of slack).
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (x < kM - 2 || x > W - kM + 2 || y < kM - 2 || y > H - kM + 2) {
                    ASSERT_NE(d.at(x, y), 0xFF0000u) << x << "," << y;
                    ASSERT_NE(d.at(x, y), kYellow) << x << "," << y;
                }
        // The clipped red curve is still drawn inside, along the top edge.
        int red = 0;
        for (int y = kM - 2; y <= kM + 2; ++y)
            for (int x = kM; x < W - kM; ++x)
                red += d.at(x, y) == 0xFF0000u;
        EXPECT_GT(red, 0);
    }
}

TEST(MonitorGraph, HugeTypedHeightDrawsQuickly)
{
    // A typed height of two thousand million: a coarse grid, drawn at once.
    MonitorState st;
    QElapsedTimer t;
    t.start();
    const Drawn d = draw(st, QStringLiteral("2000000000"));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(d.grafH, QStringLiteral("2000000000"));
    const int rows = gridRows(d);
    EXPECT_GE(rows, 4);
    EXPECT_LE(rows, 20);
}
