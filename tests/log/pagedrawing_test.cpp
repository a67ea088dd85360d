// SPDX-License-Identifier: MIT
// The drawing primitives of a page: pens, fonts, texts, arrows, boxes, arcs
// and the grid, as recorded on a device of the preview's resolution.
#include "printfixture.h"

using namespace utskrift;

using PageDrawingTest = PrintServiceTest;

// In preview (false) at Scale 5, a font size is divided by 3.85, multiplied by 5 and rounded: 10
// pt gives 12.99, so 13. Printing keeps the points.
TEST_F(PageDrawingTest, PenWidthAndFontSizeInPreviewAndPrint)
{
    struct Case {
        bool printing;
        double scale;
        int units, width;
        int points, size;
    };
    // In preview a pen width of 0 or -2 still comes out as 1. When printing at Scale 47.24, one
    // unit is 15 device pixels and two are 30. At Scale 2.0, three units give width 1.
    const Case cases[] = {
        {false, 5.0, 1, 1, 10, 13},   {false, 5.0, 2, 2, 6, 8},    {false, 5.0, 0, 1, 20, 26},
        {false, 5.0, -2, 1, 8, 10},   {true, 47.24, 1, 15, 10, 10}, {true, 47.24, 2, 30, 6, 6},
        {true, 2.0, 3, 1, 12, 12},
    };
    for (const Case& c : cases) {
        PageDrawing d(nullptr, c.printing);
        d.Scale = c.scale;
        d.SetPenWidth(c.units);
        EXPECT_EQ(d.canvas.penWidth, c.width) << c.printing << " " << c.scale << " " << c.units;
        d.SetFontSize(c.points);
        EXPECT_EQ(d.canvas.font.pointSize(), c.size) << c.printing << " " << c.points;
    }
}

TEST_F(PageDrawingTest, NextLineRoundsHalvesToEven)
{
    struct Case {
        int lineHeight, originY;
        double factor;
        int expected;
    };
    // The line height times the factor is added to OriginY before rounding. 5 * 0.5 = 2.5 rounds
    // to 2, but 1 + 2.5 = 3.5 rounds to 4, and 3 * 1.5 = 4.5 rounds to 4. A negative factor moves
    // the origin up.
    for (const Case c : {Case{5, 0, 0.5, 2}, Case{5, 1, 0.5, 4}, Case{4, 10, 1.0, 14}, Case{3, 0, 1.5, 4}, Case{5, 0, -1.0, -5}}) {
        PageDrawing d;
        d.LineHeight = c.lineHeight;
        d.OriginY = c.originY;
        d.NextLine(c.factor);
        EXPECT_EQ(d.OriginY, c.expected) << c.lineHeight << " " << c.originY << " " << c.factor;
    }
}

TEST_F(PageDrawingTest, TextSetsLineHeightAndWidestText)
{
    Recording rec = recordPreview([](PageDrawing& d) {
        d.SetFont("Arial", 10);
        // MaxTextWidth is reset so only the two texts below count. The shorter second text must
        // leave it at the width of the first.
        d.MaxTextWidth = 0;
        d.DrawText(2, 3, "Bred tekst her");
        d.DrawText(0, 0, "kort");
    });
    const QFontMetrics fm(previewFont("Arial", 13), &dev);
    // LineHeight is kept in millimetres: the preview font's pixel height divided by 5, plus one.
    EXPECT_EQ(page.LineHeight, fm.height() / 5 + 1);
    EXPECT_EQ(page.MaxTextWidth, fm.horizontalAdvance("Bred tekst her") / 5);
    const PaintOp* t = rec.text("Bred tekst her");
    ASSERT_NE(t, nullptr);
    // Positions are millimetres times 5, so (2, 3) mm is (10, 15) px. The baseline sits one ascent
    // below that top edge.
    EXPECT_EQ(t->pos, QPointF(10, 15 + fm.ascent()));
    EXPECT_EQ(t->font.pointSize(), 13);
}

