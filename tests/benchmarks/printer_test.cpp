// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "benchmarks/ui/printersend.h"
#include "benchmarks/ui/printertab.h"
#include "platform/parport.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"

using testsupport::FakeHost;

TEST(PrinterAmounts, TextsAndCountsAtBothEnds)
{
    // The amount doubles per step, 2^n MB (1 gives 2, 16 gives 65536), while the job count is
    // 2^(n-1) (16 gives 32768).
    EXPECT_EQ(printAmountText(1), "2 MB utskrift");
    EXPECT_EQ(printAmountText(16), "65536 MB utskrift");
    EXPECT_EQ(jobCountText(1), QStringLiteral("fordelt på 1 jobber"));
    EXPECT_EQ(jobCountText(16), QStringLiteral("fordelt på 32768 jobber"));

    struct Case {
        int print, page;
        int jobs;
        int64_t writesPerJob, bytes;
    };
    // By the identity checked below, the first case gives 131072 writes × 1 job × 16 bytes per
    // piece = 2097152. The 16-step totals reach 2^36 bytes, which needs int64_t.
    const Case cases[] = {
        {1, 1, 1, 2 * 65536, 2097152},
        {1, 16, 32768, 4, 2097152},
        {16, 1, 1, int64_t(65536) * 65536, int64_t(65536) * 1048576},
        {16, 16, 32768, 65536 * 2, int64_t(65536) * 1048576},
    };
    for (const Case& c : cases) {
        const PrintAmount a = printAmount(c.print, c.page);
        EXPECT_EQ(a.jobs, c.jobs);
        EXPECT_EQ(a.writesPerJob, c.writesPerJob);
        EXPECT_EQ(a.totalBytes, c.bytes);
        // Writes per job × jobs × piece size must always equal the total, so the three values
        // cannot drift apart.
        EXPECT_EQ(a.writesPerJob * a.jobs * kPrintPieceSize, a.totalBytes);
    }
}

TEST(ParallelPorts, StandardDevices)
{
    // LPT1 to LPT4 map to /dev/lp0 to /dev/lp3, regardless of case. Any other number, another
    // device name or a path yields an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"LPT1", "/dev/lp0"}, {"LPT2", "/dev/lp1"}, {"LPT3", "/dev/lp2"}, {"LPT4", "/dev/lp3"},
        {"lpt2", "/dev/lp1"}, {"LPT5", ""},         {"LPT0", ""},         {"COM1", ""},
        {"../x", ""},
    };
    for (const auto& [name, device] : cases)
        EXPECT_EQ(platform::PortDevices().device(QString::fromLatin1(name)), device) << name;
}

namespace {

class PrinterTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are global, so they are cleared to let each test count only its own.
        testsupport::messages().clear();
        // Port names now resolve through the fixture's Ports; TearDown sets nullptr again so later
        // tests are not left pointing at a destroyed object.
        platform::setPortDevices(&ports);
        // Each read of the fake clock moves it forward, which is why a single job reports 2 sec
        // below.
        clock.stepPerRead = 2.0;
        tab.DosKnapp->setChecked(true);
        // Choosing the DOS port path; without this call the port list stays disabled and a click
        // takes the printer branch.
        tab.DosKnappClick();
    }
    void TearDown() override { platform::setPortDevices(nullptr); }

    // isVisibleTo is used because the tab itself is never shown, so isVisible would be false for
    // every child.
    bool waiting() const
    {
        return tab.StoppKnapp->isVisibleTo(&tab) && tab.StoppTekst->isVisibleTo(&tab) &&
               tab.StoppShape->isVisibleTo(&tab) && !tab.StartKnapp->isVisibleTo(&tab);
    }
    // The opposite of waiting: only the start button is visible.
    bool idle() const
    {
        return !tab.StoppKnapp->isVisibleTo(&tab) && !tab.StoppTekst->isVisibleTo(&tab) &&
               !tab.StoppShape->isVisibleTo(&tab) && tab.StartKnapp->isVisibleTo(&tab);
    }

    testsupport::FakeClock clock;
    // Declared after clock, so it is built from a constructed clock.
    testsupport::ClockScope scope{clock};
    QTemporaryDir tmp;
    // Nothing is created at this path up front; each test makes it a FIFO, a file or a folder, or
    // leaves it missing.
    QString lpt1 = tmp.filePath("lp0");
    // "LPT1" is `lpt1`; no other name is a port.
    struct Ports : platform::PortDevices {
        explicit Ports(const QString& lpt1) : lpt1(lpt1) {}
        std::string device(const QString& name) const override
        {
            // The comparison is case-sensitive, so "lpt1" finds no port here, unlike the standard
            // mapping.
            return name == "LPT1" ? lpt1.toStdString() : std::string();
        }
        // A reference to the fixture's lpt1, which is declared earlier and so already initialized
        // when ports is built.
        const QString& lpt1;
    } ports{lpt1};
    FakeHost host;
    // Declared last, so host and the port setup exist before the tab is built.
    PrinterTab tab{host};
};

