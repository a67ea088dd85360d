// SPDX-License-Identifier: MIT
#pragma once
// The window's side of the platform services the core only asks for: the
// message box behind platform::showMessage and the wait cursor behind
// platform::WaitCursor. Without them (lynmaler-run) messages go to standard
// error and the busy indicator shows nothing.
#include "platform/messages.h"
#include "platform/waitcursor.h"

namespace platform {

// A modal warning box over the parent (the active window when null).
class MessageBoxSink : public MessageSink {
public:
    void show(const QString& caption, const QString& text, MessageParent parent) const override;
};

// The wait cursor as the application's override cursor, when the
// application object is a GUI one.
class WaitCursorIndicator : public BusyIndicator {
public:
    bool begin() const override;
    void end() const override;
};

// Makes the message box the system's message sink and the wait cursor the
// busy indicator. The window's start-up calls it once the application
// object exists; calling it again changes nothing.
void installGuiServices();

}  // namespace platform
