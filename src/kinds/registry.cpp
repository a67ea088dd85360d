// SPDX-License-Identifier: MIT
#include "kinds/registry.h"

#include <algorithm>
#include <array>

#include "engine/enginestate.h"
#include "engine/resultrecord.h"

namespace kinds {
namespace {

constexpr std::array<int, 1> kTransferTests{kTestSingleRun};
constexpr std::array<int, 3> kSweepTests{kTestSweep, kTestEightSweeps, kTestAdvanced};
constexpr std::array<int, 1> kRandomTests{kTestAccess};

// A run of "Tilfeldig tilgang" names its pattern; the block transfer's
// records (a sweep's steps among them) leave it empty.
bool ownsRandom(const ResultRecord& r) { return !r.pattern.isEmpty(); }
bool ownsTransfer(const ResultRecord& r) { return r.pattern.isEmpty(); }
// The history keeps a sweep's steps as block transfer runs: the chart
// finds them by their shape (resultchart.cpp), not by their kind.
bool ownsNone(const ResultRecord&) { return false; }

const std::array<KindRow, 3>& rows()
{
    static const std::array<KindRow, 3> table{{
        {KindId::Sweep, "sweep", "Blokktest", {}, kSweepTests, &ownsNone},
        {KindId::Transfer, "transfer", "Manuell", {}, kTransferTests, &ownsTransfer},
        {KindId::Random, "random", "Tilfeldig tilgang", {QStringLiteral("random"), QStringLiteral("sequential")},
         kRandomTests, &ownsRandom},
    }};
    return table;
}

}  // namespace

std::span<const KindRow> registry() { return rows(); }

const KindRow& kind(KindId id)
{
    for (const KindRow& k : rows())
        if (k.id == id)
            return k;
    return rows().front();
}

const KindRow* kindForPattern(const QString& pattern)
{
    for (const KindRow& k : rows())
        if (k.patterns.contains(pattern))
            return &k;
    return nullptr;
}

const KindRow* kindForTest(int testId)
{
    for (const KindRow& k : rows())
        if (std::find(k.testIds.begin(), k.testIds.end(), testId) != k.testIds.end())
            return &k;
    return nullptr;
}

const KindRow& kindOf(const ResultRecord& r)
{
    for (const KindRow& k : rows())
        if (k.owns(r))
            return k;
    return kind(KindId::Transfer);
}

QStringList patterns()
{
    QStringList all;
    for (const KindRow& k : rows())
        all += k.patterns;
    return all;
}

}  // namespace kinds
