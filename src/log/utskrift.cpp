/*
 * Implements the page printing service around one process-wide ServiceState, which holds the
 * origin, scale, page edges, canvas and drawing surface. Each primitive turns whole millimetres
 * into device pixels through Scale and the origin, and draws only when a surface is set; with none
 * it still updates the line height and text width. PrintPage opens a painter on the printer, runs
 * PageGeometry, makes the painter the surface, runs PageRoutine and always ends with the surface
 * null and Printing false. Integer arithmetic goes through checked helpers that throw
 * std::overflow_error, which PrintPage catches and reports.
 */
#include "log/utskrift.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrinter>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "common/hs_reg.h"
#include "log/printerrors.h"
#include "log/printform.h"
#include "platform/messages.h"

namespace utskrift {

namespace {

// The printer is held apart from printer() so that resetForTests can drop it; the next call to
// printer() makes a new one.
std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> p;
    return p;
}

// A QPointer becomes null if the window is destroyed elsewhere, so PrintForm then creates a new
// one instead of using a dangling pointer.
QPointer<TPrintForm>& formSlot()
{
    static QPointer<TPrintForm> f;
    return f;
}

// Used by state() on its first call and by resetForTests. TestPage is the routine until a caller
// sets another.
ServiceState makeInitialState()
{
    ServiceState s;
    s.PageRoutine = TestPage;
    return s;
}

// Whole numbers are checked: a value outside 32 bits is an error, never a
// wrap-around.
[[noreturn]] void overflow() { throw std::overflow_error("Heltallsoverflyt i utskriften"); }

// Accepts only values that still fit after truncation: 2147483647.9 gives 2147483647 and
// -2147483648.9 gives -2147483648. NaN and infinities throw.
int32_t toInt32(double v)
{
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0)
        overflow();
    return static_cast<int32_t>(v);  // truncates toward zero
}

// The sum is taken in 64 bits, so it cannot itself wrap for 32-bit inputs. add(v, 0) is used
// elsewhere to narrow a 64-bit value with this check; add(2147483647, 1) throws.
int32_t add(int64_t a, int64_t b)
{
    const int64_t r = a + b;
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
        overflow();
    return static_cast<int32_t>(r);
}

// Rounds to the nearest whole number, halves to even.
int32_t roundEven(double v) { return toInt32(std::nearbyint(v)); }

// The device that measures text while nothing is being drawn: one of the
// preview's resolution.
const QPaintDevice* referenceDevice()
{
    // Built once; only its resolution matters, since it is used just for measuring.
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(TPrintForm::kDotsPerMeter);
        i.setDotsPerMeterY(TPrintForm::kDotsPerMeter);
        return i;
    }();
    return &img;
}

// While drawing, text is measured on the surface's own device, so printer sizes match the
// printer's resolution; otherwise the preview-resolution image is used.
QFontMetrics metrics()
{
    const ServiceState& s = state();
    const QPaintDevice* dev = s.surface && s.surface->device() ? s.surface->device() : referenceDevice();
    return QFontMetrics(s.canvas.font, dev);
}

void updateLineHeight(const QFontMetrics& fm)
{
    ServiceState& s = state();
    // Line height in mm is the font height in pixels divided by Scale, truncated, plus 1: a 50 px
    // font at Scale 5 gives 11 mm.
    s.LineHeight = add(toInt32(fm.height() / s.Scale), 1);
}

void updateTextMetrics(const QFontMetrics& fm, const QString& text)
{
    ServiceState& s = state();
    updateLineHeight(fm);
    const int32_t w = toInt32(fm.horizontalAdvance(text) / s.Scale);
    // MaxTextWidth only ever grows here; a caller that needs the widest text of a group sets it to
    // 0 first, as DrawPageHeader does.
    if (w > s.MaxTextWidth)
        s.MaxTextWidth = w;
}

void applyPen(QPainter& p)
{
    const Canvas& c = state().canvas;
    // The canvas is applied to the painter at each draw call, so changing the canvas has no effect
    // until the next primitive draws.
    QPen pen(c.penColor);
    pen.setWidth(c.penWidth);
    p.setPen(pen);
}

