// SPDX-License-Identifier: MIT
// The registry of test kinds: each kind once, found by its runner pattern,
// its "TEST" repeat and its records.
#include <gtest/gtest.h>

#include <QSet>

#include "engine/enginestate.h"
#include "engine/resultrecord.h"
#include "kinds/registry.h"

namespace {

TEST(KindRegistry, EachKindOnceAndFoundByWhatChoosesIt)
{
    QSet<QString> keys;
    QSet<int> tests;
    for (const kinds::KindRow& k : kinds::registry()) {
        EXPECT_FALSE(keys.contains(QLatin1String(k.key))) << k.key;
        keys.insert(QLatin1String(k.key));
        // Compares addresses, so looking a kind up by id must give back the very row the registry
        // holds.
        EXPECT_EQ(&kinds::kind(k.id), &k);
        for (const int t : k.testIds) {
            EXPECT_FALSE(tests.contains(t)) << "test " << t << " in two kinds";
            tests.insert(t);
            EXPECT_EQ(kinds::kindForTest(t), &k);
        }
        for (const QString& p : k.patterns)
            EXPECT_EQ(kinds::kindForPattern(p), &k) << p.toStdString();
    }
    struct Case {
        const char* pattern;
        const char* key;  // nullptr: no kind
    };
    // Patterns match case-sensitively: "sequential" also chooses the random kind, while an empty
    // string, "Random" and "transfer" choose none.
    for (const Case c : {Case{"random", "random"}, Case{"sequential", "random"}, Case{"", nullptr},
                         Case{"Random", nullptr}, Case{"transfer", nullptr}}) {
        const kinds::KindRow* k = kinds::kindForPattern(QString::fromLatin1(c.pattern));
        // Stops the case when an expected kind is missing.
        if (c.key) {
            ASSERT_NE(k, nullptr) << c.pattern;
        }
        // A missing kind reads as an empty string, which matches the null key of the no-kind
        // cases.
        EXPECT_EQ(k ? QLatin1String(k->key) : QLatin1String(), QLatin1String(c.key)) << c.pattern;
    }
    // This test id belongs to no kind.
    EXPECT_EQ(kinds::kindForTest(kTestIntervalPreset), nullptr);
    // Exactly these two patterns are listed, in this order.
    EXPECT_EQ(kinds::patterns(), (QStringList{QStringLiteral("random"), QStringLiteral("sequential")}));
}

TEST(KindRegistry, ARecordIsTheKindThatMadeIt)
{
    // A record with no pattern set counts as the transfer kind.
    ResultRecord block;
    EXPECT_EQ(kinds::kindOf(block).id, kinds::KindId::Transfer);
    ResultRecord access;
    access.pattern = QStringLiteral("sequential");
    EXPECT_EQ(kinds::kindOf(access).id, kinds::KindId::Random);
}

}  // namespace
