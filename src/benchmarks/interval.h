// SPDX-License-Identifier: MIT
#pragma once
// The interval test: a block transfer run at a fixed interval, each rate
// shifted into the current series of the monitor graph as a moving window
// of 32 samples. The "Intervalltest" tab holds the controls and the timer
// and calls in here.
#include <QString>

#include "engine/enginestate.h"
#include "benchmarks/mainhost.h"

enum class IntervalUnit { Second, Minute, Hour };

class Interval {
public:
    static constexpr double kMinPauseSeconds = 2.0;

    Interval(EngineState& state, MainHost& host) : st_(state), host_(host) {}

    // Interval in milliseconds for a track bar position and unit.
    static qint64 intervalMs(int position, IntervalUnit unit);
    // The interval as the label under the track bar shows it ("5 minutt").
    static QString intervalText(int position, IntervalUnit unit);

    // The test has been switched on: the monitor comes to the front and the
    // log says where the runs go.
    void switchedOn();
    // One tick of the timer: a run, unless another test runs, whose rate
    // enters the graph. False when the tick was skipped.
    bool tick();
    // "STANDARD": the small run of one file of 256 blocks of 4096 bytes.
    void preset();
    // True when the pause since the last run ended was under two seconds.
    // Time of day only: a pause across midnight is negative and so counts as short.
    bool pauseTooShort() const;

private:
    EngineState& st_;
    MainHost& host_;
};
