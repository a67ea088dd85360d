// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QAbstractButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "common/hs_reg.h"
#include "log/printform.h"
#include "log/utskrift.h"
#include "paintrecorder.h"
#include "support/testsupport.h"

using namespace utskrift;

namespace {

// The preview window lives for the process; it goes before the application.
class PrintFormCleanup : public ::testing::Environment {
public:
    void TearDown() override { Shutdown(); }
};
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new PrintFormCleanup);

class UtskriftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::messages().clear();
        resetSettingsForTests();
        OpenSettings(dir.filePath("norvalde.ini"));
        resetForTests();
        printer().setOutputFormat(QPrinter::PdfFormat);
        printer().setOutputFileName(dir.filePath("side.pdf"));
        PrintForm()->PrinterSetupDialog1 = [this](QPrinter&) {
            ++setupShown;
            return setupAnswer;
        };
        PrintForm()->hide();
    }
    void TearDown() override
    {
        PrintForm()->hide();
        resetForTests();
        resetSettingsForTests();
    }

    // Lays out a fresh preview page and draws `routine` on a recorder of
    // that size; `page` keeps the drawing's state afterwards.
    Recording recordPreview(const std::function<void(PageDrawing&)>& routine)
    {
        page = PageDrawing{};
        PageGeometry(page, PrintForm());
        PaintRecorder rec(PrintForm()->pageSize());
        QPainter p(&rec);
        page.SetSurface(&p);
        routine(page);
        page.SetSurface(nullptr);
        p.end();
        return static_cast<const Recording&>(rec);
    }

    PageDrawing page;

    // A device of the preview's resolution, to measure text as the page does.
    PaintRecorder dev;

    QTemporaryDir dir;
    int setupShown = 0;
    bool setupAnswer = true;
};

QFont previewFont(const QString& family, int points)
{
    QFont f(family);
    f.setPointSize(points);
    return f;
}

}  // namespace

TEST_F(UtskriftTest, WithoutMarginsThePageRunsAlongTheEdgesOfTheSurface)
{
    struct Case {
        bool landscape;
        int w, h;
    };
    for (const Case c : {Case{false, 1050, 1485}, Case{true, 1485, 1050}}) {
        state().Landscape = c.landscape;
        PageDrawing s;
        PageGeometry(s, PrintForm());
        EXPECT_EQ(PrintForm()->pageSize(), QSize(c.w, c.h));
        EXPECT_EQ(PrintForm()->PaintBox->size(), QSize(c.w, c.h));
        EXPECT_EQ(s.Scale, 5.0);
        EXPECT_EQ(s.LeftPx, 0);
        EXPECT_EQ(s.TopPx, 0);
        EXPECT_EQ(s.RightPx, c.w - 1);
        EXPECT_EQ(s.BottomPx, c.h - 1);
        EXPECT_EQ(s.OriginX, 0);
        EXPECT_EQ(s.OriginY, 0);
        EXPECT_EQ(s.HalfWidthMm, ((c.w - 1) / 2) / 5);
        EXPECT_EQ(s.RightMm, (c.w - 1) / 5);
        EXPECT_EQ(s.BottomMm, (c.h - 1) / 5);
    }
}

TEST_F(UtskriftTest, MarginsMoveTheEdgesAndTheOrigin)
{
    WriteInteger("Skriver_VenstreMarg", 10);
    WriteInteger("Skriver_ToppMarg", 15);
    WriteInteger("Skriver_HoyreMarg", 20);
    WriteInteger("Skriver_BunnMarg", 25);
    PageDrawing s;
    PageGeometry(s, PrintForm());
    EXPECT_EQ(s.OriginX, 10);
    EXPECT_EQ(s.OriginY, 15);
    EXPECT_EQ(s.LeftPx, 50);
    EXPECT_EQ(s.TopPx, 75);
    EXPECT_EQ(s.RightPx, 1050 - 100 - 1);
    EXPECT_EQ(s.BottomPx, 1485 - 125 - 1);
    EXPECT_EQ(s.HalfWidthMm, ((949 - 50) / 2) / 5);
    EXPECT_EQ(s.RightMm, 189);
    EXPECT_EQ(s.BottomMm, 271);

    s.SetOriginX(3);
    s.SetOriginY(4);
    EXPECT_EQ(s.OriginX, 13);
    EXPECT_EQ(s.OriginY, 19);
}

