// SPDX-License-Identifier: MIT
// The page layout: edges and origin inside the margins, the header, the
// footer and the test page.
#include <algorithm>
#include <stdexcept>

#include "printfixture.h"

using namespace utskrift;

using PageLayoutTest = PrintServiceTest;

TEST_F(PageLayoutTest, WithoutMarginsThePageRunsAlongTheEdgesOfTheSurface)
{
    struct Case {
        bool landscape;
        int w, h;
    };
    // At 5 px per mm, 210 by 297 mm is 1050 by 1485 px. Landscape swaps the two sides.
    for (const Case c : {Case{false, 1050, 1485}, Case{true, 1485, 1050}}) {
        state().Landscape = c.landscape;
        PageDrawing s;
        PageGeometry(s, PrintForm());
        EXPECT_EQ(PrintForm()->pageSize(), QSize(c.w, c.h));
        EXPECT_EQ(PrintForm()->PaintBox->size(), QSize(c.w, c.h));
        EXPECT_EQ(s.Scale, 5.0);
        EXPECT_EQ(s.LeftPx, 0);
        EXPECT_EQ(s.TopPx, 0);
        // Edges are last-pixel indices, so the right edge is the width minus 1.
        EXPECT_EQ(s.RightPx, c.w - 1);
        EXPECT_EQ(s.BottomPx, c.h - 1);
        EXPECT_EQ(s.OriginX, 0);
        EXPECT_EQ(s.OriginY, 0);
        // Millimetre sizes come from the pixel edges by integer division. In portrait, (1049 / 2)
        // / 5 = 524 / 5 = 104.
        EXPECT_EQ(s.HalfWidthMm, ((c.w - 1) / 2) / 5);
        EXPECT_EQ(s.RightMm, (c.w - 1) / 5);
        EXPECT_EQ(s.BottomMm, (c.h - 1) / 5);
    }
}

TEST_F(PageLayoutTest, MarginsMoveTheEdgesAndTheOrigin)
{
    WriteInteger("Skriver_VenstreMarg", 10);
    WriteInteger("Skriver_ToppMarg", 15);
    WriteInteger("Skriver_HoyreMarg", 20);
    WriteInteger("Skriver_BunnMarg", 25);
    PageDrawing s;
    PageGeometry(s, PrintForm());
    EXPECT_EQ(s.OriginX, 10);
    EXPECT_EQ(s.OriginY, 15);
    // Pixel edges are the margins in millimetres times 5: 10 mm left gives 50 px and 15 mm top
    // gives 75 px.
    EXPECT_EQ(s.LeftPx, 50);
    EXPECT_EQ(s.TopPx, 75);
    // The right edge is the width, less the right margin of 20 * 5 = 100 px, less 1, which is 949.
    EXPECT_EQ(s.RightPx, 1050 - 100 - 1);
    EXPECT_EQ(s.BottomPx, 1485 - 125 - 1);
    EXPECT_EQ(s.HalfWidthMm, ((949 - 50) / 2) / 5);
    // 949 / 5 = 189.8 truncates to 189, and 1359 / 5 = 271.8 truncates to 271.
    EXPECT_EQ(s.RightMm, 189);
    EXPECT_EQ(s.BottomMm, 271);

    // SetOriginX and SetOriginY count from the margins, not from the surface: 10 + 3 = 13 and 15 +
    // 4 = 19.
    s.SetOriginX(3);
    s.SetOriginY(4);
    EXPECT_EQ(s.OriginX, 13);
    EXPECT_EQ(s.OriginY, 19);
}

TEST_F(PageLayoutTest, AMarginBeyondWholeNumbersIsAnErrorNotAWrapAround)
{
    // Two billion millimetres times 5 lies outside int, so the geometry must throw
    // std::overflow_error instead of letting the pixel edge wrap.
    WriteInteger("Skriver_HoyreMarg", 2000000000);
    PageDrawing s;
    EXPECT_THROW(PageGeometry(s, PrintForm()), std::overflow_error);
}

