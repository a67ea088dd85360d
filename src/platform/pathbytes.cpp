// SPDX-License-Identifier: MIT
#include "platform/pathbytes.h"

#include <QDir>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Bytes below 0x80 are always valid UTF-8 on their own, so only 0x80…0xFF ever get a marker; byte
// 0xE9 becomes U+DCE9.
constexpr char16_t kMarkerBase = 0xDC00;  // byte b (0x80…0xFF) is U+DC00 + b

// Only U+DC80…U+DCFF count; other low surrogates are not markers.
bool isMarker(char16_t c) { return c >= kMarkerBase + 0x80 && c <= kMarkerBase + 0xFF; }

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes), or
// 0 when the byte there does not start one: no overlong forms, no
// surrogates, nothing past U+10FFFF.
int sequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len;
    // The second byte's range is narrowed per lead byte: E0 needs A0 or more (no overlong
    // three-byte forms), ED at most 9F (no surrogates), F0 at least 90 (no overlong four-byte
    // forms), F4 at most 8F (nothing past U+10FFFF). C0, C1 and F5…FF fall to the last branch.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // `left` is checked before p[1] is read, so a sequence cut off at the end of the buffer is
    // never read past it; later bytes only need to be continuation bytes.
    if (left < len || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < len; ++i)
        if (!continuation(p[i]))
            return 0;
    return len;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

QString pathFromBytes(const char* data, qsizetype size)
{
    QString out;
    // Each byte gives at most one UTF-16 unit (a four-byte sequence gives two), so `size` units
    // always suffice.
    out.reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        const int len = sequenceLength(p + i, size - i);
        // For "a\xE9b" the 0xE9 starts a three-byte form but 'b' is no continuation byte, so 0xE9
        // alone becomes U+DCE9 and decoding goes on at 'b'.
        if (len == 0) {
            out.append(QChar(char16_t(kMarkerBase + p[i])));
            ++i;
            continue;
        }
        // The sequence was checked as valid, so this decoding never yields a replacement
        // character.
        out.append(QString::fromUtf8(data + i, len));
        i += len;
    }
    return out;
}

QString pathFromBytes(const QByteArray& bytes) { return pathFromBytes(bytes.constData(), bytes.size()); }

QByteArray pathBytes(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path.at(i).unicode();
        // A pair is taken first, so a low half whose value lies in the marker range is encoded
        // with its high half and not read as a byte.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, path.at(i + 1).unicode()));
            ++i;
        } else if (isMarker(c)) {
            // U+DCE9 minus U+DC00 gives back the byte 0xE9.
            out.append(static_cast<char>(c - kMarkerBase));
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, 0xFFFD);  // a half of a pair alone, as Qt writes it
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string nativePath(const QString& path) { return pathBytes(path).toStdString(); }

// Whether the character at `i` is a byte marker: a low surrogate of the
// markers' range with no high surrogate before it (the second half of a
// character past U+FFFF can have the same value).
static bool markerAt(const QString& text, qsizetype i)
{
    return isMarker(text.at(i).unicode()) && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

namespace {

// `text` with each byte marker as "\xNN" and, when `backslashes`, each
// backslash doubled.
QString escaped(const QString& text, bool backslashes)
{
    qsizetype i = 0;
    // Finds the first character that needs a change; when there is none the text is returned as it
    // is, without a copy.
    while (i < text.size() && !markerAt(text, i) && !(backslashes && text.at(i) == u'\\'))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    static const char kHex[] = "0123456789abcdef";
    for (; i < text.size(); ++i) {
        if (backslashes && text.at(i) == u'\\') {
            out.append(QLatin1String("\\\\"));
            continue;
        }
        if (!markerAt(text, i)) {
            out.append(text.at(i));
            continue;
        }
        // `b` is 0x80…0xFF, so two hex digits always suffice: U+DCE9 becomes "\xe9".
        const unsigned b = text.at(i).unicode() - kMarkerBase;
        out.append(QLatin1String("\\x"));
        out.append(QLatin1Char(kHex[b >> 4]));
        out.append(QLatin1Char(kHex[b & 0xF]));
    }
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

}  // namespace

QString pathText(const QString& text) { return escaped(text, true); }

QString markersShown(const QString& text) { return escaped(text, false); }

QString pathFromText(const QString& text, Backslashes backslashes)
{
    // A text with no backslash has no escape, so it is returned as it is.
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == n) {
            out.append(c);
            continue;
        }
        // A doubled backslash is consumed as a pair, so "\\xe9" is a backslash followed by the
        // letters "xe9", not a marker.
        if (backslashes == Backslashes::Doubled && text.at(i + 1) == u'\\') {
            out.append(u'\\');
            ++i;
            continue;
        }
        // Both hex digits must exist, and a first digit of 8 or more keeps the result in
        // 0x80…0xFF: "\xE9" becomes U+DCE9, while "\x41" stays as text, since pathText() never
        // writes that.
        if (text.at(i + 1) == u'x' && i + 3 < n) {
            const int high = hexDigit(text.at(i + 2));
            const int low = hexDigit(text.at(i + 3));
            if (high >= 8 && low >= 0) {
                out.append(QChar(char16_t(kMarkerBase + high * 16 + low)));
                i += 3;
                continue;
            }
        }
        out.append(c);  // not one of the escapes: a backslash as it is
    }
    return out;
}

QString absolutePath(const QString& path)
{
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    // getcwd with a null buffer allocates its result, freed by the unique_ptr; when it fails, "/"
    // is the base.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    const QString base = cwd ? pathFromBytes(cwd.get(), static_cast<qsizetype>(std::strlen(cwd.get())))
                             : QStringLiteral("/");
    return QDir::cleanPath(base + u'/' + path);
}

QString canonicalPath(const QString& path)
{
    // realpath with a null buffer returns an allocated string, or null when the path cannot be
    // resolved, which gives the empty result.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(pathBytes(path).constData(), nullptr), &std::free);
    if (!real)
        return {};
    return pathFromBytes(real.get(), static_cast<qsizetype>(std::strlen(real.get())));
}

QString parentPath(const QString& path)
{
    const QString abs = absolutePath(path);
    const qsizetype slash = abs.lastIndexOf(u'/');
    // "/a/b" gives "/a"; "/a" has its slash at 0 and gives "/".
    return slash <= 0 ? QStringLiteral("/") : abs.left(slash);
}

bool isFolder(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(pathBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
