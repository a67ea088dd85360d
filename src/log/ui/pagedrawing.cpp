// SPDX-License-Identifier: MIT
#include "log/ui/pagedrawing.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "log/ui/pageunits.h"

namespace utskrift {

namespace {

// The device that measures text while nothing is being drawn: one of the
// preview's resolution.
const QPaintDevice* referenceDevice()
{
    // Built once, on the first call, and kept for the rest of the run; a 1×1 image is enough, as
    // only its dots per metre matter when fonts are measured against it.
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(kPreviewDotsPerMeter);
        i.setDotsPerMeterY(kPreviewDotsPerMeter);
        return i;
    }();
    return &img;
}

}  // namespace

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

PageDrawing::PageDrawing(QPainter* painter, bool printing) : Printing(printing), surface(painter) {}

void PageDrawing::SetSurface(QPainter* painter)
{
    surface = painter;
    // Only the pen, brush and font go back to their defaults; origin, scale, edges, line height
    // and widest text are kept, so a font chosen before this call has to be chosen again.
    canvas = Canvas{};
}

QFontMetrics PageDrawing::metrics() const
{
    // A painter that has not begun has no device, so it is measured as if there were no painter.
    const QPaintDevice* dev = surface && surface->device() ? surface->device() : referenceDevice();
    return QFontMetrics(canvas.font, dev);
}

void PageDrawing::updateLineHeight(const QFontMetrics& fm) { LineHeight = add(toInt32(fm.height() / Scale), 1); }

void PageDrawing::updateTextMetrics(const QFontMetrics& fm, const QString& text)
{
    updateLineHeight(fm);
    // Only ever grows: a caller that wants the widest of a set of texts sets MaxTextWidth to 0
    // first, as DrawPageHeader does.
    const int32_t w = toInt32(fm.horizontalAdvance(text) / Scale);
    if (w > MaxTextWidth)
        MaxTextWidth = w;
}

void PageDrawing::applyPen(QPainter& p) const
{
    QPen pen(canvas.penColor);
    pen.setWidth(canvas.penWidth);
    p.setPen(pen);
}

void PageDrawing::applyBrush(QPainter& p) const { p.setBrush(QBrush(canvas.brushColor, canvas.brushStyle)); }

// Text with its top left corner at (x, y) in the painter's coordinates;
// with a solid brush its background is painted in the brush color.
void PageDrawing::paintTextAt(QPainter& p, int x, int y, const QString& text) const
{
    p.setFont(canvas.font);
    const QFontMetrics fm(canvas.font, p.device());
    if (canvas.brushStyle == Qt::SolidPattern && !text.isEmpty())
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), canvas.brushColor);
    p.setPen(canvas.fontColor);
    p.drawText(x, y + fm.ascent(), text);
}

int32_t PageDrawing::MmToPx(int32_t mm) const { return toInt32(mm * Scale); }
int32_t PageDrawing::xPx(int32_t mm) const { return MmToPx(add(mm, OriginX)); }
int32_t PageDrawing::yPx(int32_t mm) const { return MmToPx(add(mm, OriginY)); }

// LeftPx is turned back into mm so the origin counts from the left margin: a LeftPx of 100 at
// Scale 5 adds 100 / 5 = 20 mm.
void PageDrawing::SetOriginX(int32_t mm) { OriginX = add(mm, toInt32(LeftPx / Scale)); }
void PageDrawing::SetOriginY(int32_t mm) { OriginY = add(mm, toInt32(TopPx / Scale)); }

void PageDrawing::NextLine(double factor) { OriginY = roundEven(LineHeight * factor + OriginY); }

void PageDrawing::SetPenWidth(int32_t units)
{
    // One unit is Scale / 3 pixels, made whole before multiplying; a product under 1, as from 0 or
    // negative units, is held at 1 pixel.
    const int64_t w = static_cast<int64_t>(toInt32(Scale / 3)) * units;
    canvas.penWidth = w < 1 ? 1 : add(w, 0);
}

void PageDrawing::SetFontSize(int32_t points)
{
    // The preview turns points into pixels at its scale: 10 points at Scale 5 is 10 / 3.85 × 5 ≈
    // 12.99 before roundEven; any size under 1 becomes 1.
    const int32_t size = Printing ? points : roundEven(points / 3.85 * Scale);
    canvas.font.setPointSize(size < 1 ? 1 : size);
}

void PageDrawing::SetFont(const QString& name, int32_t points)
{
    if (!name.isEmpty())
        canvas.font.setFamily(name);
    SetFontSize(points);
    updateLineHeight(metrics());
}

