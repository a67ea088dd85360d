// SPDX-License-Identifier: MIT
#include "platform/messages.h"

#include <cstdio>

namespace platform {

namespace {
QString& titleStore()
{
    // Empty until setApplicationTitle() is called; until then a message without a caption goes out
    // as bare text.
    static QString t;
    return t;
}

const MessageSink kStandardError;
const MessageSink* gSystem = &kStandardError;
// A test's sink, checked before the system's; keeping it apart from gSystem lets a test remove its
// sink without losing the message box the window installed.
const MessageSink* gSink = nullptr;
}  // namespace

void setApplicationTitle(const QString& title) { titleStore() = title; }
QString applicationTitle() { return titleStore(); }

void showMessage(const QString& text, const QString& caption, MessageParent parent)
{
    // An empty caption takes the title as it stands at the time of the call.
    messageSink().show(caption.isEmpty() ? applicationTitle() : caption, text, parent);
}

void MessageSink::show(const QString& caption, const QString& text, MessageParent) const
{
    const QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    // Converted to the local 8-bit encoding and flushed at once, so the line is written before
    // this call returns.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The test sink wins whenever one is installed; gSystem is never null.
const MessageSink& messageSink() { return gSink ? *gSink : *gSystem; }
void setMessageSink(const MessageSink* s) { gSink = s; }
void setSystemMessageSink(const MessageSink* s) { gSystem = s ? s : &kStandardError; }

QString invalidIntegerText(const QString& text)
{
    return QStringLiteral("'%1' er ikke et gyldig heltall.").arg(text);
}

}  // namespace platform
