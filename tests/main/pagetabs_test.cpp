// SPDX-License-Identifier: MIT
// The main window as a new user meets it: all nine tabs in sight at the
// window's own size, each one click away, the window no bigger for them;
// every control named in Bokmål for a screen reader.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "benchmarks/ui/monitortab.h"
#include "kinds/registry.h"
#include "main/ui/filform.h"
#include "main/ui/qttranslation.h"
#include "main/ui/rowtabbar.h"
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

// Widened or narrowed, the window keeps every caption whole, on one row or
// on two.
// Each test kind of the registry has one tab, shown with the kind's
// caption, and "TEST" repeats exactly the kind's tests from it.
TEST_F(PageTabsTest, EveryKindHasItsTabAndItsTestsRepeat)
{
    const auto& rows = TFilForm::tabRows();
    for (const kinds::KindRow& k : kinds::registry()) {
        SCOPED_TRACE(k.key);
        int tabs = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].kind != k.id)
                continue;
            ++tabs;
            EXPECT_EQ(form->PageTabs->tabText(static_cast<int>(i)), QString::fromUtf8(k.caption));
            std::vector<int> repeated;
            for (const auto& r : rows[i].repeats)
                repeated.push_back(r.id);
            EXPECT_EQ(repeated, std::vector<int>(k.testIds.begin(), k.testIds.end()));
        }
        EXPECT_EQ(tabs, 1);
    }
    // A test that "TEST" repeats is a kind's or a tab's that is no kind.
    for (const auto& row : rows)
        for (const auto& r : row.repeats)
            EXPECT_EQ(kinds::kindForTest(r.id) != nullptr, row.kind.has_value()) << row.caption;
}

TEST_F(PageTabsTest, CaptionsStayWholeAtAnyWidth)
{
    form->show();
    QCoreApplication::processEvents();
    RowTabBar* tabs = form->PageTabs;
    for (int w = 587; w <= 1700; w += 9) {
        form->resize(w, 500);
        QCoreApplication::processEvents();
        for (int i = 0; i < tabs->count(); ++i) {
            EXPECT_EQ(tabs->shownText(i), tabs->tabText(i)) << "at " << w << " px";
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << "at " << w << " px";
        }
    }
}

// The window made after Qt's texts in Bokmål were installed, as main() does.
class BokmaalWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installQtTranslation(*qApp, QLocale(QStringLiteral("nb_NO"))));
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        form.reset();
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }
};

QString spokenName(QWidget* w)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name) : QString();
}

TEST_F(BokmaalWindowTest, EveryControlIsNamedInBokmaal)
{
    form->show();
    QCoreApplication::processEvents();
    struct Named {
        QWidget* control;
        const char* name;
    };
    const Named named[] = {
        {form->eBane->lineEdit(), "UNC bane"},
        {form->monitorTab->seriesButton(0), "Serie 1"},
        {form->monitorTab->seriesButton(7), "Serie 8"},
        {form->LoggMemo->verticalScrollBar(), "Logg, loddrett rullefelt"},
        {form->LoggMemo->horizontalScrollBar(), "Logg, vannrett rullefelt"},
        {form->findChild<QWidget*>(QStringLiteral("qt_dockwidget_floatbutton")), "Løsne"},
        {form->findChild<QWidget*>(QStringLiteral("qt_dockwidget_closebutton")), "Lukk"},
    };
    for (const Named& n : named) {
        ASSERT_NE(n.control, nullptr) << n.name;
        EXPECT_EQ(spokenName(n.control), QString::fromUtf8(n.name));
    }

    // Every control on screen, tab after tab, has a name, and none is one
    // of Qt's English words.
    const QStringList english{"Float", "Close", "Scroll Left", "Scroll Right", "Vertical", "Horizontal"};
    for (int page = 0; page < form->PageControl->count(); ++page) {
        form->PageControl->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                     qobject_cast<QScrollBar*>(w) || qobject_cast<QAbstractButton*>(w)))
                continue;
            const QString name = spokenName(w);
            SCOPED_TRACE(form->PageTabs->tabText(page).toStdString() + ": " + w->metaObject()->className() + " " +
                         w->objectName().toStdString());
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(english.contains(name)) << name.toStdString();
        }
    }
    // Qt's own texts in a text box's menu.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Kopier"));
    EXPECT_EQ(QCoreApplication::translate("QAccessibleActionInterface", "Press"), QStringLiteral("Trykk"));
}

}  // namespace