TEST_F(PageLayoutTest, HeaderWithEmptyCompanySettingsStillDrawsTheLabelColumn)
{
    int penWidth = 0;
    Recording rec = recordPreview([&](PageDrawing& d) {
        // A pen width left over from earlier drawing must not survive the header; afterwards it is
        // 1.
        d.canvas.penWidth = 7;
        DrawPageHeader(d, "Tittel");
        penWidth = d.canvas.penWidth;
    });
    const PageDrawing& s = page;

    // Frame along the edges, then the rule 20 mm down.
    const auto rects = rec.of(PaintOp::Rect);
    ASSERT_GE(rects.size(), 1u);
    // The frame runs from (0, 0) to the last pixel of each side with a pen 2 wide. The rule 20 mm
    // down lies at 100 px.
    EXPECT_EQ(rects[0]->rect, QRectF(0, 0, 1049, 1484));
    EXPECT_EQ(rects[0]->pen.width(), 2);
    bool rule = false;
    for (const PaintOp* l : rec.of(PaintOp::Line))
        rule |= l->points[0] == QPointF(0, 100) && l->points[1] == QPointF(1049, 100) && l->pen.width() == 2;
    EXPECT_TRUE(rule);

    const PaintOp* title = rec.text("Tittel");
    ASSERT_NE(title, nullptr);
    // The title starts 4 mm right of the page's middle and is written in white.
    EXPECT_EQ(title->pos.x(), (s.HalfWidthMm + 4) * 5);
    EXPECT_EQ(title->pen.color(), QColor(Qt::white));

    const QStringList labels = {"e-post:", "telefon:", "telefax:", "mobiltlf.:", "org.nr.:"};
    const QFontMetrics fm(previewFont("Arial", 8), &dev);
    int widest = 0;
    double lastY = 0;
    for (const QString& l : labels) {
        const PaintOp* op = rec.text(l);
        ASSERT_NE(op, nullptr) << l.toStdString();
        // Every label starts at 61 mm and stands below the one before it.
        EXPECT_EQ(op->pos.x(), 61 * 5);
        EXPECT_GT(op->pos.y(), lastY);
        lastY = op->pos.y();
        widest = std::max(widest, fm.horizontalAdvance(l) / 5);
    }
    // The header leaves MaxTextWidth at the widest label in whole millimetres. The values column
    // is placed from this width.
    EXPECT_EQ(s.MaxTextWidth, widest);
    EXPECT_TRUE(s.AutoAdvance);
    // Drawing the header turns AutoAdvance on and leaves the origin at 0, 0.
    EXPECT_EQ(s.OriginX, 0);
    EXPECT_EQ(s.OriginY, 0);
    EXPECT_EQ(penWidth, 1);
    // The postcode line is the one blank between two empty texts.
    EXPECT_NE(rec.text(" "), nullptr);
}

TEST_F(PageLayoutTest, HeaderShowsTheCompanyDetailsRightOfTheWidestLabel)
{
    WriteString("Firma_Navn", "Lynmaler AS");
    WriteString("Firma_PostNr", "0150");
    WriteString("Firma_PostSted", "Oslo");
    WriteString("Firma_Epost", "post@example.no");
    WriteString("Firma_OrgNr", "999 888 777");
    WriteString("Skriver_HeaderFont", "Liberation Serif");
    Recording rec = recordPreview([](PageDrawing& d) { DrawPageHeader(d, "Test utskrift"); });

    const PaintOp* name = rec.text("Lynmaler AS");
    ASSERT_NE(name, nullptr);
    // Only the company name uses the header font. The postcode line below stays in Arial.
    EXPECT_EQ(name->font.family(), "Liberation Serif");
    EXPECT_EQ(name->pos.x(), 4 * 5);
    ASSERT_NE(rec.text("0150 Oslo"), nullptr);
    EXPECT_EQ(rec.text("0150 Oslo")->font.family(), "Arial");

    const PaintOp* mail = rec.text("post@example.no");
    const PaintOp* org = rec.text("999 888 777");
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(org, nullptr);
    const QFontMetrics fm(previewFont("Arial", 8), &dev);
    int widest = 0;
    for (const char* l : {"e-post:", "telefon:", "telefax:", "mobiltlf.:", "org.nr.:"})
        widest = std::max(widest, fm.horizontalAdvance(l) / 5);
    // Values start at 62 mm plus the widest label plus one millimetre. A widest label of 15 mm
    // would put them at (15 + 62 + 1) * 5 = 390 px.
    EXPECT_EQ(mail->pos.x(), (widest + 62 + 1) * 5);
    EXPECT_EQ(org->pos.x(), mail->pos.x());
    EXPECT_GT(mail->pos.x(), 61 * 5 + fm.horizontalAdvance("mobiltlf.:"));
    // Same line as its label.
    EXPECT_EQ(mail->pos.y(), rec.text("e-post:")->pos.y());
    // Each value shares its label's baseline.
    EXPECT_EQ(org->pos.y(), rec.text("org.nr.:")->pos.y());
}

