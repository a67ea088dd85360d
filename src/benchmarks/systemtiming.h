// SPDX-License-Identifier: MIT
#pragma once
// Timing of the search-time, system and printer tests: the start is the
// wall clock's date-time, the elapsed span comes from the steady clock so
// that a clock step cannot give a negative or wild figure.
#include "platform/clock.h"

class ElapsedSpan {
public:
    ElapsedSpan() : start_(platform::clock().now()), steady_(platform::clock().steadySeconds()) {}
    platform::DateTime start() const { return start_; }
    // Days since the start.
    platform::DateTime elapsedDays() const
    {
        const double s = platform::clock().steadySeconds() - steady_;
        return static_cast<platform::DateTime>(s > 0 ? s : 0) / 86400.0L;
    }

private:
    platform::DateTime start_;
    double steady_;
};

#include "platform/waitcursor.h"

using BusyCursor = platform::WaitCursor;