// Reads `jobs` openings of a FIFO to their end; the byte counts per job.
std::vector<int64_t> readJobs(const QString& fifo, int jobs, bool& textOk)
{
    std::vector<int64_t> counts;
    textOk = true;
    const QByteArray path = QFile::encodeName(fifo);
    const char* piece = kPrintPiece;
    for (int j = 0; j < jobs; ++j) {
        // Opening the FIFO blocks until the writer opens its end. A failed open ends the loop
        // early, leaving fewer counts than jobs.
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            break;
        int64_t total = 0;
        char buf[65536];
        for (;;) {
            // A read of 0 means the writer closed its end, which marks the end of that job.
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                if (buf[i] != piece[(total + i) % kPrintPieceSize])
                    textOk = false;
            total += n;
        }
        ::close(fd);
        counts.push_back(total);
    }
    return counts;
}

}  // namespace

TEST_F(PrinterTabTest, DesignState)
{
    EXPECT_EQ(tab.objectName(), "PrintTab");
    EXPECT_EQ(tab.printmb->text(), "2 MB utskrift");
    EXPECT_EQ(tab.pagecount->text(), QStringLiteral("Fordelt på 1 jobb"));
    EXPECT_EQ(tab.PrintTid->text(), "        0 sec");
    EXPECT_EQ(tab.SideTid->text(), "        0 sec");
    EXPECT_FALSE(tab.RadioButton1->isEnabled());
    EXPECT_EQ(tab.PortValg->count(), 4);
    // The index is moved away first, so selectFirstPort must actually change it back to LPT1.
    tab.PortValg->setCurrentIndex(2);
    tab.selectFirstPort();
    EXPECT_EQ(tab.PortValg->currentText(), "LPT1");
    EXPECT_TRUE(idle());
}

TEST_F(PrinterTabTest, TrackBarsShowAmountAndJobs)
{
    tab.PrintTrack->setValue(16);
    tab.PageTrack->setValue(16);
    EXPECT_EQ(tab.printmb->text(), "65536 MB utskrift");
    EXPECT_EQ(tab.pagecount->text(), QStringLiteral("fordelt på 32768 jobber"));
    tab.PrintTrack->setValue(1);
    tab.PageTrack->setValue(1);
    EXPECT_EQ(tab.printmb->text(), "2 MB utskrift");
    EXPECT_EQ(tab.pagecount->text(), QStringLiteral("fordelt på 1 jobber"));
}

TEST_F(PrinterTabTest, PortListFollowsTheDosChoice)
{
    EXPECT_TRUE(tab.PortValg->isEnabled());
    // A tab whose DOS choice was never clicked has its port list disabled.
    PrinterTab fresh(host);
    EXPECT_FALSE(fresh.PortValg->isEnabled());
}

