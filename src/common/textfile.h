// SPDX-License-Identifier: MIT
#pragma once
// Whole text files: how their bytes become lines and lines become bytes.
//
// A file that starts with a byte-order mark (UTF-8, UTF-16 LE or BE) is
// read in that encoding, and written back in it with the mark first; any
// other file is 8-bit text in the Windows-1252 code page, without a mark.
// CR LF, LF and a lone CR each end a line; every line written gets CR LF.
// Files are read and replaced through common/safefile.h, so the same limits
// and the same refusals (links, folders, pipes, devices, read-only files)
// apply to every text file the program keeps.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "common/safefile.h"

namespace common {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Whether a byte-order mark decides the encoding of a file read, or the
// file is taken as 8-bit text whatever its first bytes are.
enum class Marks { Detect, Ignore };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Ansi;
};

// The text of a file's bytes, its mark (if any) taken off. Bytes that are
// not valid in the detected encoding become U+FFFD.
DecodedText decodeText(QByteArrayView bytes, Marks marks = Marks::Detect);
// The bytes of `text` in `encoding`, the encoding's mark first.
QByteArray encodeText(const QString& text, TextEncoding encoding);

// The lines of a text. A line break at the very end does not start another
// line, so "a\r\n" is one line and "" is none.
QStringList splitLines(QStringView text);
// Every line followed by CR LF, in `encoding`.
QByteArray encodeLines(const QStringList& lines, TextEncoding encoding);

// True for the result codes of a file (or its folder) that is not there:
// such a file reads as empty and may be created.
bool isMissingFile(int code);

struct TextLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;
};

// Reads a whole text file into `out`. Returns 0 or the code of
// common::readFile; `out` is only changed on success.
int readTextFile(const QString& path, TextLines& out, Links links = Links::Refuse, Marks marks = Marks::Detect);
// Replaces the file with `lines` in `encoding` (common::replaceFile).
int writeTextFile(const QString& path, const QStringList& lines, TextEncoding encoding,
                  Links links = Links::Refuse);

// Adds `lines` to the end of the text file with one write (AppendFile),
// creating it when missing; the file is never read whole nor replaced. The
// lines are in the file's encoding (by its mark; `encoding`, with its mark,
// for a new or empty file), and end as the file's last line ends (CR LF
// for a file without a line end yet). A link in the file's place is
// refused. Returns 0 or a DOS result code.
int appendTextLines(const QString& path, const QStringList& lines, TextEncoding encoding = TextEncoding::Ansi);

}  // namespace common
