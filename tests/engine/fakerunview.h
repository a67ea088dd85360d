/*
 * Implements RunView in memory so engine tests can drive a block transfer run without a window.
 * Getters return public fields that a test sets before the run, and each display call stores what
 * it was given so the test can read the outcome afterwards. Status panels keep the latest text,
 * and panelHistory keeps every text in order. The two callbacks let a test step in when the run
 * calls processEvents or eBaneChange.
 */
#pragma once
// A window stand-in for the block transfer run that records everything the
// run shows.
#include <QStringList>
#include <array>
#include <functional>

#include "engine/transferrun.h"

struct FakeRunView : RunView {
    // Slots are indexed by ConfigField's numeric value through idx.
    std::array<QString, 4> fields{QStringLiteral("32"), QStringLiteral("512"), QStringLiteral("1024"),
                                  QStringLiteral("16")};  // AntFiler, AntBlokk, Blokk, Repeat
    bool read = true, log = true, vis = false;
    QString drive = QStringLiteral("/  [/dev/test]");
    std::array<QString, 4> panels;
    std::array<QStringList, 4> panelHistory;
    QStringList logLines;
    SpeedBar bar;
    // Stays -2 until the run calls showIoStatus.
    int ioCode = -2;
    bool ioFailed = false;
    QString ioLabel;
    int pauses = 0;
    std::function<void()> onEvents;  // runs inside the message processing
    std::function<void()> onTarget;  // eBaneChange

    static std::size_t idx(ConfigField f) { return static_cast<std::size_t>(f); }
    QString fieldText(ConfigField f) const override { return fields[idx(f)]; }
    void setFieldText(ConfigField f, const QString& t) override { fields[idx(f)] = t; }
    bool okLes() const override { return read; }
    bool logg() const override { return log; }
    bool visBytes() const override { return vis; }
    QString driveBoxText() const override { return drive; }
    void setStatusPanel(int p, const QString& t) override
    {
        // p must be 0 to 3; the history keeps repeated texts too, so a test can count how often a
        // panel was set.
        panels[static_cast<std::size_t>(p)] = t;
        panelHistory[static_cast<std::size_t>(p)] << t;
    }
    QString statusPanel(int p) const override { return panels[static_cast<std::size_t>(p)]; }
    void repaintStatus() override {}
    void processEvents() override { if (onEvents) onEvents(); }
    void appendLog(const QString& l) override { logLines << l; }
    void eBaneChange() override { if (onTarget) onTarget(); }
    void pauseCorrection() override { ++pauses; }
    void showSpeedBar(const SpeedBar& b) override { bar = b; }
    void showIoStatus(int code, bool failed, const QString& label) override
    {
        ioCode = code;
        ioFailed = failed;
        ioLabel = label;
    }
    // Routed through setStatusPanel, so a count also lands in panelHistory as decimal text.
    void showByteCount(int panel, int64_t count) override { setStatusPanel(panel, QString::number(count)); }
};