void PageDrawing::DrawText(int32_t x, int32_t y, const QString& text)
{
    const int32_t px = xPx(x);
    const int32_t py = yPx(y);
    if (surface)
        paintTextAt(*surface, px, py, text);
    // Measured even without a surface, so line height and widest text can be worked out without
    // drawing.
    updateTextMetrics(metrics(), text);
}

void PageDrawing::WriteLine(const QString& text)
{
    DrawText(1, 0, text);
    if (AutoAdvance)
        NextLine(1.0);
}

void PageDrawing::DrawRightText(int32_t distance, const QString& text)
{
    // The room left of the text between the two edges, in pixels, turned into mm and moved left by
    // distance and 1 mm more: edges 100 and 1000, a 200-pixel text and Scale 5 give 700 px, 140 mm
    // and x = 140 − 100 − 1 = 39.
    const int64_t room = static_cast<int64_t>(RightPx) - LeftPx - metrics().horizontalAdvance(text);
    const int32_t x = add(add(toInt32(room / Scale), -static_cast<int64_t>(distance)), -1);
    DrawText(x, 0, text);
}

void PageDrawing::DrawRotatedText(int32_t angle, int32_t x, int32_t y, const QString& text)
{
    const int32_t px = xPx(x);
    const int32_t py = yPx(y);
    if (QPainter* p = surface) {
        // save and restore keep the translation and turn off later drawing; the text turns round
        // its own top left corner, and Qt turns clockwise on a y-down page, hence the minus: 900
        // makes the text run upwards.
        p->save();
        p->translate(px, py);
        p->rotate(-angle / 10.0);  // tenths of a degree, counter-clockwise on the page
        paintTextAt(*p, 0, 0, text);
        p->restore();
    }
    updateTextMetrics(metrics(), text);
}

void PageDrawing::DrawLine(int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    const QPoint from(xPx(x), yPx(y));
    const QPoint to(xPx(add(x, dx)), yPx(add(y, dy)));
    if (QPainter* p = surface) {
        applyPen(*p);
        p->drawLine(from, to);
    }
}

void PageDrawing::DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                          int32_t y4)
{
    const QPointF a(xPx(x1), yPx(y1)), b(xPx(x2), yPx(y2));
    const QPointF r1(xPx(x3), yPx(y3)), r2(xPx(x4), yPx(y4));
    QPainter* p = surface;
    if (!p)
        return;
    const QRectF box = QRectF(a, b).normalized();
    const QPointF c = box.center();
    const double ra = box.width() / 2, rb = box.height() / 2;
    // The arc starts and ends where the rays from the centre towards the two
    // points cross the ellipse; the painter takes angles of the ellipse's
    // parameter, so each ray's angle is turned into that.
    auto paramAngle = [&](const QPointF& q) {
        // The y difference is negated because page y grows downwards while angles count
        // counter-clockwise; for a box of zero width or height the ray's own angle is used.
        const double theta = std::atan2(-(q.y() - c.y()), q.x() - c.x());
        if (ra <= 0 || rb <= 0)
            return theta * 180.0 / M_PI;
        return std::atan2(ra * std::sin(theta), rb * std::cos(theta)) * 180.0 / M_PI;
    };
    const double start = paramAngle(r1);
    // Adding 720 keeps fmod's argument positive, and equal rays give a whole ellipse. Rays to the
    // top middle (90°) and bottom middle (−90°) of a box give (−180 + 720) mod 360 = 180, the left
    // half.
    double sweep = std::fmod(paramAngle(r2) - start + 720.0, 360.0);
    if (sweep < 1e-9)
        sweep = 360.0;
    QPainterPath path;
    // Without this move the path would start at its own origin and arcTo would join that to the
    // arc's start with a straight line.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    applyPen(*p);
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
}

void PageDrawing::DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const QPoint a(xPx(x1), yPx(y1)), b(xPx(x2), yPx(y2));
    if (QPainter* p = surface) {
        applyPen(*p);
        applyBrush(*p);
        p->drawEllipse(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())).normalized());
    }
}

void PageDrawing::DrawHatchedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t brushStyle)
{
    const QPoint a(xPx(x1), yPx(y1)), b(xPx(x2), yPx(y2));
    // For this box only a black hatch with a white outline; afterwards the pen is black and the
    // brush solid white, whatever they were before.
    canvas.brushStyle = brushStyleFor(brushStyle);
    canvas.brushColor = Qt::black;
    canvas.penColor = Qt::white;
    if (QPainter* p = surface) {
        applyPen(*p);
        applyBrush(*p);
        p->drawRect(QRect(a, QSize(b.x() - a.x(), b.y() - a.y())).normalized());
    }
    canvas.penColor = Qt::black;
    canvas.brushColor = Qt::white;
    canvas.brushStyle = Qt::SolidPattern;
}

