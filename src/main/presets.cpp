// SPDX-License-Identifier: MIT
#include "main/presets.h"

#include <QStringList>
#include <array>

namespace {

// Fields follow Preset's order: command name, alias, button object name, caption, log phrase, then
// files, blocks, block size and rounds. So "stor" runs 1 file of 512 blocks of 65536 bytes, 16
// times.
constexpr std::array<Preset, 5> kPresets{{
    {"tele", nullptr, "ISDNKnapp", "Tele / &ISDN", "Tele/ISDN test på ", 1, 256, 64, 16},
    {"sma", "små", "SmaaKnapp", "&Små blokker", "Test av små blokker på ", 1024, 256, 128, 16},
    {"medium", nullptr, "MediumKnapp", "&Medium blokk", "Test av medium blokker på ", 32, 256, 4096, 16},
    {"stor", nullptr, "StorKnapp", "Stor &blokk", "Test av store blokker på ", 1, 512, 65536, 16},
    {"standard", nullptr, "StardardTestKnapp", "STANDARD", "", 8, 1024, 4096, 16},
}};

}  // namespace

std::span<const Preset> presets() { return kPresets; }

const Preset* presetNamed(const QString& name)
{
    // All names and aliases differ, so at most one entry matches. "SMÅ" and "Sma" both find the
    // second entry.
    for (const Preset& p : kPresets) {
        if (name.compare(QString::fromUtf8(p.commandName), Qt::CaseInsensitive) == 0)
            return &p;
        if (p.commandAlias && name.compare(QString::fromUtf8(p.commandAlias), Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

QString presetCommandNames(const QString& separator)
{
    QStringList names;
    // Walks the table backwards, giving standard, stor, medium, sma, tele; aliases are not listed.
    for (auto p = kPresets.rbegin(); p != kPresets.rend(); ++p)
        names << QString::fromUtf8(p->commandName);
    return names.join(separator);
}
