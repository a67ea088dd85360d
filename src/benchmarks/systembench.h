// SPDX-License-Identifier: MIT
#pragma once
// The work of the system benchmark's whole-number, string and floating-point
// tests, one call per test with the number of rounds. Every operation of
// every round is carried out: each intermediate result passes through an
// optimisation barrier, so the compiler can neither fold the rounds into
// constants nor hoist or drop their work.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

class QLocale;

namespace bench {

// Makes the compiler forget what it knows about `v`: the value must be
// computed before this point and be read back afterwards.
template <class T>
inline void Launder(T& v)
{
    asm volatile("" : "+m"(v) : : "memory");
}
template <class T>
    requires(sizeof(T) <= sizeof(void*) && std::is_integral_v<T>)
inline void LaunderReg(T& v)
{
    asm volatile("" : "+r"(v));
}

// Counted string of at most 255 single-byte characters; longer values are
// cut at 255.
class ShortString {
public:
    static constexpr int kMax = 255;
    ShortString() = default;
    explicit ShortString(std::string_view s) { assign(s.data(), s.size()); }
    explicit ShortString(const char* s) : ShortString(std::string_view(s)) {}
    explicit ShortString(const QByteArray& s) { assign(s.constData(), static_cast<std::size_t>(s.size())); }

    void assign(const char* data, std::size_t size)
    {
        len_ = static_cast<uint8_t>(size > kMax ? kMax : size);
        std::memcpy(data_, data, len_);
    }
    int length() const { return len_; }
    const char* data() const { return data_; }
    std::string_view view() const { return {data_, len_}; }
    QByteArray toByteArray() const { return QByteArray(data_, len_); }

    // Up to `count` characters from character `index` (1-based).
    ShortString copy(int index, int count) const;
    // Removes up to `count` characters from character `index` (1-based).
    void erase(int index, int count);

private:
    uint8_t len_ = 0;
    char data_[kMax];
};

// What one round of the string test leaves behind.
struct StringRoundTrace {
    int joinedLength = 0;   // characters of NORVALDESOFTWAREqwerty
    QByteArray s1AfterCopy; // s1 after its substring
    QByteArray s1Final;     // s1 after the upper-casing
    QByteArray s3Final;     // s3 after the deletion
    qsizetype position = 0; // 1-based position of the first "E" in s3
};

constexpr int64_t kIntegerRounds = 10000000;
constexpr int64_t kStringRounds = 200000;
constexpr int64_t kFloatRounds = 2500000;
constexpr int kScreenRounds = 500;

// The whole-number rounds; returns r of the last round (1 for no rounds).
int64_t integerRounds(int64_t rounds);
// One round of the string test, upper-casing by `locale`; `trace` (may be
// null) receives its results.
void stringRound(const QLocale& locale, StringRoundTrace* trace);
// The string rounds, upper-casing by the user's locale.
void stringRounds(int64_t rounds);
// The floating-point rounds; returns f of the last round.
long double floatRounds(int64_t rounds);

}  // namespace bench
