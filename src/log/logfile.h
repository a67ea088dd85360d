#pragma once
// The saved log: one memo line per line, CR LF after each. A file with a
// byte-order mark (UTF-8, UTF-16 LE or BE) is read in that encoding and
// written back in it, mark included; any other text is Windows-1252 without
// a mark.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace logfile {

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct DecodedText {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi;
};

// Lines of a file's bytes; CR LF, LF and CR all end a line, and a break at
// the very end does not start another line.
DecodedText decode(const QByteArray& bytes);
// Bytes of a file holding `lines` in `encoding` (mark first when it has one).
QByteArray encode(const QStringList& lines, TextEncoding encoding);

// Whole-file reads and writes; 0 or the DOS code of the failure.
int readFile(const QString& path, QByteArray& out);
// Writes through a temporary file beside the target and renames it over the
// target, so a failed write leaves the old file as it was. Falls back to
// writing in place when the folder does not allow a new file.
int writeFile(const QString& path, const QByteArray& bytes);

}  // namespace logfile