TEST_F(UtskriftTest, AMarginBeyondWholeNumbersIsAnErrorNotAWrapAround)
{
    WriteInteger("Skriver_HoyreMarg", 2000000000);
    PageDrawing s;
    EXPECT_THROW(PageGeometry(s, PrintForm()), std::overflow_error);
}

TEST_F(UtskriftTest, PenWidthAndFontSizeInPreviewAndPrint)
{
    struct Case {
        bool printing;
        double scale;
        int units, width;
        int points, size;
    };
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

TEST_F(UtskriftTest, NextLineRoundsHalvesToEven)
{
    struct Case {
        int lineHeight, originY;
        double factor;
        int expected;
    };
    for (const Case c : {Case{5, 0, 0.5, 2}, Case{5, 1, 0.5, 4}, Case{4, 10, 1.0, 14}, Case{3, 0, 1.5, 4}, Case{5, 0, -1.0, -5}}) {
        PageDrawing d;
        d.LineHeight = c.lineHeight;
        d.OriginY = c.originY;
        d.NextLine(c.factor);
        EXPECT_EQ(d.OriginY, c.expected) << c.lineHeight << " " << c.originY << " " << c.factor;
    }
}

TEST_F(UtskriftTest, TextSetsLineHeightAndWidestText)
{
    Recording rec = recordPreview([](PageDrawing& d) {
        d.SetFont("Arial", 10);
        d.MaxTextWidth = 0;
        d.DrawText(2, 3, "Bred tekst her");
        d.DrawText(0, 0, "kort");
    });
    const QFontMetrics fm(previewFont("Arial", 13), &dev);
    EXPECT_EQ(page.LineHeight, fm.height() / 5 + 1);
    EXPECT_EQ(page.MaxTextWidth, fm.horizontalAdvance("Bred tekst her") / 5);
    const PaintOp* t = rec.text("Bred tekst her");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pos, QPointF(10, 15 + fm.ascent()));
    EXPECT_EQ(t->font.pointSize(), 13);
}

TEST_F(UtskriftTest, RightAlignedTextsEndOnOneLine)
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

TEST_F(UtskriftTest, ArrowsPointRightAndDownAndOtherDirectionsDrawNothing)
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
        Recording rec = recordPreview([&](PageDrawing& d) { d.DrawArrow(113, 10, 2, c.direction); });
        if (c.mm.empty()) {
            EXPECT_TRUE(rec.ops.empty()) << c.direction;
            continue;
        }
        const auto lines = rec.of(PaintOp::Polyline);
        ASSERT_EQ(lines.size(), 1u) << c.direction;
        ASSERT_EQ(lines[0]->points.size(), 8u);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(lines[0]->points[i], c.mm[i] * 5) << "direction " << c.direction << " point " << i;
    }
}

TEST_F(UtskriftTest, HatchedBoxesUseTheStyleAndLeaveASolidWhiteBrush)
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
            d.DrawHatchedBox(21, 11, 29, 19, c.style);
            after = d.canvas;
        });
        const auto rects = rec.of(PaintOp::Rect);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0]->rect, QRectF(105, 55, 40, 40));
        EXPECT_EQ(rects[0]->brush.style(), c.qt) << c.style;
        if (c.qt != Qt::NoBrush) {
            EXPECT_EQ(rects[0]->brush.color(), QColor(Qt::black));
        }
        EXPECT_EQ(rects[0]->pen.color(), QColor(Qt::white));
        EXPECT_EQ(after.brushStyle, Qt::SolidPattern);
        EXPECT_EQ(after.brushColor, QColor(Qt::white));
        EXPECT_EQ(after.penColor, QColor(Qt::black));
    }
}

