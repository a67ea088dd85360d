// SPDX-License-Identifier: MIT
#pragma once
// The page printing service: one-page documents laid out in millimetres,
// drawn on the printer or in the preview window. A caller sets
// `PageRoutine` and calls `ShowPreview` or `PrintPage`; the routine draws
// on the PageDrawing it is given, one made for each print job and for each
// paint of the preview.
//
// The service keeps the one printer and the one preview window of the
// program, and what lasts between prints (the routine, the job title, the
// orientation); used on the user-interface thread only.
#include <QString>
#include <functional>

#include "log/ui/pagedrawing.h"
#include "log/ui/pagelayout.h"

class QPrinter;
class TPrintForm;

namespace utskrift {

using PageRoutineFn = std::function<void(PageDrawing&)>;

struct ServiceState {
    PageRoutineFn PageRoutine;                  // TestPage at start
    QString JobTitle = QStringLiteral("utskrift");
    bool Printing = false;                      // a print job is under way
    bool Landscape = false;
};

ServiceState& state();
// The printer of the service; it keeps its settings and job title between prints.
QPrinter& printer();
// The preview window, created on first use; destroyed by Shutdown or when
// the application quits.
TPrintForm* PrintForm();
void Shutdown();

// Page size and scale from the printer (when `page` prints) or the paper
// (preview, which then takes the page's size), and the margins of the
// settings.
void PageGeometry(PageDrawing& page, TPrintForm* form);
void ShowPreview();
void PrintPage();

// Message texts of the service.
inline constexpr char16_t kErrorCaption[] = u"FEIL";
QString noCanvasText();     // "Kan ikke opprette nytt printcanvas"
QString noPrinterPointerText();  // "Kan ikke tilordne printpeker"

// Back to the state of a new process (tests only); keeps the preview window.
void resetForTests();

}  // namespace utskrift
