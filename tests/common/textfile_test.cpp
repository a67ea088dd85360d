// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/textfile.h"

namespace {

using common::TextEncoding;

struct SplitCase {
    const char* name;
    QString text;
    QStringList lines;
};

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, EachBreakEndsOneLine)
{
    EXPECT_EQ(common::splitLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLines,
    ::testing::Values(SplitCase{"empty_is_no_line", "", {}},
                      SplitCase{"no_break_is_one_line", "a", {"a"}},
                      SplitCase{"final_break_adds_no_line", "a\r\n", {"a"}},
                      SplitCase{"lone_break_is_one_empty_line", "\n", {""}},
                      SplitCase{"crlf_lf_and_cr_mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      SplitCase{"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"empty_lines_kept", "a\r\n\r\n\nb\r\r", {"a", "", "", "b", ""}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct EncodingCase {
    const char* name;
    TextEncoding encoding;
    QByteArray bytes;  // "æ€\r\n" in that encoding
};

class TextEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodings, MarkDecidesAndIsWrittenBack)
{
    const common::DecodedText decoded = common::decodeText(GetParam().bytes);
    EXPECT_EQ(decoded.encoding, GetParam().encoding);
    EXPECT_EQ(decoded.text, QStringLiteral("æ€\r\n"));
    EXPECT_EQ(common::encodeLines({QStringLiteral("æ€")}, GetParam().encoding), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEncodings,
    ::testing::Values(EncodingCase{"ansi", TextEncoding::Ansi, QByteArray("\xE6\x80\r\n")},
                      EncodingCase{"utf8", TextEncoding::Utf8, QByteArray("\xEF\xBB\xBF\xC3\xA6\xE2\x82\xAC\r\n")},
                      EncodingCase{"utf16le", TextEncoding::Utf16LE,
                                   QByteArray("\xFF\xFE\xE6\x00\xAC\x20\r\x00\n\x00", 10)},
                      EncodingCase{"utf16be", TextEncoding::Utf16BE,
                                   QByteArray("\xFE\xFF\x00\xE6\x20\xAC\x00\r\x00\n", 10)}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(TextFile, IgnoringMarksReadsEveryByteAsEightBitText)
{
    const common::DecodedText d = common::decodeText(QByteArray("\xEF\xBB\xBFx"), common::Marks::Ignore);
    EXPECT_EQ(d.encoding, TextEncoding::Ansi);
    EXPECT_EQ(d.text, QStringLiteral("ï»¿x"));
}

TEST(TextFile, InvalidBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(common::decodeText(QByteArray("\xEF\xBB\xBF" "a\xFF")).text, QStringLiteral("a\uFFFD"));
    EXPECT_EQ(common::decodeText(QByteArray("\xFF\xFE" "a\0b", 5)).text, QStringLiteral("a\uFFFD"));
}

TEST(TextFile, ReadsAndReplacesWholeFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath("log.txt");

    common::TextLines file;
    file.lines = {"kept"};
    EXPECT_TRUE(common::isMissingFile(common::readTextFile(path, file)));
    EXPECT_TRUE(common::isMissingFile(common::readTextFile(tmp.filePath("no/such.txt"), file)));
    EXPECT_EQ(file.lines, QStringList{"kept"});  // untouched on failure

    ASSERT_EQ(common::writeTextFile(path, {"én", "to"}, TextEncoding::Utf16BE), 0);
    ASSERT_EQ(common::readTextFile(path, file), 0);
    EXPECT_EQ(file.lines, (QStringList{"én", "to"}));
    EXPECT_EQ(file.encoding, TextEncoding::Utf16BE);

    // A folder is neither read nor replaced, and is not taken for a missing file.
    const QString folder = tmp.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const int read = common::readTextFile(folder, file);
    EXPECT_NE(read, 0);
    EXPECT_FALSE(common::isMissingFile(read));
    EXPECT_NE(common::writeTextFile(folder, {"x"}, TextEncoding::Ansi), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace
