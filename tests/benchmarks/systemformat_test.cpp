// SPDX-License-Identifier: MIT
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "benchmarks/systemformat.h"
#include "support/testsupport.h"

namespace {

// Puts the C library into the user's Norwegian locale, as QApplication does
// from LANG / LC_ALL, and back afterwards.
class NorwegianCLocale {
public:
    NorwegianCLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        ok_ = std::setlocale(LC_ALL, "nb_NO.UTF-8") != nullptr;
    }
    ~NorwegianCLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

}  // namespace

TEST(SystemFormat, FullStopAndExactLengthInTheNorwegianLocale)
{
    NorwegianCLocale nb;
    ASSERT_TRUE(nb.ok()) << "the locale nb_NO.UTF-8 is missing (scripts/deps.sh generates it)";
    // The C library itself now writes a decimal comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    struct Case {
        const char* what;
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {"FormatFixed 6,2", FormatFixed(6, 2, 12.3), " 12.30"},
        {"FormatFixed long", FormatFixed(6, 2, 1234.5), "1234.50"},
        {"FormatFixed third", FormatFixed(6, 2, 1.0 / 3), "  0.33"},
        {"FormatFixed negative", FormatFixed(0, 3, -28.4701669997957), "-28.470"},
        {"FormatFixed no decimals", FormatFixed(0, 0, 28.5), "29"},
        {"FormatFixed huge", FormatFixed(0, 1, 1e300).left(3), "100"},
        {"FormatNumber 6,0", FormatNumber(400.00000000009095, 6, 0), "   400"},
        {"FormatNumber shortest", FormatNumber(10.1, 0, 0), "10.1"},
        {"FormatNumber shortest whole", FormatNumber(2500.0, 0, 0), "2500"},
        {"FormatNumber unpadded", FormatNumber(3.14159, 100, 2), "3.14"},
        {"FormatNumber 10,0", FormatNumber(1.5, 10, 0), "         2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, QString::fromLatin1(c.expected)) << c.what;

    // 1e300 has 301 integer digits and one decimal: nothing more, nothing less.
    EXPECT_EQ(FormatFixed(0, 1, 1e300).size(), 301 + 2);
    EXPECT_FALSE(FormatFixed(0, 2, 1e300).contains(QLatin1Char(',')));
}
