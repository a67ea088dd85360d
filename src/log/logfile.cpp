/*
 * Converts between a saved log's bytes and its lines, and reads or writes whole files. decode()
 * picks the encoding by byte-order mark, drops the mark and splits the text into lines; encode()
 * ends each line with CR LF and puts back the mark of the given encoding. Passing the encoding
 * from decode() to encode() writes a file back in the encoding it was read in. readFile() and
 * writeFile() pass the whole-file I/O on to the common file helpers, with links followed.
 */
#include "log/logfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "common/safefile.h"
#include "platform/codepage.h"

namespace logfile {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

QStringList splitLines(const QString& text)
{
    // Traced: "a\r\nb\n\nc" gives "a", "b", "", "c"; "a\n" gives just "a"; an empty text gives no
    // lines.
    QStringList lines;
    QString current;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            // CR LF ends one line, not two; a CR alone or an LF alone each end a line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current += c;
        }
        ++i;
    }
    // Text after the last break is kept as a line, but a final break gives no empty line after it.
    if (!current.isEmpty())
        lines << current;
    return lines;
}

QString decodeWith(QStringConverter::Encoding enc, QByteArrayView bytes)
{
    // A stateless decoder keeps nothing between calls, so each file is decoded on its own.
    QStringDecoder dec(enc, QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}

QByteArray encodeWith(QStringConverter::Encoding enc, const QString& text)
{
    QStringEncoder e(enc, QStringConverter::Flag::Stateless);
    return e.encode(text);
}

}  // namespace

DecodedText decode(const QByteArray& bytes)
{
    DecodedText out;
    QString text;
    // The UTF-8 mark is checked first and the UTF-16 LE mark before the BE mark; the mark's bytes
    // are sliced off before decoding.
    if (bytes.startsWith(kUtf8Bom)) {
        out.encoding = TextEncoding::Utf8;
        text = decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith(kUtf16LEBom)) {
        out.encoding = TextEncoding::Utf16LE;
        text = decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith(kUtf16BEBom)) {
        out.encoding = TextEncoding::Utf16BE;
        text = decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));
    } else {
        // With no mark the bytes are read as ANSI text, and the encoding stays Ansi.
        text = platform::fromAnsi(bytes);
    }
    out.lines = splitLines(text);
    return out;
}

QByteArray encode(const QStringList& lines, TextEncoding encoding)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        // The last line also gets CR LF, so decoding the result gives back the same lines, a final
        // empty line included, as long as no line holds CR or LF itself.
        text += QStringLiteral("\r\n");
    }
    switch (encoding) {
    case TextEncoding::Utf8:
        return kUtf8Bom + encodeWith(QStringConverter::Utf8, text);
    case TextEncoding::Utf16LE:
        return kUtf16LEBom + encodeWith(QStringConverter::Utf16LE, text);
    case TextEncoding::Utf16BE:
        return kUtf16BEBom + encodeWith(QStringConverter::Utf16BE, text);
    // Ansi leaves the switch and is written by platform::toAnsi with no mark.
    case TextEncoding::Ansi:
        break;
    }
    return platform::toAnsi(text);
}

int readFile(const QString& path, QByteArray& out)
{
    return common::readFile(path, out, common::Links::Follow);
}

int writeFile(const QString& path, const QByteArray& bytes)
{
    return common::replaceFile(path, bytes, common::Links::Follow);
}

}  // namespace logfile
