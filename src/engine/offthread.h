// SPDX-License-Identifier: MIT
#pragma once
// Long blocking work that touches no widget runs on a worker thread while
// the window's thread keeps its event loop: the window repaints and
// answers, and the caller still gets control back only when the work is
// done.
#include <functional>

// How often `eachFrame` runs: ten times a second, as often as a person can
// read a changing text. Each call wakes the window's thread, which shares
// the processors with the work being measured.
constexpr int kEachFrameMs = 100;

// Runs `work` on a new thread and returns when it has ended. Meanwhile the
// calling thread runs a local event loop and calls `eachFrame` (when given)
// every kEachFrameMs and once after the work. `work` makes no call into
// the window. When the application quits under the loop, `onQuit` (when
// given) runs and the call waits for the work to end.
void runOffThread(const std::function<void()>& work, const std::function<void()>& eachFrame = {},
                  const std::function<void()>& onQuit = {});
