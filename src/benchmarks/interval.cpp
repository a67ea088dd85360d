// SPDX-License-Identifier: MIT
#include "benchmarks/interval.h"

namespace {
constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kHourMs = 60000 * 60;
}  // namespace

// The int position is widened first, so 60 hours (216000000 ms) is computed in 64 bits; position 5
// in minutes gives 5 × 60000 = 300000 ms, and a unit outside the three cases leaves the switch and
// counts in hours.
qint64 Interval::intervalMs(int position, IntervalUnit unit)
{
    const qint64 pos = position;
    switch (unit) {
    case IntervalUnit::Second: return pos * kSecondMs;
    case IntervalUnit::Minute: return pos * kMinuteMs;
    case IntervalUnit::Hour: break;
    }
    return pos * kHourMs;
}

QString Interval::intervalText(int position, IntervalUnit unit)
{
    const QString name = unit == IntervalUnit::Minute   ? QStringLiteral(" minutt")
                         : unit == IntervalUnit::Second ? QStringLiteral(" sekund")
                                                        : QStringLiteral(" timer");
    return QString::number(position) + name;
}

void Interval::switchedOn()
{
    host_.showMonitorTab();
    host_.appendLog(QStringLiteral("Starter puls-test på ") + host_.targetText());
}

bool Interval::tick()
{
    // A tick that falls due while a test runs is skipped: no run, no sample.
    if (!host_.runExclusive([this] { host_.runOnce(); }))
        return false;
    MonitorState& g = st_.graph;
    auto& series = g.SeriesSamples[static_cast<std::size_t>(g.CurrentSeries)];
    // The samples shift down one place, dropping the oldest at index 0, and the new rate goes
    // last, so a series [a, b, …, z] becomes [b, …, z, LastRate].
    for (std::size_t i = 1; i < series.size(); ++i)
        series[i - 1] = series[i];
    series.back() = st_.LastRate;
    g.SeriesLastIndex[static_cast<std::size_t>(g.CurrentSeries)] = MonitorState::kSamples - 1;
    host_.repaintGraph();
    return true;
}

void Interval::preset()
{
    st_.LastTestId = kTestIntervalPreset;
    host_.setFieldText(ConfigField::AntFiler, QStringLiteral("1"));
    host_.setFieldText(ConfigField::AntBlokk, QStringLiteral("256"));
    host_.setFieldText(ConfigField::Blokk, QStringLiteral("4096"));
    host_.setFieldText(ConfigField::Repeat, QStringLiteral("1"));
}

bool Interval::pauseTooShort() const
{
    // The difference is scaled by 60 × 24 × 60 = 86400, so it is counted in days: 0.00002 of a day
    // is 1.728 s, which is under the two-second minimum.
    const long double pause = (st_.InnTid - st_.UtTid) * 60 * 24 * 60;
    return pause < kMinPauseSeconds;
}