TEST_F(PageLayoutTest, FooterStandsInTheBottomLeftCornerInTheFooterFont)
{
    WriteString("Skriver_Font", "Liberation Mono");
    Recording rec = recordPreview([](PageDrawing& d) { DrawFooter(d, "tegningskilde: TEST"); });
    const PaintOp* f = rec.text("tegningskilde: TEST");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->font.family(), "Liberation Mono");
    // The footer is recorded at 10 points, with its family taken from Skriver_Font.
    EXPECT_EQ(f->font.pointSize(), 10);
    QFont font("Liberation Mono");
    font.setPointSize(10);
    const QFontMetrics fm(font, &dev);
    // The footer's top sits one text height plus 10 px above the bottom edge at 1484. Its baseline
    // is that top plus the ascent.
    EXPECT_EQ(f->pos.y(), 1484 - (fm.height() + 10) + fm.ascent());
    // It starts 5 mm in from the left margin, so a 10 mm margin moves it to 15 mm, which is 75 px.
    EXPECT_EQ(f->pos.x(), 5 * 5);
    WriteInteger("Skriver_VenstreMarg", 10);
    Recording margin = recordPreview([](PageDrawing& d) { DrawFooter(d, "tegningskilde: TEST"); });
    ASSERT_NE(margin.text("tegningskilde: TEST"), nullptr);
    EXPECT_EQ(margin.text("tegningskilde: TEST")->pos.x(), (10 + 5) * 5);

    // No footer font: the font in use stays.
    WriteString("Skriver_Font", "");
    // With an empty Skriver_Font the footer keeps whatever font was set before it.
    Recording keep = recordPreview([](PageDrawing& d) {
        d.SetFont("Liberation Serif", 12);
        DrawFooter(d, "x");
    });
    ASSERT_NE(keep.text("x"), nullptr);
    EXPECT_EQ(keep.text("x")->font.family(), "Liberation Serif");
}

