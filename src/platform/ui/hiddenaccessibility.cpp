// SPDX-License-Identifier: MIT
#include "platform/ui/hiddenaccessibility.h"

#include <QAccessible>
#include <QWidget>
#include <utility>

namespace platform {

namespace {

std::function<void(QAccessibleEvent*)>& nextHandler()
{
    static std::function<void(QAccessibleEvent*)> next;
    return next;
}

void filterEvent(QAccessibleEvent* event);

// The bridge's own handling: Qt gives an event to the platform's bridge
// when no handler is installed, so the event is given to Qt once more
// without one.
void toBridge(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(nullptr);
    if (event->type() == QAccessible::TableModelChanged) {
        // Before a handler sees a table's rows or columns come or go, Qt has
        // moved the cells it keeps for screen readers accordingly; given to
        // Qt again, the change would move them twice. Handed on as a reset,
        // it lets Qt drop the cells it keeps, and a reader reads the table
        // afresh.
        QAccessibleTableModelChangeEvent reset(event->accessibleInterface(),
                                               QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    } else {
        QAccessible::updateAccessibility(event);
    }
    QAccessible::installUpdateHandler(filterEvent);
}

void filterEvent(QAccessibleEvent* event)
{
    if (isUnseenContentChange(event))
        return;
    nextHandler()(event);
}

}  // namespace

bool isUnseenContentChange(const QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        break;
    default:
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(event->object());
    return widget && !widget->isVisible();
}

void dropUnseenAccessibilityChanges(std::function<void(QAccessibleEvent*)> next)
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(filterEvent);
    if (next)
        nextHandler() = std::move(next);
    else if (before && before != filterEvent)
        nextHandler() = before;
    else if (!nextHandler())
        nextHandler() = toBridge;
}

}  // namespace platform
