// SPDX-License-Identifier: MIT
#include "benchmarks/systemformat.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <system_error>
#include <string>

namespace {

// Every finite double has a decimal expansion of at most 1074 digits after
// the point, so 1100 of them give the exact value and the rounding below
// is ours alone. std::to_chars never looks at the C library's locale: the
// point is a full stop even after setlocale() has picked a comma.
constexpr int kExactDigits = 1100;
// The integer part of the largest double has 309 digits.
constexpr std::size_t kBufferSize = 309 + 1 + kExactDigits + 16;

std::string fixedText(double value, int decimals)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    decimals = std::clamp(decimals, 0, 255);

    std::string exact(kBufferSize, '\0');
    const auto [end, ec] = std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(value),
                                         std::chars_format::fixed, kExactDigits);
    if (ec != std::errc())
        return {};
    exact.resize(static_cast<std::size_t>(end - exact.data()));

    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
    const bool roundUp = exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    const std::size_t intDigits = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = digits.substr(0, intDigits);
    if (decimals > 0)
        out += '.' + digits.substr(intDigits);
    // A value that rounds to zero is shown without a sign.
    const bool allZero = digits.find_first_not_of('0') == std::string::npos;
    if (std::signbit(value) && !allZero)
        out.insert(out.begin(), '-');
    return out;
}

}  // namespace

QString FormatFixed(int width, int decimals, double value)
{
    QString text = QString::fromLatin1(fixedText(value, decimals));
    width = std::clamp(width, 0, 255);
    if (text.size() < width)
        text = QString(width - text.size(), QLatin1Char(' ')) + text;
    return text;
}

QString FormatNumber(double value, int width, int decimals)
{
    QString text = FormatFixed(width, decimals, value);
    if (width == 0 && decimals == 0) {
        text = FormatFixed(12, 2, value).trimmed();
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    if (width == 100) {
        qsizetype lead = 0;
        while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
            ++lead;
        text.remove(0, lead);
    }
    return text;
}
