/*
 * Builds the printer error texts, naming the printer where one is known. For PDF output the output
 * file name stands in for the name; a null printer or an empty name gives the text without a name.
 */
#include "log/printerrors.h"

#include <QPrinter>

namespace printerrors {

namespace {
QString printerName(const QPrinter* printer)
{
    if (!printer)
        return {};
    // PDF output is named by its output file, not by a printer name.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return printer->outputFileName();
    return printer->printerName();
}
}  // namespace

QString noPrinterText() { return QStringLiteral("Skriverfeil: ingen skriver er valgt eller tilgjengelig."); }

QString cannotStartText(const QPrinter* printer)
{
    const QString name = printerName(printer);
    // With no name, the text leaves out the «…» part.
    if (name.isEmpty())
        return QStringLiteral("Skriverfeil: utskriften kunne ikke startes.");
    return QStringLiteral("Skriverfeil: utskriften kunne ikke startes på «%1».").arg(name);
}

QString failedText(const QPrinter* printer)
{
    const QString name = printerName(printer);
    if (name.isEmpty())
        return QStringLiteral("Skriverfeil: utskriften kunne ikke fullføres.");
    return QStringLiteral("Skriverfeil: utskriften kunne ikke fullføres på «%1».").arg(name);
}

}  // namespace printerrors
