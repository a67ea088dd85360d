// SPDX-License-Identifier: MIT
#pragma once
// What the tests on the tabs ask of the main window beyond what a transfer
// run asks (RunHost): the shared state, the exclusive run, the target as
// the user sees it, the status panels as set, the amount list and the
// window's chores (minimising, showing a tab, repainting the graph). The
// main window implements it, lynmaler-run without a window for the sweep,
// and the unit tests with a fake.
#include <QString>
#include <cstdint>
#include <functional>

#include "engine/enginestate.h"
#include "engine/runhost.h"

class QWidget;

class MainHost : public RunHost, public TestRunner {
public:
    virtual EngineState& state() = 0;
    // The main window (the system benchmark moves it about).
    virtual QWidget* mainWindow() = 0;

    // One block transfer run with the manual fields as they stand, inside a
    // test that runExclusive started.
    virtual void runOnce() = 0;

    // As the user sees it: the path box in UNC mode, else the drive box.
    virtual QString targetText() const = 0;
    virtual bool autoMinimise() const = 0;  // "Auto-minimer"
    // The selected item of the amount list, -1 for none.
    virtual int amountIndex() const = 0;
    virtual void setAmountIndex(int index) = 0;

    // The status bar's panel text as last set.
    virtual QString statusPanel(int panel) const = 0;
    // Paints every pending status text and count now.
    virtual void flushStatus() = 0;

    // The window and its tabs.
    virtual void minimiseApplication() = 0;
    virtual void restoreApplication() = 0;
    virtual void showBlokktestTab() = 0;
    virtual void showMonitorTab() = 0;
    // Paints the monitor graph now.
    virtual void repaintGraph() = 0;
};
