// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

#include "common/textfile.h"
#include "support/testsupport.h"

namespace {

using common::TextEncoding;

struct SplitCase {
    const char* name;
    QString text;
    QStringList lines;
};

class SplitLines : public ::testing::TestWithParam<SplitCase> {};

// A break is CR LF, a lone LF or a lone CR. Text after the last break forms a line, and a final
// break adds none.
TEST_P(SplitLines, EachBreakEndsOneLine)
{
    EXPECT_EQ(common::splitLines(GetParam().text), GetParam().lines);
}

// LF followed by CR counts as two breaks, unlike CR LF, so "a\n\rb" gives a, "", b. In
// empty_lines_kept the breaks after a are CR LF, CR LF and LF, then come b, CR and CR. That gives
// lines a, "", "" and b, and the last CR ends one more empty line.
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

// decodeText picks the encoding from the byte order mark at the start, or Ansi when there is none.
// encodeLines writes the same mark back and ends each line with CR LF, so both directions give the
// case's bytes.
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
    // With Marks::Ignore the mark is not looked at: its three bytes become three characters before
    // x, and the encoding reported is Ansi.
    const common::DecodedText d = common::decodeText(QByteArray("\xEF\xBB\xBFx"), common::Marks::Ignore);
    EXPECT_EQ(d.encoding, TextEncoding::Ansi);
    EXPECT_EQ(d.text, QStringLiteral("ï»¿x"));
}

TEST(TextFile, InvalidBytesBecomeReplacementCharacters)
{
    // After the UTF-16 LE mark, "a" and the zero byte form one unit, and the lone "b" byte left
    // over becomes one replacement character.
    EXPECT_EQ(common::decodeText(QByteArray("\xEF\xBB\xBF" "a\xFF")).text, QStringLiteral("a\uFFFD"));
    EXPECT_EQ(common::decodeText(QByteArray("\xFF\xFE" "a\0b", 5)).text, QStringLiteral("a\uFFFD"));
}

TEST(TextFile, ReadsAndReplacesWholeFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath("log.txt");

    // file.lines is set beforehand to show that a failed read leaves it as it was.
    common::TextLines file;
    file.lines = {"kept"};
    // A missing file and a missing parent folder both count as missing.
    EXPECT_TRUE(common::isMissingFile(common::readTextFile(path, file)));
    EXPECT_TRUE(common::isMissingFile(common::readTextFile(tmp.filePath("no/such.txt"), file)));
    EXPECT_EQ(file.lines, QStringList{"kept"});  // untouched on failure

    // A write followed by a read-back keeps the lines and reports the encoding the file was
    // written in.
    ASSERT_EQ(common::writeTextFile(path, {"én", "to"}, TextEncoding::Utf16BE), 0);
    ASSERT_EQ(common::readTextFile(path, file), 0);
    EXPECT_EQ(file.lines, (QStringList{"én", "to"}));
    EXPECT_EQ(file.encoding, TextEncoding::Utf16BE);

    // A folder is neither read nor replaced, and is not taken for a missing file.
    const QString folder = tmp.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Reading a folder fails with a code isMissingFile does not treat as missing, and writing to
    // it fails without removing the folder.
    const int read = common::readTextFile(folder, file);
    EXPECT_NE(read, 0);
    EXPECT_FALSE(common::isMissingFile(read));
    EXPECT_NE(common::writeTextFile(folder, {"x"}, TextEncoding::Ansi), 0);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Returns an empty array when the file cannot be opened, the same as for an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERTs here stop only this helper, not the calling test, on a failed open or a short write.
void putBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Lines added keep the file's encoding and its line ends; the file's own
// bytes stay as they were.
TEST(TextFileAppend, KeepsTheFilesEncodingAndLineEnds)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const struct {
        const char* name;
        QByteArray before;  // nothing: the file is not there
        QByteArray added;
    } cases[] = {
        {"new", {}, "\xF8l\r\nto\r\n"},
        {"LF", "en\n", "\xF8l\nto\n"},
        {"CR LF", "en\r\n", "\xF8l\r\nto\r\n"},
        {"CR", "en\r", "\xF8l\rto\r"},
        {"open last line", "en\nhalv", "\n\xF8l\nto\n"},
        {"no line end yet", "halv", "\r\n\xF8l\r\nto\r\n"},
        {"UTF-8", "\xEF\xBB\xBF" "en\n", "\xC3\xB8l\nto\n"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", "\xC3\xB8l\r\nto\r\n"},
        {"UTF-16 LE", QByteArray("\xFF\xFE" "e\0n\0\r\0\n\0", 10), QByteArray("\xF8\0l\0\r\0\n\0t\0o\0\r\0\n\0", 16)},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0e\0n\0\n", 8), QByteArray("\0\xF8\0l\0\n\0t\0o\0\n", 12)},
    };
    int n = 0;
    // Each case gets its own numbered file. With no file or no line end to go by, the lines get CR
    // LF and 8-bit text. An open last line is first closed with the file's own line end, and a
    // file holding only a UTF-8 mark gets UTF-8 text with CR LF.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.filePath(QString::number(++n) + ".log");
        // Only a null array skips the write, so the "new" case starts with no file at all.
        if (!c.before.isNull())
            putBytes(path, c.before);
        ASSERT_EQ(common::appendTextLines(path, {QStringLiteral("øl"), QStringLiteral("to")}), 0);
        EXPECT_EQ(fileBytes(path), c.before + c.added);
    }
}

