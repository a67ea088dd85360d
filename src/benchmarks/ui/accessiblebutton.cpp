// SPDX-License-Identifier: MIT
#include "benchmarks/ui/accessiblebutton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

namespace {

// Dynamic property that marks a button for this interface; the factory checks nothing else.
constexpr char kProperty[] = "lynAccessibleToggleClicks";

// Accessible button whose press and toggle actions both go through click().
class ClickingButtonInterface : public QAccessibleWidget {
public:
    explicit ClickingButtonInterface(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::Button) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // An empty name falls back to the button text with its & mnemonic markers removed, so
        // "&Start" reads as "Start".
        if (t == QAccessible::Name && s.isEmpty())
            s = button()->text().remove(QLatin1Char('&'));
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            st.checkable = true;
            st.checked = button()->isChecked();
        }
        // Pressed follows isDown, so it holds only while the button is held down.
        st.pressed = button()->isDown();
        return st;
    }

    QStringList actionNames() const override
    {
        // Press comes first, toggle only for checkable buttons, then the base class's actions.
        QStringList names{pressAction()};
        if (button()->isCheckable())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // A disabled button ignores every action, the base class's included.
        if (!widget()->isEnabled())
            return;
        // Toggling through click() takes the same path as a mouse click, clicked signal included,
        // rather than only flipping the checked state.
        if (action == pressAction() || action == toggleAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    // No key binding is reported for any action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Returning nullptr leaves every unmarked object to the other factories and Qt's default
    // interfaces.
    if (!object || !object->isWidgetType() || !object->property(kProperty).toBool())
        return nullptr;
    auto* b = qobject_cast<QAbstractButton*>(object);
    return b ? new ClickingButtonInterface(b) : nullptr;
}

}  // namespace

void makeAccessibleToggleAClick(QAbstractButton* button)
{
    // The factory is installed once, on the first call, through the static's one-time
    // initialisation.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    button->setProperty(kProperty, true);
    // An interface made before this (a text change asks for one while a
    // screen reader listens) would keep the plain toggle: let it be made anew.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(button);
        old && !dynamic_cast<ClickingButtonInterface*>(old))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
}
