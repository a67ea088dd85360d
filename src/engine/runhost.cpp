// SPDX-License-Identifier: MIT
#include "engine/runhost.h"

#include <cmath>

#include "platform/codepage.h"
#include "platform/regional.h"

namespace {
QString num(int64_t v) { return QString::number(v); }
constexpr int kResultLineMax = 255;
}  // namespace

QString rateText(long double rate)
{
    // llround rounds half away from zero (2.5 becomes 3, -2.5 becomes -3). Width 20 pads on the
    // left with spaces.
    return QStringLiteral("%1").arg(static_cast<qlonglong>(std::llround(rate)), 20);
}

QString transferredText(const RunMeasure& m)
{
    const QString text = rateText(m.rate);
    // Above 1024 KB the amount is shown in whole MB, truncated: 1536 KB shows as "1 MB". Exactly
    // 1024 KB stays "1024 KB".
    if (m.kb > 1024)
        return num(m.kb / 1024) + QStringLiteral(" MB overført, ") + text + QStringLiteral(" KB sec");
    return num(m.kb) + QStringLiteral(" KB overført, ") + text + QStringLiteral(" KB sec");
}

QString resultLine(const RunMeasure& m, const QString& files, const QString& rounds, const QString& blockBytes,
                   const QString& blocks)
{
    const QString two = QStringLiteral("  ");
    // Fields are separated by two spaces, and the target name follows after one. The amount is
    // always in whole MB, so 1000 KB shows as 0.
    const QString line = platform::shortDateText(m.starttid) + two + platform::longTimeText(m.starttid) + two
                         + platform::longTimeText(m.stopptid) + two + platform::longTimeText(m.sumtid) + two
                         + num(m.kb / 1024) + two + rateText(m.rate) + two + files + two + rounds + two
                         + blockBytes + two + blocks + QLatin1Char(' ') + m.target;
    // The text is converted to the 8-bit code page and limited to 255 characters.
    return platform::ansiText(line, kResultLineMax);
}

QString roundText(int32_t round) { return QStringLiteral("Runde nr. ") + num(round); }

QString stallText(double seconds, const QString& step)
{
    // Seconds are truncated toward zero: 12.9 s shows as 12.
    return QStringLiteral("Venter på svar fra målet: %1 s (%2)").arg(static_cast<qint64>(seconds)).arg(step);
}

QString stepText(const RunStep& s)
{
    // For example, file 3 of 32 gives "3 av 32".
    const QString of = num(s.file) + QStringLiteral(" av ") + num(s.files);
    switch (s.kind) {
    case StepKind::Create: return QStringLiteral("Oppretter fil ") + of;
    case StepKind::Write: return QStringLiteral("Skriver til fil ") + of + u'[' + num(s.blockBytes) + u']';
    case StepKind::Close:
    // Both closes, after writing and after reading, show the same text.
    case StepKind::CloseRead: return QStringLiteral("Lukker fil ") + of;
    case StepKind::Open: return QStringLiteral("Opner fil ") + of + QStringLiteral(" for lesing ");
    case StepKind::Read: return QStringLiteral("Leser fra fil ") + of;
    case StepKind::Delete: return QStringLiteral("Sletter fil ") + of;
    }
    // Reached only for a kind value outside the listed ones, giving an empty text.
    return {};
}
