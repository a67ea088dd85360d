// SPDX-License-Identifier: MIT
#include "common/ui/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "common/hs_reg.h"

namespace {

QSize primaryScreenSize()
{
    const SettingsStore& s = settingsStore();
    if (s.screenSizeOverride)
        return *s.screenSizeOverride;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {};
}

}  // namespace

void SaveWindowPlacement(QWidget* window, const QString& name, const QString& extra)
{
    UserFileScope user;
    SectionScope scope(QStringLiteral("VINDU-") + name);
    const QRect outer = window ? window->frameGeometry() : QRect();
    WriteBool(QStringLiteral("Maximized"), window && window->isMaximized());
    WriteInteger(QStringLiteral("Left"), outer.x());
    WriteInteger(QStringLiteral("Top"), outer.y());
    WriteInteger(QStringLiteral("Height"), outer.height());
    WriteInteger(QStringLiteral("Width"), outer.width());
    WriteString(QStringLiteral("Diverse"), extra);
}

QString LoadWindowPlacement(QWidget* window, const QString& name, const QString& option)
{
    UserFileScope user;
    SectionScope scope(QStringLiteral("VINDU-") + name);
    if (window) {
        const QSize screen = primaryScreenSize();
        const QRect outer = window->frameGeometry();
        const QSize frame = outer.size() - window->size();  // frame around the client area
        int left = ReadInteger(QStringLiteral("Left"));
        if (left > screen.width())
            left = screen.width() - outer.width();
        int top = ReadInteger(QStringLiteral("Top"));
        if (top > screen.height())
            top = screen.height() - outer.height();
        if (option != QLatin1String("OnlyPos")) {
            const int height = ReadInteger(QStringLiteral("Height"));
            if (height > 0)
                window->resize(window->width(), qMax(0, height - frame.height()));
            const int width = ReadInteger(QStringLiteral("Width"));
            if (width > 0)
                window->resize(qMax(0, width - frame.width()), window->height());
        }
        // Left and Top are where the frame goes. A window the window
        // manager has not decorated yet has no frame to measure, and a
        // plain move would put the client area there, so the window would
        // creep up by the frame on every start; the platform window is told
        // the frame position instead and the window manager places it.
        // The size is set first: a later resize would place the client
        // area at the position again.
        PlaceFrame(window, QPoint(left, top));
        if (ReadBool(QStringLiteral("Maximized")))
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    return ReadString(QStringLiteral("Diverse"));
}

void PlaceFrame(QWidget* window, const QPoint& framePosition)
{
    // The widget keeps the position for what it reports; the platform
    // window is told that it is the frame's.
    window->move(framePosition);
    if (QWindow* handle = window->windowHandle())
        handle->setFramePosition(framePosition);
}