TEST_F(PageDrawingTest, RightAlignedTextsEndOnOneLine)
{
    const QStringList texts = {"Test 123", "Ny linje under", "Skal være på", "Samme vertikale linje"};
    const int distance = 20;
    Recording rec = recordPreview([&](PageDrawing& d) {
        d.SetOriginX(0);
        d.SetOriginY(0);
        d.SetFont("Arial", 12);
        for (const QString& t : texts) {
            d.DrawRightText(distance, t);
            d.NextLine(1.0);
        }
    });
    const QFontMetrics fm(previewFont("Arial", 16), &dev);  // 12 / 3.85 * 5 = 15.58
    // Each text should end one millimetre more than the distance in from the right edge.
    // Positioning in whole millimetres lets it fall short by up to 5 px, but never run past.
    const int exactEnd = page.RightPx - (distance + 1) * 5;
    double firstY = -1;
    for (const QString& t : texts) {
        const PaintOp* op = rec.text(t);
        ASSERT_NE(op, nullptr) << t.toStdString();
        const double end = op->pos.x() + fm.horizontalAdvance(t);
        EXPECT_LE(end, exactEnd) << t.toStdString();
        EXPECT_GT(end, exactEnd - 5) << t.toStdString();
        EXPECT_GT(op->pos.y(), firstY);
        firstY = op->pos.y();
    }
}

TEST_F(PageDrawingTest, ArrowsPointRightAndDownAndOtherDirectionsDrawNothing)
{
    struct Case {
        int direction;
        std::vector<QPointF> mm;  // absolute millimetres
    };
    // x 113, y 10, size 2: c = 2, t = 1; right: y0 = 7; down: x0 = 110.
    const Case cases[] = {
        {3, {{115, 9}, {113, 9}, {113, 11}, {115, 11}, {115, 13}, {118, 10}, {115, 7}, {115, 9}}},
        {5, {{112, 12}, {112, 10}, {114, 10}, {114, 12}, {116, 12}, {113, 15}, {110, 12}, {112, 12}}},
        {0, {}},
        {4, {}},
        {6, {}},
    };
    for (const Case& c : cases) {
        // Only direction 3 (right) and 5 (down) draw an eight-point polyline. Any other direction
        // records no operation.
        Recording rec = recordPreview([&](PageDrawing& d) { d.DrawArrow(113, 10, 2, c.direction); });
        if (c.mm.empty()) {
            EXPECT_TRUE(rec.ops.empty()) << c.direction;
            continue;
        }
        const auto lines = rec.of(PaintOp::Polyline);
        ASSERT_EQ(lines.size(), 1u) << c.direction;
        ASSERT_EQ(lines[0]->points.size(), 8u);
        // Points are compared as absolute millimetres times the preview scale of 5.
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(lines[0]->points[i], c.mm[i] * 5) << "direction " << c.direction << " point " << i;
    }
}

TEST_F(PageDrawingTest, HatchedBoxesUseTheStyleAndLeaveASolidWhiteBrush)
{
    struct Case {
        int style;
        Qt::BrushStyle qt;
    };
    const Case cases[] = {{0, Qt::SolidPattern}, {1, Qt::NoBrush},      {2, Qt::HorPattern},
                          {3, Qt::VerPattern},   {4, Qt::FDiagPattern}, {5, Qt::BDiagPattern},
                          {6, Qt::CrossPattern}, {7, Qt::DiagCrossPattern}};
    for (const Case& c : cases) {
        Canvas after;
        Recording rec = recordPreview([&](PageDrawing& d) {
            d.canvas.penColor = Qt::blue;
            d.canvas.brushColor = Qt::red;
            d.canvas.brushStyle = Qt::CrossPattern;
            // Corners (21, 11) and (29, 19) mm become a rect at (105, 55) px with sides of (29 -
            // 21) * 5 = 40 px.
            d.DrawHatchedBox(21, 11, 29, 19, c.style);
            after = d.canvas;
        });
        const auto rects = rec.of(PaintOp::Rect);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0]->rect, QRectF(105, 55, 40, 40));
        // Style 0 is solid and style 1 is no fill. Styles 2 to 7 map to the hatch patterns in the
        // order listed.
        EXPECT_EQ(rects[0]->brush.style(), c.qt) << c.style;
        if (c.qt != Qt::NoBrush) {
            EXPECT_EQ(rects[0]->brush.color(), QColor(Qt::black));
        }
        EXPECT_EQ(rects[0]->pen.color(), QColor(Qt::white));
        // Whatever the canvas held before, the box leaves a white solid brush and a black pen
        // behind it.
        EXPECT_EQ(after.brushStyle, Qt::SolidPattern);
        EXPECT_EQ(after.brushColor, QColor(Qt::white));
        EXPECT_EQ(after.penColor, QColor(Qt::black));
    }
}

