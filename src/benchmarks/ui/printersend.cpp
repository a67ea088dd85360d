// SPDX-License-Identifier: MIT
#include "benchmarks/ui/printersend.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "log/ui/printerrors.h"
#include "platform/parport.h"

// Works out the amount for the printer speed test from its two track bars and sends it either
// through a port writer or as text painted on a QPrinter. printAmount is the single source of the
// numbers, and the two text helpers call it with the other track fixed at 1. sendToPort runs one
// open, write, close cycle per job and returns the first nonzero code with the port's device.
// sendToPrinter lays the same pieces out as pages of lines in one job.
PrintAmount printAmount(int printTrack, int pageTrack)
{
    printTrack = std::clamp(printTrack, 1, 16);
    pageTrack = std::clamp(pageTrack, 1, 16);
    PrintAmount a;
    // Example: printTrack 3 and pageTrack 4 give 8 jobs and 8 MB, 8 × (65536 / 8) = 65536 writes
    // per job, and 8 × 65536 × 16 = 8388608 bytes. At most 32768 jobs, so 65536 / jobs is exact
    // and jobs × writesPerJob equals all the pieces.
    a.jobs = 1 << (pageTrack - 1);
    a.megabytes = int64_t(1) << printTrack;
    a.writesPerJob = a.megabytes * (kPiecesPerMegabyte / a.jobs);
    // The largest case, 65536 MB, is 2^36 bytes, which fits int64_t.
    a.totalBytes = a.megabytes * kPiecesPerMegabyte * kPrintPieceSize;
    return a;
}

QString printAmountText(int printTrack)
{
    return QString::number(printAmount(printTrack, 1).megabytes) + QStringLiteral(" MB utskrift");
}

QString jobCountText(int pageTrack)
{
    return QStringLiteral("fordelt på ") + QString::number(printAmount(1, pageTrack).jobs) + QStringLiteral(" jobber");
}

SendResult sendToPort(const QString& portName, const PrintAmount& amount)
{
    SendResult result;
    for (int job = 0; job < amount.jobs; ++job) {
        // A new writer for each job makes every job its own open and close of the port.
        platform::PortWriter port;
        result.code = port.open(portName);
        result.device = port.device();
        if (result.code != 0)
            return result;
        for (int64_t i = 0; i < amount.writesPerJob; ++i) {
            result.code = port.write(kPrintPiece, kPrintPieceSize);
            if (result.code != 0)
                return result;  // the writer closes the port
        }
        // A failing close counts as an error, like a failing open or write.
        result.code = port.close();
        if (result.code != 0)
            return result;
    }
    // On success the code is 0 and device holds the device of the last job's port.
    return result;
}

bool sendToPrinter(QPrinter& printer, const PrintAmount& amount)
{
    constexpr int kPiecesPerLine = 5;
    // A queue that takes no jobs now would swallow this one unseen.
    if (printerrors::refusesJobs(printer))
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics fm(painter.font(), painter.device());
    // Both maxima keep a zero line spacing or a short page from causing a division by zero or
    // pages with no lines.
    const int lineHeight = std::max(1, fm.lineSpacing());
    const int pageHeight = painter.viewport().height();
    const int linesPerPage = std::max(1, pageHeight / lineHeight);
    const QString fullLine = QString::fromLatin1(kPrintPiece).repeated(kPiecesPerLine);

    // One page of text at a time: the lines of a page are drawn together.
    int64_t pieces = amount.megabytes * kPiecesPerMegabyte;
    bool first = true;
    while (pieces > 0) {
        // Every page but the first starts with newPage(); a refusal ends the painter and fails the
        // send.
        if (!first && !printer.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        QString page;
        page.reserve(linesPerPage * (fullLine.size() + 1));
        for (int line = 0; line < linesPerPage && pieces > 0; ++line) {
            const int64_t n = std::min<int64_t>(pieces, kPiecesPerLine);
            if (line > 0)
                page += QLatin1Char('\n');
            // Full lines reuse fullLine; only the last line can be shorter. 2 MB is 131072 pieces:
            // 26214 lines of five and one line of two.
            page += n == kPiecesPerLine ? fullLine : QString::fromLatin1(kPrintPiece).repeated(int(n));
            pieces -= n;
        }
        painter.drawText(painter.viewport(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, page);
    }
    // The painter ending without complaint does not prove the job reached
    // its printer or file.
    const bool ended = painter.end();
    return printerrors::jobCompleted(printer, ended);
}
