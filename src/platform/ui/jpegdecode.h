// SPDX-License-Identifier: MIT
#pragma once
// JPEG pictures decoded with libjpeg. A picture that is missing, corrupt,
// cut short or too large gives a null image; nothing of it ever reaches
// past this function.
#include <QByteArray>
#include <QImage>

namespace platform {

// Largest picture accepted, per side and in all.
inline constexpr int kJpegMaxSide = 16384;
inline constexpr qint64 kJpegMaxPixels = qint64(64) * 1024 * 1024;

QImage decodeJpeg(const QByteArray& data);

}  // namespace platform
