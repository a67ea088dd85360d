// SPDX-License-Identifier: MIT
#include "log/ui/printerrors.h"

#include <QByteArray>
#include <QPrinter>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace printerrors {

namespace {
QString printerName(const QPrinter* printer)
{
    if (!printer)
        return {};
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return printer->outputFileName();
    return printer->printerName();
}

// ---------------------------------------------------------------------------
// CUPS, looked up in the process only: Qt's print support links it when it
// prints through CUPS, so a printer of CUPS can be asked about without the
// program depending on the library itself. The declarations follow the
// public CUPS interface (cups/cups.h, unchanged since CUPS 1.2).
struct CupsOption {
    char* name;
    char* value;
};
struct CupsDest {
    char* name;
    char* instance;
    int isDefault;
    int numOptions;
    CupsOption* options;
};
using GetNamedDestFn = CupsDest* (*)(void* http, const char* name, const char* instance);
using FreeDestsFn = void (*)(int count, CupsDest* dests);
using GetOptionFn = const char* (*)(const char* name, int count, CupsOption* options);
using LastErrorFn = int (*)();

struct Cups {
    GetNamedDestFn getNamedDest = nullptr;
    FreeDestsFn freeDests = nullptr;
    GetOptionFn getOption = nullptr;
    LastErrorFn lastError = nullptr;
};

// Looked up on each use: the library may be loaded only once a printer of
// CUPS has been asked for. RTLD_NOLOAD: never loads it.
Cups cups()
{
    Cups c;
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return c;
    c.getNamedDest = reinterpret_cast<GetNamedDestFn>(dlsym(lib, "cupsGetNamedDest"));
    c.freeDests = reinterpret_cast<FreeDestsFn>(dlsym(lib, "cupsFreeDests"));
    c.getOption = reinterpret_cast<GetOptionFn>(dlsym(lib, "cupsGetOption"));
    c.lastError = reinterpret_cast<LastErrorFn>(dlsym(lib, "cupsLastError"));
    dlclose(lib);  // the print support keeps its own reference
    return c;
}

QueueAnswer cupsQueue(const QString& printerName)
{
    const Cups c = cups();
    if (!c.getNamedDest || !c.freeDests || !c.getOption || printerName.isEmpty())
        return QueueAnswer::Unknown;
    const QByteArray name = printerName.toUtf8();
    CupsDest* dest = c.getNamedDest(nullptr, name.constData(), nullptr);
    if (!dest)
        return QueueAnswer::Unknown;
    const char* accepting = c.getOption("printer-is-accepting-jobs", dest->numOptions, dest->options);
    QueueAnswer answer = QueueAnswer::Unknown;
    if (accepting)
        answer = std::strcmp(accepting, "false") == 0 ? QueueAnswer::Refusing : QueueAnswer::Accepting;
    c.freeDests(1, dest);
    return answer;
}

JobAnswer cupsLastJob()
{
    const Cups c = cups();
    if (!c.lastError)
        return JobAnswer::Unknown;
    // IPP status codes from 0x0400 on are errors of the client or the server
    // (0x0506: not accepting jobs).
    return c.lastError() >= 0x0400 ? JobAnswer::Refused : JobAnswer::Accepted;
}

PrintSystem& printSystem()
{
    static PrintSystem s = defaultPrintSystem();
    return s;
}

// A whole PDF document ends with its end-of-file marker, possibly followed
// by a line end. The file is opened without blocking and must be a regular
// file: a special file at that name (a device, a pipe) is never a finished
// document.
bool isWholePdfFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    bool whole = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 16) {
        char head[5] = {};
        char tail[16] = {};
        const off_t tailAt = st.st_size - static_cast<off_t>(sizeof(tail));
        if (::pread(fd, head, 5, 0) == 5 && ::pread(fd, tail, sizeof(tail), tailAt) == ssize_t(sizeof(tail))) {
            const QByteArray end = QByteArray(tail, sizeof(tail)).trimmed();
            whole = std::memcmp(head, "%PDF-", 5) == 0 && end.endsWith("%%EOF");
        }
    }
    ::close(fd);
    return whole;
}
}  // namespace

QString noPrinterText() { return QStringLiteral("Skriverfeil: ingen skriver er valgt eller tilgjengelig."); }

QString cannotStartText(const QPrinter* printer)
{
    const QString name = printerName(printer);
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

QString refusedText(const QPrinter* printer)
{
    const QString name = printerName(printer);
    if (name.isEmpty())
        return QStringLiteral("Skriverfeil: skriveren tar ikke imot utskrifter nå.");
    return QStringLiteral("Skriverfeil: «%1» tar ikke imot utskrifter nå.").arg(name);
}

PrintTarget targetOf(const QPrinter& printer)
{
    PrintTarget t;
    t.toPdfFile = printer.outputFormat() == QPrinter::PdfFormat;
    t.fileName = printer.outputFileName();
    t.viaPrintSystem = printer.outputFormat() == QPrinter::NativeFormat && t.fileName.isEmpty();
    t.printerName = printer.printerName();
    t.printerError = printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted;
    return t;
}

bool refusesJobs(const QPrinter& printer) { return refusesJobs(targetOf(printer)); }

bool refusesJobs(const PrintTarget& target)
{
    if (!target.viaPrintSystem || !printSystem().queue)
        return false;
    return printSystem().queue(target.printerName) == QueueAnswer::Refusing;
}

bool jobCompleted(const QPrinter& printer, bool ended) { return jobCompleted(targetOf(printer), ended); }

bool jobCompleted(const PrintTarget& target, bool ended)
{
    if (!ended || target.printerError)
        return false;
    if (target.toPdfFile)
        return isWholePdfFile(target.fileName);
    if (target.viaPrintSystem && printSystem().lastJob)
        return printSystem().lastJob() != JobAnswer::Refused;
    return true;
}

void setPrintSystem(const PrintSystem& system) { printSystem() = system; }

PrintSystem defaultPrintSystem() { return PrintSystem{cupsQueue, cupsLastJob}; }

}  // namespace printerrors
