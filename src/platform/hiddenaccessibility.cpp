// SPDX-License-Identifier: MIT
#include "platform/hiddenaccessibility.h"

#include <QAccessible>
#include <QWidget>
#include <utility>

namespace platform {

namespace {

std::function<void(QAccessibleEvent*)>& nextHandler()
{
    // The handler that events go on to once the filter lets them through; one for the whole
    // program, set by dropUnseenAccessibilityChanges().
    static std::function<void(QAccessibleEvent*)> next;
    return next;
}

// Declared ahead because toBridge() reinstalls it.
void filterEvent(QAccessibleEvent* event);

// The bridge's own handling: Qt gives an event to the platform's bridge
// when no handler is installed.
void toBridge(QAccessibleEvent* event)
{
    // Removing the handler for the length of the call makes Qt hand the event to the platform
    // bridge instead of back into filterEvent; putting it back afterwards keeps the filter in
    // place for the next event.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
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
    // Only these content changes are ever dropped; every other event type passes whatever its
    // object's state.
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
    // Only widgets are judged: an event on an object that is not a widget, or on a visible widget,
    // passes.
    const auto* widget = qobject_cast<const QWidget*>(event->object());
    return widget && !widget->isVisible();
}

void dropUnseenAccessibilityChanges(std::function<void(QAccessibleEvent*)> next)
{
    // An explicit next wins; otherwise the handler installed before becomes next, unless it is
    // this filter itself (a repeat call), which would send events round in a loop; with neither,
    // and no next kept from an earlier call, events go to the bridge.
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(filterEvent);
    if (next)
        nextHandler() = std::move(next);
    else if (before && before != filterEvent)
        nextHandler() = before;
    else if (!nextHandler())
        nextHandler() = toBridge;
}

}  // namespace platform
