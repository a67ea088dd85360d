// SPDX-License-Identifier: MIT
// The row-wrapping tab bar on its own: where its tabs go at a width, the
// keys that move between them and what a screen reader is told.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "main/ui/rowtabbar.h"

namespace {

const QStringList kCaptions{"Logg", "Blokktest", "Søketid", "System", "Printer", "Monitor", "Intervalltest", "Manuell", "Detaljer"};

// The bar with the window's nine captions in a window of its own.
class RowTabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        bar = new RowTabBar(&window);
        l->addWidget(bar);
        edit = new QLineEdit(&window);
        l->addWidget(edit);
        l->addStretch(1);
        for (const QString& c : kCaptions)
            bar->addTab(c);
    }
    // The bar laid out `width` wide.
    void showAt(int width)
    {
        window.resize(width, 400);
        window.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(bar->width(), width);
    }
    int naturalWidth() const { return bar->sizeHint().width(); }

    QWidget window;
    RowTabBar* bar = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(RowTabBarTest, TabsKeepTheirOrderInRowsThatFitTheWidth)
{
    const int natural = naturalWidth();
    struct Case {
        int width;
        bool oneRow;
    };
    for (const Case& c : {Case{natural + 40, true}, Case{natural, true}, Case{natural - 1, false},
                          Case{583, false}, Case{300, false}, Case{120, false}, Case{40, false}}) {
        SCOPED_TRACE(c.width);
        showAt(c.width);
        EXPECT_EQ(bar->rowCount() == 1, c.oneRow);
        EXPECT_EQ(bar->height(), bar->heightForWidth(c.width));
        int lastRow = 0;
        int lastRight = -1;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            SCOPED_TRACE(kCaptions[i].toStdString());
            EXPECT_EQ(bar->tabText(i), kCaptions[i]);
            EXPECT_TRUE(bar->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            EXPECT_EQ(bar->tabAt(r.center()), i);
            // Row after row, left to right within a row, nothing overlapping.
            const int row = bar->rowOf(i);
            EXPECT_TRUE(row == lastRow || row == lastRow + 1);
            if (row == lastRow) {
                EXPECT_GT(r.left(), lastRight);
            } else {
                EXPECT_EQ(r.left(), 0);
            }
            lastRow = row;
            lastRight = r.right();
            // Several rows: each reaches the bar's right edge, so that they line up.
            if (bar->rowCount() > 1 && (i == bar->count() - 1 || bar->rowOf(i + 1) != row)) {
                EXPECT_EQ(r.right(), bar->width() - 1);
            }
        }
        EXPECT_EQ(lastRow, bar->rowCount() - 1);
    }
}

TEST_F(RowTabBarTest, RowsAreAsFewAsTheWidthAllowsAndEvenlyFilled)
{
    // Just short of room for all: two rows, five tabs and four.
    showAt(naturalWidth() - 1);
    ASSERT_EQ(bar->rowCount(), 2);
    EXPECT_EQ(bar->rowOf(4), 0);
    EXPECT_EQ(bar->rowOf(5), 1);
    // Too narrow for the widest caption: a tab a row, its caption shortened.
    showAt(40);
    EXPECT_EQ(bar->rowCount(), bar->count());
}

TEST_F(RowTabBarTest, KeysMoveBetweenTabs)
{
    showAt(583);
    struct Case {
        int from;
        QWidget* focus;  // the bar itself when null
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to;
    };
    const Case cases[] = {
        {1, nullptr, Qt::Key_Right, {}, 2},
        {1, nullptr, Qt::Key_Down, {}, 2},
        {1, nullptr, Qt::Key_Left, {}, 0},
        {1, nullptr, Qt::Key_Up, {}, 0},
        {0, nullptr, Qt::Key_Left, {}, 0},  // the arrows stop at the ends
        {8, nullptr, Qt::Key_Right, {}, 8},
        {4, nullptr, Qt::Key_Home, {}, 0},
        {4, nullptr, Qt::Key_End, {}, 8},
        // From anywhere in the window, round at the ends.
        {1, edit, Qt::Key_Tab, Qt::ControlModifier, 2},
        {8, edit, Qt::Key_Tab, Qt::ControlModifier, 0},
        {0, edit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 8},
        {3, edit, Qt::Key_PageDown, Qt::ControlModifier, 4},
        {3, edit, Qt::Key_PageUp, Qt::ControlModifier, 2},
        {3, nullptr, Qt::Key_Tab, Qt::ControlModifier, 4},
    };
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case& c : cases) {
        SCOPED_TRACE(QTest::toString(QKeySequence(c.key | c.modifiers)));
        SCOPED_TRACE(c.from);
        bar->setCurrentIndex(c.from);
        QWidget* focus = c.focus ? c.focus : bar;
        focus->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(focus->hasFocus());
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(bar->currentIndex(), c.to);
    }
}

TEST_F(RowTabBarTest, ClickSelectsAndSaysSoOnce)
{
    showAt(300);
    QSignalSpy changed(bar, &RowTabBar::currentChanged);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(6).center());
    EXPECT_EQ(bar->currentIndex(), 6);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(6).center());
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(2).center());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 6);
}

TEST_F(RowTabBarTest, ScreenReaderSeesAPageTabListOfNamedPageTabs)
{
    showAt(583);
    bar->setCurrentIndex(1);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    ASSERT_EQ(list->childCount(), kCaptions.size());
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        SCOPED_TRACE(kCaptions[i].toStdString());
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), kCaptions[i]);
        EXPECT_EQ(tab->state().selected, i == 1);
        EXPECT_EQ(tab->parent(), list);
        EXPECT_EQ(list->indexOfChild(tab), i);
        EXPECT_EQ(tab->rect(), QRect(bar->mapToGlobal(bar->tabRect(i).topLeft()), bar->tabRect(i).size()));
        EXPECT_EQ(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
    }
    // The press action makes a tab current, as a click does.
    QAccessibleActionInterface* press = list->child(8)->actionInterface();
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(bar->currentIndex(), 8);
    EXPECT_TRUE(list->child(8)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);
    // With the focus on the bar, the current tab has it.
    bar->setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(list->focusChild(), list->child(8));
}

}  // namespace
