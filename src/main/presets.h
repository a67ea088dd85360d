// SPDX-License-Identifier: MIT
#pragma once
// The five presets of a block transfer run: the buttons along the bottom of
// the "Manuell" tab and the names lynmaler-run takes after --preset. One
// table for both, in the order of the buttons.
#include <QString>
#include <cstdint>
#include <span>

struct Preset {
    const char* commandName;   // after --preset, compared without regard to case
    const char* commandAlias;  // a second spelling taken as well, or nullptr
    const char* buttonName;    // object name of its button
    const char* caption;       // the button's caption (UTF-8), "&" before its shortcut
    const char* logPhrase;     // the log line before the target (UTF-8); empty: no line
    int32_t files, blocks, blockSize, rounds;

    QString captionText() const { return QString::fromUtf8(caption); }
    QString logPhraseText() const { return QString::fromUtf8(logPhrase); }
};

// All presets, in the order of their buttons from left to right.
std::span<const Preset> presets();
// The preset a command-line name gives, or nullptr.
const Preset* presetNamed(const QString& name);
// The command-line names joined by `separator`, in the order the help text
// has always listed them: from STANDARD back to Tele/ISDN.
QString presetCommandNames(const QString& separator);
