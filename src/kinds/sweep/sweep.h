// SPDX-License-Identifier: MIT
#pragma once
// The block-size sweep and its two eight-sweep variants: runs of one file
// in one round with block sizes 16 … 32768, whose rates fill a series of
// the monitor graph, leaving the fastest block size in the manual fields.
#include <QString>
#include <array>

#include "engine/enginestate.h"
#include "benchmarks/mainhost.h"

class Sweeps {
public:
    static constexpr int kSteps = 12;          // 16, 32, … 32768
    static constexpr double kNoBestTime = 400.0;
    // Bytes each way per step for the items of the amount list (half the
    // total of writing plus reading that the item names).
    static constexpr std::array<int32_t, 8> kAmounts{524288, 1048576, 1572864, 2097152,
                                                     3145728, 4194304, 8388608, 16777216};

    Sweeps(EngineState& state, MainHost& host) : st_(state), host_(host) {}

    void OptimalKnappClick();    // "Blokktest"
    void FullBlokkKnappClick();  // "8 x blokktest"
    void MegaKnappClick();       // "Avansert test"

    // Bytes each way per step; kept from sweep to sweep while no item is chosen.
    int32_t SweepAmount = 1048576;

private:
    void sweep();

    EngineState& st_;
    MainHost& host_;
};
