// SPDX-License-Identifier: MIT
// The print service: the setup dialog, the printer's scale, the job title
// and the messages of a print that fails.
#include <QFile>

#include "printfixture.h"

using namespace utskrift;

namespace {

// The preview window lives for the process; it goes before the application.
class PrintFormCleanup : public ::testing::Environment {
public:
    // Global environments are torn down once, after every test of the process has run, so Shutdown
    // runs a single time at exit and not between tests.
    void TearDown() override { Shutdown(); }
};
// gtest owns and deletes the environment, and this namespace-scope initializer registers it before
// main runs the tests.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new PrintFormCleanup);

}  // namespace

using UtskriftTest = PrintServiceTest;

TEST_F(UtskriftTest, SetupDialogIsShownUnlessTheSettingSaysOne)
{
    struct Case {
        int visDialog;
        bool answer;
        int shown;
        bool printed;
    };
    // The setup dialog is skipped only when Skriver_VisDialog is 1. With 0 or 2 it is shown, and
    // the page prints only if the dialog answers true; for example {0, false} shows it once and
    // prints nothing.
    for (const Case c : {Case{1, false, 0, true}, Case{0, true, 1, true}, Case{2, true, 1, true}, Case{0, false, 1, false}}) {
        // The PDF is removed so that its existence reflects only this case's print.
        QFile::remove(dir.filePath("side.pdf"));
        setupShown = 0;
        setupAnswer = c.answer;
        WriteInteger("Skriver_VisDialog", c.visDialog);
        state().JobTitle = "utskrift";
        int calls = 0;
        // The counter shows whether the page routine ran at all, separately from whether the file
        // appeared.
        state().PageRoutine = [&](PageDrawing&) { ++calls; };
        PrintPage();
        EXPECT_EQ(setupShown, c.shown) << c.visDialog;
        EXPECT_EQ(calls, c.printed ? 1 : 0) << c.visDialog;
        EXPECT_EQ(QFile::exists(dir.filePath("side.pdf")), c.printed) << c.visDialog;
        EXPECT_FALSE(state().Printing);
        // A cancelled print keeps its title for the next one.
        EXPECT_EQ(state().JobTitle, c.printed ? QString() : QString("utskrift")) << c.visDialog;
    }
}

// The scale is the short side of the page in pixels divided by 210. For example, a 2100 px short
// side gives a scale of 10, and SetPenWidth(1) then gives int(10 / 3) = 3.
TEST_F(UtskriftTest, PrintingScalesFromTheShortSideOfThePrinterPage)
{
    WriteInteger("Skriver_VisDialog", 1);
    struct Case {
        bool rotated;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        WriteBool("RotatedView", c.rotated);
        double scale = 0;
        int penWidth = 0, fontSize = 0;
        QSize page;
        int rightPx = 0;
        // Everything is read inside the routine, while the printer still has the orientation and
        // size of the running job.
        state().PageRoutine = [&](PageDrawing& d) {
            scale = d.Scale;
            d.SetPenWidth(1);
            penWidth = d.canvas.penWidth;
            d.SetFont("Arial", 10);
            fontSize = d.canvas.font.pointSize();
            rightPx = d.RightPx;
            page = QSize(printer().width(), printer().height());
        };
        PrintPage();
        EXPECT_EQ(state().Landscape, c.rotated);
        EXPECT_EQ(page.width() > page.height(), c.rotated);
        EXPECT_DOUBLE_EQ(scale, (c.rotated ? page.height() : page.width()) / 210.0);
        EXPECT_EQ(penWidth, static_cast<int>(scale / 3));
        EXPECT_EQ(fontSize, 10);
        // RightPx is the last pixel column, one less than the page width.
        EXPECT_EQ(rightPx, page.width() - 1);
    }
}

TEST_F(UtskriftTest, TheSetupDialogMayTurnThePage)
{
    WriteBool("RotatedView", false);
    // The replaced dialog turns the page and accepts, so Landscape follows the printer after the
    // dialog, not the RotatedView setting.
    PrintForm()->PrinterSetupDialog1 = [](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    PrintPage();
    EXPECT_TRUE(state().Landscape);
}

// The title is used once and then cleared. A print with an empty title leaves the printer's
// document name untouched.
TEST_F(UtskriftTest, OnlyTheFirstPrintCarriesTheJobTitle)
{
    WriteInteger("Skriver_VisDialog", 1);
    state().PageRoutine = [](PageDrawing&) {};
    EXPECT_EQ(state().JobTitle, "utskrift");
    PrintPage();
    EXPECT_EQ(printer().docName(), "utskrift");
    EXPECT_TRUE(state().JobTitle.isEmpty());
    // Setting a name here shows that the second print keeps it rather than writing an empty one.
    printer().setDocName("forrige");
    PrintPage();
    EXPECT_EQ(printer().docName(), "forrige");
}

TEST_F(UtskriftTest, AFailingPageRoutineEndsThePrintAndTellsTheUser)
{
    WriteInteger("Skriver_VisDialog", 1);
    state().PageRoutine = [](PageDrawing& d) {
        d.DrawText(1, 1, "halv side");
        // The throw comes after drawing has begun, so the print is ended partway through a page.
        throw std::runtime_error("tegnefeil");
    };
    PrintPage();
    EXPECT_FALSE(state().Printing);
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.contains("tegnefeil"));

    // The service is ready for the next print.
    testsupport::messages().clear();
    // A second print proves that Printing and the message state were not left set by the failure.
    int calls = 0;
    state().PageRoutine = [&](PageDrawing&) { ++calls; };
    PrintPage();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(UtskriftTest, APrinterThatCannotStartTellsTheUser)
{
    WriteInteger("Skriver_VisDialog", 1);
    // The folder does not exist, so the printer cannot start and the page routine is never
    // reached.
    printer().setOutputFileName(dir.filePath("mappe-mangler/side.pdf"));
    int calls = 0;
    state().PageRoutine = [&](PageDrawing&) { ++calls; };
    PrintPage();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(state().Printing);
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_TRUE(testsupport::messages()[0].second.startsWith("Skriverfeil"));
}

TEST_F(UtskriftTest, APageThatNeverReachedItsFileTellsTheUser)
{
    WriteInteger("Skriver_VisDialog", 1);
    // /dev/full opens but fails every write, so the failure only shows when the job finishes. The
    // title is still cleared.
    printer().setOutputFileName(QStringLiteral("/dev/full"));
    PrintPage();
    EXPECT_FALSE(state().Printing);
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].second,
              QStringLiteral("Skriverfeil: utskriften kunne ikke fullføres på «/dev/full»."));
    EXPECT_TRUE(state().JobTitle.isEmpty());
}

TEST_F(UtskriftTest, TheTestPageIsTheRoutineAtStart)
{
    // target returns non-null only when the std::function holds a plain function pointer of
    // exactly this type.
    auto* fn = state().PageRoutine.target<void (*)(PageDrawing&)>();
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(*fn, &TestPage);
    EXPECT_EQ(state().JobTitle, "utskrift");
    EXPECT_FALSE(state().Printing);
    EXPECT_FALSE(state().Landscape);
}
