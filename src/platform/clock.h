// SPDX-License-Identifier: MIT
#pragma once
// Wall clock and steady clock behind one injectable interface, so tests can
// fix the time a measurement takes.
//
// Date-time values count days from 30 Dec 1899: the whole part is the day,
// the fraction the time of day (0.5 is noon), as the program's timing fields
// and log lines expect.
#include <QDateTime>

namespace platform {

using DateTime = long double;

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time now, as a day count.
    virtual DateTime now() const;
    // Seconds on a clock that never steps; only differences mean anything.
    virtual double steadySeconds() const;
    // The same clock read coarsely: behind by up to a few milliseconds, at
    // a fraction of the cost. For pacing work that runs per entry (paints
    // at the frame rate), never for what a test measures.
    virtual double coarseSteadySeconds() const;
    // The steady clock as read to split a measured span into its parts (a
    // run into its writes, reads and file operations: many reads per run).
    // The system's is steadySeconds(); a test clock can keep these reads
    // apart from the reads that bound the span.
    virtual double splitSeconds() const;
    // Called before a run starts splitting, outside the time it measures:
    // the system's clock settles there how it reads splits (the processor's
    // cycle counter, calibrated, where it has a steady one).
    virtual void prepareSplits() const;
};

// The clock in use; the system's unless a test installed its own.
const Clock& clock();
// Installs a clock (nullptr goes back to the system's). The caller keeps
// ownership and must outlive its use.
void setClock(const Clock* c);

DateTime toDateTime(const QDateTime& dt);
QDateTime fromDateTime(DateTime value);
// The fraction of the day, 0 <= t < 1.
DateTime timeOfDay(DateTime value);

}  // namespace platform