void applyBrush(QPainter& p)
{
    const Canvas& c = state().canvas;
    p.setBrush(QBrush(c.brushColor, c.brushStyle));
}

// Text with its top left corner at (x, y) in the painter's coordinates;
// with a solid brush its background is painted in the brush colour.
void paintTextAt(QPainter& p, int x, int y, const QString& text)
{
    const Canvas& c = state().canvas;
    p.setFont(c.font);
    // Measured on the painter's device, so the background box matches the text as it is actually
    // rendered.
    const QFontMetrics fm(c.font, p.device());
    if (c.brushStyle == Qt::SolidPattern && !text.isEmpty())
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), c.brushColor);
    p.setPen(c.fontColor);
    // drawText places the baseline at the given y, so adding the ascent puts the top of the text
    // at y.
    p.drawText(x, y + fm.ascent(), text);
}

// The origin is added in mm before scaling: OriginX 10 and x 20 at Scale 5 give 150 px.
int32_t xPx(int32_t mm) { return MmToPx(add(mm, state().OriginX)); }
int32_t yPx(int32_t mm) { return MmToPx(add(mm, state().OriginY)); }

QString setting(const char* key) { return ReadString(QString::fromLatin1(key)); }

}  // namespace

ServiceState& state()
{
    static ServiceState s = makeInitialState();
    return s;
}

// Created with high resolution on first use. After that it keeps the dialog's choices and the
// document name between jobs.
QPrinter& printer()
{
    auto& p = printerSlot();
    if (!p)
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *p;
}

TPrintForm* PrintForm()
{
    auto& f = formSlot();
    if (!f) {
        // The connection has the window as its context, so it is dropped when the window is
        // destroyed.
        f = new TPrintForm();
        // The window must go before the application does.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, f.data(), [] { Shutdown(); });
    }
    return f.data();
}

void Shutdown()
{
    auto& f = formSlot();
    // While printing, the surface is the printer's painter and stays; otherwise the preview's
    // painter is cleared before the window goes.
    if (state().surface && !state().Printing)
        SetSurface(nullptr);
    delete f.data();
    f = nullptr;
}

void SetSurface(QPainter* painter)
{
    ServiceState& s = state();
    s.surface = painter;
    // Each new surface starts from a default canvas, so fonts and pens set for an earlier surface
    // never carry over.
    s.canvas = Canvas{};
}

// Truncates toward zero: 7 mm at Scale 5 is 35 px; at Scale 4.7 it is 32 px.
int32_t MmToPx(int32_t mm) { return toInt32(mm * state().Scale); }

void SetOriginX(int32_t mm)
{
    ServiceState& s = state();
    // The argument is measured from the left margin, which is turned back into mm: LeftPx 100 at
    // Scale 5 is 20 mm, so SetOriginX(5) gives OriginX 25.
    s.OriginX = add(mm, toInt32(s.LeftPx / s.Scale));
}

void SetOriginY(int32_t mm)
{
    ServiceState& s = state();
    s.OriginY = add(mm, toInt32(s.TopPx / s.Scale));
}

void NextLine(double factor)
{
    ServiceState& s = state();
    // Moves down by factor line heights and rounds the result: LineHeight 11, factor 1.5 and
    // OriginY 40 give 56.5, which rounds to 56.
    s.OriginY = roundEven(s.LineHeight * factor + s.OriginY);
}

void SetPenWidth(int32_t units)
{
    ServiceState& s = state();
    // Each unit is Scale/3 pixels, truncated: at Scale 5 that is 1 px per unit, at Scale 24 it is
    // 8 px. Widths below 1, including zero or negative units, become 1.
    const int64_t w = static_cast<int64_t>(toInt32(s.Scale / 3)) * units;
    s.canvas.penWidth = w < 1 ? 1 : add(w, 0);
}

