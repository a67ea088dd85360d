// SPDX-License-Identifier: MIT
#pragma once
// The one interface through which the engine and the tests on the tabs
// talk to the main window: the shared state, the status bar, the log memo,
// the manual fields and check boxes, the target, the speed bar and error
// display, the tabs, the monitor graph and the exclusive run. The main
// window implements it; unit tests use a fake.
#include <QString>
#include <cstdint>
#include <functional>

#include "engine/enginestate.h"
#include "engine/resultrecord.h"

class QWidget;

// The four manual fields that hold the test configuration.
enum class ConfigField { AntFiler, AntBlokk, Blokk, Repeat };

// Widths and places of the speed bar and its marks, in pixels inside the
// speed bar panel. The marks keep what the last fast run gave them.
struct SpeedBar {
    int bar = 0;        // `Bar`: rate of the last completed run
    int bar10 = 20;     // `Bar10`: the "10 mbs" mark
    int bar100 = 80;    // `Bar100`: the "100 mbs" mark
    int areaLeft = 50;  // `BarArea`: range from MinRate to MaxRate
    int areaWidth = 0;
};

class MainHost {
public:
    virtual ~MainHost() = default;
    virtual EngineState& state() = 0;
    // The main window (the system benchmark moves it about).
    virtual QWidget* mainWindow() = 0;

    // The exclusive run.
    // Runs `test` as the one test in progress: nothing when another test
    // runs (false then). The main window also shows the texts the test left
    // and honours a close that came meanwhile once `test` has returned.
    virtual bool runExclusive(const std::function<void()>& test) = 0;
    // One block transfer run with the manual fields as they stand, inside a
    // test that runExclusive started.
    virtual void runOnce() = 0;

    // The target.
    // As the user sees it: the path box in UNC mode, else the drive box.
    virtual QString targetText() const = 0;
    virtual QString driveBoxText() const = 0;
    // Target selection from the controls as they stand.
    virtual void eBaneChange() = 0;

    // The manual fields and the check boxes.
    virtual QString fieldText(ConfigField f) const = 0;
    // Sets a manual field; a text that changes raises its change handler.
    virtual void setFieldText(ConfigField f, const QString& text) = 0;
    virtual bool okLes() const = 0;         // "Les filer tilbake"
    virtual bool logg() const = 0;          // "Logg testresultat"
    virtual bool visBytes() const = 0;      // "Vis all skriving og lesing", looked at after every block
    virtual bool autoMinimise() const = 0;  // "Auto-minimer"
    // The selected item of the amount list, -1 for none.
    virtual int amountIndex() const = 0;
    virtual void setAmountIndex(int index) = 0;

    // The status bar, panels 0 to 3.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual QString statusPanel(int panel) const = 0;
    // Shows a new count in panel 1 (written) or 2 (read) and paints it now.
    virtual void showByteCount(int panel, int64_t count) = 0;
    // Paints the status bar now (may be held back to the display's frame rate).
    virtual void repaintStatus() = 0;
    // Paints every pending status text and count now.
    virtual void flushStatus() = 0;
    // True when a run's file steps run on a worker thread while this thread
    // keeps its event loop. The worker then calls only setStatusPanel,
    // okLes, visBytes and showByteCount, which must be safe from any thread
    // and touch no widget; showPendingStatus() runs on this thread about
    // once per frame, and once after the steps, to put on screen what the
    // worker set.
    virtual bool stepsOnWorker() const = 0;
    virtual void showPendingStatus() = 0;
    virtual void processEvents() = 0;

    // Appends one line to the log memo of the "Logg" tab.
    virtual void appendLog(const QString& line) = 0;
    // Takes the record of a transfer run that completed or failed, after
    // its texts are shown: the "Detaljer" tab and the results history.
    virtual void recordRun(const ResultRecord& record) { (void)record; }

    // The "Blokktest" tab.
    // Sets InnTid and, for the interval test, stretches a too short pause.
    virtual void pauseCorrection() = 0;
    virtual void showSpeedBar(const SpeedBar& bar) = 0;
    // Selects the error text of `code` and, when `failed`, brings the
    // "Blokktest" tab to the front with the error box focused; sets the
    // status label to `label`.
    virtual void showIoStatus(int code, bool failed, const QString& label) = 0;

    // The window and its tabs.
    virtual void minimiseApplication() = 0;
    virtual void restoreApplication() = 0;
    virtual void showBlokktestTab() = 0;
    virtual void showMonitorTab() = 0;
    // Paints the monitor graph now.
    virtual void repaintGraph() = 0;
};
