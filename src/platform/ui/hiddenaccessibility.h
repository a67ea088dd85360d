// SPDX-License-Identifier: MIT
#pragma once
// A screen reader is told when a text it can see changes, not when one on
// a page it cannot see does: during a run the figures on the tabs that are
// not in front change with every result, and each change would otherwise
// cost a signal on the accessibility bus to every screen reader listening.
// A reader asks for a widget's text when the widget comes into view, so
// nothing it reads is stale.
#include <functional>

class QAccessibleEvent;

namespace platform {

// True for an event that says only that the content of a widget (its name,
// description, value or text) changed while the widget is not in view:
// it or a parent is hidden. Showing, hiding, focus and state changes are
// always passed on.
bool isUnseenContentChange(const QAccessibleEvent* event);

// Installs a handler for the application's accessibility events that drops
// the unseen content changes and passes every other event on to `next`; by
// default to the handler installed before it or, without one, to the
// platform's accessibility bridge. Calling it again keeps one filter.
void dropUnseenAccessibilityChanges(std::function<void(QAccessibleEvent*)> next = {});

}  // namespace platform
