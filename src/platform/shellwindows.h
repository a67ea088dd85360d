// SPDX-License-Identifier: MIT
#pragma once
// The Windows shell's own windows (taskbar, start button, tray toolbar,
// desktop icons) and the "screen saver running" system parameter. None of
// these windows exists on this desktop: a lookup finds nothing, so the
// show, hide, enable and disable requests on what it finds change nothing.
#include <QString>
#include <cstdint>

namespace platform {

// A window found by its class; 0 means none.
using ShellWindow = std::uintptr_t;

ShellWindow findShellWindow(const QString& className);
// The first child of `parent` with the class, 0 when there is none.
ShellWindow findShellChild(ShellWindow parent, const QString& className);
// The first child of any class.
ShellWindow firstShellChild(ShellWindow parent);

// Each does nothing for window 0.
void showShellWindow(ShellWindow window, bool show);  // showing does not activate
void enableShellWindow(ShellWindow window, bool enable);

// The system parameter that marks a screen saver as running (which is what
// keeps the system keys away). Kept for the process only; nothing else on
// this desktop reads it.
void setScreenSaverRunning(bool running);
bool screenSaverRunning();

}  // namespace platform
