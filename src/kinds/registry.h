// SPDX-License-Identifier: MIT
#pragma once
// The test kinds, one row each: what the window's tabs, the "TEST" button,
// the command-line runner and the Resultater chart know of a kind. Adding a
// kind is a folder under src/kinds/ and a row here (and, for its tab, a row
// in src/kinds/ui/tabs.cpp); see docs/ARCHITECTURE.md, "How to add a test
// kind".
#include <QString>
#include <QStringList>
#include <span>

struct ResultRecord;

namespace kinds {

enum class KindId { Transfer, Sweep, Random };

struct KindRow {
    KindId id;
    // The kind's name in the results and on the command line.
    const char* key;
    // The caption of its tab.
    const char* caption;
    // The values of the runner's --pattern that choose it; empty for the
    // block transfer, which runs without one, and for the sweep, which has
    // --sweep of its own.
    QStringList patterns;
    // The tests of the window's "TEST" button that are this kind's (its
    // TestId values): what the button repeats after one of them.
    std::span<const int> testIds;
    // Whether a record of the results history is one of this kind's runs.
    bool (*owns)(const ResultRecord& r);
};

// Every kind, in the order of their tabs.
std::span<const KindRow> registry();
const KindRow& kind(KindId id);
// The kind a --pattern value chooses, or nullptr.
const KindRow* kindForPattern(const QString& pattern);
// The kind whose test the "TEST" button repeats for `testId`, or nullptr
// for a test that is not a kind's (the interval test).
const KindRow* kindForTest(int testId);
// The kind that made `r`.
const KindRow& kindOf(const ResultRecord& r);
// Every --pattern value, in the order of the kinds.
QStringList patterns();

}  // namespace kinds
