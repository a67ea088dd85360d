// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "benchmarks/ui/monitorgraph.h"
#include "benchmarks/ui/monitortab.h"
#include "engine/enginestate.h"

namespace {

// Counts the paint events of the paint box.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Adds one only for paint events and returns false, so the box still paints normally and
        // the filter just observes.
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

// A tab that is on screen with the paint counter attached, so a test counts only the repaints its
// own actions cause.
struct Shown {
    MonitorState st;
    // Declared after st, so the tab is built from an already constructed state.
    MonitorTab tab{st, nullptr};
    PaintCounter counter;
    Shown()
    {
        tab.resize(500, 300);
        tab.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
        tab.graphBox()->installEventFilter(&counter);
        // Flushes the paints queued by showing the window before the counter is zeroed; otherwise
        // they would land in the first test's count.
        QCoreApplication::processEvents();
        counter.paints = 0;
    }
};

}  // namespace

TEST(MonitorTab, ControlsAtStart)
{
    MonitorState st;
    MonitorTab tab(st, nullptr);
    // Colour squares are not named in series order, e.g. series 3 pairs with Shape7 and series 7
    // with Shape4.
    const char* const shapes[8] = {"Shape1", "Shape2", "Shape3", "Shape7", "Shape8", "Shape5", "Shape9", "Shape4"};
    for (int i = 0; i < 8; ++i) {
        // Button names start at 2, so series 0 is SpeedButton2 while its caption is "1".
        QToolButton* b = tab.findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(i + 2));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b, tab.seriesButton(i));
        EXPECT_EQ(b->text(), QString::number(i + 1));
        EXPECT_EQ(b->accessibleName(), QStringLiteral("Serie %1").arg(i + 1));
        EXPECT_TRUE(b->isCheckable());
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->isChecked(), i == 0);
        auto* sq = tab.findChild<QFrame*>(QString::fromLatin1(shapes[i]));
        ASSERT_NE(sq, nullptr);
        EXPECT_EQ(sq->size(), QSize(17, 17));
        EXPECT_EQ(sq->palette().color(QPalette::Window), monitorSeriesColor(i));
    }
    EXPECT_EQ(tab.findChild<QWidget*>(QStringLiteral("Panel11"))->width(), 58);
    EXPECT_EQ(tab.grafH()->text(), QString());
    // findChild returns the first QLabel found, and the tab is expected to have only the height
    // caption.
    auto* label = tab.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Høyde:"));
    EXPECT_EQ(label->buddy(), tab.grafH());
    EXPECT_EQ(tab.graphBox()->objectName(), QStringLiteral("mg"));
}

TEST(MonitorTab, SeriesButtonsChooseSeriesWithoutRepaint)
{
    Shown s;
    // After each click exactly one button is checked, including the return to series 0.
    for (int i : {2, 7, 0, 4}) {
        QTest::mouseClick(s.tab.seriesButton(i), Qt::LeftButton);
        EXPECT_EQ(s.st.CurrentSeries, i);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(s.tab.seriesButton(k)->isChecked(), k == i);
    }
    QCoreApplication::processEvents();
    // Choosing a series only updates CurrentSeries; it must not queue a repaint either.
    EXPECT_EQ(s.counter.paints, 0);
}

TEST(MonitorTab, EnterInHeightFieldRepaintsAtOnce)
{
    Shown s;
    s.st.SeriesSamples[0][0] = 800;
    QTest::keyClicks(s.tab.grafH(), QStringLiteral("500"));
    EXPECT_EQ(s.counter.paints, 0);
    EXPECT_EQ(s.tab.grafH()->text(), QStringLiteral("500"));

    // The drawing raises the height to the best sample, so the field shows
    // whether it ran.
    QTest::keyClick(s.tab.grafH(), Qt::Key_Return);
    // Counted without processing events, so the paint happens inside the key handler.
    EXPECT_EQ(s.counter.paints, 1);
    EXPECT_EQ(s.tab.grafH()->text(), QStringLiteral("800"));

    s.st.SeriesSamples[0][0] = 900;
    // The keypad Enter key must act like Return.
    QTest::keyClick(s.tab.grafH(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(s.tab.grafH()->text(), QStringLiteral("900"));
}

TEST(MonitorTab, RepaintNowPaintsBeforeReturning)
{
    Shown s;
    s.st.SeriesSamples[0][0] = 30000;
    // No event loop runs here, so the single paint must happen before repaintNow returns.
    s.tab.repaintNow();
    EXPECT_EQ(s.counter.paints, 1);
    EXPECT_EQ(s.tab.grafH()->text(), QStringLiteral("30000"));
}

TEST(MonitorTab, GraphFloatsOffTheTabAndDocksBack)
{
    Shown s;
    QDockWidget* dock = s.tab.graphDock();
    // The dock can be floated but not closed, so the graph cannot be lost.
    EXPECT_FALSE(dock->features() & QDockWidget::DockWidgetClosable);
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_EQ(s.tab.graphBox()->window(), &s.tab);

    dock->setFloating(true);
    EXPECT_TRUE(dock->isWindow());
    // Floating moves the graph box into the dock's own top-level window.
    EXPECT_NE(s.tab.graphBox()->window(), &s.tab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
    s.st.SeriesSamples[0][0] = 12345;
    // Repainting still reaches the graph box while it lives in the floating window.
    s.tab.repaintNow();
    EXPECT_EQ(s.tab.grafH()->text(), QStringLiteral("12345"));

    dock->setFloating(false);
    EXPECT_EQ(s.tab.graphBox()->window(), &s.tab);
    EXPECT_TRUE(s.tab.graphBox()->isVisible());
}
