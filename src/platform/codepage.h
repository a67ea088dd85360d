// SPDX-License-Identifier: MIT
#pragma once
// The 8-bit code page of every 8-bit file and of the "convert to the 8-bit
// code page" steps: Windows-1252. The five bytes the table leaves without a
// character (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 … and back, so
// every byte survives a round trip. Other characters it cannot hold
// become '?'.
#include <QByteArray>
#include <QString>

namespace platform {

QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
QString fromAnsi(const char* data, qsizetype size);

// Text as it looks after a round trip through the code page, cut to at most
// `maxChars` characters (a negative limit means no cut).
QString ansiText(const QString& text, qsizetype maxChars = -1);

}  // namespace platform
