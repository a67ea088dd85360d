// SPDX-License-Identifier: MIT
#include "platform/clock.h"

#include "platform/cycleclock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

namespace {
// Splits come from the cycle counter once prepareSplits() has calibrated it.
CycleClock& splitCounter()
{
    static CycleClock counter;
    return counter;
}
// Its base reading is taken when the program starts, so that by the first
// run its rate can usually be found without waiting.
[[maybe_unused]] const CycleClock& kCounterAtStart = splitCounter();
const Clock kSystemClock;
const Clock* gClock = &kSystemClock;
const qint64 kEpochJulian = QDate(1899, 12, 30).toJulianDay();
}  // namespace

DateTime Clock::now() const { return toDateTime(QDateTime::currentDateTime()); }

double Clock::steadySeconds() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Clock::splitSeconds() const
{
    const CycleClock& counter = splitCounter();
    return counter.calibrated() ? counter.seconds() : steadySeconds();
}

void Clock::prepareSplits() const { splitCounter().calibrate(); }

double Clock::coarseSteadySeconds() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const Clock& clock() { return *gClock; }
void setClock(const Clock* c) { gClock = c ? c : &kSystemClock; }


DateTime toDateTime(const QDateTime& dt)
{
    const DateTime days = static_cast<DateTime>(dt.date().toJulianDay() - kEpochJulian);
    return days + static_cast<DateTime>(dt.time().msecsSinceStartOfDay()) / 86400000.0L;
}

QDateTime fromDateTime(DateTime value)
{
    const DateTime whole = std::floor(value);
    const auto ms = static_cast<int>(std::llround((value - whole) * 86400000.0L));
    const QDate date = QDate::fromJulianDay(kEpochJulian + static_cast<qint64>(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

DateTime timeOfDay(DateTime value) { return value - std::floor(value); }

}  // namespace platform
