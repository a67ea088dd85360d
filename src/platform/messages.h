// SPDX-License-Identifier: MIT
#pragma once
// The platform's error messages (invalid whole number, I/O, file, printer):
// a message box captioned with the application title. Tests install a sink
// so that nothing waits for a click.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

using MessageSink = std::function<void(const QString& caption, const QString& text)>;

// The application title: the text of the taskbar button and the caption
// of the program's message boxes.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Shows `text` in a modal message box; the caption is the application
// title unless one is given.
void showMessage(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
void setMessageSink(MessageSink sink);

// "«text» er ikke et gyldig heltall." — the invalid whole number message.
QString invalidIntegerText(const QString& text);

}  // namespace platform