TEST_F(PageLayoutTest, TestPageDrawsEveryPrimitiveWhereItBelongs)
{
    Recording rec = recordPreview(TestPage);
    // The cylinder, origin at (10, 40) mm.
    bool top = false, bottom = false, post = false;
    for (const PaintOp* l : rec.of(PaintOp::Line)) {
        // Top and bottom lines lie at 40 and 140 mm, from 30 to 170 mm across. The post stands at
        // x 110 mm, from 170 to 200 mm.
        top |= l->points[0] == QPointF(150, 200) && l->points[1] == QPointF(850, 200);
        bottom |= l->points[0] == QPointF(150, 700) && l->points[1] == QPointF(850, 700);
        post |= l->points[0] == QPointF(550, 850) && l->points[1] == QPointF(550, 1000);
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(post);
    const auto ellipses = rec.of(PaintOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 2u);
    EXPECT_EQ(ellipses[0]->rect, QRectF(750, 200, 200, 500));
    // The inner ellipse is inset by 15 px (3 mm) at the sides and 25 px (5 mm) at top and bottom.
    EXPECT_EQ(ellipses[1]->rect, QRectF(765, 225, 170, 450));
    const auto arrows = rec.of(PaintOp::Polyline);
    ASSERT_EQ(arrows.size(), 1u);
    // Point 5 of the eight is the tip, as in the arrow test.
    EXPECT_EQ(arrows[0]->points[5], QPointF((123 + 5) * 5, 50 * 5));  // the tip

    ASSERT_NE(rec.text("TESTING"), nullptr);
    EXPECT_EQ(rec.text("TESTING")->font.family(), "Arial Black");
    ASSERT_NE(rec.text("12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012"), nullptr);
    ASSERT_NE(rec.text("tegningskilde: TEST"), nullptr);

    int rotated = 0;
    for (const PaintOp* t : rec.of(PaintOp::Text)) {
        if (!t->text.startsWith("Rotert tekst, "))
            continue;
        ++rotated;
        // Each rotated text carries its angle in degrees after the 14-character prefix "Rotert
        // tekst, ". That number is checked against the text's transform.
        const int degrees = t->text.mid(14).section(' ', 0, 0).toInt();
        const QTransform& m = t->transform;
        // Every rotation pivots on (100, 250) mm, which is (500, 1250) px.
        EXPECT_EQ(m.map(QPointF(0, 0)), QPointF(500, 1250)) << degrees;
        // Counter-clockwise on the page: a turn of a quarter points the text up.
        const QPointF dir = m.map(QPointF(1, 0)) - m.map(QPointF(0, 0));
        EXPECT_NEAR(dir.x(), std::cos(degrees * M_PI / 180), 1e-9) << degrees;
        // The sine is negated because y grows downwards on the page.
        EXPECT_NEAR(dir.y(), -std::sin(degrees * M_PI / 180), 1e-9) << degrees;
    }
    EXPECT_EQ(rotated, 36);
}

// Nothing the test page draws later covers its footer, in either
// orientation, and the footer is on the page inside the frame.

TEST_F(PageLayoutTest, TheTestPageFooterIsNotCoveredInEitherOrientation)
{
    for (const bool landscape : {false, true}) {
        state().Landscape = landscape;
        Recording rec = recordPreview(TestPage);
        const QSize page = PrintForm()->pageSize();
        // Ops are kept in drawing order, so everything after the footer's text op could paint over
        // it.
        const auto footerAt = std::find_if(rec.ops.begin(), rec.ops.end(), [](const PaintOp& o) {
            return o.kind == PaintOp::Text && o.text == "tegningskilde: TEST";
        });
        ASSERT_NE(footerAt, rec.ops.end()) << landscape;
        const QFontMetrics fm(footerAt->font, &dev);
        // The footer box starts one ascent above the baseline and is one advance wide and one text
        // height tall.
        const QRectF footer(footerAt->pos.x(), footerAt->pos.y() - fm.ascent(),
                            fm.horizontalAdvance(footerAt->text), fm.height());
        // The box must lie at least 1 px in from every side of the surface, clear of the frame
        // drawn along the edges.
        EXPECT_TRUE(QRectF(1, 1, page.width() - 3, page.height() - 3).contains(footer)) << landscape;
        int after = 0;
        for (auto o = footerAt + 1; o != rec.ops.end(); ++o) {
            QRectF covered;
            if (o->kind == PaintOp::Text) {
                const QFontMetrics ofm(o->font, &dev);
                // Rotated texts are boxed in their own coordinates, then mapped through their
                // transform.
                covered = o->transform.mapRect(
                    QRectF(o->pos.x(), o->pos.y() - ofm.ascent(), ofm.horizontalAdvance(o->text), ofm.height()));
            } else if (!o->points.empty()) {
                QPolygonF poly;
                for (const QPointF& p : o->points)
                    poly << p;
                // Lines and polylines get one pixel of slack on each side for the pen's width.
                covered = o->transform.map(poly).boundingRect().adjusted(-1, -1, 1, 1);
            } else {
                // Rects, ellipses and paths are checked by their mapped rect.
                covered = o->transform.mapRect(o->rect);
            }
            ++after;
            EXPECT_FALSE(covered.intersects(footer)) << landscape << " " << o->text.toStdString();
        }
        // Requiring more than 36 later ops keeps the check from passing with the footer found near
        // the end and nothing after it to test.
        EXPECT_GT(after, 36) << landscape;  // the fan and the texts came after it
    }
}