TEST_F(UtskriftTest, ArcRunsCounterClockwiseBetweenTheRays)
{
    // Left half of the ellipse: from the top ray round to the bottom one.
    Recording rec = recordPreview([](PageDrawing& d) { d.DrawArc(0, 0, 40, 100, 20, 0, 20, 100); });
    const auto paths = rec.of(PaintOp::Path);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NEAR(paths[0]->rect.left(), 0, 0.5);
    EXPECT_NEAR(paths[0]->rect.right(), 100, 0.5);
    EXPECT_NEAR(paths[0]->rect.top(), 0, 0.5);
    EXPECT_NEAR(paths[0]->rect.bottom(), 500, 0.5);
    EXPECT_EQ(paths[0]->brush.style(), Qt::NoBrush);

    // And the right half the other way round.
    Recording right = recordPreview([](PageDrawing& d) { d.DrawArc(0, 0, 40, 100, 20, 100, 20, 0); });
    const auto rp = right.of(PaintOp::Path);
    ASSERT_EQ(rp.size(), 1u);
    EXPECT_NEAR(rp[0]->rect.left(), 100, 0.5);
    EXPECT_NEAR(rp[0]->rect.right(), 200, 0.5);
}

TEST_F(UtskriftTest, GridCoversTheAreaFromTheOriginToTheEdges)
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
            EXPECT_EQ(l->points[0].y(), 125);
            EXPECT_EQ(l->points[1].y(), s.BottomMm * 5);
        } else {
            ++horizontal;
            EXPECT_EQ(l->points[0].x(), 30);
            EXPECT_EQ(l->points[1].x(), s.RightMm * 5);
        }
    }
    EXPECT_EQ(vertical, (s.RightMm - 5) / 4 + 1);
    EXPECT_EQ(horizontal, (s.BottomMm - 25) / 4 + 1);
    EXPECT_EQ(after, QColor(Qt::red));

    Recording none = recordPreview([](PageDrawing& d) { d.DrawGrid(0, Qt::blue); });
    EXPECT_TRUE(none.ops.empty());
}

TEST_F(UtskriftTest, HeaderWithEmptyCompanySettingsStillDrawsTheLabelColumn)
{
    int penWidth = 0;
    Recording rec = recordPreview([&](PageDrawing& d) {
        d.canvas.penWidth = 7;
        DrawPageHeader(d, "Tittel");
        penWidth = d.canvas.penWidth;
    });
    const PageDrawing& s = page;

    // Frame along the edges, then the rule 20 mm down.
    const auto rects = rec.of(PaintOp::Rect);
    ASSERT_GE(rects.size(), 1u);
    EXPECT_EQ(rects[0]->rect, QRectF(0, 0, 1049, 1484));
    EXPECT_EQ(rects[0]->pen.width(), 2);
    bool rule = false;
    for (const PaintOp* l : rec.of(PaintOp::Line))
        rule |= l->points[0] == QPointF(0, 100) && l->points[1] == QPointF(1049, 100) && l->pen.width() == 2;
    EXPECT_TRUE(rule);

    const PaintOp* title = rec.text("Tittel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->pos.x(), (s.HalfWidthMm + 4) * 5);
    EXPECT_EQ(title->pen.color(), QColor(Qt::white));

    const QStringList labels = {"e-post:", "telefon:", "telefax:", "mobiltlf.:", "org.nr.:"};
    const QFontMetrics fm(previewFont("Arial", 8), &dev);
    int widest = 0;
    double lastY = 0;
    for (const QString& l : labels) {
        const PaintOp* op = rec.text(l);
        ASSERT_NE(op, nullptr) << l.toStdString();
        EXPECT_EQ(op->pos.x(), 61 * 5);
        EXPECT_GT(op->pos.y(), lastY);
        lastY = op->pos.y();
        widest = std::max(widest, fm.horizontalAdvance(l) / 5);
    }
    EXPECT_EQ(s.MaxTextWidth, widest);
    EXPECT_TRUE(s.AutoAdvance);
    EXPECT_EQ(s.OriginX, 0);
    EXPECT_EQ(s.OriginY, 0);
    EXPECT_EQ(penWidth, 1);
    // The postcode line is the one blank between two empty texts.
    EXPECT_NE(rec.text(" "), nullptr);
}

TEST_F(UtskriftTest, HeaderShowsTheCompanyDetailsRightOfTheWidestLabel)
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
    EXPECT_EQ(mail->pos.x(), (widest + 62 + 1) * 5);
    EXPECT_EQ(org->pos.x(), mail->pos.x());
    EXPECT_GT(mail->pos.x(), 61 * 5 + fm.horizontalAdvance("mobiltlf.:"));
    // Same line as its label.
    EXPECT_EQ(mail->pos.y(), rec.text("e-post:")->pos.y());
    EXPECT_EQ(org->pos.y(), rec.text("org.nr.:")->pos.y());
}

