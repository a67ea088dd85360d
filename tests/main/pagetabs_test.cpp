// SPDX-License-Identifier: MIT
// The main window's tabs as a new user meets them: all nine in sight at the
// window's own size, each one click away, the window no bigger for them.
#include <QApplication>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "main/filform.h"
#include "main/rowtabbar.h"
#include "windowfixture.h"

namespace {

using PageTabsTest = WindowTest;

// The tab's rectangle in the window's coordinates.
QRect inWindow(const TFilForm& form, int index)
{
    const QRect r = form.PageTabs->tabRect(index);
    return QRect(form.PageTabs->mapTo(&form, r.topLeft()), r.size());
}

TEST_F(PageTabsTest, EveryTabIsInsideTheWindowAtItsOwnSizeAndOneClickAway)
{
    form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->frameGeometry().size(), QSize(587, 394));
    RowTabBar* tabs = form->PageTabs;
    ASSERT_EQ(tabs->count(), form->PageControl->count());
    EXPECT_GT(tabs->rowCount(), 1);
    const QRect window = form->rect();
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect r = inWindow(*form, i);
        EXPECT_TRUE(window.contains(r)) << tabs->tabText(i).toStdString();
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
        for (int j = i + 1; j < tabs->count(); ++j)
            EXPECT_FALSE(r.intersects(inWindow(*form, j))) << tabs->tabText(i).toStdString() << " / "
                                                           << tabs->tabText(j).toStdString();
    }
    // The pages begin below the tabs.
    EXPECT_GE(form->PageControl->mapTo(form.get(), QPoint(0, 0)).y(), tabs->mapTo(form.get(), QPoint(0, tabs->height())).y());

    // Each tab shows its own page at one click, the last first.
    for (int i = tabs->count() - 1; i >= 0; --i) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(form->PageControl->currentIndex(), i) << tabs->tabText(i).toStdString();
        EXPECT_EQ(tabs->currentIndex(), i);
        EXPECT_TRUE(form->PageControl->currentWidget()->isVisible());
    }
}

}  // namespace
