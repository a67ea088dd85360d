// SPDX-License-Identifier: MIT
// The preview window: the test page on screen, zoom, rotation, its keys,
// tool bar and menu.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include "printfixture.h"

using namespace utskrift;

using PrintFormTest = PrintServiceTest;

TEST_F(PrintFormTest, PreviewShowsTheTestPage)
{
    // Showing the preview draws the page for the screen only, so Printing stays false.
    ShowPreview();
    TPrintForm* form = PrintForm();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Forhåndsvisning");
    EXPECT_FALSE(state().Printing);
    // At zoom 1.0, the rendered page has the page's own size, 1050 by 1485.
    form->setZoom(1.0);
    const QImage page = form->renderPage();
    ASSERT_EQ(page.size(), QSize(1050, 1485));
    page.save(dir.filePath("preview.png"));
    // When LYN_KEEP_PICTURES is set, a copy also goes to /tmp so the page can be looked at.
    if (qEnvironmentVariableIsSet("LYN_KEEP_PICTURES"))
        page.save("/tmp/lyn_testpage_preview.png");
    // Frame on the edge, grid inside, green header box.
    EXPECT_EQ(page.pixelColor(0, 700), QColor(Qt::black));
    // Sampled at mid-height near both side edges, then one point inside the grid and one in the
    // header box near the top right.
    EXPECT_EQ(page.pixelColor(1048, 700), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(5 * 5, 40 * 5 + 1), QColor(176, 255, 255));
    EXPECT_EQ(page.pixelColor(1049 - 50, 50), QColor(0, 128, 0));
}

TEST_F(PrintFormTest, APreviewAskedForFromAModalDialogIsNotBlockedByIt)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Without an active modal dialog, this test would not show the case it is about.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ShowPreview();
    TPrintForm* form = PrintForm();
    // The form is parented to the modal dialog so that the dialog does not block it, yet it stays
    // a window of its own.
    EXPECT_EQ(form->parentWidget(), &dialog);
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    // When the dialog closes, the form is unparented and hidden but kept, so PrintForm() still
    // returns the same object.
    dialog.done(0);
    // The same window lives on after the dialog.
    EXPECT_EQ(PrintForm(), form);
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PrintFormTest, RotatedViewGivesALandscapePreviewAndRotateTurnsItBack)
{
    // With RotatedView set, the preview starts in landscape, and pageSize swaps width and height.
    // Roter1 toggles between 1485 by 1050 and 1050 by 1485.
    WriteBool("RotatedView", true);
    ShowPreview();
    TPrintForm* form = PrintForm();
    EXPECT_TRUE(state().Landscape);
    EXPECT_EQ(form->pageSize(), QSize(1485, 1050));
    form->Roter1->trigger();
    EXPECT_FALSE(state().Landscape);
    EXPECT_EQ(form->pageSize(), QSize(1050, 1485));
    form->Roter1->trigger();
    EXPECT_EQ(form->pageSize(), QSize(1485, 1050));
}

TEST_F(PrintFormTest, ZoomItemsScaleTheSurface)
{
    ShowPreview();
    TPrintForm* form = PrintForm();
    form->setZoom(1.0);
    form->Zoomin1->trigger();
    // Each zoom step is 0.25. At 1.25, the box is 1050 × 1.25 = 1312.5, rounded to 1313, by 1485 ×
    // 1.25 = 1856.25, rounded to 1856. Two steps out then go 1.25, 1.0, 0.75.
    EXPECT_DOUBLE_EQ(form->zoom(), 1.25);
    EXPECT_EQ(form->PaintBox->size(), QSize(1313, 1856));
    form->Zoomut1->trigger();
    form->Zoomut1->trigger();
    EXPECT_DOUBLE_EQ(form->zoom(), 0.75);

    // Whole page: both sides fit the viewport, and at least one of them fills it to within a
    // pixel.
    form->Helsiden1->trigger();
    const QSize room = form->ScrollBox->maximumViewportSize();
    EXPECT_LE(form->PaintBox->width(), room.width());
    EXPECT_LE(form->PaintBox->height(), room.height());
    EXPECT_TRUE(form->PaintBox->width() >= room.width() - 1 || form->PaintBox->height() >= room.height() - 1);

    // Page width: the box fits the viewport's width and falls short of it by less than 40 pixels.
    form->Sidebredde1->trigger();
    EXPECT_LE(form->PaintBox->width(), room.width());
    EXPECT_GT(form->PaintBox->width(), room.width() - 40);

    // The page keeps its own size under any zoom.
    EXPECT_EQ(form->pageSize(), QSize(1050, 1485));
    // A page narrower than the window sits in the middle.
    QTest::qWait(20);
    const int left = form->PaintBox->x();
    EXPECT_NEAR(left, (form->ScrollBox->viewport()->width() - form->PaintBox->width()) / 2, 1);
}