void SetFontSize(int32_t points)
{
    ServiceState& s = state();
    // When printing, points go to the printer unchanged. The preview scales them: 10 points at
    // Scale 5 give 12.99, which rounds to 13. The minimum is 1.
    int32_t size = s.Printing ? points : roundEven(points / 3.85 * s.Scale);
    s.canvas.font.setPointSize(size < 1 ? 1 : size);
}

void SetFont(const QString& name, int32_t points)
{
    ServiceState& s = state();
    // An empty name keeps the current family and changes only the size.
    if (!name.isEmpty())
        s.canvas.font.setFamily(name);
    SetFontSize(points);
    // The line height follows the new font, so NextLine and WriteLine use its height.
    updateLineHeight(metrics());
}

void DrawText(int32_t x, int32_t y, const QString& text)
{
    ServiceState& s = state();
    const int32_t px = xPx(x);
    const int32_t py = yPx(y);
    if (s.surface)
        paintTextAt(*s.surface, px, py, text);
    // Measuring happens even with no surface, so a pass that draws nothing still gets line height
    // and text width.
    updateTextMetrics(metrics(), text);
}

void WriteLine(const QString& text)
{
    // Each line starts 1 mm right of the origin at the origin's y. With AutoAdvance on, the next
    // WriteLine lands one line lower.
    DrawText(1, 0, text);
    if (state().AutoAdvance)
        NextLine(1.0);
}

void DrawRightText(int32_t distance, const QString& text)
{
    ServiceState& s = state();
    // The room is the width between the margins less the text's width, in pixels.
    const int64_t room = static_cast<int64_t>(s.RightPx) - s.LeftPx - metrics().horizontalAdvance(text);
    // The room is truncated to mm, then the distance and 1 more mm are taken off. With LeftPx 100,
    // RightPx 999, a 200 px text, Scale 5 and distance 100, this gives 139 - 100 - 1 = 38.
    // DrawText then still adds the origin.
    const int32_t x = add(add(toInt32(room / s.Scale), -static_cast<int64_t>(distance)), -1);
    DrawText(x, 0, text);
}

void DrawRotatedText(int32_t angle, int32_t x, int32_t y, const QString& text)
{
    ServiceState& s = state();
    const int32_t px = xPx(x);
    const int32_t py = yPx(y);
    if (QPainter* p = s.surface) {
        p->save();
        p->translate(px, py);
        p->rotate(-angle / 10.0);  // tenths of a degree, counter-clockwise on the page
        paintTextAt(*p, 0, 0, text);
        p->restore();
    }
    // The width recorded is that of the unrotated text.
    updateTextMetrics(metrics(), text);
}

void DrawLine(int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    ServiceState& s = state();
    const QPoint from(xPx(x), yPx(y));
    // The end point is summed in mm before scaling, so both ends are truncated the same way.
    const QPoint to(xPx(add(x, dx)), yPx(add(y, dy)));
    if (QPainter* p = s.surface) {
        applyPen(*p);
        p->drawLine(from, to);
    }
}

void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4)
{
    ServiceState& s = state();
    const QPointF a(xPx(x1), yPx(y1)), b(xPx(x2), yPx(y2));
    const QPointF r1(xPx(x3), yPx(y3)), r2(xPx(x4), yPx(y4));
    QPainter* p = s.surface;
    if (!p)
        return;
    // Points 1 and 2 are opposite corners of the ellipse's box; normalizing lets them come in any
    // order.
    const QRectF box = QRectF(a, b).normalized();
    const QPointF c = box.center();
    const double ra = box.width() / 2, rb = box.height() / 2;
    // The arc starts and ends where the rays from the centre towards the two
    // points cross the ellipse; the painter takes angles of the ellipse's
    // parameter, so each ray's angle is turned into that.
    auto paramAngle = [&](const QPointF& q) {
        // y is negated because device y grows downward, so theta counts counter-clockwise as the
        // painter does.
        const double theta = std::atan2(-(q.y() - c.y()), q.x() - c.x());
        // With a flat box there is no ellipse to map onto, so the ray's own angle is used.
        if (ra <= 0 || rb <= 0)
            return theta * 180.0 / M_PI;
        // A parameter t gives the point (ra cos t, rb sin t), so tan t = (ra/rb) tan theta; atan2
        // keeps the quadrant.
        return std::atan2(ra * std::sin(theta), rb * std::cos(theta)) * 180.0 / M_PI;
    };
    const double start = paramAngle(r1);
    // The difference is at least -360, so adding 720 keeps fmod positive and the sweep lies in [0,
    // 360). For the test page, the rays at top centre (90°) and bottom centre (-90°) give a sweep
    // of 180°, the left half.
    double sweep = std::fmod(paramAngle(r2) - start + 720.0, 360.0);
    // Two rays with the same angle draw the whole ellipse, not nothing.
    if (sweep < 1e-9)
        sweep = 360.0;
    QPainterPath path;
    // Starting the path on the arc avoids a line from the path's origin to it.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    applyPen(*p);
    // Arcs are never filled. The painter keeps no brush until the next primitive applies the
    // canvas brush.
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
}

void DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ServiceState& s = state();
    const QPoint a(xPx(x1), yPx(y1)), b(xPx(x2), yPx(y2));
    if (QPainter* p = s.surface) {
        applyPen(*p);
        applyBrush(*p);
        p->drawEllipse(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())).normalized());
    }
}

// Every value outside 1 to 7, including 0 and negatives, gives a solid brush.
Qt::BrushStyle brushStyleFor(int32_t style)
{
    switch (style) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

void DrawHatchedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t brushStyle)
{
    ServiceState& s = state();
    const QPoint a(xPx(x1), yPx(y1)), b(xPx(x2), yPx(y2));
    Canvas& c = s.canvas;
    c.brushStyle = brushStyleFor(brushStyle);
    c.brushColor = Qt::black;
    // The outline is white, so only the black pattern shows.
    c.penColor = Qt::white;
    if (QPainter* p = s.surface) {
        applyPen(*p);
        applyBrush(*p);
        p->drawRect(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())).normalized());
    }
    // Afterwards the canvas is set to fixed defaults, not to the colours it had before.
    c.penColor = Qt::black;
    c.brushColor = Qt::white;
    c.brushStyle = Qt::SolidPattern;
}

void DrawArrow(int32_t x, int32_t y, int32_t size, int32_t direction)
{
    ServiceState& s = state();
    if (direction != 3 && direction != 5)
        return;
    // The outline is built in mm, with the origin added, and scaled point by point.
    const int64_t px = static_cast<int64_t>(x) + s.OriginX;
    const int64_t py = static_cast<int64_t>(y) + s.OriginY;
    const int64_t c = size;
    // The half size is truncated: size 2 gives c 2 and t 1, size 3 gives 3 and 1.
    const int64_t t = size / 2;
    int64_t pts[8][2];
    if (direction == 3) {
        // The shaft runs from x to x + c, and the head's tip is at (x + 2c + t, y). The eighth
        // point repeats the first, so the polyline closes.
        const int64_t y0 = py - t - c;
        const int64_t v[8][2] = {{px + c, y0 + c},     {px, y0 + c},     {px, y0 + 2 * c},
                                 {px + c, y0 + 2 * c}, {px + c, y0 + 3 * c}, {px + 2 * c + t, y0 + c + t},
                                 {px + c, y0},         {px + c, y0 + c}};
        std::copy(&v[0][0], &v[0][0] + 16, &pts[0][0]);
    } else {
        const int64_t x0 = px - t - c;
        const int64_t v[8][2] = {{x0 + c, py + c},     {x0 + c, py},     {x0 + 2 * c, py},
                                 {x0 + 2 * c, py + c}, {x0 + 3 * c, py + c}, {x0 + c + t, py + 2 * c + t},
                                 {x0, py + c},         {x0 + c, py + c}};
        std::copy(&v[0][0], &v[0][0] + 16, &pts[0][0]);
    }
    QPolygon outline;
    for (const auto& pt : pts)
        outline << QPoint(MmToPx(add(pt[0], 0)), MmToPx(add(pt[1], 0)));
    if (QPainter* p = s.surface) {
        applyPen(*p);
        p->drawPolyline(outline);
    }
}

