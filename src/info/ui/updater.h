// SPDX-License-Identifier: MIT
#pragma once
// Hand-over to the separate updater program and the program's shortcut on
// the user's desktop.
#include <QString>
#include <functional>

#include "common/hs_reg.h"  // DesktopFolder()

// Name of the updater program, looked for in the "bin" folder and beside
// the running program.
inline constexpr char kUpdaterFileName[] = "oppdater";

// Starts the updater with the full path of the running program as its
// parameter text and its own folder as working folder, then ends the
// program through the quit handler, whether or not the updater could be
// started. Where no updater is installed (a program from a package), the
// user is told that updates come through the package system and the
// program keeps running.
void StartOnlineUpdate();
// What the user is told then.
QString updatesThroughPackagesText();

// Called by StartOnlineUpdate to end the program. The main window installs
// one that stops the message loop without its own closing (no saving of
// path box and placement); main() then runs ApplicationShutdown(). Without
// one, the message loop is told to exit. An empty function restores that.
void SetOnlineUpdateQuitHandler(std::function<void()> handler);

// DesktopFolder + the program's file name + ".URL"
QString DesktopShortcutPath();

// Writes section "InternetShortcut" with "URL", "IconIndex" and "IconFile"
// into the shortcut file, keeping whatever else the file holds. When the
// file cannot be written, the user gets a message naming it and no
// shortcut is made. Returns whether the shortcut was written.
bool CreateDesktopShortcut();