void PageDrawing::DrawArrow(int32_t x, int32_t y, int32_t size, int32_t direction)
{
    if (direction != 3 && direction != 5)
        return;
    // Corners are worked out in 64-bit mm from the origin and narrowed by add only before MmToPx.
    // With c the size and t half of it, the shaft is c long and c thick, the head 3c tall, and the
    // tip lies level with y, c + t past the shaft: size 2 puts it 5 mm right of x.
    const int64_t px = static_cast<int64_t>(x) + OriginX;
    const int64_t py = static_cast<int64_t>(y) + OriginY;
    const int64_t c = size;
    const int64_t t = size / 2;
    int64_t pts[8][2];
    if (direction == 3) {
        const int64_t y0 = py - t - c;
        const int64_t v[8][2] = {{px + c, y0 + c},     {px, y0 + c},     {px, y0 + 2 * c},
                                 {px + c, y0 + 2 * c}, {px + c, y0 + 3 * c}, {px + 2 * c + t, y0 + c + t},
                                 {px + c, y0},         {px + c, y0 + c}};
        std::copy(&v[0][0], &v[0][0] + 16, &pts[0][0]);
    } else {
        const int64_t x0 = px - t - c;
        // The same outline with x and y swapped, so the tip is level with x and 2c + t below y.
        const int64_t v[8][2] = {{x0 + c, py + c},     {x0 + c, py},     {x0 + 2 * c, py},
                                 {x0 + 2 * c, py + c}, {x0 + 3 * c, py + c}, {x0 + c + t, py + 2 * c + t},
                                 {x0, py + c},         {x0 + c, py + c}};
        std::copy(&v[0][0], &v[0][0] + 16, &pts[0][0]);
    }
    QPolygon outline;
    for (const auto& pt : pts)
        outline << QPoint(MmToPx(add(pt[0], 0)), MmToPx(add(pt[1], 0)));
    if (QPainter* p = surface) {
        applyPen(*p);
        p->drawPolyline(outline);
    }
}

void PageDrawing::DrawGrid(int32_t step, const QColor& color)
{
    // The pen width stays 1 after the grid; only the colour is put back.
    canvas.penWidth = 1;
    const QColor remembered = canvas.penColor;
    canvas.penColor = color;
    if (step > 0) {  // a step of nothing would never reach the edge
        QPainter* p = surface;
        if (p)
            applyPen(*p);
        // 64-bit counters so x += step cannot overflow near the edge; RightMm and BottomMm count
        // from the page's corner, like the origin.
        for (int64_t x = OriginX; x <= RightMm; x += step) {
            const int32_t X = MmToPx(add(x, 0));
            if (p)
                p->drawLine(X, MmToPx(OriginY), X, MmToPx(BottomMm));
        }
        for (int64_t y = OriginY; y <= BottomMm; y += step) {
            const int32_t Y = MmToPx(add(y, 0));
            if (p)
                p->drawLine(MmToPx(add(OriginX, 1)), Y, MmToPx(RightMm), Y);
        }
    }
    canvas.penColor = remembered;
}

void PageDrawing::DrawPageFrame()
{
    // The frame is filled with the current brush, solid white by default, so it covers whatever
    // was drawn inside it earlier; the pen width of 2 stays after.
    SetPenWidth(2);
    canvas.penColor = Qt::black;
    if (QPainter* p = surface) {
        applyPen(*p);
        applyBrush(*p);
        p->drawRect(QRect(LeftPx, TopPx, RightPx - LeftPx, BottomPx - TopPx));
    }
}

void PageDrawing::DrawTextPx(int32_t x, int32_t y, const QString& text)
{
    if (surface)
        paintTextAt(*surface, x, y, text);
}

void PageDrawing::DrawLinePx(const QPoint& from, const QPoint& to)
{
    if (QPainter* p = surface) {
        applyPen(*p);
        p->drawLine(from, to);
    }
}

void PageDrawing::DrawRoundedBoxPx(const QRect& box, double radius)
{
    if (QPainter* p = surface) {
        applyPen(*p);
        applyBrush(*p);
        p->drawRoundedRect(box, radius, radius);
    }
}

}  // namespace utskrift