TEST_F(PrinterTabTest, OneJobToAFifo)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(lpt1).constData(), 0600), 0);
    bool textOk = false;
    std::vector<int64_t> counts;
    // Started before the click, because the writer's open of the FIFO blocks until a reader has it
    // open.
    std::thread reader([&] { counts = readJobs(lpt1, 1, textOk); });
    tab.BitBtn11Click();
    reader.join();
    ASSERT_EQ(counts.size(), 1u);
    // The default amount, 2 MB, arrives as one job.
    EXPECT_EQ(counts[0], 2097152);
    EXPECT_TRUE(textOk);
    EXPECT_EQ(tab.PrintTid->text(), "         2 sec");
    EXPECT_EQ(host.st.starttid, clock.wall);
    // After a successful job the tab waits for the stop button.
    EXPECT_TRUE(waiting());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(PrinterTabTest, EachJobOpensAndClosesThePort)
{
    // The reader holds the FIFO open for writing too, so that the jobs
    // run together into one stream and no job meets a FIFO without reader.
    const QByteArray path = QFile::encodeName(lpt1);
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    tab.PageTrack->setValue(3);  // four jobs of half a megabyte
    int64_t total = 0;
    bool textOk = true;
    std::thread reader([&] {
        // The non-blocking open returns even without a writer. The reader then opens the write end
        // itself, and fcntl clears O_NONBLOCK so that the reads below block normally.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        const int keep = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        ::fcntl(fd, F_SETFL, 0);
        char buf[65536];
        // The loop ends on the byte count, not at end of file, since the held write end keeps the
        // FIFO from ever reporting one.
        while (total < 2097152) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                if (buf[i] != kPrintPiece[(total + i) % kPrintPieceSize])
                    textOk = false;
            total += n;
        }
        ::close(keep);
        ::close(fd);
    });
    tab.BitBtn11Click();
    reader.join();
    EXPECT_EQ(total, 2097152);
    EXPECT_TRUE(textOk);

    // On a regular file every job starts the file anew: one job remains.
    ::unlink(QFile::encodeName(lpt1).constData());
    QFile f(lpt1);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    tab.BitBtn11Click();
    // Each of the four jobs truncates the file, so only the last 524288 bytes (2097152 / 4)
    // remain.
    EXPECT_EQ(QFileInfo(lpt1).size(), 524288);
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(PrinterTabTest, MissingPortIsAnErrorAndMakesNoFile)
{
    // Preset text shows that a failed click leaves the time display untouched.
    tab.PrintTid->setText("        7 sec");
    tab.BitBtn11Click();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith("I/O-feil 2: LPT1"))
        << testsupport::messages()[0].second.toStdString();
    // Opening the port must not create a missing file.
    EXPECT_FALSE(QFile::exists(lpt1));
    EXPECT_EQ(tab.PrintTid->text(), "        7 sec");
    EXPECT_TRUE(idle());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The busy flag is cleared again after the failure.
    EXPECT_FALSE(host.st.busy);
}

TEST_F(PrinterTabTest, PortThatIsAFolder)
{
    ASSERT_TRUE(QDir().mkdir(lpt1));
    tab.BitBtn11Click();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith("I/O-feil 31: LPT1"));
    EXPECT_TRUE(idle());
}

TEST_F(PrinterTabTest, PortThatRefusesWriting)
{
    QFile f(lpt1);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ::chmod(QFile::encodeName(lpt1).constData(), 0400);
    // Root writes anyway: the click runs as an ordinary user then.
    testsupport::runUnprivileged({lpt1}, [&] {
        // This confirms that, as the unprivileged user, the file really is not writable.
        ASSERT_NE(::access(QFile::encodeName(lpt1).constData(), W_OK), 0);
        tab.BitBtn11Click();
        ASSERT_EQ(testsupport::messages().size(), 1u);
        EXPECT_TRUE(testsupport::messages()[0].second.startsWith("I/O-feil 5: LPT1"));
        EXPECT_TRUE(idle());
    });
}

TEST_F(PrinterTabTest, PortOnAFullDeviceFailsOnWrite)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    struct FullDevice : platform::PortDevices {
        // Every name resolves to /dev/full, so the open succeeds and the first write fails.
        std::string device(const QString&) const override { return "/dev/full"; }
    } full;
    platform::setPortDevices(&full);
    tab.BitBtn11Click();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    // The message carries the device path in parentheses after the port name.
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith("I/O-feil 112: LPT1 (/dev/full)"));
    EXPECT_EQ(tab.PrintTid->text(), "        0 sec");
    EXPECT_TRUE(idle());
}