TEST_F(PageDrawingTest, ArcRunsCounterClockwiseBetweenTheRays)
{
    // Left half of the ellipse: from the top ray round to the bottom one.
    Recording rec = recordPreview([](PageDrawing& d) { d.DrawArc(0, 0, 40, 100, 20, 0, 20, 100); });
    const auto paths = rec.of(PaintOp::Path);
    ASSERT_EQ(paths.size(), 1u);
    // The left half of the 40 by 100 mm ellipse spans x 0 to 20 mm (100 px) and y 0 to 100 mm (500
    // px).
    EXPECT_NEAR(paths[0]->rect.left(), 0, 0.5);
    EXPECT_NEAR(paths[0]->rect.right(), 100, 0.5);
    EXPECT_NEAR(paths[0]->rect.top(), 0, 0.5);
    EXPECT_NEAR(paths[0]->rect.bottom(), 500, 0.5);
    EXPECT_EQ(paths[0]->brush.style(), Qt::NoBrush);

    // And the right half the other way round.
    Recording right = recordPreview([](PageDrawing& d) { d.DrawArc(0, 0, 40, 100, 20, 100, 20, 0); });
    const auto rp = right.of(PaintOp::Path);
    ASSERT_EQ(rp.size(), 1u);
    // Swapping the start and end rays gives the other half, x 20 to 40 mm.
    EXPECT_NEAR(rp[0]->rect.left(), 100, 0.5);
    EXPECT_NEAR(rp[0]->rect.right(), 200, 0.5);
}

TEST_F(PageDrawingTest, GridCoversTheAreaFromTheOriginToTheEdges)
{
    QColor after;
    Recording rec = recordPreview([&](PageDrawing& d) {
        d.canvas.penColor = Qt::red;
        d.SetOriginX(5);
        d.SetOriginY(25);
        d.DrawGrid(4, QColor(176, 255, 255));
        after = d.canvas.penColor;
    });
    const PageDrawing& s = page;
    const auto lines = rec.of(PaintOp::Line);
    int vertical = 0, horizontal = 0;
    for (const PaintOp* l : lines) {
        EXPECT_EQ(l->pen.color(), QColor(176, 255, 255));
        EXPECT_EQ(l->pen.width(), 1);
        if (l->points[0].x() == l->points[1].x()) {
            ++vertical;
            // Vertical lines run from OriginY (25 mm = 125 px) to the bottom edge. Horizontal
            // lines run to the right edge.
            EXPECT_EQ(l->points[0].y(), 125);
            EXPECT_EQ(l->points[1].y(), s.BottomMm * 5);
        } else {
            ++horizontal;
            EXPECT_EQ(l->points[0].x(), 30);
            EXPECT_EQ(l->points[1].x(), s.RightMm * 5);
        }
    }
    // Lines every 4 mm from the origin to the edge, both ends included. A RightMm of 209 would
    // give (209 - 5) / 4 + 1 = 52 vertical lines.
    EXPECT_EQ(vertical, (s.RightMm - 5) / 4 + 1);
    EXPECT_EQ(horizontal, (s.BottomMm - 25) / 4 + 1);
    // The pen colour set before the grid is back afterwards.
    EXPECT_EQ(after, QColor(Qt::red));

    // A spacing of 0 draws no line at all.
    Recording none = recordPreview([](PageDrawing& d) { d.DrawGrid(0, Qt::blue); });
    EXPECT_TRUE(none.ops.empty());
}
