// SPDX-License-Identifier: MIT
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
QString& titleStore()
{
    static QString t;
    return t;
}

const MessageSink kMessageBox;
const MessageSink* gSink = &kMessageBox;
}  // namespace

void setApplicationTitle(const QString& title) { titleStore() = title; }
QString applicationTitle() { return titleStore(); }

void showMessage(const QString& text, const QString& caption, QWidget* parent)
{
    messageSink().show(caption.isEmpty() ? applicationTitle() : caption, text, parent);
}

void MessageSink::show(const QString& caption, const QString& text, QWidget* parent) const
{
    QMessageBox::warning(parent ? parent : QApplication::activeWindow(), caption, text);
}

const MessageSink& messageSink() { return *gSink; }
void setMessageSink(const MessageSink* s) { gSink = s ? s : &kMessageBox; }

QString invalidIntegerText(const QString& text)
{
    return QStringLiteral("'%1' er ikke et gyldig heltall.").arg(text);
}

}  // namespace platform
