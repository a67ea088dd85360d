// SPDX-License-Identifier: MIT
#include "common/textfile.h"

#include <QStringDecoder>
#include <algorithm>
#include <QStringEncoder>

#include "platform/codepage.h"

namespace common {

namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEMark[] = "\xFF\xFE";
constexpr char kUtf16BEMark[] = "\xFE\xFF";

QString decodeWith(QStringConverter::Encoding enc, QByteArrayView bytes)
{
    // The decoder is stateless, so each call starts fresh and nothing carries over between
    // buffers.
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
        // The marks are checked in this order, and each is cut off before decoding. With
        // Marks::Ignore, or with no mark, the bytes are taken as 8-bit text and the encoding stays
        // Ansi.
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
        // Each Unicode encoding writes its mark first, so decodeText reads a file written here
        // back in the same encoding.
        return QByteArray(kUtf8Mark) + encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf16LE:
        return QByteArray(kUtf16LEMark) + encodeWith(QStringConverter::Utf16LE, text);
    case TextEncoding::Utf16BE:
        return QByteArray(kUtf16BEMark) + encodeWith(QStringConverter::Utf16BE, text);
    case TextEncoding::Ansi:
        break;
    }
    // Ansi leaves the switch and gets no mark.
    return platform::toAnsi(text);
}

QStringList splitLines(QStringView text)
{
    QStringList out;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        // Scans to the next CR or LF; the line is the text before it.
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        out << text.mid(pos, end - pos).toString();
        // CR LF counts as one break, and a lone CR or LF as one. "a\r\nb\rc\n" gives "a", "b",
        // "c", and "a\n\nb" gives "a", "", "b". Because the loop stops at the end, a final break
        // adds no empty line.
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
    // The last line gets CR LF too. An empty list encodes to just the mark, or to no bytes at all
    // for Ansi.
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
    // On failure `out` is left untouched.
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

int appendTextLines(const QString& path, const QStringList& lines, TextEncoding encoding)
{
    AppendFile file;
    if (const int code = file.open(path); code != 0)
        return code;
    QByteArray bytes;
    // An empty file is treated as a new one: the lines are written in `encoding`, with its mark.
    if (file.size() == 0) {
        bytes = encodeLines(lines, encoding);  // a new file: the mark, CR LF
    } else {
        // The file's own encoding, read from its first bytes (up to three), replaces the argument.
        encoding = decodeText(file.read(0, std::min<qint64>(3, file.size()))).encoding;
        const bool wide = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
        // The last line end is looked for in the file's last 64 KiB, in
        // whole UTF-16 units after the mark.
        qint64 from = std::max<qint64>(0, file.size() - 65536);
        // For example, a UTF-16 LE file of 70001 bytes gives `from` 4465, rounded up to 4466 so
        // that decoding starts on a unit boundary. For a 10-byte UTF-16 file `from` is 2, which
        // skips the mark.
        if (wide)
            from = std::max<qint64>(2, from + (from % 2));
        else if (encoding == TextEncoding::Utf8)
            from = std::max<qint64>(3, from);
        QByteArray tailBytes = file.tail(65536);
        // Whole UTF-16 units after the mark; the text's own after a UTF-8 mark.
        const qint64 tailFrom = file.size() - tailBytes.size();
        // For the 70001-byte file the tail starts at 4465, so one byte is removed. For the 10-byte
        // file the tail starts at 0, so the two mark bytes are removed.
        if (tailFrom < from)
            tailBytes.remove(0, static_cast<qsizetype>(from - tailFrom));
        // Only CR and LF matter here, and they are the same in 8 bits.
        const QByteArray tail = wide ? decodeWith(encoding == TextEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                                   : QStringConverter::Utf16BE,
                                                  tailBytes)
                                           .toLatin1()
                                     : tailBytes;
        // The new lines take the end that the file's last line uses. "\r\n" is what is used when
        // the tail holds no line end.
        const QString end = QString::fromLatin1(lastLineEnd(tail, "\r\n"));
        QString text;
        // An empty tail, such as a UTF-8 file that holds only its mark, gets no leading break.
        if (!tail.isEmpty() && !tail.endsWith('\n') && !tail.endsWith('\r'))
            text += end;  // the last line has no end yet: the new ones start their own
        for (const QString& l : lines)
            text += l + end;
        // In the file's encoding, without a second mark.
        switch (encoding) {
        case TextEncoding::Utf8: bytes = encodeWith(QStringConverter::Utf8, text); break;
        case TextEncoding::Utf16LE: bytes = encodeWith(QStringConverter::Utf16LE, text); break;
        case TextEncoding::Utf16BE: bytes = encodeWith(QStringConverter::Utf16BE, text); break;
        case TextEncoding::Ansi: bytes = platform::toAnsi(text); break;
        }
    }
    const int code = file.append(bytes);
    // The file is closed even when the append failed. The append's code is returned first;
    // otherwise the close's code is.
    const int closed = file.close();
    return code != 0 ? code : closed;
}

}  // namespace common
