// SPDX-License-Identifier: MIT
#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C in a terminal) end the
// program the normal way, through the window's closing and the shutdown
// that saves settings and log, instead of dropping them.
#include <QString>
#include <functional>

namespace platform {
// Catches the signals from now on; a signal caught before a handler is set
// is kept for it. Needs nothing else to exist: call it first in main.
// Calling it again puts the handlers back in place.
void catchTerminationSignals();
// `onQuit` runs on the main thread for a signal caught, also for one caught
// before this call. A later call replaces the handler. Needs the
// application object. Also catches the signals when not done yet.
void quitOnTerminationSignals(std::function<void()> onQuit);
// True once one of the signals has been caught.
bool terminationRequested();
// The signal caught last (SIGTERM, SIGINT, SIGHUP), 0 for none.
int terminationSignal();

// A descriptor that turns readable once one of the signals has been caught
// and stays so, for a wait that must also wake for a stop (poll() it for
// POLLIN, never read it); -1 when catchTerminationSignals() has not run
// or could not make it.
int terminationFd();
// Waits until the wall clock shows `msSinceEpoch` (milliseconds since
// 1970 UTC), following the clock when it is set meanwhile, or until one
// of the signals is caught, whichever comes first. A signal caught before
// the call, or while the wait begins, ends it too: true when the time
// came, false for a signal.
bool waitForWallClock(qint64 msSinceEpoch);

// While it lives, a step that may never return (a share that stopped
// answering) is in progress: a termination signal that comes after an
// earlier one then ends the program at once, with 128 + its number, after
// writing to standard error that it did so and `note` (what the step may
// leave behind, as text for the user; may be empty). Outside such a scope
// a second signal is handled like the first. Scopes may nest; the inner
// one's note counts until it ends.
class ForcedQuitScope {
public:
    explicit ForcedQuitScope(const QString& note);
    ~ForcedQuitScope();
    ForcedQuitScope(const ForcedQuitScope&) = delete;
    ForcedQuitScope& operator=(const ForcedQuitScope&) = delete;

private:
    int previous_;
};

// closeModalDialogs(), which the window's handler calls, is in
// platform/modaldialogs.h.
}  // namespace platform
