// SPDX-License-Identifier: MIT
// The interval and monitor tabs as a screen reader or a switch device uses
// them: through the accessible actions and texts, not the mouse.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "benchmarks/ui/intervaltab.h"
#include "benchmarks/ui/monitortab.h"
#include "support/testsupport.h"

namespace {

QAccessibleActionInterface* actions(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->actionInterface() : nullptr;
}

void act(QWidget* w, const QString& action)
{
    QAccessibleActionInterface* a = actions(w);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->actionNames().contains(action)) << action.toStdString();
    a->doAction(action);
}

}  // namespace

TEST(Accessibility, IntervalTestToggledLikeAClick)
{
    for (const QString& action : {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        testsupport::FakeHost view;
        view.target = QStringLiteral("/mnt/del");
        IntervalTab tab(view, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tab.PulsKnappTest);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Intervalltest"));
        EXPECT_TRUE(iface->state().checkable);

        act(tab.PulsKnappTest, action);
        EXPECT_TRUE(tab.PulsKnappTest->isChecked());
        EXPECT_TRUE(iface->state().checked);
        EXPECT_EQ(tab.timerInterval(), 300000);
        EXPECT_TRUE(tab.FilTimer->isActive());
        EXPECT_EQ(view.monitorShown, 1);
        EXPECT_EQ(view.log, QStringList{QStringLiteral("Starter puls-test på /mnt/del")});

        act(tab.PulsKnappTest, action);
        EXPECT_FALSE(tab.PulsKnappTest->isChecked());
        EXPECT_FALSE(tab.FilTimer->isActive());
        EXPECT_EQ(view.log.size(), 1);

        // The re-run of the interval preset afterwards sets the interval
        // but does not start the timer behind the user's back.
        tab.PulsKnappClick();
        EXPECT_EQ(tab.timerInterval(), 0);
        EXPECT_FALSE(tab.FilTimer->isActive());
        EXPECT_EQ(view.runs, 0);
    }
}

TEST(Accessibility, IntervalLabelReadsItsText)
{
    testsupport::FakeHost view;
    IntervalTab tab(view, nullptr);
    tab.TrackBar1->setValue(7);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tab.IntLabel);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("7 minutt"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Intervall"));
}

TEST(Accessibility, SeriesButtonsToggledLikeAClickAndTheGraphInWords)
{
    MonitorState st;
    MonitorTab tab(st, nullptr);
    const QString toggle = QAccessibleActionInterface::toggleAction();

    act(tab.seriesButton(2), toggle);
    EXPECT_EQ(st.CurrentSeries, 2);
    EXPECT_TRUE(tab.seriesButton(2)->isChecked());
    EXPECT_FALSE(tab.seriesButton(0)->isChecked());
    // A button that is already down stays down and still chooses its
    // series, as a click does.
    st.CurrentSeries = 5;
    act(tab.seriesButton(2), toggle);
    EXPECT_EQ(st.CurrentSeries, 2);
    EXPECT_TRUE(tab.seriesButton(2)->isChecked());
    // The program's own change of the button runs nothing.
    tab.seriesButton(4)->setChecked(true);
    EXPECT_EQ(st.CurrentSeries, 2);

    // The graph's description follows the samples and the chosen series,
    // also while the tab is not on screen.
    QAccessibleInterface* graph = QAccessible::queryAccessibleInterface(tab.graphBox());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->text(QAccessible::Name), QStringLiteral("Monitor"));
    EXPECT_EQ(graph->text(QAccessible::Description), QStringLiteral("Serie 3, siste 0 KB/s. Alle: 0 KB/s"));
    st.SeriesSamples[2] = {};
    st.SeriesSamples[2][0] = 1200;
    st.SeriesSamples[2][1] = 110000;
    st.SeriesSamples[2][2] = 4400;
    st.SeriesLastIndex[2] = 2;
    tab.repaintNow();
    EXPECT_EQ(graph->text(QAccessible::Description),
              QStringLiteral("Serie 3, siste 4400 KB/s. Alle: 1200, 110000, 4400 KB/s"));
    act(tab.seriesButton(0), toggle);
    EXPECT_EQ(graph->text(QAccessible::Description), QStringLiteral("Serie 1, siste 0 KB/s. Alle: 0 KB/s"));
}