TEST_F(PrinterTabTest, StartThenStopAndStopAlone)
{
    // A plain start shows only the stop button, without the stop text and shape that a finished
    // print shows.
    tab.StartKnappClick();
    EXPECT_EQ(host.st.starttid, clock.wall);
    EXPECT_TRUE(tab.StoppKnapp->isVisibleTo(&tab));
    EXPECT_FALSE(tab.StartKnapp->isVisibleTo(&tab));
    EXPECT_FALSE(tab.StoppTekst->isVisibleTo(&tab));
    EXPECT_FALSE(tab.StoppShape->isVisibleTo(&tab));
    // The wall clock counts in days, so 90/86400 is 90 seconds.
    clock.wall += 90.0L / 86400;
    tab.StoppKnappClick();
    EXPECT_EQ(tab.SideTid->text(), "        90 sec");
    EXPECT_TRUE(idle());

    // Without a start, from whatever starttid holds.
    host.st.starttid = 0;
    // With starttid 0, the reading is the whole fake wall time expressed in seconds.
    tab.StoppKnappClick();
    EXPECT_EQ(tab.SideTid->text(), "3888043290 sec");
    EXPECT_EQ(host.st.stopptid, clock.wall);
}

TEST_F(PrinterTabTest, PrinterBranchPrintsOneJob)
{
    // This tab never had its DOS choice clicked, so a click takes the printer branch.
    PrinterTab printerTab(host);
    const QString pdf = tmp.filePath("out.pdf");
    int asked = 0;
    // Replaces the print dialog: the chooser points the printer at a PDF file and accepts.
    printerTab.setPrinterChooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    printerTab.BitBtn11Click();
    EXPECT_EQ(asked, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 10000);
    EXPECT_EQ(printerTab.PrintTid->text(), "         2 sec");
    EXPECT_EQ(host.st.starttid, clock.wall);
    EXPECT_TRUE(printerTab.StoppKnapp->isVisibleTo(&printerTab));
    EXPECT_TRUE(printerTab.StoppTekst->isVisibleTo(&printerTab));
    EXPECT_FALSE(printerTab.StartKnapp->isVisibleTo(&printerTab));
    if (qEnvironmentVariableIsSet("LYN_SHOTS")) {
        printerTab.resize(563, 230);
        printerTab.grab().save(qEnvironmentVariable("LYN_SHOTS") + "/printer.png");
        // Removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(qEnvironmentVariable("LYN_SHOTS") + "/printer.pdf");
        QFile::copy(pdf, qEnvironmentVariable("LYN_SHOTS") + "/printer.pdf");
    }
}

TEST_F(PrinterTabTest, PrinterBranchJobThatNeverReachedItsFileIsAnError)
{
    // Writes to /dev/full all fail while the painter ends without complaint.
    PrinterTab printerTab(host);
    printerTab.setPrinterChooser([](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/dev/full"));
        return true;
    });
    printerTab.BitBtn11Click();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    // The exact text names the output file that could not be written.
    EXPECT_EQ(testsupport::messages()[0].second, QStringLiteral("Skriverfeil: kan ikke skrive ut på /dev/full"));
    EXPECT_EQ(printerTab.PrintTid->text(), "        0 sec");
    EXPECT_FALSE(printerTab.StoppKnapp->isVisibleTo(&printerTab));
}

TEST_F(PrinterTabTest, PrinterBranchCancelledSendsNothing)
{
    PrinterTab printerTab(host);
    printerTab.setPrinterChooser([](QPrinter&, QWidget*) { return false; });
    printerTab.BitBtn11Click();
    // Cancelling the chooser starts nothing, so starttid keeps its initial 0.
    EXPECT_EQ(host.st.starttid, 0);
    EXPECT_EQ(printerTab.PrintTid->text(), "        0 sec");
    EXPECT_FALSE(printerTab.StoppKnapp->isVisibleTo(&printerTab));
    EXPECT_TRUE(printerTab.StartKnapp->isVisibleTo(&printerTab));
}

TEST_F(PrinterTabTest, IgnoredWhileAnotherTestRuns)
{
    // With another test marked as running, the click must do nothing: no file, no message, no
    // state change.
    host.st.busy = true;
    tab.BitBtn11Click();
    EXPECT_FALSE(QFile::exists(lpt1));
    EXPECT_TRUE(testsupport::messages().empty());
    EXPECT_TRUE(idle());
}
