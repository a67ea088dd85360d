// SPDX-License-Identifier: MIT
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <vector>

#include "platform/ui/jpegdecode.h"

namespace {

// Reads the logo from the source tree, or gives an empty array when the file can't be opened, so
// each caller checks for emptiness before decoding.
QByteArray logoBytes()
{
    QFile f(QStringLiteral(LYN_SOURCE_DIR "/resources/logo.jpg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of `w` x `h` pixels of `components` bytes each, every pixel
// `pixel`, written by libjpeg at the best quality.
QByteArray encode(int w, int h, J_COLOR_SPACE space, int components, const std::vector<unsigned char>& pixel)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and fills in `out` and `size` as it writes; the bytes
    // are copied into the QByteArray before the buffer is freed.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    // The defaults depend on `in_color_space`, so the colour space must be set before this call.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Every pixel is alike, so one row is built once and written for each scanline.
    std::vector<unsigned char> row(size_t(w) * size_t(components));
    for (int x = 0; x < w; ++x)
        std::copy(pixel.begin(), pixel.end(), row.begin() + x * components);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// JPEG is lossy even at quality 100, so each channel may be off by up to 3.
void expectNear(QRgb got, int r, int g, int b)
{
    EXPECT_NEAR(qRed(got), r, 3);
    EXPECT_NEAR(qGreen(got), g, 3);
    EXPECT_NEAR(qBlue(got), b, 3);
}

TEST(JpegDecode, DecodesOurLogo)
{
    const QByteArray bytes = logoBytes();
    ASSERT_FALSE(bytes.isEmpty());
    const QImage image = platform::decodeJpeg(bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(200, 120));
    // Not one flat color: the picture came through.
    QSet<QRgb> colors;
    // Sampling every seventh pixel in both directions is enough to tell a real picture from a flat
    // fill.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colors.insert(image.pixel(x, y));
    EXPECT_GT(colors.size(), 4);
}

TEST(JpegDecode, ColorGreyAndCmykPicturesKeepTheirColor)
{
    const QImage rgb = platform::decodeJpeg(encode(16, 8, JCS_RGB, 3, {200, 40, 90}));
    ASSERT_FALSE(rgb.isNull());
    EXPECT_EQ(rgb.size(), QSize(16, 8));
    expectNear(rgb.pixel(5, 5), 200, 40, 90);

    const QImage grey = platform::decodeJpeg(encode(9, 3, JCS_GRAYSCALE, 1, {77}));
    ASSERT_FALSE(grey.isNull());
    // A one-component picture decodes to an 8-bit grey image, not to RGB.
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    expectNear(grey.pixel(8, 2), 77, 77, 77);

    // CMYK goes out with an Adobe marker, so the values are read inverted,
    // as Photoshop writes them: half cyan, no other ink.
    const QImage cmyk = platform::decodeJpeg(encode(8, 8, JCS_CMYK, 4, {127, 255, 255, 255}));
    ASSERT_FALSE(cmyk.isNull());
    // With the inverted reading, red comes out at about half while green and blue stay full.
    expectNear(cmyk.pixel(3, 3), 127, 255, 255);
}

TEST(JpegDecode, CorruptPicturesGiveNoImage)
{
    const QByteArray logo = logoBytes();
    ASSERT_GT(logo.size(), 400);
    QByteArray random(4096, '\0');
    // A fixed seed makes the noise the same on every run.
    QRandomGenerator gen(12345);
    for (char& c : random)
        c = char(gen.bounded(256));
    QByteArray soiThenNoise = QByteArray("\xFF\xD8", 2) + random;
    QByteArray badScan = logo;
    // Everything from the middle up to the last two bytes becomes 0xFF, and the final two bytes
    // are kept.
    for (qsizetype i = logo.size() / 2; i < logo.size() - 2; ++i)
        badScan[i] = char(0xFF);  // markers where the data should be

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"start marker only", logo.left(2)},
        {"header without data", logo.left(300)},
        {"cut in half", logo.left(logo.size() / 2)},
        {"last bytes missing", logo.left(logo.size() - 2)},
        {"random bytes", random},
        {"start marker and noise", soiThenNoise},
        {"scan data overwritten", badScan},
        {"text", QByteArray("not a picture")},
    };
    // Each damaged input must give a null image rather than a partial one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(platform::decodeJpeg(c.bytes).isNull());
    }
}

TEST(JpegDecode, RefusesPicturesTooLargeToHold)
{
    QByteArray bytes = logoBytes();
    // The frame header: FF C0, length, precision, height, width.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // Height sits at sof+5..6 and width at sof+7..8, both big-endian, so 0xFFF0 sets each to
    // 65520, which makes a 65520 x 65520 frame.
    bytes[sof + 5] = char(0xFF);
    bytes[sof + 6] = char(0xF0);
    bytes[sof + 7] = char(0xFF);
    bytes[sof + 8] = char(0xF0);
    EXPECT_TRUE(platform::decodeJpeg(bytes).isNull());
}

}  // namespace
