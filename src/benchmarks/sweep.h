#pragma once
// The block-size sweep and its two eight-sweep variants: runs of one file
// in one round with block sizes 16 … 32768, whose rates fill a series of
// the monitor graph, leaving the fastest block size in the manual fields.
#include <QString>
#include <array>

#include "engine/enginestate.h"
#include "engine/transferrun.h"

// What the sweeps need of the main window.
class SweepView {
public:
    virtual ~SweepView() = default;
    virtual bool autoMinimise() const = 0;  // "Auto-minimer"
    virtual void minimiseApplication() = 0;
    virtual void restoreApplication() = 0;
    virtual void showBlokktestTab() = 0;
    virtual QString targetText() const = 0;
    virtual void appendLog(const QString& line) = 0;
    virtual void setFieldText(ConfigField f, const QString& text) = 0;
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual QString statusPanel(int panel) const = 0;
    virtual void flushStatus() = 0;
    // The selected item of the amount list, -1 for none.
    virtual int amountIndex() const = 0;
    virtual void setAmountIndex(int index) = 0;
    // One block transfer run with the manual fields as they stand.
    virtual void runOnce() = 0;
    virtual void repaintGraph() = 0;
};

class Sweeps {
public:
    static constexpr int kSteps = 12;          // 16, 32, … 32768
    static constexpr double kNoBestTime = 400.0;
    // Bytes each way per step for the items of the amount list (half the
    // total of writing plus reading that the item names).
    static constexpr std::array<int32_t, 8> kAmounts{524288, 1048576, 1572864, 2097152,
                                                     3145728, 4194304, 8388608, 16777216};

    Sweeps(EngineState& state, SweepView& view) : st_(state), view_(view) {}

    void OptimalKnappClick();    // "Blokktest"
    void FullBlokkKnappClick();  // "8 x blokktest"
    void MegaKnappClick();       // "Avansert test"

    // Bytes each way per step; kept from sweep to sweep while no item is chosen.
    int32_t SweepAmount = 1048576;

private:
    void sweep();

    EngineState& st_;
    SweepView& view_;
};
