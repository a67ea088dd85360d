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
#include "benchmarks/mainhost.h"

namespace testsupport {

// What the fake host shows and answers, apart from the engine state; a
// test starts afresh with FakeHost::clear().
struct FakeHostRecord {
    // Stands in for the main window: it answers MainHost's questions from the plain members of
    // FakeHostRecord, counts or stores what the code under test asks it to show, and runs the
    // test's callbacks where the real window would do work. Run notifications add one text to
    // events when recordEvents is set. All of them except stepEnded then pass on to MainHost's own
    // handling. runExclusive holds a BusyGuard on its own engine state st while the test body
    // runs. clear() resets only the record part, so st keeps its state between tests.
    std::array<QString, 4> fields{QStringLiteral("32"), QStringLiteral("512"), QStringLiteral("1024"),
                                  QStringLiteral("16")};  // AntFiler, AntBlokk, Blokk, Repeat
    // okLes(), logg() and autoMinimise() return these three flags as they stand.
    bool read = true, logChecked = true, minimise = false;
    // amountIndex() returns it and setAmountIndex() overwrites it; it starts at -1.
    int item = -1;  // the amount list's selection
    QString target;
    QString drive = QStringLiteral("/  [/dev/test]");
    // The latest text of each status panel. Panel numbers index the array directly, so they must
    // lie in 0..3.
    std::array<QString, 4> panels;
    // Every text each panel was given, in order, including the decimal counts from showByteCount.
    std::array<QStringList, 4> panelHistory;
    QStringList log;
    std::vector<ResultRecord> records;  // the results of runFinished worth keeping
    // The run's events in order, one text each: "started 12", "round 1",
    // "begin Create 1", "end Create 1 0", "finished completed", …
    QStringList events;
    // Events are only recorded while this is true; it starts false, so a test that wants them must
    // set it after clear().
    bool recordEvents = false;
    SpeedBar bar;
    // Holds -2 until showIoStatus is called; each call overwrites all three values, so only the
    // last one is kept.
    int ioCode = -2;
    bool ioFailed = false;
    QString ioLabel;
    // Each counter goes up by one in the override of the same name, so a test can check how often
    // each was called.
    int runs = 0, pauses = 0, repaints = 0, flushes = 0, graphPaints = 0;
    int minimised = 0, restored = 0, blokktestShown = 0, monitorShown = 0;
    QWidget* window = nullptr;
    // An empty function is skipped, so a test sets only the hooks it needs.
    std::function<void()> onRun;     // the block transfer run of runOnce
    std::function<void()> onEvents;  // runs inside the message processing
    std::function<void()> onTarget;  // eBaneChange
};

class FakeHost : public MainHost, public FakeHostRecord {
public:
    // Kept outside FakeHostRecord, so clear() does not reset it.
    EngineState st;

    // The assignment goes through the base reference, so only the FakeHostRecord members are
    // replaced.
    void clear() { static_cast<FakeHostRecord&>(*this) = FakeHostRecord{}; }

    EngineState& state() override { return st; }
    QWidget* mainWindow() override { return window; }
    // The body runs only if the guard on st is acquired; otherwise the call returns false without
    // running it. After the body, one repaint is counted.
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

    // fields has four entries, so each ConfigField value must be 0..3.
    static std::size_t idx(ConfigField f) { return static_cast<std::size_t>(f); }
    QString fieldText(ConfigField f) const override { return fields[idx(f)]; }
    void setFieldText(ConfigField f, const QString& t) override { fields[idx(f)] = t; }
    bool okLes() const override { return read; }
    bool logg() const override { return logChecked; }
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
    // Reports false, so the code under test does not take the worker-thread path.
    bool stepsOnWorker() const override { return false; }
    void showPendingStatus() override {}
    void processEvents() override { if (onEvents) onEvents(); }

    void appendLog(const QString& line) override { log << line; }

    void runStarted(const RunPlan& plan) override
    {
        if (recordEvents)
            events << QStringLiteral("started %1").arg(plan.steps());
        MainHost::runStarted(plan);
    }
    void roundBegun(int32_t round) override
    {
        if (recordEvents)
            events << QStringLiteral("round %1").arg(round);
        MainHost::roundBegun(round);
    }
    void stepBegun(const RunStep& s) override
    {
        if (recordEvents)
            events << QStringLiteral("begin %1 %2").arg(kindName(s.kind)).arg(s.file);
        MainHost::stepBegun(s);
    }
    void stepEnded(const RunStep& s, int code) override
    {
        if (recordEvents)
            events << QStringLiteral("end %1 %2 %3").arg(kindName(s.kind)).arg(s.file).arg(code);
    }
    void runMeasured(const RunMeasure& m) override
    {
        if (recordEvents)
            events << QStringLiteral("measured %1 KB").arg(m.kb);
        MainHost::runMeasured(m);
    }
    void runFinished(const ResultRecord& r) override
    {
        // The base class handles the result before the event text and the kept copy are recorded.
        MainHost::runFinished(r);
        if (recordEvents)
            events << (r.completed ? QStringLiteral("finished completed")
                                   : r.failed() ? QStringLiteral("finished failed %1").arg(r.errorCode)
                                                : QStringLiteral("finished stopped"));
        if (r.worthKeeping())
            records.push_back(r);
    }
    static QString kindName(StepKind k)
    {
        // The table is indexed by the StepKind value, so its order must match the enum; a value
        // past the seventh entry is out of range.
        static const char* const names[] = {"Create", "Write", "Close", "Open", "Read", "CloseRead", "Delete"};
        return QString::fromLatin1(names[static_cast<int>(k)]);
    }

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
