#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C in a terminal) end the
// program the normal way, through the window's closing and the shutdown
// that saves settings and log, instead of dropping them.
#include <functional>

namespace platform {
// `onQuit` runs on the GUI thread when one of the signals arrives. Call once,
// after the application object exists.
void quitOnTerminationSignals(std::function<void()> onQuit);
}  // namespace platform
