// SPDX-License-Identifier: MIT
#include "platform/ui/jpegdecode.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <jpeglib.h>
#include <limits>
#include <type_traits>

namespace platform {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return. It jumps back to the step that was running. The steps are kept
// apart from everything with a destructor: all they touch lives in a
// Session (plain data) that the caller owns, so the jump never skips a
// destructor and no local is read after it was changed past setjmp.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool adobeInverted;
};
static_assert(std::is_trivially_destructible_v<Session>);

[[noreturn]] void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// A warning means corrupt data (a picture cut short, a bad Huffman code):
// libjpeg would carry on and fill the rest with grey. Such a picture is
// refused like any other corrupt one. Trace messages are ignored.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        onError(cinfo);
}

void noOutput(j_common_ptr) {}

// Header, color choice and start. False on any error or refusal.
bool start(Session* s, const unsigned char* data, unsigned long size)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_create_decompress(&s->cinfo);
    jpeg_mem_src(&s->cinfo, data, size);
    if (jpeg_read_header(&s->cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_decompress_struct& c = s->cinfo;
    if (c.image_width == 0 || c.image_height == 0 || c.image_width > JDIMENSION(kJpegMaxSide) ||
        c.image_height > JDIMENSION(kJpegMaxSide) ||
        qint64(c.image_width) * qint64(c.image_height) > kJpegMaxPixels)
        return false;
    switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
        c.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_RGB:
    case JCS_YCbCr:
        c.out_color_space = JCS_EXT_RGBX;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        c.out_color_space = JCS_CMYK;
        s->adobeInverted = c.saw_Adobe_marker;
        break;
    default:
        return false;
    }
    c.scale_num = 1;
    c.scale_denom = 1;
    if (!jpeg_start_decompress(&c))
        return false;
    const int expected = c.out_color_space == JCS_GRAYSCALE ? 1 : 4;
    return c.output_components == expected && c.output_width == c.image_width && c.output_height == c.image_height;
}

// All rows into `bits` (rows `stride` bytes apart), then the end of the picture.
bool readRows(Session* s, unsigned char* bits, qsizetype stride)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_decompress_struct& c = s->cinfo;
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = bits + qsizetype(c.output_scanline) * stride;
        if (jpeg_read_scanlines(&c, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&c);
    return true;
}

// CMYK as Adobe writes it (inverted) or plain, to RGB in the same pixels.
void cmykToRgb(QImage& image, bool inverted)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            int cc = p[0], m = p[1], yy = p[2], k = p[3];
            if (!inverted) {
                cc = 255 - cc;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            p[0] = uchar(cc * k / 255);
            p[1] = uchar(m * k / 255);
            p[2] = uchar(yy * k / 255);
            p[3] = 255;
        }
    }
}

// Owns the session's libjpeg memory.
struct SessionGuard {
    Session* s;
    explicit SessionGuard(Session* session) : s(session) {}
    ~SessionGuard() { jpeg_destroy_decompress(&s->cinfo); }
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;
};

}  // namespace

QImage decodeJpeg(const QByteArray& data)
{
    if (data.isEmpty() || quint64(data.size()) > quint64(std::numeric_limits<unsigned long>::max()))
        return {};

    Session s;
    std::memset(&s, 0, sizeof s);
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = onError;
    s.err.pub.emit_message = onMessage;
    s.err.pub.output_message = noOutput;
    SessionGuard guard(&s);

    if (!start(&s, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size())))
        return {};

    const bool gray = s.cinfo.out_color_space == JCS_GRAYSCALE;
    QImage image(int(s.cinfo.output_width), int(s.cinfo.output_height),
                 gray ? QImage::Format_Grayscale8 : QImage::Format_RGBX8888);
    if (image.isNull())
        return {};
    if (!readRows(&s, image.bits(), image.bytesPerLine()))
        return {};
    if (s.cinfo.out_color_space == JCS_CMYK)
        cmykToRgb(image, s.adobeInverted);
    return image;
}

}  // namespace platform
