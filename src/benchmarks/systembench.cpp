// SPDX-License-Identifier: MIT
#include "benchmarks/systembench.h"

#include <algorithm>
#include <cmath>

#include "platform/codepage.h"
#include "platform/regional.h"

namespace bench {

// An index below 1 is taken as 1. For example, "NORVALDE".copy(2, 10) gives n = min(10, 8 - 2 + 1)
// = 7 characters, "ORVALDE". An index past the end or a count of 0 or less gives an empty string.
ShortString ShortString::copy(int index, int count) const
{
    ShortString out;
    if (index < 1)
        index = 1;
    if (index > len_ || count <= 0)
        return out;
    const int n = std::min(count, len_ - index + 1);
    out.assign(data_ + index - 1, static_cast<std::size_t>(n));
    return out;
}

void ShortString::erase(int index, int count)
{
    // Unlike copy, an index below 1 leaves the string unchanged.
    if (index < 1 || index > len_ || count <= 0)
        return;
    const int n = std::min(count, len_ - index + 1);
    // Moves the tail after the removed run down over it. For the 22 characters of s3, erase(2, 9)
    // moves 22 - 1 - 9 = 12 bytes and leaves "NFTWAREqwerty".
    std::memmove(data_ + index - 1, data_ + index - 1 + n, static_cast<std::size_t>(len_ - (index - 1) - n));
    len_ = static_cast<uint8_t>(len_ - n);
}

int64_t integerRounds(int64_t rounds)
{
    int64_t x = 1;
    int64_t r = 1;
    // With 0 or fewer rounds the loop is skipped and 1 is returned. The first round gives x = 2, a
    // = 0, b = 8 ^ 32 = 40, c = 160, y = 12505, z = 3126, p = 3128, d = 3126, e = 6252, f = 3126
    // and r = 3126.
    for (int64_t i = 0; i < rounds; ++i) {
        x = x + 1;
        // Each value is forced through a register, so every division, shift and narrowing cast
        // runs in every round.
        LaunderReg(x);
        int64_t a = x / 13;
        LaunderReg(a);
        int64_t b = ((a / 62323) | (x * 4)) ^ 32;
        LaunderReg(b);
        int64_t c = b << 2;
        LaunderReg(c);
        int32_t y = static_cast<int32_t>(c + 12345);
        LaunderReg(y);
        int32_t z = static_cast<int32_t>(static_cast<uint32_t>(y) >> 2);
        LaunderReg(z);
        int32_t p = static_cast<int32_t>(z + x);
        LaunderReg(p);
        int64_t d = p - x;
        LaunderReg(d);
        int64_t e = d * x;
        LaunderReg(e);
        // x is at least 2 here, so this division never divides by zero.
        int32_t f = static_cast<int32_t>(e / x);
        LaunderReg(f);
        r = static_cast<int64_t>(f) | x;
        LaunderReg(r);
    }
    return r;
}

void stringRound(const QLocale& locale, StringRoundTrace* trace)
{
    ShortString s1("NORVALDE");
    ShortString s2("SOFTWARE");
    Launder(s1);
    Launder(s2);

    QByteArray joined = s1.toByteArray() + s2.toByteArray() + QByteArray("qwerty");
    Launder(joined);
    // s3 takes all 22 bytes of joined.
    ShortString s3(joined);
    Launder(s3);

    s1 = s1.copy(2, 10);
    Launder(s1);
    if (trace) {
        trace->joinedLength = static_cast<int>(joined.size());
        trace->s1AfterCopy = s1.toByteArray();
    }

    QString wide = platform::fromAnsi(s2.data(), s2.length());
    wide = locale.toUpper(wide);
    Launder(wide);
    // s2 passes through the ANSI code page and the locale's upper-casing, so s1 ends as the
    // upper-cased SOFTWARE.
    s1 = ShortString(platform::toAnsi(wide));
    Launder(s1);

    s3.erase(2, 9);
    Launder(s3);

    const QString wide3 = platform::fromAnsi(s3.data(), s3.length());
    // indexOf gives -1 when there is no E, so position is then 0. For "NFTWAREqwerty" it is 7.
    qsizetype position = wide3.indexOf(QLatin1Char('E')) + 1;
    Launder(position);

    if (trace) {
        trace->s1Final = s1.toByteArray();
        trace->s3Final = s3.toByteArray();
        trace->position = position;
    }
}

void stringRounds(int64_t rounds)
{
    // The locale is fetched once, not once per round.
    const QLocale locale = platform::userLocale();
    for (int64_t i = 0; i < rounds; ++i)
        stringRound(locale, nullptr);
}

long double floatRounds(int64_t rounds)
{
    long double f = 0;
    for (int64_t i = 0; i < rounds; ++i) {
        // The operands are reset and laundered every round, so the product and quotient are
        // computed anew rather than folded into constants.
        long double a = 165518380.6218435L;
        long double b = 3.1112L;
        Launder(a);
        Launder(b);
        long double c = a * b;
        Launder(c);
        long double d = a - c;
        Launder(d);
        long double e = d / c;
        Launder(e);
        f = e + d;
        Launder(f);
        long double sq = 1234566565.23232L;
        Launder(sq);
        // g is only laundered; the square root is work to be done, not part of the result.
        long double g = std::sqrt(sq);
        Launder(g);
        // f is overwritten by |sin|, so the returned value lies in [0, 1], and is 0 when no rounds
        // run.
        f = std::fabs(std::sin(f));
        Launder(f);
    }
    return f;
}

}  // namespace bench
