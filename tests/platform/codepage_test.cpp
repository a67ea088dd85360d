// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/codepage.h"
#include "platform/dosresult.h"

// Each character of the sample becomes one byte, so the sizes match. The euro sign becomes 0x80,
// and the bytes decode back to the same string.
TEST(CodePage, RoundTripAndUnmappable)
{
    const QString s = QStringLiteral("Blokkstørrelse € – ÆØÅ");
    const QByteArray b = platform::toAnsi(s);
    EXPECT_EQ(b.size(), s.size());
    EXPECT_EQ(static_cast<unsigned char>(b.at(s.indexOf(QChar(0x20AC)))), 0x80);
    EXPECT_EQ(platform::fromAnsi(b), s);
    // A character with no byte is turned into '?' by `ansiText`.
    EXPECT_EQ(platform::ansiText(QStringLiteral("a\u4e2db")), QStringLiteral("a?b"));
    // A length of 255 cuts 300 characters down to 255.
    EXPECT_EQ(platform::ansiText(QString(300, QLatin1Char('x')), 255).size(), 255);
}

// This table lists the codes `dosCodeFromErrno` must return for each errno. EIO differs by
// direction: 29 when writing, 30 when reading.
TEST(DosResult, ErrnoTable)
{
    struct Case { int err; int code; platform::IoDirection dir; };
    using D = platform::IoDirection;
    const Case cases[] = {
        {0, 0, D::None}, {ENOTDIR, 3, D::None}, {EACCES, 5, D::None}, {EPERM, 5, D::None},
        {EMFILE, 4, D::None}, {ENFILE, 4, D::None}, {EBADF, 6, D::None}, {ENOMEM, 8, D::None},
        {EROFS, 19, D::None}, {EIO, 29, D::Write}, {EIO, 30, D::Read}, {EBUSY, 32, D::None},
        {ETXTBSY, 32, D::None}, {EXDEV, 17, D::None}, {EEXIST, 183, D::None}, {EINVAL, 87, D::None},
        {ENOSPC, 112, D::None}, {EDQUOT, 112, D::None}, {ENAMETOOLONG, 3, D::None},
        {ENXIO, 21, D::None}, {ENODEV, 21, D::None}, {EHOSTDOWN, 53, D::None},
        {EHOSTUNREACH, 53, D::None}, {ENETDOWN, 53, D::None}, {ENETUNREACH, 53, D::None},
        {ETIMEDOUT, 58, D::None}, {ECONNRESET, 64, D::None}, {ECONNABORTED, 64, D::None},
        {ESTALE, 64, D::None}, {ELOOP, 31, D::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::dosCodeFromErrno(c.err, {}, c.dir), c.code) << "errno " << c.err;
    // For ENOENT the path decides the code. With "/tmp" as the folder the result is 2; with a
    // folder that does not exist it is 3.
    EXPECT_EQ(platform::dosCodeFromErrno(ENOENT, "/tmp/FIL1"), 2);
    EXPECT_EQ(platform::dosCodeFromErrno(ENOENT, "/no/such/folder/FIL1"), 3);
}

TEST(CodePage, EveryByteRoundTrips)
{
    QByteArray all;
    // All 256 byte values must decode to 256 characters and encode back unchanged.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = platform::fromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(platform::toAnsi(text), all);
    // The five bytes without a character are the C1 controls of that value.
    for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(text.at(b).unicode(), b);
        EXPECT_EQ(platform::toAnsi(QString(QChar(b))), QByteArray(1, static_cast<char>(b)));
    }
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));  // "Ÿ"
    // Other C1 controls have no byte of their own.
    EXPECT_EQ(platform::toAnsi(QString(QChar(0x80))), QByteArray("?"));
}