// Three writers adding 100 lines each to one log at the same time, on
// tmpfs and on a file system slowed between looking at the file's end and
// writing: every line is there once, whole, in each writer's order, with
// the log's own line ends.
TEST(TextFileAppend, ThreeWritersAtOnceKeepEveryLine)
{
    const struct {
        const char* name;
        int slowMs;
        QByteArray lineEnd;
    } cases[] = {{"tmpfs, LF", 0, "\n"}, {"tmpfs, CR LF", 0, "\r\n"}, {"slowed, LF", 2, "\n"},
                 {"slowed, CR LF", 2, "\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh folder under the test-support scratch base, so one case's writers
        // never see another case's file.
        QTemporaryDir tmp(testsupport::scratchBase());
        ASSERT_TRUE(tmp.isValid());
        const QString path = tmp.filePath("NETTVERK.LOG");
        putBytes(path, "start" + c.lineEnd);
        // The hook runs before each append, and sleeping there widens the gap between finding the
        // file's end and writing.
        common::setBeforeAppendHook([&](const QString&) {
            if (c.slowMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(c.slowMs));
            return 0;
        });
        constexpr int kWriters = 3, kLines = 100;
        std::vector<std::thread> writers;
        // Each writer counts its own failures in its own slot, so the threads share no counter.
        std::vector<int> failures(kWriters, 0);
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; i < kLines; ++i)
                    if (common::appendTextLines(path, {QStringLiteral("skriver %1 linje %2").arg(w).arg(i)}) != 0)
                        ++failures[static_cast<std::size_t>(w)];
            });
        for (std::thread& t : writers)
            t.join();
        // The hook is cleared after the threads join, so later appends are not slowed.
        common::setBeforeAppendHook({});
        EXPECT_EQ(failures, std::vector<int>(kWriters, 0));

        const QByteArray bytes = fileBytes(path);
        // 1 + 3 * 100 = 301 line ends are expected. Counting bare LF as well shows that in the CR
        // LF cases every LF belongs to a CR LF, so no mixed line end was written.
        EXPECT_EQ(bytes.count(c.lineEnd), 1 + kWriters * kLines);
        EXPECT_EQ(bytes.count('\n'), 1 + kWriters * kLines);
        EXPECT_TRUE(bytes.endsWith(c.lineEnd));
        // Splitting on LF leaves an empty piece after the final break, which is removed. The start
        // line keeps its CR in the CR LF cases, hence chopped(1).
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast();
        ASSERT_EQ(lines.size(), 1 + kWriters * kLines);
        EXPECT_EQ(lines.takeFirst(), "start" + c.lineEnd.chopped(1));
        // next maps a writer number to the line index it must write next. Each matched line must
        // equal that index and then increments it, so a lost, doubled or reordered line fails, and
        // every writer must end at 100.
        std::map<int, int> next;
        const QRegularExpression shape(QStringLiteral("^skriver (\\d) linje (\\d+)$"));
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            const auto m = shape.match(QString::fromLatin1(line));
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            EXPECT_EQ(m.captured(2).toInt(), next[m.captured(1).toInt()]++) << line.toStdString();
        }
        for (int w = 0; w < kWriters; ++w)
            EXPECT_EQ(next[w], kLines);
    }
}

}  // namespace