void DrawGrid(int32_t step, const QColor& colour)
{
    ServiceState& s = state();
    Canvas& c = s.canvas;
    // The pen width stays 1 afterwards; only the pen colour is put back.
    c.penWidth = 1;
    const QColor remembered = c.penColor;
    c.penColor = colour;
    if (step > 0) {  // a step of nothing would never reach the edge
        QPainter* p = s.surface;
        if (p)
            applyPen(*p);
        // The loops run in page mm from the origin up to RightMm and BottomMm, and use 64 bits so
        // stepping past the end cannot wrap. Points are computed with their checks even with no
        // surface.
        for (int64_t x = s.OriginX; x <= s.RightMm; x += step) {
            const int32_t X = MmToPx(add(x, 0));
            if (p)
                p->drawLine(X, MmToPx(s.OriginY), X, MmToPx(s.BottomMm));
        }
        for (int64_t y = s.OriginY; y <= s.BottomMm; y += step) {
            const int32_t Y = MmToPx(add(y, 0));
            if (p)
                p->drawLine(MmToPx(add(s.OriginX, 1)), Y, MmToPx(s.RightMm), Y);
        }
    }
    c.penColor = remembered;
}

void DrawFooter(const QString& text)
{
    ServiceState& s = state();
    // The font family, size and colour set here remain on the canvas for what follows.
    const QString name = setting("Skriver_Font");
    if (!name.isEmpty())
        s.canvas.font.setFamily(name);
    SetFontSize(8);
    s.canvas.fontColor = Qt::black;
    const QFontMetrics fm = metrics();
    // The text's top is its own height plus 10 px above the bottom edge.
    const int64_t top = static_cast<int64_t>(s.BottomPx) - (fm.height() + 10);
    // In the bottom left corner, 5 mm inside the left edge: the middle of
    // the bottom edge is where a page puts its drawing (the test page's fan
    // of turned texts reaches down there and would be drawn over it).
    const int64_t left = static_cast<int64_t>(s.LeftPx) + MmToPx(5);
    if (QPainter* p = s.surface)
        paintTextAt(*p, add(left, 0), add(top, 0), text);
}

void DrawPageFrame()
{
    ServiceState& s = state();
    SetPenWidth(2);
    s.canvas.penColor = Qt::black;
    if (QPainter* p = s.surface) {
        applyPen(*p);
        applyBrush(*p);
        // The frame is filled with the current canvas brush, which is white and solid on a new
        // canvas.
        p->drawRect(QRect(s.LeftPx, s.TopPx, s.RightPx - s.LeftPx, s.BottomPx - s.TopPx));
    }
}

