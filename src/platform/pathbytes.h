// SPDX-License-Identifier: MIT
#pragma once
// File names are bytes. The system takes any bytes but '/' and NUL in a
// name, while a QString holds Unicode: a name that is not UTF-8 (written by
// an old program, copied from a Windows share in its code page) would lose
// its odd bytes in Qt's own conversions and then name another file, or
// none. Here a name goes to a QString and back without loss: what is valid
// UTF-8 is decoded as usual, and each other byte 0x80…0xFF becomes the
// marker U+DC80…U+DCFF, a lone low surrogate that no real text holds and
// that goes back to the same byte. Texts for people show a marker as
// "\xff".
//
// Every path that comes from the command line or the system goes through
// pathFromBytes(), and every path handed to a system call through
// pathBytes(); QFile, QDir and QFileInfo are not used on such paths, since
// they convert with loss.
#include <QByteArray>
#include <QString>
#include <string>

namespace platform {

QString pathFromBytes(const char* data, qsizetype size);
QString pathFromBytes(const QByteArray& bytes);
QByteArray pathBytes(const QString& path);
// The same as a std::string, for the file layer.
std::string nativePath(const QString& path);

// The text to show for `text`: each byte marker as "\xNN" (two lower-case
// hex digits), everything else unchanged. A name that is valid UTF-8 is
// shown as it is.
QString pathText(const QString& text);

// `path` made absolute against the current folder and cleaned ("." and
// ".." resolved as text, no trailing '/'), without touching the file system
// beyond asking for the current folder.
QString absolutePath(const QString& path);
// The path with every link resolved (realpath), or empty when it does not
// exist.
QString canonicalPath(const QString& path);
// The folder that holds `path`, as text ("/" for a name in the root).
QString parentPath(const QString& path);
// True when `path` is a folder (links followed).
bool isFolder(const QString& path);

}  // namespace platform
