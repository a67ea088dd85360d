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

MessageSink& sink()
{
    static MessageSink s;
    return s;
}
}  // namespace

void setApplicationTitle(const QString& title) { titleStore() = title; }
QString applicationTitle() { return titleStore(); }

void showMessage(const QString& text, const QString& caption, QWidget* parent)
{
    const QString title = caption.isEmpty() ? applicationTitle() : caption;
    if (sink()) {
        sink()(title, text);
        return;
    }
    QMessageBox::warning(parent ? parent : QApplication::activeWindow(), title, text);
}

void setMessageSink(MessageSink s) { sink() = std::move(s); }

QString invalidIntegerText(const QString& text)
{
    return QStringLiteral("'%1' er ikke et gyldig heltall.").arg(text);
}

}  // namespace platform
