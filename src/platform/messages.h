// SPDX-License-Identifier: MIT
#pragma once
// The platform's error messages (invalid whole number, I/O, file, printer):
// a message box captioned with the application title. Tests install a sink
// of their own so that nothing waits for a click.
#include <QString>

class QWidget;

namespace platform {

// Where the messages go.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A modal warning box over `parent` (the active window when null).
    virtual void show(const QString& caption, const QString& text, QWidget* parent) const;
};

// The application title: the text of the taskbar button and the caption
// of the program's message boxes.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Shows `text` in a modal message box; the caption is the application
// title unless one is given.
void showMessage(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);

// The sink in use; the message box unless a test installed its own.
const MessageSink& messageSink();
// Installs a sink (nullptr goes back to the message box). The caller keeps
// ownership and must outlive its use.
void setMessageSink(const MessageSink* s);

// "«text» er ikke et gyldig heltall." — the invalid whole number message.
QString invalidIntegerText(const QString& text);

}  // namespace platform
