// SPDX-License-Identifier: MIT
#include "info/ui/clicklabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// A link label as a screen reader sees it: role link, its text as name,
// one action that follows the link.
class LinkLabelInterface : public QAccessibleWidget {
public:
    explicit LinkLabelInterface(ClickLabel* l) : QAccessibleWidget(l, QAccessible::Link) {}
    ClickLabel* label() const { return static_cast<ClickLabel*>(widget()); }

    // The name is what the link shows (the path, the product); the caption
    // of its group ("Inifil") describes it.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return label()->accessibleName().isEmpty() ? label()->text() : label()->accessibleName();
        if (t == QAccessible::Description) {
            if (!label()->accessibleDescription().isEmpty())
                return label()->accessibleDescription();
            if (!label()->toolTip().isEmpty())
                return label()->toolTip();
            const QString caption = QAccessibleWidget::text(QAccessible::Name);
            return caption == label()->text() ? QString() : caption;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.linked = true;
        return st;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            if (widget()->isEnabled())
                label()->activate();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

QAccessibleInterface* linkFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String(ClickLabel::staticMetaObject.className()))
        return nullptr;
    auto* l = qobject_cast<ClickLabel*>(object);
    return l && l->isLink() ? new LinkLabelInterface(l) : nullptr;
}

}  // namespace

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(linkFactory);
        return true;
    }();
    (void)installed;
}

void ClickLabel::makeLink()
{
    link_ = true;
    // An interface made before this (a text change asks for one while a
    // screen reader listens) still says label: let it be made anew.
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(this); old && old->role() != QAccessible::Link)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* e)
{
    if (focusPolicy() != Qt::NoFocus &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}
