// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "common/inidocument.h"

namespace {

// One parse-and-write case. Its name becomes the test's name through the lambda at the end of the
// instantiation.
struct IniCase {
    const char* name;
    QByteArray input;
    QByteArray written;  // the file after a flush
};

class IniRules : public ::testing::TestWithParam<IniCase> {};

// The expected outputs show the rules: lines end in CRLF, keys and values are trimmed, each
// section ends with a blank line, and a byte order mark is kept along with its encoding.
TEST_P(IniRules, ParsesAndWritesBack)
{
    IniDocument doc;
    doc.parse(GetParam().input);
    EXPECT_EQ(doc.serialize(), GetParam().written);
}

// For example, "[A]\ra=1\r\nb=2\nc=3" shows that CR, CRLF and LF each end a line, and that the
// final "c=3" without an end still counts as an entry, giving "[A]\r\na=1\r\nb=2\r\nc=3\r\n\r\n".
// The UTF-16 inputs give explicit lengths because they contain NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRules,
    ::testing::Values(
        IniCase{"empty", QByteArray(), QByteArray()},
        IniCase{"comments_blanks_and_lines_before_first_section_dropped",
                "orphan=1\n; comment\n\n  [ STANDARD ]  \n ; inner comment\n  LogToFile  =  1  \n",
                "[STANDARD]\r\nLogToFile=1\r\n\r\n"},
        IniCase{"lf_cr_and_crlf_all_end_lines", "[A]\ra=1\r\nb=2\nc=3",
                "[A]\r\na=1\r\nb=2\r\nc=3\r\n\r\n"},
        IniCase{"value_keeps_later_equals_and_line_without_equals_kept",
                "[A]\nurl = x=y \njust text\n", "[A]\r\nurl=x=y\r\njust text\r\n\r\n"},
        IniCase{"duplicate_sections_and_keys_kept_in_order", "[A]\nk=1\nk=2\n[a]\nk=3\n",
                "[A]\r\nk=1\r\nk=2\r\n\r\n[a]\r\nk=3\r\n\r\n"},
        IniCase{"control_characters_trimmed", QByteArray("\t[S]\x01\n\x02k=v\x1f\n", 12),
                "[S]\r\nk=v\r\n\r\n"},
        IniCase{"lone_bracket_is_an_entry_empty_brackets_a_section", "[A]\n[\n[]\nx=1\n",
                "[A]\r\n[\r\n\r\n[]\r\nx=1\r\n\r\n"},
        IniCase{"ansi_text_round_trips", "[A]\nnavn=Bj\xf8rn\n", "[A]\r\nnavn=Bj\xf8rn\r\n\r\n"},
        IniCase{"utf8_bom_kept", "\xEF\xBB\xBF[A]\nnavn=Bj\xC3\xB8rn\n",
                "\xEF\xBB\xBF[A]\r\nnavn=Bj\xC3\xB8rn\r\n\r\n"},
        IniCase{"utf16le_bom_kept", QByteArray("\xFF\xFE[\0A\0]\0\n\0k\0=\0v\0", 16),
                QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0\r\0\n\0", 26)},
        IniCase{"utf16be_bom_kept", QByteArray("\xFE\xFF\0[\0A\0]\0\n\0k\0=\0\xF8", 16),
                QByteArray("\xFE\xFF\0[\0A\0]\0\r\0\n\0k\0=\0\xF8\0\r\0\n\0\r\0\n", 26)},
        // A lone byte at the end of a UTF-16 file is dropped, not kept as a
        // replacement character in the last value.
        IniCase{"utf16_odd_last_byte_dropped", QByteArray("\xFF\xFE[\0A\0]\0\n\0k\0=\0v\0\x01", 17),
                QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0\r\0\n\0", 26)}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

// Section and key names match without regard to case. Only the first section of a name is
// searched, and within it the first matching key wins.
TEST(IniDocument, LookupIgnoresCaseAndTakesFirstOfDuplicates)
{
    IniDocument doc;
    doc.parse("[Standard]\nLOGTOFILE=1\nlogtofile=2\n[STANDARD]\nLogToFile=3\nOther=x\n");
    bool found = false;
    // The found flag tells a missing key apart from one whose value is empty.
    EXPECT_EQ(doc.read("STANDARD", "LogToFile", &found), "1");
    EXPECT_TRUE(found);
    // A key only in the second section of the same name is not seen.
    EXPECT_EQ(doc.read("standard", "Other", &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(doc.read("MISSING", "k", &found), "");
    EXPECT_FALSE(found);
}

TEST(IniDocument, WriteReplacesInPlaceAppendsKeysAndSections)
{
    IniDocument doc;
    doc.parse("[A]\nx=1\ny=2\n[B]\nz=3\n");
    // A key that already exists is replaced where it stands and takes the caller's spelling. A new
    // key goes at the end of its section, and a new section at the end of the file.
    doc.write("a", "X", "9");     // replaced where it stands, caller's spelling
    doc.write("A", "new", "n");   // end of its section
    doc.write("C", "c", "c");     // new section at the end
    EXPECT_EQ(doc.serialize(), "[A]\r\nX=9\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nc=c\r\n\r\n");
}

TEST(IniDocument, ValueWithLineBreakCannotAddLines)
{
    IniDocument doc;
    // The value carries CR LF and a section header. After a round trip only one section exists, so
    // its line breaks could not add a FOLDERS section.
    doc.write("A", "k", "x\r\n[FOLDERS]\r\nbin_folder=/evil/");
    IniDocument again;
    again.parse(doc.serialize());
    ASSERT_EQ(again.sections().size(), 1);
    EXPECT_EQ(again.read("FOLDERS", "bin_folder"), "");
}

TEST(IniDocument, AnyBytesParseWithoutHarm)
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 131 + 7) % 256);
    const QByteArray longLine = "[A]\nk=" + QByteArray(1024 * 1024, 'x') + "\n";
    for (const QByteArray& input : {junk, QByteArray(100, '\0'), longLine, QByteArray("["),
                                    QByteArray("\xFF\xFE["), QByteArray("\xEF\xBB\xBF\xFF\xFF")}) {
        IniDocument doc;
        doc.parse(input);
        IniDocument again;
        again.parse(doc.serialize());
        // A second parse and serialize must give the same bytes as the first, whatever the input
        // was.
        EXPECT_EQ(again.serialize(), doc.serialize());
    }
    IniDocument doc;
    doc.parse(longLine);
    // A value of 1 MiB comes back whole, so long lines are not cut.
    EXPECT_EQ(doc.read("A", "k").size(), 1024 * 1024);
}

}  // namespace
