// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/safefile.h"
#include "log/ui/logtab.h"
#include "paintrecorder.h"
#include "platform/codepage.h"
#include "support/testsupport.h"

using common::TextEncoding;

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

int pdfPageCount(const QByteArray& pdf)
{
    // Page objects are written uncompressed: "/Type /Page" not followed by "s".
    int n = 0;
    // "/Type /Page" has 11 characters, so i + 11 is the next character. An "s" there means the
    // "/Type /Pages" page tree, which is not counted.
    for (qsizetype i = pdf.indexOf("/Type /Page"); i >= 0; i = pdf.indexOf("/Type /Page", i + 1))
        if (pdf.mid(i + 11, 1) != "s")
            ++n;
    return n;
}

class LogTabTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::messages().clear(); }
    QTemporaryDir dir;
    LogTab tab;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// The lines cover an empty line, æøå, the euro sign and an en dash, so each encoding has to carry
// characters beyond ASCII.
const QStringList kLines = {QStringLiteral("Overføring: 1234 KB/s"), QString(), QStringLiteral("Æ Ø Å æ ø å € – ok"),
                            QStringLiteral("siste linje")};

// mark holds the byte order mark bytes (empty for ANSI). body encodes the text without them. name
// becomes the suffix of the test name.
struct EncodingCase {
    const char* name;
    TextEncoding encoding;
    QByteArray mark;
    QByteArray (*body)(const QString&);
};

QByteArray ansiBody(const QString& s) { return platform::toAnsi(s); }
QByteArray utf8Body(const QString& s) { return s.toUtf8(); }
// Writes each UTF-16 code unit low byte first. For example, Æ (U+00C6) becomes C6 00. The test
// texts stay within one code unit per character.
QByteArray utf16LE(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}
QByteArray utf16BE(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(static_cast<char>(c.unicode() >> 8));
        b.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return b;
}

class EncodingRoundTrip : public ::testing::TestWithParam<EncodingCase> {};

}  // namespace

