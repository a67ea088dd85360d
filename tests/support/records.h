// SPDX-License-Identifier: MIT
#pragma once
// What the tests of a run's result share: Norwegian number formats for a
// scope, and a comparison of two results field by field.
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

#include "engine/resultfields.h"

namespace testsupport {

// Norwegian number formats for the scope, in the C library and in Qt.
class NorwegianNumbers {
public:
    NorwegianNumbers() : old_(std::setlocale(LC_ALL, nullptr)), oldDefault_(QLocale())
    {
        std::setlocale(LC_ALL, "nb_NO.UTF-8");
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }
    ~NorwegianNumbers()
    {
        std::setlocale(LC_ALL, old_.c_str());
        QLocale::setDefault(oldDefault_);
    }
    NorwegianNumbers(const NorwegianNumbers&) = delete;
    NorwegianNumbers& operator=(const NorwegianNumbers&) = delete;

private:
    std::string old_;
    QLocale oldDefault_;
};

// Every field the results file keeps is the same in both, and the start
// time is the same moment.
inline void expectSameResult(const ResultRecord& a, const ResultRecord& b)
{
    EXPECT_EQ(a.start.toMSecsSinceEpoch(), b.start.toMSecsSinceEpoch());
    for (const ResultField& f : resultFields())
        EXPECT_EQ(f.get(a), f.get(b)) << f.key;
}

}  // namespace testsupport