TEST_F(UtskriftTest, FooterStandsInTheBottomLeftCornerInTheFooterFont)
{
    WriteString("Skriver_Font", "Liberation Mono");
    Recording rec = recordPreview([](PageDrawing& d) { DrawFooter(d, "tegningskilde: TEST"); });
    const PaintOp* f = rec.text("tegningskilde: TEST");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->font.family(), "Liberation Mono");
    EXPECT_EQ(f->font.pointSize(), 10);
    QFont font("Liberation Mono");
    font.setPointSize(10);
    const QFontMetrics fm(font, &dev);
    EXPECT_EQ(f->pos.y(), 1484 - (fm.height() + 10) + fm.ascent());
    EXPECT_EQ(f->pos.x(), 5 * 5);
    WriteInteger("Skriver_VenstreMarg", 10);
    Recording margin = recordPreview([](PageDrawing& d) { DrawFooter(d, "tegningskilde: TEST"); });
    ASSERT_NE(margin.text("tegningskilde: TEST"), nullptr);
    EXPECT_EQ(margin.text("tegningskilde: TEST")->pos.x(), (10 + 5) * 5);

    // No footer font: the font in use stays.
    WriteString("Skriver_Font", "");
    Recording keep = recordPreview([](PageDrawing& d) {
        d.SetFont("Liberation Serif", 12);
        DrawFooter(d, "x");
    });
    ASSERT_NE(keep.text("x"), nullptr);
    EXPECT_EQ(keep.text("x")->font.family(), "Liberation Serif");
}

TEST_F(UtskriftTest, TestPageDrawsEveryPrimitiveWhereItBelongs)
{
    Recording rec = recordPreview(TestPage);
    // The cylinder, origin at (10, 40) mm.
    bool top = false, bottom = false, post = false;
    for (const PaintOp* l : rec.of(PaintOp::Line)) {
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
    EXPECT_EQ(ellipses[1]->rect, QRectF(765, 225, 170, 450));
    const auto arrows = rec.of(PaintOp::Polyline);
    ASSERT_EQ(arrows.size(), 1u);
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
        const int degrees = t->text.mid(14).section(' ', 0, 0).toInt();
        const QTransform& m = t->transform;
        EXPECT_EQ(m.map(QPointF(0, 0)), QPointF(500, 1250)) << degrees;
        // Counter-clockwise on the page: a turn of a quarter points the text up.
        const QPointF dir = m.map(QPointF(1, 0)) - m.map(QPointF(0, 0));
        EXPECT_NEAR(dir.x(), std::cos(degrees * M_PI / 180), 1e-9) << degrees;
        EXPECT_NEAR(dir.y(), -std::sin(degrees * M_PI / 180), 1e-9) << degrees;
    }
    EXPECT_EQ(rotated, 36);
}

// Nothing the test page draws later covers its footer, in either
// orientation, and the footer is on the page inside the frame.
TEST_F(UtskriftTest, TheTestPageFooterIsNotCoveredInEitherOrientation)
{
    for (const bool landscape : {false, true}) {
        state().Landscape = landscape;
        Recording rec = recordPreview(TestPage);
        const QSize page = PrintForm()->pageSize();
        const auto footerAt = std::find_if(rec.ops.begin(), rec.ops.end(), [](const PaintOp& o) {
            return o.kind == PaintOp::Text && o.text == "tegningskilde: TEST";
        });
        ASSERT_NE(footerAt, rec.ops.end()) << landscape;
        const QFontMetrics fm(footerAt->font, &dev);
        const QRectF footer(footerAt->pos.x(), footerAt->pos.y() - fm.ascent(),
                            fm.horizontalAdvance(footerAt->text), fm.height());
        EXPECT_TRUE(QRectF(1, 1, page.width() - 3, page.height() - 3).contains(footer)) << landscape;
        int after = 0;
        for (auto o = footerAt + 1; o != rec.ops.end(); ++o) {
            QRectF covered;
            if (o->kind == PaintOp::Text) {
                const QFontMetrics ofm(o->font, &dev);
                covered = o->transform.mapRect(
                    QRectF(o->pos.x(), o->pos.y() - ofm.ascent(), ofm.horizontalAdvance(o->text), ofm.height()));
            } else if (!o->points.empty()) {
                QPolygonF poly;
                for (const QPointF& p : o->points)
                    poly << p;
                covered = o->transform.map(poly).boundingRect().adjusted(-1, -1, 1, 1);
            } else {
                covered = o->transform.mapRect(o->rect);
            }
            ++after;
            EXPECT_FALSE(covered.intersects(footer)) << landscape << " " << o->text.toStdString();
        }
        EXPECT_GT(after, 36) << landscape;  // the fan and the texts came after it
    }
}

