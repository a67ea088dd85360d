// SPDX-License-Identifier: MIT
#pragma once
// File names are bytes. The system takes any bytes but '/' and NUL in a
// name, while a QString holds Unicode: a name that is not UTF-8 (written by
// an old program, copied from a Windows share in its code page) would lose
// its odd bytes in Qt's own conversions and then name another file, or
// none. Here a name goes to a QString and back without loss: what is valid
// UTF-8 is decoded as usual, and each other byte 0x80…0xFF becomes the
// marker U+DC80…U+DCFF, a lone low surrogate that no real text holds and
// that goes back to the same byte. Texts for people, and the results
// file, show a marker as "\xff" and a backslash as "\\", so that each
// such text reads back to one name only (pathFromText()).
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

// The text to show for the name `text`: each byte marker as "\xNN" (two
// lower-case hex digits), each backslash as "\\", everything else
// unchanged. A name that is valid UTF-8 and has no backslash is shown as
// it is.
QString pathText(const QString& text);

// How a text that shows a name treats a backslash: doubled, as pathText()
// writes it, or as itself, as texts written before it was doubled have it.
enum class Backslashes { Doubled, Plain };
// The inverse of pathText(): "\xNN" (NN from 80 to ff, either case) is
// the byte's marker again and "\\" one backslash (with Backslashes::Plain
// a backslash is only itself); any other backslash stays as it is.
QString pathFromText(const QString& text, Backslashes backslashes = Backslashes::Doubled);

// A whole message in which every name was put with pathText(): a byte
// marker that got in another way is shown as "\xNN" as well, so that it is
// not lost on its way out; nothing else changes.
QString markersShown(const QString& text);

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
