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

// Whole-file reads and writes of a file the user picked; 0 or the DOS code
// of the failure (common::kFileTooLarge for a file past the read limit).
// A link is gone through, but only a regular file is read or replaced, a
// read never waits on a pipe or device, and a write goes through a
// temporary file renamed over the target, so a failure leaves the old file
// as it was (see common/safefile.h).
int readFile(const QString& path, QByteArray& out);
int writeFile(const QString& path, const QByteArray& bytes);

}  // namespace logfile
