// SPDX-License-Identifier: MIT
#pragma once
// The platform's error messages (invalid whole number, I/O, file, printer):
// in the window a message box captioned with the application title, without
// one (lynmaler-run) a line on standard error. The window's start-up
// installs the message box (platform/guiservices.h). Tests install a sink
// of their own so that nothing waits for a click.
#include <QString>

class QWidget;

namespace platform {

// The window a message box goes over (none: the active window). The core
// only hands it on; it never looks at the window.
struct MessageParent {
    // Not explicit: callers pass the window itself.
    MessageParent(QWidget* w = nullptr) : widget(w) {}
    QWidget* widget;
};

// Where the messages go.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the message. This one writes "caption: text" as a line on
    // standard error; the window's sink shows a modal warning box over
    // `parent` (the active window when null).
    virtual void show(const QString& caption, const QString& text, MessageParent parent) const;
};

// The application title: the text of the taskbar button and the caption
// of the program's message boxes.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Shows `text` in a modal message box (through the sink in use); the
// caption is the application title unless one is given.
void showMessage(const QString& text, const QString& caption = {}, MessageParent parent = {});

// The sink in use; the system's unless a test installed its own.
const MessageSink& messageSink();
// Installs a sink (nullptr goes back to the system's). The caller keeps
// ownership and must outlive its use.
void setMessageSink(const MessageSink* s);
// The system's sink: standard error unless the window's start-up installed
// the message box (nullptr goes back to standard error). The caller keeps
// ownership and must outlive its use.
void setSystemMessageSink(const MessageSink* s);

// "«text» er ikke et gyldig heltall." — the invalid whole number message.
QString invalidIntegerText(const QString& text);

}  // namespace platform
