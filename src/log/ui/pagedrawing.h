// SPDX-License-Identifier: MIT
#pragma once
// The drawing primitives of the page printing service: texts, turned texts,
// lines, arcs, boxes, arrows, grids and frames, placed in whole millimetres
// relative to an origin and drawn on a painter in device pixels.
//
// A PageDrawing is made for one print job or one paint of the preview and
// holds everything the drawing needs: the painter, the page's scale and
// edges, the current origin, the line height and the pen, brush and font.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

namespace utskrift {

// The preview draws at 96 dots per inch, the resolution its font sizes are
// worked out for; text is measured at it while nothing is being drawn.
inline constexpr int kPreviewDotsPerMeter = 3780;

// Pen, brush and font of the drawing surface. The font color is apart
// from the pen color, as on a canvas. A new surface starts from these.
struct Canvas {
    QFont font{QStringLiteral("Arial"), 10};
    QColor fontColor = Qt::black;
    QColor penColor = Qt::black;
    int penWidth = 1;  // pixels
    QColor brushColor = Qt::white;
    Qt::BrushStyle brushStyle = Qt::SolidPattern;
};

// Brush styles: 0 solid, 1 none, 2 horizontal, 3 vertical, 4 forward
// diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross.
Qt::BrushStyle brushStyleFor(int32_t style);

class PageDrawing {
public:
    // `printing`: font sizes are the printer's points; else they are scaled
    // to the preview's pixels. A null surface only keeps the state.
    explicit PageDrawing(QPainter* surface = nullptr, bool printing = false);

    bool Printing = false;
    int32_t OriginX = 0;                        // mm from the page's top left corner
    int32_t OriginY = 0;
    int32_t LineHeight = 0;                     // mm
    int32_t MaxTextWidth = 0;                   // mm
    bool AutoAdvance = false;
    double Scale = 5.0;                         // device pixels per mm
    int32_t LeftPx = 0, TopPx = 0, RightPx = 0, BottomPx = 0;
    int32_t HalfWidthMm = 0, RightMm = 0, BottomMm = 0;
    // The painter drawn on; null when nothing is being drawn.
    QPainter* surface = nullptr;
    Canvas canvas;

    // Makes `painter` the drawing surface with a fresh canvas (null: none).
    void SetSurface(QPainter* painter);

    // Positions and sizes in whole mm relative to the origin.
    int32_t MmToPx(int32_t mm) const;
    // The origin counts from the left and top margins.
    void SetOriginX(int32_t mm);
    void SetOriginY(int32_t mm);
    void NextLine(double factor);
    void SetPenWidth(int32_t units);
    void SetFontSize(int32_t points);
    void SetFont(const QString& name, int32_t points);
    void DrawText(int32_t x, int32_t y, const QString& text);
    // One text at the left of the line; with AutoAdvance on to the next line.
    void WriteLine(const QString& text);
    // A text ending `distance` mm inside the right edge.
    void DrawRightText(int32_t distance, const QString& text);
    // `angle` in tenths of a degree, counter-clockwise on the page.
    void DrawRotatedText(int32_t angle, int32_t x, int32_t y, const QString& text);
    void DrawLine(int32_t x, int32_t y, int32_t dx, int32_t dy);
    // The part of the ellipse in the box (x1, y1)-(x2, y2) counter-clockwise
    // from the ray towards (x3, y3) to the ray towards (x4, y4).
    void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    void DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // See brushStyleFor; the canvas is back to a solid white brush after it.
    void DrawHatchedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t brushStyle);
    // Direction 3 points right, 5 points down; others draw nothing.
    void DrawArrow(int32_t x, int32_t y, int32_t size, int32_t direction);
    // Lines `step` mm apart from the origin to the right and bottom edges.
    void DrawGrid(int32_t step, const QColor& color);
    // A frame along the page's edges.
    void DrawPageFrame();

    // In device pixels, for what is placed against the page's edges.
    // The text is not counted in the line height or the widest text.
    void DrawTextPx(int32_t x, int32_t y, const QString& text);
    void DrawLinePx(const QPoint& from, const QPoint& to);
    void DrawRoundedBoxPx(const QRect& box, double radius);

    // Metrics of the current font on the surface (or at the preview's
    // resolution while nothing is being drawn).
    QFontMetrics metrics() const;

private:
    int32_t xPx(int32_t mm) const;
    int32_t yPx(int32_t mm) const;
    void updateLineHeight(const QFontMetrics& fm);
    void updateTextMetrics(const QFontMetrics& fm, const QString& text);
    void applyPen(QPainter& p) const;
    void applyBrush(QPainter& p) const;
    void paintTextAt(QPainter& p, int x, int y, const QString& text) const;
};

}  // namespace utskrift