// The keys act in the window itself, without the menu.

TEST_F(PrintFormTest, PreviewKeysZoomPrintAndClose)
{
    WriteInteger("Skriver_VisDialog", 1);
    ShowPreview();
    TPrintForm* form = PrintForm();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    int printed = 0;
    // Only calls made while Printing count, so preview redraws leave printed at zero and it counts
    // print jobs alone.
    state().PageRoutine = [&](PageDrawing&) { printed += state().Printing ? 1 : 0; };

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double zoom;
    };
    form->setZoom(1.0);
    // Main, keypad and Ctrl variants of plus and minus all zoom by 0.25, giving 1.25, 1.5, 1.25,
    // 1.0, 0.75 and back to 1.0.
    for (const Step st : {Step{Qt::Key_Plus, Qt::NoModifier, 1.25}, Step{Qt::Key_Plus, Qt::KeypadModifier, 1.5},
                          Step{Qt::Key_Minus, Qt::NoModifier, 1.25}, Step{Qt::Key_Minus, Qt::KeypadModifier, 1.0},
                          Step{Qt::Key_Minus, Qt::ControlModifier, 0.75}, Step{Qt::Key_Plus, Qt::ControlModifier, 1.0}}) {
        // The keys go to the scroll area inside the window, not to the menu.
        QTest::keyClick(form->ScrollBox, st.key, st.mods);
        EXPECT_DOUBLE_EQ(form->zoom(), st.zoom) << st.key << " " << int(st.mods);
    }

    // Ctrl+P runs exactly one print job, and a good job leaves no message behind.
    QTest::keyClick(form->ScrollBox, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(testsupport::messages().empty());

    // Escape hides the form; it is not deleted.
    QTest::keyClick(form->ScrollBox, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PrintFormTest, PreviewToolBarZoomsPrintsAndClosesWithNorwegianTips)
{
    WriteInteger("Skriver_VisDialog", 1);
    ShowPreview();
    TPrintForm* form = PrintForm();
    ASSERT_NE(form->Verktoy, nullptr);
    EXPECT_TRUE(form->Verktoy->isVisible());
    // The tool bar sits above the page area.
    EXPECT_LT(form->Verktoy->geometry().bottom(), form->ScrollBox->geometry().top() + 1);
    const QList<QAction*> tools = form->Verktoy->actions();
    // Exactly these four actions in this order. The tips below are matched by index.
    ASSERT_EQ(tools, (QList<QAction*>{form->Zoomin1, form->Zoomut1, form->Utskrift1, form->Lukk1}));
    const QStringList tips{"Forstørr siden (+)", "Forminsk siden (-)", "Skriv ut siden (Ctrl+P)",
                           "Lukk forhåndsvisningen (Esc)"};
    for (qsizetype i = 0; i < tools.size(); ++i)
        EXPECT_EQ(tools[i]->toolTip(), tips[i]);

    auto button = [&](QAction* a) {
        auto* b = qobject_cast<QAbstractButton*>(form->Verktoy->widgetForAction(a));
        EXPECT_NE(b, nullptr);
        return b;
    };
    int printed = 0;
    state().PageRoutine = [&](PageDrawing&) { printed += state().Printing ? 1 : 0; };
    form->setZoom(1.0);
    button(form->Zoomin1)->click();
    EXPECT_DOUBLE_EQ(form->zoom(), 1.25);
    button(form->Zoomut1)->click();
    button(form->Zoomut1)->click();
    EXPECT_DOUBLE_EQ(form->zoom(), 0.75);
    button(form->Utskrift1)->click();
    EXPECT_EQ(printed, 1);
    button(form->Lukk1)->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PrintFormTest, RefreshRunsThePageRoutineAgain)
{
    int calls = 0;
    state().PageRoutine = [&](PageDrawing&) { ++calls; };
    ShowPreview();
    // The page routine may run after ShowPreview returns, so the test waits up to two seconds for
    // a first call. Oppdater1 must then cause at least one more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 2000));
    const int before = calls;
    PrintForm()->Oppdater1->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > before; }, 2000));
}

TEST_F(PrintFormTest, PrintFromTheMenuPrintsTheRegisteredPage)
{
    WriteInteger("Skriver_VisDialog", 1);
    bool printing = false;
    state().PageRoutine = [&](PageDrawing& d) {
        // This holds the value from the last call only. It is true when that call ran during
        // printing with a surface to draw on.
        printing = state().Printing && d.surface != nullptr;
        d.DrawText(10, 10, "Hei");
    };
    // Printing from the menu works without the preview being shown. Afterwards Printing is cleared
    // and the PDF exists at the fixture's side.pdf.
    PrintForm()->Utskrift1->trigger();
    EXPECT_TRUE(printing);
    EXPECT_FALSE(state().Printing);
    EXPECT_TRUE(QFile::exists(dir.filePath("side.pdf")));
}
