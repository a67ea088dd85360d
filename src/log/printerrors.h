#pragma once
// The printer error messages of the log print and the page printing service.
#include <QString>

class QPrinter;

namespace printerrors {

// No printer is set up to print on.
QString noPrinterText();
// The print document could not be begun on `printer` (null: not a printer).
QString cannotStartText(const QPrinter* printer);
// The print document could not be finished.
QString failedText(const QPrinter* printer);

}  // namespace printerrors