void DrawPageHeader(const QString& title)
{
    ServiceState& s = state();
    Canvas& c = s.canvas;

    DrawPageFrame();

    SetOriginX(5);
    SetOriginY(25);
    // RightMm and BottomMm are lowered for the grid only, so it stops 5 mm inside the frame, and
    // are then put back.
    const int32_t rightMm = s.RightMm, bottomMm = s.BottomMm;
    s.RightMm = add(s.RightMm, -5);
    s.BottomMm = add(s.BottomMm, -5);
    DrawGrid(4, QColor(176, 255, 255));
    s.RightMm = rightMm;
    s.BottomMm = bottomMm;

    SetOriginX(0);
    SetOriginY(0);
    SetPenWidth(2);
    c.penColor = Qt::black;

    // The rule runs from margin to margin, 20 mm below the top edge.
    const int32_t ruleY = add(s.TopPx, MmToPx(20));
    if (QPainter* p = s.surface) {
        applyPen(*p);
        p->drawLine(s.LeftPx, ruleY, s.RightPx, ruleY);
    }

    c.brushColor = QColor(0, 128, 0);
    {
        // The green box runs from 1 mm right of the middle of the printable width to 1 mm inside
        // the right edge, between 1 and 19 mm below the top.
        const QPoint tl(MmToPx(add(add(s.HalfWidthMm, 1), s.OriginX)), add(s.TopPx, MmToPx(1)));
        const QPoint br(add(s.RightPx, -static_cast<int64_t>(MmToPx(1))), add(s.TopPx, MmToPx(19)));
        const double radius = MmToPx(5) / 2.0;
        if (QPainter* p = s.surface) {
            applyPen(*p);
            applyBrush(*p);
            p->drawRoundedRect(QRect(tl, QSize(br.x() - tl.x(), br.y() - tl.y())), radius, radius);
        }
    }

    SetFont(QStringLiteral("Arial"), 20);
    c.fontColor = Qt::white;
    // The brush is still green and solid, so paintTextAt fills the title's background green behind
    // the white text.
    DrawText(add(s.HalfWidthMm, 4), 2, title);

    c.brushColor = Qt::white;
    c.fontColor = Qt::black;
    c.font.setBold(false);
    c.font.setItalic(false);
    c.font.setUnderline(false);
    c.font.setStrikeOut(false);
    // Sets Arial again; a family from the settings then replaces it for the company name.
    SetFont(QStringLiteral("Arial"), 20);
    const QString headerFont = setting("Skriver_HeaderFont");
    if (!headerFont.isEmpty())
        c.font.setFamily(headerFont);
    DrawText(4, 2, setting("Firma_Navn"));

    SetFont(QStringLiteral("Arial"), 12);
    DrawText(4, 14, setting("Firma_PostNr") + QStringLiteral(" ") + setting("Firma_PostSted"));

    SetFont(QStringLiteral("Arial"), 6);
    SetOriginX(60);
    SetOriginY(3);
    s.AutoAdvance = true;
    // Reset so that MaxTextWidth ends as the widest label. The values then start 2 mm right of it
    // (62 = 60 + 2), plus WriteLine's 1 mm.
    s.MaxTextWidth = 0;
    // AutoAdvance stays on after the header.
    for (const char16_t* label : {u"e-post:", u"telefon:", u"telefax:", u"mobiltlf.:", u"org.nr.:"})
        WriteLine(QString::fromUtf16(label));

    SetOriginX(add(s.MaxTextWidth, 62));
    SetOriginY(3);
    for (const char* key : {"Firma_Epost", "Firma_Telefon", "Firma_Telefax", "Firma_Mobil", "Firma_OrgNr"})
        WriteLine(setting(key));

    SetOriginX(0);
    SetOriginY(0);
    SetPenWidth(1);
}

void PageGeometry(TPrintForm* form)
{
    ServiceState& s = state();
    int32_t width = 0, height = 0;
    if (s.Printing) {
        QPrinter& pr = printer();
        pr.setPageOrientation(s.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        width = pr.width();
        height = pr.height();
        // The short side is taken as 210 mm; in landscape that is the page's height. A page 4960
        // px wide gives about 23.6 px per mm.
        s.Scale = (s.Landscape ? height : width) / 210.0;
        if (!(s.Scale > 0))
            s.Scale = 1.0;  // a printer that reports no page: nothing sensible to scale by
    } else {
        // The preview uses 5 px per mm of a 210 × 297 mm sheet, so portrait is 1050 × 1485 px.
        width = 5 * (s.Landscape ? 297 : 210);
        height = 5 * (s.Landscape ? 210 : 297);
        s.Scale = 5.0;
        // The page surface of the preview takes the page's size; while
        // printing it keeps the size it shows.
        if (form)
            form->setPageSize(QSize(width, height));
    }
    // The settings give margins in mm. Pixel edges come from them; the right and bottom edges are
    // the last pixel inside: width 1050 with a 10 mm margin gives 999.
    s.OriginX = ReadInteger(QStringLiteral("Skriver_VenstreMarg"));
    s.OriginY = ReadInteger(QStringLiteral("Skriver_ToppMarg"));
    s.LeftPx = MmToPx(s.OriginX);
    s.TopPx = MmToPx(s.OriginY);
    s.RightPx = add(add(width, -static_cast<int64_t>(MmToPx(ReadInteger(QStringLiteral("Skriver_HoyreMarg"))))), -1);
    s.BottomPx = add(add(height, -static_cast<int64_t>(MmToPx(ReadInteger(QStringLiteral("Skriver_BunnMarg"))))), -1);
    // Half the printable width, taken in pixels then turned to mm: LeftPx 100 and RightPx 999 give
    // 449 px, which is 89 mm.
    s.HalfWidthMm = toInt32(toInt32((static_cast<int64_t>(s.RightPx) - s.LeftPx) / 2) / s.Scale);
    s.RightMm = toInt32(s.RightPx / s.Scale);
    s.BottomMm = toInt32(s.BottomPx / s.Scale);
}

void ShowPreview()
{
    ServiceState& s = state();
    SetSurface(nullptr);
    s.Printing = false;
    TPrintForm* form = PrintForm();
    // Asked for from a modal dialog (the system information dialog), the
    // preview would be blocked by it; as a window of that dialog it is not,
    // and it returns to being on its own when the dialog closes.
    QWidget* modal = QApplication::activeModalWidget();
    // The window is reparented only once per dialog, and never to itself.
    if (modal && modal != form && form->parentWidget() != modal) {
        form->setParent(modal, Qt::Window);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // The guard lets the handler skip the window if it was destroyed before the dialog
            // finished.
            QPointer<TPrintForm> guard(form);
            QObject::connect(dialog, &QDialog::finished, form, [guard] {
                if (guard) {
                    guard->hide();
                    guard->setParent(nullptr, Qt::Window);
                }
            }, Qt::SingleShotConnection);
        }
    }
    form->show();
    form->raise();
    form->activateWindow();
    form->Oppdater1Click();
}