TEST_F(UtskriftTest, PreviewShowsTheTestPage)
{
    ShowPreview();
    TPrintForm* form = PrintForm();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Forhåndsvisning");
    EXPECT_FALSE(state().Printing);
    form->setZoom(1.0);
    const QImage page = form->renderPage();
    ASSERT_EQ(page.size(), QSize(1050, 1485));
    page.save(dir.filePath("preview.png"));
    if (qEnvironmentVariableIsSet("LYN_KEEP_PICTURES"))
        page.save("/tmp/lyn_testpage_preview.png");
    // Frame on the edge, grid inside, green header box.
    EXPECT_EQ(page.pixelColor(0, 700), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(1048, 700), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(5 * 5, 40 * 5 + 1), QColor(176, 255, 255));
    EXPECT_EQ(page.pixelColor(1049 - 50, 50), QColor(0, 128, 0));
}

TEST_F(UtskriftTest, APreviewAskedForFromAModalDialogIsNotBlockedByIt)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ShowPreview();
    TPrintForm* form = PrintForm();
    EXPECT_EQ(form->parentWidget(), &dialog);
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    dialog.done(0);
    // The same window lives on after the dialog.
    EXPECT_EQ(PrintForm(), form);
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UtskriftTest, RotatedViewGivesALandscapePreviewAndRotateTurnsItBack)
{
    WriteBool("RotatedView", true);
    ShowPreview();
    TPrintForm* form = PrintForm();
    EXPECT_TRUE(state().Landscape);
    EXPECT_EQ(form->pageSize(), QSize(1485, 1050));
    form->Roter1->trigger();
    EXPECT_FALSE(state().Landscape);
    EXPECT_EQ(form->pageSize(), QSize(1050, 1485));
    form->Roter1->trigger();
    EXPECT_EQ(form->pageSize(), QSize(1485, 1050));
}

TEST_F(UtskriftTest, ZoomItemsScaleTheSurface)
{
    ShowPreview();
    TPrintForm* form = PrintForm();
    form->setZoom(1.0);
    form->Zoomin1->trigger();
    EXPECT_DOUBLE_EQ(form->zoom(), 1.25);
    EXPECT_EQ(form->PaintBox->size(), QSize(1313, 1856));
    form->Zoomut1->trigger();
    form->Zoomut1->trigger();
    EXPECT_DOUBLE_EQ(form->zoom(), 0.75);

    form->Helsiden1->trigger();
    const QSize room = form->ScrollBox->maximumViewportSize();
    EXPECT_LE(form->PaintBox->width(), room.width());
    EXPECT_LE(form->PaintBox->height(), room.height());
    EXPECT_TRUE(form->PaintBox->width() >= room.width() - 1 || form->PaintBox->height() >= room.height() - 1);

    form->Sidebredde1->trigger();
    EXPECT_LE(form->PaintBox->width(), room.width());
    EXPECT_GT(form->PaintBox->width(), room.width() - 40);

    // The page keeps its own size under any zoom.
    EXPECT_EQ(form->pageSize(), QSize(1050, 1485));
    // A page narrower than the window sits in the middle.
    QTest::qWait(20);
    const int left = form->PaintBox->x();
    EXPECT_NEAR(left, (form->ScrollBox->viewport()->width() - form->PaintBox->width()) / 2, 1);
}

