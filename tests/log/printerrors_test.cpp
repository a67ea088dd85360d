// SPDX-License-Identifier: MIT
// Whether a print job reached its printer or file, beyond the painter's word.
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "log/ui/printerrors.h"

using namespace printerrors;

namespace {

// Prints a page to a PDF at `path` and returns what the painter said.
bool printPdf(QPrinter& printer, const QString& path)
{
    // The format is set before the file name, so the printer writes a PDF whatever the name's
    // suffix.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // Two hundred lines, with y running from 20 to 2010, give the job real content to write.
    for (int i = 0; i < 200; ++i)
        p.drawText(10, 20 + 10 * i, QStringLiteral("Runde %1: 4711 KB/s").arg(i));
    // The painter's end() result is what the tests pass to jobCompleted as the painter's own word.
    return p.end();
}

TEST(PrintErrors, APdfCountsAsPrintedOnlyWhenTheWholeFileIsThere)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("hel.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(printPdf(printer, good));
    // With a complete PDF at the output file name and a painter that ended well, the job counts as
    // printed.
    EXPECT_TRUE(jobCompleted(printer, true));
    // The painter's own failure is never overruled.
    EXPECT_FALSE(jobCompleted(printer, false));

    // A file cut short (the disk filled up) or emptied afterwards.
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Three damaged files: the good PDF with its last 40 bytes cut, an empty file, and plain text
    // that ends in an end-of-file marker. The last shows that a trailing marker alone does not
    // pass. The printer keeps the PDF format set by printPdf and is pointed at each file in turn.
    for (const Case& c : {Case{"kortet.pdf", bytes.left(bytes.size() - 40)}, Case{"tom.pdf", {}},
                          Case{"tekst.pdf", QByteArray("ikke en pdf\n%%EOF\n")}}) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        printer.setOutputFileName(f.fileName());
        EXPECT_FALSE(jobCompleted(printer, true)) << c.name;
    }
    // A file name with no file behind it is not printed either.
    printer.setOutputFileName(dir.filePath("borte.pdf"));
    EXPECT_FALSE(jobCompleted(printer, true));
}

TEST(PrintErrors, APdfToADeviceThatTakesNothingIsNotPrinted)
{
    // Every write to /dev/full fails, yet the painter ends without complaint.
    QPrinter printer(QPrinter::HighResolution);
    // /dev/full is a device on which every write fails. The painter's result is passed on
    // unchanged, so only jobCompleted's own check can say no.
    const bool ended = printPdf(printer, QStringLiteral("/dev/full"));
    EXPECT_FALSE(jobCompleted(printer, ended));
}

TEST(PrintErrors, APipeAtTheFileNameIsNotReadAndNotWaitedFor)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("rør.pdf");
    // A named pipe with owner read and write. Opening it for reading would block until a writer
    // appears, so jobCompleted must look at what the path is before reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fifo);
    EXPECT_FALSE(jobCompleted(printer, true));  // would hang if it waited for a writer
}

// The print system's answers about a queue and a job.
QueueAnswer g_queue = QueueAnswer::Unknown;
// Each fake reads these globals when it is called, so a test changes the print system's answer by
// setting them between calls.
JobAnswer g_job = JobAnswer::Unknown;
// Records the queue name the fake queue query last received.
QString g_askedFor;

class PrintSystemAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_askedFor.clear();
        // The first callable answers a queue query for a printer name; the second answers a job
        // query with no argument.
        setPrintSystem(PrintSystem{[](const QString& name) {
                                       g_askedFor = name;
                                       return g_queue;
                                   },
                                   [] { return g_job; }});
    }
    // Puts the real print system back so that later tests do not see the fakes.
    void TearDown() override { setPrintSystem(defaultPrintSystem()); }
};

TEST_F(PrintSystemAnswers, AQueueThatRefusesJobsIsToldBeforeTheJob)
{
    PrintTarget queue;
    queue.viaPrintSystem = true;
    queue.printerName = QStringLiteral("kontor");
    struct Case {
        QueueAnswer queue;
        bool refuses;
    };
    // Only Refusing means the queue refuses. Unknown is treated like Accepting, so an unanswered
    // query never blocks the job.
    for (const Case c : {Case{QueueAnswer::Refusing, true}, Case{QueueAnswer::Accepting, false},
                         Case{QueueAnswer::Unknown, false}}) {
        g_queue = c.queue;
        EXPECT_EQ(refusesJobs(queue), c.refuses) << int(c.queue);
    }
    // The query was asked about the target's printerName.
    EXPECT_EQ(g_askedFor, QStringLiteral("kontor"));

    // A file is not the print system's business.
    g_queue = QueueAnswer::Refusing;
    g_askedFor.clear();
    PrintTarget pdf;
    pdf.toPdfFile = true;
    pdf.fileName = QStringLiteral("/tmp/x.pdf");
    EXPECT_FALSE(refusesJobs(pdf));
    // For a PDF target the queue query is never made, even though it would answer Refusing.
    EXPECT_TRUE(g_askedFor.isEmpty());
}

TEST_F(PrintSystemAnswers, AJobThePrintSystemRefusedIsNotPrinted)
{
    PrintTarget queue;
    queue.viaPrintSystem = true;
    queue.printerName = QStringLiteral("kontor");
    struct Case {
        JobAnswer job;
        bool printerError;
        bool ended;
        bool completed;
    };
    // A job counts as completed only when the painter ended, the printer reports no error and the
    // print system did not refuse. Unknown counts like Accepted, but a printer error or a failed
    // end defeats even Accepted.
    for (const Case c : {Case{JobAnswer::Refused, false, true, false}, Case{JobAnswer::Accepted, false, true, true},
                         Case{JobAnswer::Unknown, false, true, true}, Case{JobAnswer::Accepted, true, true, false},
                         Case{JobAnswer::Accepted, false, false, false}}) {
        g_job = c.job;
        queue.printerError = c.printerError;
        EXPECT_EQ(jobCompleted(queue, c.ended), c.completed) << int(c.job) << c.printerError << c.ended;
    }
}

TEST(PrintErrors, MessagesNameThePrinterOrTheFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/tmp/logg.pdf"));
    // When output goes to a PDF, both texts quote the file name. With no printer at all, the text
    // speaks of the printer in general.
    EXPECT_EQ(refusedText(&printer), QStringLiteral("Skriverfeil: «/tmp/logg.pdf» tar ikke imot utskrifter nå."));
    EXPECT_EQ(failedText(&printer), QStringLiteral("Skriverfeil: utskriften kunne ikke fullføres på «/tmp/logg.pdf»."));
    EXPECT_EQ(refusedText(nullptr), QStringLiteral("Skriverfeil: skriveren tar ikke imot utskrifter nå."));
}

}  // namespace
