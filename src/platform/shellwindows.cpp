// SPDX-License-Identifier: MIT
#include "platform/shellwindows.h"

namespace platform {

namespace {
// A function-local static gives one flag for the whole process. It starts false.
bool& screenSaverFlag()
{
    static bool running = false;
    return running;
}
}  // namespace

// Every lookup gives 0, so the show and enable calls always receive window 0 and do nothing.
ShellWindow findShellWindow(const QString&) { return 0; }

ShellWindow findShellChild(ShellWindow, const QString&) { return 0; }

ShellWindow firstShellChild(ShellWindow) { return 0; }

void showShellWindow(ShellWindow, bool) {}

void enableShellWindow(ShellWindow, bool) {}

void setScreenSaverRunning(bool running) { screenSaverFlag() = running; }

bool screenSaverRunning() { return screenSaverFlag(); }

}  // namespace platform