// The keys act in the window itself, without the menu.
TEST_F(UtskriftTest, PreviewKeysZoomPrintAndClose)
{
    WriteInteger("Skriver_VisDialog", 1);
    ShowPreview();
    TPrintForm* form = PrintForm();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    int printed = 0;
    state().PageRoutine = [&](PageDrawing&) { printed += state().Printing ? 1 : 0; };

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double zoom;
    };
    form->setZoom(1.0);
    for (const Step st : {Step{Qt::Key_Plus, Qt::NoModifier, 1.25}, Step{Qt::Key_Plus, Qt::KeypadModifier, 1.5},
                          Step{Qt::Key_Minus, Qt::NoModifier, 1.25}, Step{Qt::Key_Minus, Qt::KeypadModifier, 1.0},
                          Step{Qt::Key_Minus, Qt::ControlModifier, 0.75}, Step{Qt::Key_Plus, Qt::ControlModifier, 1.0}}) {
        QTest::keyClick(form->ScrollBox, st.key, st.mods);
        EXPECT_DOUBLE_EQ(form->zoom(), st.zoom) << st.key << " " << int(st.mods);
    }

    QTest::keyClick(form->ScrollBox, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(testsupport::messages().empty());

    QTest::keyClick(form->ScrollBox, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UtskriftTest, PreviewToolBarZoomsPrintsAndClosesWithNorwegianTips)
{
    WriteInteger("Skriver_VisDialog", 1);
    ShowPreview();
    TPrintForm* form = PrintForm();
    ASSERT_NE(form->Verktoy, nullptr);
    EXPECT_TRUE(form->Verktoy->isVisible());
    EXPECT_LT(form->Verktoy->geometry().bottom(), form->ScrollBox->geometry().top() + 1);
    const QList<QAction*> tools = form->Verktoy->actions();
    ASSERT_EQ(tools, (QList<QAction*>{form->Zoomin1, form->Zoomut1, form->Utskrift1, form->Lukk1}));
    const QStringList tips{"Forstørr siden (+)", "Forminsk siden (-)", "Skriv ut siden (Ctrl+P)",
                           "Lukk forhåndsvisningen (Esc)"};
    for (qsizetype i = 0; i < tools.size(); ++i)
        EXPECT_EQ(tools[i]->toolTip(), tips[i]);

    auto button = [&](QAction* a) {
        auto* b = qobject_cast<QAbstractButton*>(form->Verktoy->widgetForAction(a));
        EXPECT_NE(b, nullptr);
        return b;
    };
    int printed = 0;
    state().PageRoutine = [&](PageDrawing&) { printed += state().Printing ? 1 : 0; };
    form->setZoom(1.0);
    button(form->Zoomin1)->click();
    EXPECT_DOUBLE_EQ(form->zoom(), 1.25);
    button(form->Zoomut1)->click();
    button(form->Zoomut1)->click();
    EXPECT_DOUBLE_EQ(form->zoom(), 0.75);
    button(form->Utskrift1)->click();
    EXPECT_EQ(printed, 1);
    button(form->Lukk1)->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UtskriftTest, RefreshRunsThePageRoutineAgain)
{
    int calls = 0;
    state().PageRoutine = [&](PageDrawing&) { ++calls; };
    ShowPreview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
    const int before = calls;
    PrintForm()->Oppdater1->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > before; }, 2000));
}

TEST_F(UtskriftTest, PrintFromTheMenuPrintsTheRegisteredPage)
{
    WriteInteger("Skriver_VisDialog", 1);
    bool printing = false;
    state().PageRoutine = [&](PageDrawing& d) {
        printing = state().Printing && d.surface != nullptr;
        d.DrawText(10, 10, "Hei");
    };
    PrintForm()->Utskrift1->trigger();
    EXPECT_TRUE(printing);
    EXPECT_FALSE(state().Printing);
    EXPECT_TRUE(QFile::exists(dir.filePath("side.pdf")));
}

TEST_F(UtskriftTest, SetupDialogIsShownUnlessTheSettingSaysOne)
{
    struct Case {
        int visDialog;
        bool answer;
        int shown;
        bool printed;
    };
    for (const Case c : {Case{1, false, 0, true}, Case{0, true, 1, true}, Case{2, true, 1, true}, Case{0, false, 1, false}}) {
        QFile::remove(dir.filePath("side.pdf"));
        setupShown = 0;
        setupAnswer = c.answer;
        WriteInteger("Skriver_VisDialog", c.visDialog);
        state().JobTitle = "utskrift";
        int calls = 0;
        state().PageRoutine = [&](PageDrawing&) { ++calls; };
        PrintPage();
        EXPECT_EQ(setupShown, c.shown) << c.visDialog;
        EXPECT_EQ(calls, c.printed ? 1 : 0) << c.visDialog;
        EXPECT_EQ(QFile::exists(dir.filePath("side.pdf")), c.printed) << c.visDialog;
        EXPECT_FALSE(state().Printing);
        // A cancelled print keeps its title for the next one.
        EXPECT_EQ(state().JobTitle, c.printed ? QString() : QString("utskrift")) << c.visDialog;
    }
}