void PrintPage()
{
    ServiceState& s = state();
    QPrinter& pr = printer();
    TPrintForm* form = PrintForm();

    // Set before the dialog so it opens with the orientation from the settings.
    pr.setPageOrientation(ReadBool(QStringLiteral("RotatedView")) ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A value of 1 skips the dialog. Otherwise a missing dialog function, or a cancelled dialog,
    // ends here with no state changed.
    if (ReadInteger(QStringLiteral("Skriver_VisDialog")) != 1) {
        if (!form->PrinterSetupDialog1 || !form->PrinterSetupDialog1(pr))
            return;
    }
    s.Landscape = pr.pageLayout().orientation() == QPageLayout::Landscape;
    s.Printing = true;

    // Whatever happens from here on, the preview gets its surface back and
    // the print has ended when this returns.
    auto backToPreview = [&s] {
        SetSurface(nullptr);
        s.Printing = false;
    };
    try {
        // Margins from the settings may overflow, and then the job is never started.
        PageGeometry(form);
    } catch (const std::exception& e) {
        backToPreview();
        platform::showMessage(QStringLiteral("Utskriften ble ikke startet: %1.").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    // JobTitle is cleared at the end of each job, so a title must be set before every print;
    // otherwise the printer keeps its last document name.
    if (!s.JobTitle.isEmpty())
        pr.setDocName(s.JobTitle);
    auto endJob = [&s, &backToPreview] {
        s.JobTitle.clear();
        backToPreview();
    };

    if (!pr.isValid()) {
        endJob();
        platform::showMessage(printerrors::noPrinterText());
        return;
    }
    if (printerrors::refusesJobs(pr)) {
        endJob();
        platform::showMessage(printerrors::refusedText(&pr));
        return;
    }
    std::unique_ptr<QPainter> painter;
    try {
        painter = std::make_unique<QPainter>();
    } catch (const std::bad_alloc&) {
        endJob();
        platform::showMessage(noCanvasText(), QString::fromUtf16(kErrorCaption));
        return;
    }
    // Each failure after this point ends the job through endJob, so the title is cleared and the
    // service returns to preview.
    if (!painter->begin(&pr)) {
        endJob();
        platform::showMessage(printerrors::cannotStartText(&pr));
        return;
    }
    if (painter->device() != &pr) {
        pr.abort();
        painter->end();
        endJob();
        platform::showMessage(noPrinterPointerText(), QString::fromUtf16(kErrorCaption));
        return;
    }
    // The painter becomes the surface only after every check has passed, so a failed start never
    // leaves it behind.
    SetSurface(painter.get());

    QString failure;
    try {
        // Any exception from the routine, including an overflow in a primitive, aborts the job
        // rather than printing a partial page.
        if (s.PageRoutine)
            s.PageRoutine();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("ukjent feil");
    }
    // Cleared before the painter ends, so no primitive can reach a painter that has finished.
    SetSurface(nullptr);
    if (!failure.isEmpty()) {
        pr.abort();
        painter->end();
        endJob();
        platform::showMessage(QStringLiteral("Utskriften ble avbrutt: %1.").arg(failure));
        return;
    }
    // Whether end succeeded is passed to jobCompleted, which decides whether a failure message is
    // shown.
    const bool ended = painter->end();
    endJob();
    if (!printerrors::jobCompleted(pr, ended))
        platform::showMessage(printerrors::failedText(&pr));
}

void TestPage()
{
    // Each primitive depends on the origin, font and pen left by the calls before it, so
    // reordering these calls moves what they draw.
    DrawPageHeader(QStringLiteral("Test utskrift"));

    SetPenWidth(1);
    SetOriginX(10);
    SetOriginY(40);

    DrawLine(20, 0, 140, 0);
    DrawLine(20, 100, 140, 0);
    // Half-ellipse: box 0,0 to 40,100 mm, from top centre counter-clockwise to bottom centre, so
    // the left half.
    DrawArc(0, 0, 40, 100, 20, 0, 20, 100);
    DrawEllipse(140, 0, 180, 100);
    DrawEllipse(143, 5, 177, 95);

    SetFont(QStringLiteral("Arial"), 10);
    DrawArrow(113, 10, 2, 3);

    SetOriginX(10);
    SetOriginY(170);
    DrawLine(100, 0, 0, 30);

    SetFont(QStringLiteral("Arial Black"), 12);
    DrawText(10, 0, QStringLiteral("TESTING"));

    DrawHatchedBox(21, 11, 29, 19, 7);
    DrawHatchedBox(21, 26, 29, 34, 7);

    DrawRightText(100, QStringLiteral("Test 123"));
    NextLine(1.0);
    DrawRightText(100, QStringLiteral("Ny linje under"));
    NextLine(1.0);
    DrawRightText(100, QStringLiteral("Skal være på"));
    NextLine(1.0);
    DrawRightText(100, QStringLiteral("Samme vertikale linje"));
    NextLine(1.0);

    SetFont(QStringLiteral("Arial"), 10);
    DrawText(38, 24, QStringLiteral("Testing 1234"));

    DrawFooter(QStringLiteral("tegningskilde: TEST"));

    SetFont(QStringLiteral("Courier New"), 10);
    SetOriginX(0);
    SetOriginY(0);
    DrawText(1, 21, QStringLiteral("12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012"));

    SetFont(QStringLiteral("Arial"), 22);
    DrawText(1, 31, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 ÆØÅ"));

    SetFont(QStringLiteral("Times New Roman"), 16);
    DrawText(1, 41, QStringLiteral("Dette er en test 123 ÆØÅ xxxx Dette er en test 123 xxx ÆØÅ Dette er en test 123 ÆØÅ"));

    SetFont(QStringLiteral("Arial"), 12);
    // 36 texts from the same point at 10° steps, from 10° round to 360°: a full fan.
    for (int i = 1; i <= 36; ++i)
        DrawRotatedText(i * 100, 100, 250,
                        QStringLiteral("Rotert tekst, ") + QString::number(i * 10) + QStringLiteral(" grader"));
}

QString noCanvasText() { return QStringLiteral("Kan ikke opprette nytt printcanvas"); }
QString noPrinterPointerText() { return QStringLiteral("Kan ikke tilordne printpeker"); }

void resetForTests()
{
    // The printer is dropped too, so the next print starts with a new printer and its default
    // settings.
    state() = makeInitialState();
    printerSlot().reset();
}

}  // namespace utskrift
