// SPDX-License-Identifier: MIT
#pragma once
// The printer error messages of the log print and the page printing
// service, and the checks that tell whether a print job really reached its
// printer or file: a painter that ends without complaint is not proof of
// that (the print system may refuse the job after the document was drawn,
// and a PDF file may be cut short by a full disk).
#include <QString>

class QPrinter;

namespace printerrors {

// No printer is set up to print on.
QString noPrinterText();
// The print document could not be begun on `printer` (null: not a printer).
QString cannotStartText(const QPrinter* printer);
// The print document could not be finished.
QString failedText(const QPrinter* printer);
// The printer's queue does not take jobs now.
QString refusedText(const QPrinter* printer);

// Where a printer's job goes, as the checks below see it.
struct PrintTarget {
    bool viaPrintSystem = false;  // handed to the print system's queue
    QString printerName;          // that queue
    bool toPdfFile = false;
    QString fileName;             // the PDF file
    bool printerError = false;    // the printer reports an error or an aborted job
};
PrintTarget targetOf(const QPrinter& printer);

// Before a job: true when the print system says the printer's queue does
// not accept jobs (a queue that cannot be asked counts as accepting).
bool refusesJobs(const QPrinter& printer);
bool refusesJobs(const PrintTarget& target);

// After the painter has ended with `ended` as its result: true only when
// the job went through. Besides the painter's result this looks at the
// printer's state, at the print system's answer to the job, and for PDF
// output at the file itself, which must be a regular file holding a whole
// document.
bool jobCompleted(const QPrinter& printer, bool ended);
bool jobCompleted(const PrintTarget& target, bool ended);

// The state of a print queue as the print system reports it.
enum class QueueAnswer { Unknown, Accepting, Refusing };
// Answer of the print system to the last job it was handed on this thread.
enum class JobAnswer { Unknown, Accepted, Refused };
struct PrintSystem {
    QueueAnswer (*queue)(const QString& printerName) = nullptr;
    JobAnswer (*lastJob)() = nullptr;
};
// The print system asked by the checks above; the default asks CUPS when
// the print support has loaded it. Tests put a stand-in here.
void setPrintSystem(const PrintSystem& system);
PrintSystem defaultPrintSystem();

}  // namespace printerrors
