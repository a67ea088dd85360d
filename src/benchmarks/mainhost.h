// SPDX-License-Identifier: MIT
#pragma once
// What the tests on the tabs ask of the main window beyond what a transfer
// run tells its host (RunHost): the shared state, the exclusive run, the
// manual fields, the target as the user sees it, the status panels, the
// log memo, the amount list and the window's chores (minimising, showing a
// tab, repainting the graph). The main window implements it, lynmaler-run
// without a window for the sweep, and the unit tests with a fake.
//
// It also turns the transfer run's events into what the window shows: the
// status texts, the speed bar, the result line and the error lines of the
// log memo, and the error display. A host that overrides an event handler
// calls this one too.
#include <QString>
#include <cstdint>
#include <functional>

#include "benchmarks/speedbar.h"
#include "engine/enginestate.h"
#include "engine/runhost.h"

class QWidget;

// The four manual fields that hold the test configuration.
enum class ConfigField { AntFiler, AntBlokk, Blokk, Repeat };

class MainHost;
// MainHost::prepareRun for a run of the engine state `st`.
RunPlan prepareTransferRun(MainHost& host, EngineState& st);

class MainHost : public RunHost, public TestRunner {
public:
    virtual EngineState& state() = 0;
    // The main window (the system benchmark moves it about).
    virtual QWidget* mainWindow() = 0;

    // One block transfer run with the manual fields as they stand, inside a
    // test that runExclusive started.
    virtual void runOnce() = 0;

    // Target selection from the controls as they stand (sets TestTarget).
    virtual void eBaneChange() = 0;
    // Sets InnTid and, for the interval test, stretches a too short pause.
    virtual void pauseCorrection() = 0;
    virtual QString fieldText(ConfigField f) const = 0;
    // Sets a manual field; a text that changes raises its change handler.
    virtual void setFieldText(ConfigField f, const QString& text) = 0;
    virtual bool logg() const = 0;  // "Logg testresultat"
    // The drive box's text, for the result line and the error line of the log.
    virtual QString driveBoxText() const = 0;
    // The folder the drive box's text stands for (its mount point); empty
    // when the host has no drive box: the text then stands for the mount
    // the folder is on.
    virtual QString driveBoxFolder() const { return {}; }

    // As the user sees it: the path box in UNC mode, else the drive box.
    virtual QString targetText() const = 0;
    virtual bool autoMinimise() const = 0;  // "Auto-minimer"
    // The selected item of the amount list, -1 for none.
    virtual int amountIndex() const = 0;
    virtual void setAmountIndex(int index) = 0;

    // The status bar, panels 0 to 3, and the panel's text as last set.
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual QString statusPanel(int panel) const = 0;
    // Paints every pending status text and count now.
    virtual void flushStatus() = 0;
    // Appends one line to the log memo of the "Logg" tab.
    virtual void appendLog(const QString& line) = 0;
    // Sizes the speed bar's shapes.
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

    // The preparation of a block transfer run, in its order: no stop asked,
    // the target from its controls, the pause correction, no error, and
    // the four manual fields read one at a time, each written back as the
    // value the run uses (a text that is not a whole number gives its
    // default; at most 1024 files, blocks of 1 to 65536 bytes). The plan
    // names the target by the drive box and takes "Les filer tilbake" and
    // the next run's options as they stand.
    RunPlan prepareRun() { return prepareTransferRun(*this, state()); }

    // The speed bar as last shown.
    const SpeedBar& speedBar() const { return speedBar_; }

    // RunHost: what the run's events show.
    void folderNotLocked(const QString& text) override;
    void runStarted(const RunPlan& plan) override;
    void roundBegun(int32_t round) override;
    void stepBegun(const RunStep& step) override;
    void runMeasured(const RunMeasure& m) override;
    void runFinished(const ResultRecord& result) override;

private:
    SpeedBar speedBar_;
};
