// SPDX-License-Identifier: MIT
#include "engine/runhost.h"

namespace {
QString num(int64_t v) { return QString::number(v); }
}  // namespace

QString roundText(int32_t round) { return QStringLiteral("Runde nr. ") + num(round); }

QString stallText(double seconds, const QString& step)
{
    return QStringLiteral("Venter på svar fra målet: %1 s (%2)").arg(static_cast<qint64>(seconds)).arg(step);
}

QString stepText(const RunStep& s)
{
    const QString of = num(s.file) + QStringLiteral(" av ") + num(s.files);
    switch (s.kind) {
    case StepKind::Create: return QStringLiteral("Oppretter fil ") + of;
    case StepKind::Write: return QStringLiteral("Skriver til fil ") + of + u'[' + num(s.blockBytes) + u']';
    case StepKind::Close:
    case StepKind::CloseRead: return QStringLiteral("Lukker fil ") + of;
    case StepKind::Open: return QStringLiteral("Opner fil ") + of + QStringLiteral(" for lesing ");
    case StepKind::Read: return QStringLiteral("Leser fra fil ") + of;
    case StepKind::Delete: return QStringLiteral("Sletter fil ") + of;
    }
    return {};
}
