// SPDX-License-Identifier: MIT
#include "platform/ui/guiservices.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>

namespace platform {

void MessageBoxSink::show(const QString& caption, const QString& text, MessageParent parent) const
{
    // When the parent is null, the active window is used instead. If that is null too, the box has
    // no parent.
    QMessageBox::warning(parent.widget ? parent.widget : QApplication::activeWindow(), caption, text);
}

bool WaitCursorIndicator::begin() const
{
    // A console application object cannot have a cursor. Returning false tells the caller that
    // nothing was set.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return true;
}

void WaitCursorIndicator::end() const { QGuiApplication::restoreOverrideCursor(); }

void installGuiServices()
{
    // The static objects live until the program exits, so the pointers given to the setters stay
    // valid. A second call installs the same two objects again.
    static const MessageBoxSink messageBox;
    static const WaitCursorIndicator waitCursor;
    setSystemMessageSink(&messageBox);
    setBusyIndicator(&waitCursor);
}

}  // namespace platform
