// SPDX-License-Identifier: MIT
#include "common/textfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/codepage.h"

namespace common {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";

QString decodeWith(QStringConverter::Encoding enc, QByteArrayView bytes)
{
    QStringDecoder dec(enc, QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding enc, const QString& text)
{
    QStringEncoder e(enc, QStringConverter::Flag::Stateless);
    return e.encode(text);
}

}  // namespace

DecodedText decodeText(QByteArrayView bytes, Marks marks)
{
    DecodedText out;
    if (marks == Marks::Detect) {
        if (bytes.startsWith(QByteArrayView(kUtf8Mark))) {
            out.encoding = TextEncoding::Utf8;
            out.text = decodeWith(QStringConverter::Utf8, bytes.sliced(3));
            return out;
        }
        if (bytes.startsWith(QByteArrayView(kUtf16LEMark))) {
            out.encoding = TextEncoding::Utf16LE;
            out.text = decodeWith(QStringConverter::Utf16LE, bytes.sliced(2));
            return out;
        }
        if (bytes.startsWith(QByteArrayView(kUtf16BEMark))) {
            out.encoding = TextEncoding::Utf16BE;
            out.text = decodeWith(QStringConverter::Utf16BE, bytes.sliced(2));
            return out;
        }
    }
    out.text = platform::fromAnsi(bytes.data(), bytes.size());
    return out;
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QByteArray(kUtf8Mark) + encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf16LE:
        return QByteArray(kUtf16LEMark) + encodeWith(QStringConverter::Utf16LE, text);
    case TextEncoding::Utf16BE:
        return QByteArray(kUtf16BEMark) + encodeWith(QStringConverter::Utf16BE, text);
    case TextEncoding::Ansi:
        break;
    }
    return platform::toAnsi(text);
}

QStringList splitLines(QStringView text)
{
    QStringList out;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        out << text.mid(pos, end - pos).toString();
        if (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n')
            pos = end + 2;
        else
            pos = end + 1;
    }
    return out;
}

QByteArray encodeLines(const QStringList& lines, TextEncoding encoding)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    return encodeText(text, encoding);
}

bool isMissingFile(int code) { return code == 2 || code == 3; }

int readTextFile(const QString& path, TextLines& out, Links links, Marks marks)
{
    QByteArray bytes;
    const int code = readFile(path, bytes, links);
    if (code != 0)
        return code;
    DecodedText decoded = decodeText(bytes, marks);
    out.lines = splitLines(decoded.text);
    out.encoding = decoded.encoding;
    return 0;
}

int writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding, Links links)
{
    return replaceFile(path, encodeLines(lines, encoding), links);
}

}  // namespace common
