// SPDX-License-Identifier: MIT
#include "platform/ui/hiddenaccessibility.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

struct Seen {
    QObject* object;
    QAccessible::Event type;
};

// A window with a page in front and one behind it, each with a label and a
// text field. Events go through the handler that the filter installed, as
// Qt's accessibility gives them to it, and those that get past it are kept.
class UnseenChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dropUnseenAccessibilityChanges(
            [this](QAccessibleEvent* e) { seen.push_back({e->object(), e->type()}); });
        auto* layout = new QVBoxLayout(&window);
        pages = new QStackedWidget;
        layout->addWidget(pages);
        for (int i = 0; i < 2; ++i) {
            auto* page = new QWidget;
            auto* l = new QVBoxLayout(page);
            labels[i] = new QLabel(QStringLiteral("–"));
            fields[i] = new QLineEdit;
            l->addWidget(labels[i]);
            l->addWidget(fields[i]);
            pages->addWidget(page);
        }
        window.show();
    }
    void TearDown() override { platform::dropUnseenAccessibilityChanges([](QAccessibleEvent*) {}); }

    // Hands `event` to the installed handler; true when it got past the filter.
    bool told(QAccessibleEvent& event)
    {
        const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(handler);
        const std::size_t before = seen.size();
        handler(&event);
        return seen.size() == before + 1 && seen.back().object == event.object();
    }
    bool told(QObject* o, QAccessible::Event type)
    {
        QAccessibleEvent event(o, type);
        return told(event);
    }

    QWidget window;
    QStackedWidget* pages = nullptr;
    QLabel* labels[2]{};
    QLineEdit* fields[2]{};
    std::vector<Seen> seen;
};

TEST_F(UnseenChanges, ContentChangesAreToldOnlyForThePageInFront)
{
    for (const QAccessible::Event type : {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
        EXPECT_TRUE(told(labels[0], type)) << type;
        EXPECT_FALSE(told(labels[1], type)) << type;
    }
    // The kinds Qt gives with details of their own, for the field in front
    // and the one behind it.
    for (int i = 0; i < 2; ++i) {
        const bool front = i == 0;
        QAccessibleValueChangeEvent value(fields[i], QStringLiteral("16"));
        QAccessibleTextCursorEvent caret(fields[i], 1);
        QAccessibleTextSelectionEvent selection(fields[i], 0, 2);
        QAccessibleTextUpdateEvent updated(fields[i], 0, QString(), QStringLiteral("16"));
        QAccessibleTextInsertEvent inserted(fields[i], 0, QStringLiteral("1"));
        QAccessibleTextRemoveEvent removed(fields[i], 0, QStringLiteral("1"));
        for (QAccessibleEvent* e : std::initializer_list<QAccessibleEvent*>{&value, &caret, &selection, &updated,
                                                                            &inserted, &removed})
            EXPECT_EQ(told(*e), front) << e->type() << (front ? " in front" : " behind");
    }

    // Another page to the front: now its changes are told, the first page's not.
    pages->setCurrentIndex(1);
    EXPECT_TRUE(told(labels[1], QAccessible::NameChanged));
    EXPECT_FALSE(told(labels[0], QAccessible::NameChanged));
}

TEST_F(UnseenChanges, ShowingHidingFocusAndStatesAreAlwaysTold)
{
    for (const QAccessible::Event type :
         {QAccessible::ObjectShow, QAccessible::ObjectHide, QAccessible::Focus, QAccessible::ObjectReorder})
        EXPECT_TRUE(told(labels[1], type)) << type;
    QAccessible::State enabled;
    enabled.disabled = true;
    QAccessibleStateChangeEvent state(labels[1], enabled);
    EXPECT_TRUE(told(state));
    // An event about no widget (a tree item, say) is passed on as it is.
    QObject plain;
    EXPECT_TRUE(told(&plain, QAccessible::NameChanged));
}

TEST_F(UnseenChanges, AWidgetNotYetShownTellsNoChangesUntilItIs)
{
    QLabel alone;
    EXPECT_FALSE(told(&alone, QAccessible::NameChanged));
    alone.show();
    EXPECT_TRUE(told(&alone, QAccessible::NameChanged));
}

}  // namespace
