#pragma once
// The page printing service: one-page documents laid out in millimetres,
// drawn on the printer or in the preview window. A caller sets
// `PageRoutine` and calls `ShowPreview` or `PrintPage`; the routine draws
// with the primitives below. Margins, fonts, print options and the company
// details of the page header come from the current section of the settings
// store.
//
// One state for the process, used on the user-interface thread only; not
// re-entrant.
#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

class QPainter;
class QPaintDevice;
class QPrinter;
class TPrintForm;

namespace utskrift {

using PageRoutineFn = std::function<void()>;

// Pen, brush and font of the drawing surface. The font colour is apart
// from the pen colour, as on a canvas. A new surface starts from these.
struct Canvas {
    QFont font{QStringLiteral("Arial"), 10};
    QColor fontColor = Qt::black;
    QColor penColor = Qt::black;
    int penWidth = 1;  // pixels
    QColor brushColor = Qt::white;
    Qt::BrushStyle brushStyle = Qt::SolidPattern;
};

struct ServiceState {
    PageRoutineFn PageRoutine;                  // TestPage at start
    QString JobTitle = QStringLiteral("utskrift");
    bool Printing = false;
    bool Landscape = false;
    int32_t OriginX = 0;                        // mm from the page's top left corner
    int32_t OriginY = 0;
    int32_t LineHeight = 0;                     // mm
    int32_t MaxTextWidth = 0;                   // mm
    bool AutoAdvance = false;
    double Scale = 5.0;                         // device pixels per mm
    int32_t LeftPx = 0, TopPx = 0, RightPx = 0, BottomPx = 0;
    int32_t HalfWidthMm = 0, RightMm = 0, BottomMm = 0;
    // The drawing surface: the painter of the printer while printing, the
    // painter of the preview's page surface while that is painted; null
    // when nothing is being drawn (primitives then only keep the state).
    QPainter* surface = nullptr;
    Canvas canvas;
};

ServiceState& state();
// The printer of the service; it keeps its settings and job title between prints.
QPrinter& printer();
// The preview window, created on first use; destroyed by Shutdown or when
// the application quits.
TPrintForm* PrintForm();
void Shutdown();

// Makes `painter` the drawing surface with a fresh canvas (null: none).
void SetSurface(QPainter* painter);

// Primitives. Positions and sizes in whole mm relative to the origin.
int32_t MmToPx(int32_t mm);
void SetOriginX(int32_t mm);
void SetOriginY(int32_t mm);
void NextLine(double factor);
void SetPenWidth(int32_t units);
void SetFontSize(int32_t points);
void SetFont(const QString& name, int32_t points);
void DrawText(int32_t x, int32_t y, const QString& text);
void WriteLine(const QString& text);
void DrawRightText(int32_t distance, const QString& text);
void DrawRotatedText(int32_t angle, int32_t x, int32_t y, const QString& text);
void DrawLine(int32_t x, int32_t y, int32_t dx, int32_t dy);
void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
void DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Brush styles: 0 solid, 1 none, 2 horizontal, 3 vertical, 4 forward
// diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross.
void DrawHatchedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t brushStyle);
// Direction 3 points right, 5 points down; others draw nothing.
void DrawArrow(int32_t x, int32_t y, int32_t size, int32_t direction);
void DrawGrid(int32_t step, const QColor& colour);
void DrawFooter(const QString& text);
void DrawPageFrame();
void DrawPageHeader(const QString& title);

// Page size, scale and edges from the printer (while printing) or the
// paper (preview), and the margins of the settings.
void PageGeometry(TPrintForm* form);
void ShowPreview();
void PrintPage();
void TestPage();

Qt::BrushStyle brushStyleFor(int32_t style);

// Message texts of the service.
inline constexpr char16_t kErrorCaption[] = u"FEIL";
QString noCanvasText();     // "Kan ikke opprette nytt printcanvas"
QString noPrinterPointerText();  // "Kan ikke tilordne printpeker"

// Back to the state of a new process (tests only); keeps the preview window.
void resetForTests();

}  // namespace utskrift
