// SPDX-License-Identifier: MIT
#pragma once
// The search-time test's walk: lists a folder tree recursively and counts
// every directory-search step, found or not. The path of the entry in
// progress goes to the last panel of the main window's status bar whenever
// that is painted.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class MainHost;

// State of one search run, shared by every level of the walk.
struct SearchRun {
    int32_t steps = 0;       // directory-search steps so far
    bool dateFlag = false;   // read the modification date of every non-folder
    bool attrFlag = false;   // read the attribute word of every non-folder
    bool stopFlag = false;   // stop once steps reach the limit
    int32_t limit = 0;
    MainHost* host = nullptr;  // the window whose status bar shows the walk
    // The walk runs on a worker while the window's thread keeps its event
    // loop: the host is then only given texts (setStatusPanel), which the
    // window's thread puts on screen once per frame.
    bool onWorker = false;
    // Set from the window's thread when the application quits under the
    // walk: it then ends after the entry in progress. The stop button has
    // no effect on this test.
    const std::atomic<bool>* quitting = nullptr;
    // The host's EngineState::CloseRequested (set by RunWalk): the window
    // closed, or a termination signal, ends the walk the same way.
    const std::atomic<bool>* closing = nullptr;

    // The bar is painted at most at the display's frame rate, with the
    // path of the entry in progress; the empty text that ends each folder
    // is always set. In coarse steady seconds of the program's clock.
    double nextPaint = 0;
};

// Lists `folder` (a link given here is followed; a link met inside the tree
// is never descended into) and walks its sub-folders, adding the steps to
// `run`. A folder that cannot be listed counts one step.
void WalkFolder(const QString& folder, SearchRun& run);

// Walks `folder` as the search test does. With a host that runs steps on a
// worker (the window), the walk runs there while this thread keeps its
// event loop and shows the walk's texts once a frame; the application
// quitting meanwhile ends the walk after the entry in progress. Otherwise
// it walks on this thread.
void RunWalk(const QString& folder, SearchRun& run);

// Test hook: called on the walk's thread before every readdir, with the
// folder being listed (a slow share can be played by waiting in it).
void setReaddirHook(std::function<void(const QString& folder)> hook);

// Parses a whole number the way the step limit field is read: optional
// blanks, an optional sign, decimal digits, within the signed 32-bit range.
bool parseWholeNumber(const QString& text, int32_t& value);

// Entry path shown while the walk runs: folder, a separator (none when the
// folder already ends in one), name.
QString joinPath(const QString& folder, const QString& name);
