// SPDX-License-Identifier: MIT
#pragma once
#include <vector>
// A main window stand-in for the engine and the tests on the tabs: it keeps
// its own engine state, answers the fields and check boxes from plain
// members and records everything the code under test shows.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "engine/enginestate.h"
#include "engine/mainhost.h"

namespace testsupport {

// What the fake host shows and answers, apart from the engine state; a
// test starts afresh with FakeHost::clear().
struct FakeHostRecord {
    std::array<QString, 4> fields{QStringLiteral("32"), QStringLiteral("512"), QStringLiteral("1024"),
                                  QStringLiteral("16")};  // AntFiler, AntBlokk, Blokk, Repeat
    bool read = true, logChecked = true, vis = false, minimise = false;
    int item = -1;  // the amount list's selection
    QString target;
    QString drive = QStringLiteral("/  [/dev/test]");
    std::array<QString, 4> panels;
    std::array<QStringList, 4> panelHistory;
    QStringList log;
    std::vector<ResultRecord> records;  // what recordRun was given
    SpeedBar bar;
    int ioCode = -2;
    bool ioFailed = false;
    QString ioLabel;
    int runs = 0, pauses = 0, repaints = 0, flushes = 0, graphPaints = 0;
    int minimised = 0, restored = 0, blokktestShown = 0, monitorShown = 0;
    QWidget* window = nullptr;
    std::function<void()> onRun;     // the block transfer run of runOnce
    std::function<void()> onEvents;  // runs inside the message processing
    std::function<void()> onTarget;  // eBaneChange
};

class FakeHost : public MainHost, public FakeHostRecord {
public:
    EngineState st;

    void clear() { static_cast<FakeHostRecord&>(*this) = FakeHostRecord{}; }

    EngineState& state() override { return st; }
    QWidget* mainWindow() override { return window; }
    bool runExclusive(const std::function<void()>& test) override
    {
        BusyGuard guard(st);
        if (!guard.acquired())
            return false;
        test();
        repaintStatus();
        return true;
    }
    void runOnce() override
    {
        ++runs;
        if (onRun)
            onRun();
    }

    QString targetText() const override { return target; }
    QString driveBoxText() const override { return drive; }
    void eBaneChange() override { if (onTarget) onTarget(); }

    static std::size_t idx(ConfigField f) { return static_cast<std::size_t>(f); }
    QString fieldText(ConfigField f) const override { return fields[idx(f)]; }
    void setFieldText(ConfigField f, const QString& t) override { fields[idx(f)] = t; }
    bool okLes() const override { return read; }
    bool logg() const override { return logChecked; }
    bool visBytes() const override { return vis; }
    bool autoMinimise() const override { return minimise; }
    int amountIndex() const override { return item; }
    void setAmountIndex(int index) override { item = index; }

    void setStatusPanel(int p, const QString& t) override
    {
        panels[static_cast<std::size_t>(p)] = t;
        panelHistory[static_cast<std::size_t>(p)] << t;
    }
    QString statusPanel(int p) const override { return panels[static_cast<std::size_t>(p)]; }
    void showByteCount(int panel, int64_t count) override { setStatusPanel(panel, QString::number(count)); }
    void repaintStatus() override { ++repaints; }
    void flushStatus() override { ++flushes; }
    bool stepsOnWorker() const override { return false; }
    void showPendingStatus() override {}
    void processEvents() override { if (onEvents) onEvents(); }

    void appendLog(const QString& line) override { log << line; }
    void recordRun(const ResultRecord& r) override { records.push_back(r); }

    void pauseCorrection() override { ++pauses; }
    void showSpeedBar(const SpeedBar& b) override { bar = b; }
    void showIoStatus(int code, bool failed, const QString& label) override
    {
        ioCode = code;
        ioFailed = failed;
        ioLabel = label;
    }

    void minimiseApplication() override { ++minimised; }
    void restoreApplication() override { ++restored; }
    void showBlokktestTab() override { ++blokktestShown; }
    void showMonitorTab() override { ++monitorShown; }
    void repaintGraph() override { ++graphPaints; }
};

}  // namespace testsupport