TEST_F(UtskriftTest, PrintingScalesFromTheShortSideOfThePrinterPage)
{
    WriteInteger("Skriver_VisDialog", 1);
    struct Case {
        bool rotated;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        WriteBool("RotatedView", c.rotated);
        double scale = 0;
        int penWidth = 0, fontSize = 0;
        QSize page;
        int rightPx = 0;
        state().PageRoutine = [&](PageDrawing& d) {
            scale = d.Scale;
            d.SetPenWidth(1);
            penWidth = d.canvas.penWidth;
            d.SetFont("Arial", 10);
            fontSize = d.canvas.font.pointSize();
            rightPx = d.RightPx;
            page = QSize(printer().width(), printer().height());
        };
        PrintPage();
        EXPECT_EQ(state().Landscape, c.rotated);
        EXPECT_EQ(page.width() > page.height(), c.rotated);
        EXPECT_DOUBLE_EQ(scale, (c.rotated ? page.height() : page.width()) / 210.0);
        EXPECT_EQ(penWidth, static_cast<int>(scale / 3));
        EXPECT_EQ(fontSize, 10);
        EXPECT_EQ(rightPx, page.width() - 1);
    }
}

TEST_F(UtskriftTest, TheSetupDialogMayTurnThePage)
{
    WriteBool("RotatedView", false);
    PrintForm()->PrinterSetupDialog1 = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    PrintPage();
    EXPECT_TRUE(state().Landscape);
}

TEST_F(UtskriftTest, OnlyTheFirstPrintCarriesTheJobTitle)
{
    WriteInteger("Skriver_VisDialog", 1);
    state().PageRoutine = [](PageDrawing&) {};
    EXPECT_EQ(state().JobTitle, "utskrift");
    PrintPage();
    EXPECT_EQ(printer().docName(), "utskrift");
    EXPECT_TRUE(state().JobTitle.isEmpty());
    printer().setDocName("forrige");
    PrintPage();
    EXPECT_EQ(printer().docName(), "forrige");
}

TEST_F(UtskriftTest, AFailingPageRoutineEndsThePrintAndTellsTheUser)
{
    WriteInteger("Skriver_VisDialog", 1);
    state().PageRoutine = [](PageDrawing& d) {
        d.DrawText(1, 1, "halv side");
        throw std::runtime_error("tegnefeil");
    };
    PrintPage();
    EXPECT_FALSE(state().Printing);
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.contains("tegnefeil"));

    // The service is ready for the next print.
    testsupport::messages().clear();
    int calls = 0;
    state().PageRoutine = [&](PageDrawing&) { ++calls; };
    PrintPage();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(UtskriftTest, APrinterThatCannotStartTellsTheUser)
{
    WriteInteger("Skriver_VisDialog", 1);
    printer().setOutputFileName(dir.filePath("mappe-mangler/side.pdf"));
    int calls = 0;
    state().PageRoutine = [&](PageDrawing&) { ++calls; };
    PrintPage();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(state().Printing);
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith("Skriverfeil"));
}

TEST_F(UtskriftTest, APageThatNeverReachedItsFileTellsTheUser)
{
    WriteInteger("Skriver_VisDialog", 1);
    printer().setOutputFileName(QStringLiteral("/dev/full"));
    PrintPage();
    EXPECT_FALSE(state().Printing);
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].second,
              QStringLiteral("Skriverfeil: utskriften kunne ikke fullføres på «/dev/full»."));
    EXPECT_TRUE(state().JobTitle.isEmpty());
}

TEST_F(UtskriftTest, TheTestPageIsTheRoutineAtStart)
{
    auto* fn = state().PageRoutine.target<void (*)(PageDrawing&)>();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(*fn, &TestPage);
    EXPECT_EQ(state().JobTitle, "utskrift");
    EXPECT_FALSE(state().Printing);
    EXPECT_FALSE(state().Landscape);
}