TEST_P(EncodingRoundTrip, OpenThenSaveGivesTheSameLinesAndBytes)
{
    const EncodingCase& c = GetParam();
    QTemporaryDir dir;
    // Every line, including the last, ends in CRLF after the mark. That is the form saveFile must
    // reproduce byte for byte.
    const QByteArray original = c.mark + c.body(kLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    writeBytes(dir.filePath("inn.log"), original);

    LogTab tab;
    // A line already in the memo shows that loadFile replaces the memo instead of adding to it.
    tab.appendLine(QStringLiteral("gammel linje"));
    ASSERT_TRUE(tab.loadFile(dir.filePath("inn.log")));
    EXPECT_EQ(tab.lines(), kLines);
    EXPECT_EQ(tab.encoding(), c.encoding);

    ASSERT_TRUE(tab.saveFile(dir.filePath("ut.log")));
    // The encoding found on load is reused on save, so the mark and the body come back unchanged.
    EXPECT_EQ(readBytes(dir.filePath("ut.log")), original);

    LogTab again;
    ASSERT_TRUE(again.loadFile(dir.filePath("ut.log")));
    EXPECT_EQ(again.lines(), kLines);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingRoundTrip,
    ::testing::Values(EncodingCase{"ansi", TextEncoding::Ansi, {}, ansiBody},
                      EncodingCase{"utf8", TextEncoding::Utf8, QByteArray("\xEF\xBB\xBF"), utf8Body},
                      EncodingCase{"utf16le", TextEncoding::Utf16LE, QByteArray("\xFF\xFE"), utf16LE},
                      EncodingCase{"utf16be", TextEncoding::Utf16BE, QByteArray("\xFE\xFF"), utf16BE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTabTest, LinesOfTheTestsAreSavedInTheAnsiCodePageWithCrLf)
{
    tab.appendLine(QStringLiteral("Blokktest: 512 blokker"));
    tab.appendLine(QStringLiteral("Hastighet æøå €"));
    ASSERT_TRUE(tab.saveFile(path("NETTVERK.LOG")));
    // With nothing loaded the encoding is ANSI. æøå and € become the single bytes E6 F8 E5 80, and
    // each line ends in CRLF.
    EXPECT_EQ(readBytes(path("NETTVERK.LOG")),
              QByteArray("Blokktest: 512 blokker\r\nHastighet \xE6\xF8\xE5 \x80\r\n"));
}

TEST_F(LogTabTest, AnEmptyMemoSavesAnEmptyFile)
{
    ASSERT_TRUE(tab.saveFile(path("tom.log")));
    EXPECT_TRUE(QFile::exists(path("tom.log")));
    // An empty memo gives a zero-byte file, without a lone CRLF.
    EXPECT_EQ(readBytes(path("tom.log")), QByteArray());
}

TEST_F(LogTabTest, LineEndsOfAnyKindAreReadAsLineEnds)
{
    // LF, CRLF and CR each end a line. A last line with no line end is still read.
    writeBytes(path("blandet.txt"), QByteArray("en\ntre\r\nfire\rfem"));
    ASSERT_TRUE(tab.loadFile(path("blandet.txt")));
    EXPECT_EQ(tab.lines(), (QStringList{"en", "tre", "fire", "fem"}));
    EXPECT_EQ(tab.encoding(), TextEncoding::Ansi);
}

TEST_F(LogTabTest, AFileWithoutAMarkAfterOneWithAMarkIsSavedWithoutOne)
{
    writeBytes(path("a.log"), QByteArray("\xEF\xBB\xBF" "en\r\n"));
    ASSERT_TRUE(tab.loadFile(path("a.log")));
    writeBytes(path("b.log"), QByteArray("\xE6\r\n"));
    ASSERT_TRUE(tab.loadFile(path("b.log")));
    ASSERT_TRUE(tab.saveFile(path("c.log")));
    // The encoding follows the file loaded last, so the UTF-8 mark of the first file is not
    // carried into the save.
    EXPECT_EQ(readBytes(path("c.log")), QByteArray("\xE6\r\n"));
}

TEST_F(LogTabTest, AFileThatCannotBeReadLeavesTheMemoAndItsEncoding)
{
    writeBytes(path("u8.log"), QByteArray("\xEF\xBB\xBF" "f\xC3\xB8" "rste\r\n"));
    ASSERT_TRUE(tab.loadFile(path("u8.log")));
    tab.appendLine(QStringLiteral("ny"));

    struct Case {
        QString file;
        int code;
    };
    // The expected codes are 2 for a missing file, 3 for a missing folder and 5 for a folder given
    // as the file.
    for (const Case& c : {Case{path("finnes-ikke.log"), 2}, Case{path("mappe-mangler/x.log"), 3}, Case{dir.path(), 5}}) {
        testsupport::messages().clear();
        EXPECT_FALSE(tab.loadFile(c.file)) << c.file.toStdString();
        EXPECT_EQ(tab.lines(), (QStringList{"første", "ny"}));
        // The failed loads keep the UTF-8 encoding of the earlier load, as well as the memo's
        // lines.
        EXPECT_EQ(tab.encoding(), TextEncoding::Utf8);
        ASSERT_EQ(testsupport::messages().size(), 1u);
        EXPECT_TRUE(testsupport::messages()[0].second.contains(c.file));
        EXPECT_TRUE(testsupport::messages()[0].second.contains(QStringLiteral("feilkode %1").arg(c.code)))
            << testsupport::messages()[0].second.toStdString();
    }
}

TEST_F(LogTabTest, AFailedSaveTellsTheUserAndKeepsMemoAndOldFile)
{
    tab.appendLine(QStringLiteral("behold meg"));
    EXPECT_FALSE(tab.saveFile(path("mappe-mangler/NETTVERK.LOG")));
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.contains(QStringLiteral("feilkode 3")));
    EXPECT_EQ(tab.lines(), QStringList{"behold meg"});

    // A folder in the way of the file.
    testsupport::messages().clear();
    // A folder given as the file name also fails with one message.
    EXPECT_FALSE(tab.saveFile(dir.path()));
    EXPECT_EQ(testsupport::messages().size(), 1u);
}

TEST_F(LogTabTest, SavingReplacesAnExistingFile)
{
    // The old content is longer than the new, so an exact match shows the file was replaced whole
    // and no tail was left over.
    writeBytes(path("x.log"), QByteArray("gammelt innhold som er langt\r\n"));
    tab.appendLine(QStringLiteral("nytt"));
    ASSERT_TRUE(tab.saveFile(path("x.log")));
    EXPECT_EQ(readBytes(path("x.log")), QByteArray("nytt\r\n"));
    // Nothing is left behind beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.log"});
}

TEST_F(LogTabTest, OpenButtonReplacesTheMemoWithTheChosenFile)
{
    writeBytes(path("valgt.log"), QByteArray("A\r\nB\r\n"));
    tab.appendLine(QStringLiteral("skal bort"));
    // The runner replaces showing the dialog. It checks that the open dialog is the one shown,
    // picks the file and reports acceptance.
    tab.setDialogRunner([&](QDialog& d) {
        EXPECT_EQ(&d, tab.OpenDialog);
        tab.OpenDialog->selectFile(path("valgt.log"));
        return int(QDialog::Accepted);
    });
    tab.BitBtn5->click();
    EXPECT_EQ(tab.lines(), (QStringList{"A", "B"}));
}

TEST_F(LogTabTest, SaveButtonWritesTheChosenFile)
{
    tab.appendLine(QStringLiteral("resultat"));
    tab.setDialogRunner([&](QDialog& d) {
        EXPECT_EQ(&d, tab.SaveDialog);
        tab.SaveDialog->selectFile(path("lagret.log"));
        return int(QDialog::Accepted);
    });
    tab.BitBtn6->click();
    EXPECT_EQ(readBytes(path("lagret.log")), QByteArray("resultat\r\n"));
}

TEST_F(LogTabTest, CancellingAnyDialogChangesNothing)
{
    tab.appendLine(QStringLiteral("uendret"));
    tab.printer().setOutputFormat(QPrinter::PdfFormat);
    tab.printer().setOutputFileName(path("logg.pdf"));
    writeBytes(path("valgt.log"), QByteArray("annet\r\n"));
    int shown = 0;
    // Both file dialogs get a file selected but are rejected. The open, save and print dialogs
    // must each show once and do nothing.
    tab.setDialogRunner([&](QDialog& d) {
        ++shown;
        if (auto* fd = qobject_cast<QFileDialog*>(&d))
            fd->selectFile(path(fd == tab.OpenDialog ? "valgt.log" : "ny.log"));
        return int(QDialog::Rejected);
    });
    tab.BitBtn5->click();
    tab.BitBtn6->click();
    tab.BitBtn4->click();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(tab.lines(), QStringList{"uendret"});
    EXPECT_FALSE(QFile::exists(path("ny.log")));
    EXPECT_FALSE(QFile::exists(path("logg.pdf")));
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(LogTabTest, DialogsAreSetUpAsTheUserExpects)
{
    EXPECT_EQ(tab.OpenDialog->defaultSuffix(), "LOG");
    EXPECT_EQ(tab.SaveDialog->defaultSuffix(), "LOG");
    EXPECT_EQ(tab.SaveDialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(tab.SaveDialog->testOption(QFileDialog::DontConfirmOverwrite));
    // The open dialog offers four filters, starting with all files. The save dialog offers three,
    // and its default name is NETTVERK.LOG.
    EXPECT_EQ(tab.OpenDialog->nameFilters().size(), 4);
    EXPECT_TRUE(tab.OpenDialog->nameFilters().first().startsWith("Alle filer (*.*)"));
    EXPECT_EQ(tab.SaveDialog->nameFilters(), (QStringList{"Alle filer (*)", "Logg filer (*.LOG)", "Tekst filer (*.TXT)"}));
    EXPECT_EQ(QFileInfo(tab.SaveDialog->selectedFiles().value(0)).fileName(), "NETTVERK.LOG");
}

TEST_F(LogTabTest, ButtonsAndMemoCarryTheirNames)
{
    // The & marks the shortcut letter, and the accessible names leave it out.
    EXPECT_EQ(tab.BitBtn5->text(), "Å&pne logg");
    EXPECT_EQ(tab.BitBtn6->text(), "&Lagre logg");
    EXPECT_EQ(tab.BitBtn4->text(), "&Utskrift av logg");
    EXPECT_EQ(tab.BitBtn5->accessibleName(), "Åpne logg");
    EXPECT_EQ(tab.BitBtn6->accessibleName(), "Lagre logg");
    EXPECT_EQ(tab.BitBtn4->accessibleName(), "Utskrift av logg");
    EXPECT_EQ(tab.LoggMemo->objectName(), "LoggMemo");
    EXPECT_EQ(tab.findChild<QPlainTextEdit*>("LoggMemo"), tab.LoggMemo);
}

TEST_F(LogTabTest, AnEmptyMemoPrintsTheTitleOnly)
{
    PaintRecorder page({4960, 7016}, 600);
    ASSERT_TRUE(tab.printLog(page));
    const auto texts = page.of(PaintOp::Text);
    ASSERT_EQ(texts.size(), 1u);
    // An empty memo still prints the title: bold 20-point Arial at x = 50.
    EXPECT_EQ(texts[0]->text, "Loggdata.");
    EXPECT_EQ(texts[0]->pos.x(), 50);
    EXPECT_EQ(texts[0]->font.family(), "Arial");
    EXPECT_EQ(texts[0]->font.pointSize(), 20);
    EXPECT_TRUE(texts[0]->font.bold());
}

TEST_F(LogTabTest, LinesFollowTheTitleAtTwoLineHeightsAndStopAtThePageEnd)
{
    for (int i = 0; i < 500; ++i)
        tab.appendLine(QStringLiteral("linje %1").arg(i));
    PaintRecorder page({4960, 7016}, 600);
    ASSERT_TRUE(tab.printLog(page));
    const auto texts = page.of(PaintOp::Text);
    ASSERT_GT(texts.size(), 3u);

    QFont f(QStringLiteral("Arial"), 10);
    const QFontMetrics fm(f, &page);
    const int h = fm.height();
    ASSERT_GT(h, 0);
    // Line k is drawn at (k + 2) * h plus the ascent, so its top is at (k + 2) * h. The title
    // takes the first two line heights. As an example, if h were 100, the ceiling of 7016/100 is
    // 71, so fit is 69, and the last line (k = 68) has its top at 7000.
    const size_t fit = static_cast<size_t>((7016 + h - 1) / h - 2);  // lines whose top lies on the page
    ASSERT_LT(fit, 500u);
    EXPECT_EQ(texts.size(), fit + 1);
    for (size_t k = 0; k + 1 < texts.size(); ++k) {
        const PaintOp* t = texts[k + 1];
        EXPECT_EQ(t->text, QStringLiteral("linje %1").arg(k));
        EXPECT_EQ(t->pos.x(), 50);
        EXPECT_EQ(t->pos.y(), (k + 2) * h + fm.ascent());
        EXPECT_FALSE(t->font.bold());
        EXPECT_EQ(t->font.pointSize(), 10);
    }
}

TEST_F(LogTabTest, PrintingToPdfGivesOnePageEvenForALongLog)
{
    struct Case {
        int lines;
    };
    // Empty, short and very long logs each give exactly one PDF page. Lines beyond the page are
    // dropped rather than moved to new pages.
    for (const Case c : {Case{0}, Case{3}, Case{2000}}) {
        LogTab t;
        for (int i = 0; i < c.lines; ++i)
            t.appendLine(QStringLiteral("Runde %1: 4711 KB/s").arg(i));
        const QString pdf = path(QStringLiteral("logg%1.pdf").arg(c.lines));
        t.printer().setOutputFormat(QPrinter::PdfFormat);
        t.printer().setOutputFileName(pdf);
        // Accepting the print dialog starts the print to the PDF file set above.
        t.setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
        t.BitBtn4->click();
        const QByteArray bytes = readBytes(pdf);
        ASSERT_TRUE(bytes.startsWith("%PDF")) << c.lines;
        EXPECT_EQ(pdfPageCount(bytes), 1) << c.lines;
    }
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(LogTabTest, APrinterThatCannotStartTellsTheUserAndKeepsTheMemo)
{
    tab.appendLine(QStringLiteral("viktig"));
    tab.printer().setOutputFormat(QPrinter::PdfFormat);
    tab.printer().setOutputFileName(path("mappe-mangler/logg.pdf"));
    // The PDF path lies in a missing folder, so printing fails, and the memo keeps its line.
    EXPECT_FALSE(tab.printLog(tab.printer()));
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith("Skriverfeil"));
    EXPECT_EQ(tab.lines(), QStringList{"viktig"});
}

TEST_F(LogTabTest, LineBreakLikeCharactersInsideALineComeBackAsTheyWere)
{
    // A no-break space, a line separator, a paragraph separator and the
    // stand-in character the memo uses for one, each inside a line.
    const QStringList lines = {QStringLiteral("12\u00A0345 KB/s"), QStringLiteral("før\u2028etter"),
                               QStringLiteral("a\u2029b\u2029"), QStringLiteral("\uE029 privat"), QString()};
    for (const QByteArray& mark : {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE")}) {
        SCOPED_TRACE(mark.toHex().toStdString());
        // A three-byte mark selects UTF-8 for the body; the two-byte mark selects UTF-16
        // little-endian.
        const QByteArray original =
            mark + (mark.size() == 3 ? (lines.join("\r\n") + "\r\n").toUtf8() : utf16LE(lines.join("\r\n") + "\r\n"));
        writeBytes(path("inn.log"), original);
        ASSERT_TRUE(tab.loadFile(path("inn.log")));
        EXPECT_EQ(tab.lines(), lines);
        // The block count equals the number of lines, so the separator characters inside a line do
        // not split it into extra blocks in the memo.
        EXPECT_EQ(tab.LoggMemo->blockCount(), lines.size());
        ASSERT_TRUE(tab.saveFile(path("ut.log")));
        EXPECT_EQ(readBytes(path("ut.log")), original);
    }
    // Without a mark: the no-break space is a byte of the code page.
    writeBytes(path("ansi.log"), QByteArray("1\xA0" "2\r\n"));
    ASSERT_TRUE(tab.loadFile(path("ansi.log")));
    ASSERT_TRUE(tab.saveFile(path("ansi-ut.log")));
    EXPECT_EQ(readBytes(path("ansi-ut.log")), QByteArray("1\xA0" "2\r\n"));
}

TEST_F(LogTabTest, SpecialFilesAreNeitherReadNorReplaced)
{
    tab.appendLine(QStringLiteral("behold meg"));
    const QString fifo = path("pipe.log");
    // A named pipe and a symbolic link to /dev/zero, both under .log names.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString zero = path("zero.log");
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    ::alarm(20);  // a read that waited on the pipe would end the run here
    for (const QString& f : {fifo, zero}) {
        SCOPED_TRACE(f.toStdString());
        testsupport::messages().clear();
        EXPECT_FALSE(tab.loadFile(f));
        ASSERT_EQ(testsupport::messages().size(), 1u);
        EXPECT_EQ(testsupport::messages()[0].second,
                  QStringLiteral("Kan ikke lese filen «%1» (feilkode 5). Loggen er ikke endret.").arg(f));
        testsupport::messages().clear();
        // Saving over either file is refused too, with error code 5, and the memo keeps its line.
        EXPECT_FALSE(tab.saveFile(f));
        ASSERT_EQ(testsupport::messages().size(), 1u);
        EXPECT_EQ(testsupport::messages()[0].second,
                  QStringLiteral("Kan ikke lagre loggen i filen «%1» (feilkode 5).").arg(f));
        EXPECT_EQ(tab.lines(), QStringList{"behold meg"});
    }
    ::alarm(0);
    struct stat st {};
    // Afterwards the pipe is still a pipe and the link still a link, so neither was replaced by a
    // regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(zero).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), (QStringList{"pipe.log", "zero.log"}));
}

TEST_F(LogTabTest, AFileTooLargeIsNotReadAndTheUserIsToldWhy)
{
    const QString big = path("stor.log");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit is enough to be refused. The message reports the limit as 64 MB.
        ASSERT_TRUE(f.resize(common::kMaxWholeFileBytes + 1));  // sparse: costs no disk
    }
    tab.appendLine(QStringLiteral("behold meg"));
    EXPECT_FALSE(tab.loadFile(big));
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].second,
              QStringLiteral("Filen «%1» er større enn 64 MB og blir ikke lest. Loggen er ikke endret.").arg(big));
    EXPECT_EQ(tab.lines(), QStringList{"behold meg"});
}

TEST_F(LogTabTest, APrintThatNeverReachedItsFileTellsTheUser)
{
    // Writes to /dev/full all fail while the painter ends without complaint.
    tab.appendLine(QStringLiteral("viktig"));
    tab.printer().setOutputFormat(QPrinter::PdfFormat);
    // The print is accepted and the painter ends normally, but the output never reaches the file.
    // The user is still told, and the memo is kept.
    tab.printer().setOutputFileName(QStringLiteral("/dev/full"));
    tab.setDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    tab.BitBtn4->click();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].second,
              QStringLiteral("Skriverfeil: utskriften kunne ikke fullføres på «/dev/full»."));
    EXPECT_EQ(tab.lines(), QStringList{"viktig"});
}
