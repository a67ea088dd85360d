// SPDX-License-Identifier: MIT
#include "log/ui/pagelayout.h"

#include <QFontMetrics>

#include "common/hs_reg.h"
#include "log/ui/pageunits.h"

namespace utskrift {

namespace {

QString setting(const char* key) { return ReadString(QString::fromLatin1(key)); }

}  // namespace

void LayOutPage(PageDrawing& d, int32_t width, int32_t height)
{
    // The margins are read in mm and turned into edges in device pixels through MmToPx, so Scale
    // has to be set before this call, and the page laid out before anything reads its edges.
    d.OriginX = ReadInteger(QStringLiteral("Skriver_VenstreMarg"));
    d.OriginY = ReadInteger(QStringLiteral("Skriver_ToppMarg"));
    d.LeftPx = d.MmToPx(d.OriginX);
    d.TopPx = d.MmToPx(d.OriginY);
    // The right edge is the last pixel inside the right margin: width 1000, a 10 mm margin and
    // Scale 5 give 1000 − 50 − 1 = 949.
    d.RightPx = add(add(width, -static_cast<int64_t>(d.MmToPx(ReadInteger(QStringLiteral("Skriver_HoyreMarg"))))), -1);
    d.BottomPx = add(add(height, -static_cast<int64_t>(d.MmToPx(ReadInteger(QStringLiteral("Skriver_BunnMarg"))))), -1);
    d.HalfWidthMm = toInt32(toInt32((static_cast<int64_t>(d.RightPx) - d.LeftPx) / 2) / d.Scale);
    d.RightMm = toInt32(d.RightPx / d.Scale);
    d.BottomMm = toInt32(d.BottomPx / d.Scale);
}

void DrawFooter(PageDrawing& d, const QString& text)
{
    const QString name = setting("Skriver_Font");
    if (!name.isEmpty())
        d.canvas.font.setFamily(name);
    // SetFontSize, not SetFont, so the line height is left as it was; DrawTextPx does not change
    // it either.
    d.SetFontSize(8);
    d.canvas.fontColor = Qt::black;
    const QFontMetrics fm = d.metrics();
    const int64_t top = static_cast<int64_t>(d.BottomPx) - (fm.height() + 10);
    // In the bottom left corner, 5 mm inside the left edge: the middle of
    // the bottom edge is where a page puts its drawing (the test page's fan
    // of turned texts reaches down there and would be drawn over it).
    const int64_t left = static_cast<int64_t>(d.LeftPx) + d.MmToPx(5);
    d.DrawTextPx(add(left, 0), add(top, 0), text);
}

void DrawPageHeader(PageDrawing& d, const QString& title)
{
    Canvas& c = d.canvas;

    // Drawn first, as the frame's solid white fill would cover anything drawn before it.
    d.DrawPageFrame();

    d.SetOriginX(5);
    d.SetOriginY(25);
    // The grid starts 5 mm right of and 25 mm below the margins and stops 5 mm inside the right
    // and bottom edges; the edges are put back straight after.
    const int32_t rightMm = d.RightMm, bottomMm = d.BottomMm;
    d.RightMm = add(d.RightMm, -5);
    d.BottomMm = add(d.BottomMm, -5);
    d.DrawGrid(4, QColor(176, 255, 255));
    d.RightMm = rightMm;
    d.BottomMm = bottomMm;

    d.SetOriginX(0);
    d.SetOriginY(0);
    d.SetPenWidth(2);
    c.penColor = Qt::black;

    const int32_t ruleY = add(d.TopPx, d.MmToPx(20));
    d.DrawLinePx(QPoint(d.LeftPx, ruleY), QPoint(d.RightPx, ruleY));

    c.brushColor = QColor(0, 128, 0);
    {
        // Green box over the right half: from 1 mm past the middle to 1 mm inside the right edge,
        // 1 to 19 mm below the top; OriginX here is the left margin in mm.
        const QPoint tl(d.MmToPx(add(add(d.HalfWidthMm, 1), d.OriginX)), add(d.TopPx, d.MmToPx(1)));
        const QPoint br(add(d.RightPx, -static_cast<int64_t>(d.MmToPx(1))), add(d.TopPx, d.MmToPx(19)));
        d.DrawRoundedBoxPx(QRect(tl, QSize(br.x() - tl.x(), br.y() - tl.y())), d.MmToPx(5) / 2.0);
    }

    d.SetFont(QStringLiteral("Arial"), 20);
    c.fontColor = Qt::white;
    // The brush is still green, so the title's background is painted green over the box.
    d.DrawText(add(d.HalfWidthMm, 4), 2, title);

    c.brushColor = Qt::white;
    c.fontColor = Qt::black;
    c.font.setBold(false);
    c.font.setItalic(false);
    c.font.setUnderline(false);
    c.font.setStrikeOut(false);
    d.SetFont(QStringLiteral("Arial"), 20);
    // The header font replaces the family after SetFont; DrawText measures it again.
    const QString headerFont = setting("Skriver_HeaderFont");
    if (!headerFont.isEmpty())
        c.font.setFamily(headerFont);
    d.DrawText(4, 2, setting("Firma_Navn"));

    d.SetFont(QStringLiteral("Arial"), 12);
    d.DrawText(4, 14, setting("Firma_PostNr") + QStringLiteral(" ") + setting("Firma_PostSted"));

    // The labels in a column, the details in the next one, just right of
    // the widest label.
    d.SetFont(QStringLiteral("Arial"), 6);
    d.SetOriginX(60);
    d.SetOriginY(3);
    d.AutoAdvance = true;
    // Cleared so that after the labels it holds the widest one; WriteLine puts each label 1 mm
    // right of the origin and AutoAdvance moves down a line.
    d.MaxTextWidth = 0;
    for (const char16_t* label : {u"e-post:", u"telefon:", u"telefax:", u"mobiltlf.:", u"org.nr.:"})
        d.WriteLine(QString::fromUtf16(label));

    // Labels start at 61 mm; if the widest is 15 mm it ends at 76, and the details start at 62 +
    // 15 + 1 = 78 mm.
    d.SetOriginX(add(d.MaxTextWidth, 62));
    d.SetOriginY(3);
    for (const char* key : {"Firma_Epost", "Firma_Telefon", "Firma_Telefax", "Firma_Mobil", "Firma_OrgNr"})
        d.WriteLine(setting(key));

    d.SetOriginX(0);
    d.SetOriginY(0);
    d.SetPenWidth(1);
}

void TestPage(PageDrawing& d)
{
    DrawPageHeader(d, QStringLiteral("Test utskrift"));

    d.SetPenWidth(1);
    d.SetOriginX(10);
    d.SetOriginY(40);

    // A cylinder: two lines, the left half of its base and two rings.
    d.DrawLine(20, 0, 140, 0);
    d.DrawLine(20, 100, 140, 0);
    d.DrawArc(0, 0, 40, 100, 20, 0, 20, 100);
    d.DrawEllipse(140, 0, 180, 100);
    d.DrawEllipse(143, 5, 177, 95);

    d.SetFont(QStringLiteral("Arial"), 10);
    d.DrawArrow(113, 10, 2, 3);

    d.SetOriginX(10);
    d.SetOriginY(170);
    d.DrawLine(100, 0, 0, 30);

    d.SetFont(QStringLiteral("Arial Black"), 12);
    d.DrawText(10, 0, QStringLiteral("TESTING"));

    d.DrawHatchedBox(21, 11, 29, 19, 7);
    d.DrawHatchedBox(21, 26, 29, 34, 7);

    // Each text ends at the same x, as DrawRightText works only from the text's width; NextLine
    // moves down one Arial Black line.
    d.DrawRightText(100, QStringLiteral("Test 123"));
    d.NextLine(1.0);
    d.DrawRightText(100, QStringLiteral("Ny linje under"));
    d.NextLine(1.0);
    d.DrawRightText(100, QStringLiteral("Skal være på"));
    d.NextLine(1.0);
    d.DrawRightText(100, QStringLiteral("Samme vertikale linje"));
    d.NextLine(1.0);

    d.SetFont(QStringLiteral("Arial"), 10);
    d.DrawText(38, 24, QStringLiteral("Testing 1234"));

    DrawFooter(d, QStringLiteral("tegningskilde: TEST"));

    d.SetFont(QStringLiteral("Courier New"), 10);
    d.SetOriginX(0);
    d.SetOriginY(0);
    // Courier New is fixed width, so every digit of this row is equally wide.
    d.DrawText(1, 21, QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012"));

    d.SetFont(QStringLiteral("Arial"), 22);
    d.DrawText(1, 31, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 ÆØÅ"));

    d.SetFont(QStringLiteral("Times New Roman"), 16);
    d.DrawText(1, 41, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 xxx ÆØÅ Dette er en test 123 ÆØÅ"));

    // A fan of turned texts, every 10 degrees round one point.
    d.SetFont(QStringLiteral("Arial"), 12);
    // 100 to 3600 tenths of a degree, 10° to 360°, each text turned round its top left at (100,
    // 250) mm.
    for (int i = 1; i <= 36; ++i)
        d.DrawRotatedText(i * 100, 100, 250,
                          QStringLiteral("Rotert tekst, ") + QString::number(i * 10) + QStringLiteral(" grader"));
}

}  // namespace utskrift
