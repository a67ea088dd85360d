// SPDX-License-Identifier: MIT
#include <QWidget>

#include "commonfixture.h"
#include "common/safefile.h"
#include "common/ui/windowplacement.h"

namespace {

class Settings : public CommonTest {
protected:
    // Each test starts with the etc folder made and norvalde.ini open as the current document, so
    // a test that writes its own file first must call OpenSettings again to read it.
    void SetUp() override
    {
        CommonTest::SetUp();
        QDir().mkpath(etc());
        OpenSettings(etc() + "norvalde.ini");
    }
    // The trailing slash lets callers append a bare file name, as in etc() + "norvalde.ini".
    QString etc() const { return appdata + "/Norvalde/etc/"; }
};

TEST_F(Settings, TypedValuesAndDefaults)
{
    // Junk and Big hold text that is not a 32-bit whole number, so both read as 0, and Junk also
    // reads as false.
    writeFile(etc() + "norvalde.ini",
              "[standard]\nLogToFile=1\nNum=-42\nJunk=12x\nZero=0\nBig=99999999999\n");
    OpenSettings(etc() + "norvalde.ini");
    EXPECT_TRUE(ReadBool("LOGTOFILE"));     // section and key case ignored
    EXPECT_EQ(ReadInteger("Num"), -42);
    EXPECT_EQ(ReadInteger("Junk"), 0);
    EXPECT_FALSE(ReadBool("Junk"));
    EXPECT_FALSE(ReadBool("Zero"));
    EXPECT_EQ(ReadInteger("Big"), 0);       // outside 32 bits is not a whole number
    EXPECT_EQ(ReadString("Missing"), "");
    // WriteBool stores true as "1", which ReadString("Flag") returns once the scope below has
    // ended.
    WriteBool("Flag", true);
    WriteInteger("Neg", -7);
    {
        // Inside this scope Flag reads empty, so each section keeps its own keys. Leaving the
        // scope puts back STANDARD in upper case, even though the file spelled it [standard].
        const SectionScope other("Other");
        EXPECT_EQ(CurrentSection(), "Other");
        EXPECT_EQ(ReadString("Flag"), "");
    }
    EXPECT_EQ(CurrentSection(), "STANDARD");
    EXPECT_EQ(ReadString("Flag"), "1");
    EXPECT_EQ(ReadString("Neg"), "-7");
}

TEST_F(Settings, SectionScopesNestAndGiveBackTheCallersSection)
{
    OpenSettings(etc() + "norvalde.ini");
    {
        // Scopes give back sections in reverse order. Leaving inner returns to Outer, and leaving
        // outer returns to STANDARD, where Key was never written.
        const SectionScope outer("Outer");
        WriteString("Key", "outer");
        {
            const SectionScope inner("Inner");
            WriteString("Key", "inner");
            EXPECT_EQ(CurrentSection(), "Inner");
        }
        EXPECT_EQ(CurrentSection(), "Outer");
        EXPECT_EQ(ReadString("Key"), "outer");
    }
    EXPECT_EQ(CurrentSection(), "STANDARD");
    EXPECT_EQ(ReadString("Key"), "");
    const SectionScope inner("INNER");  // section names ignore case
    EXPECT_EQ(ReadString("Key"), "inner");
}

// One row of the recent-list table. before seeds the SISTEFIL keys, add goes through
// AddRecentEntry, and after is what positions 1 to 9 must read.
struct RecentCase {
    const char* name;
    QStringList before;  // SISTEFIL1.. ("" leaves a gap)
    QString add;
    QStringList after;   // SISTEFIL1..SISTEFIL9
};

class RecentList : public Settings, public ::testing::WithParamInterface<RecentCase> {};

// The seed is written under its own scope so that Mine is current when AddRecentEntry runs, and
// the test then checks that the call gives Mine back. In gap_closed the seeded keys are
// SISTEFIL1=a and SISTEFIL4=d. The entries close up to a, d, n goes in front, and n, a, d land in
// keys 1 to 3 while key 4 keeps d.
TEST_P(RecentList, AddRecentEntry)
{
    const RecentCase& c = GetParam();
    {
        const SectionScope list("LYNMALER_URL");
        for (int i = 0; i < c.before.size(); ++i)
            if (!c.before[i].isEmpty())
                WriteString(QString("SISTEFIL%1").arg(i + 1), c.before[i]);
    }
    const SectionScope mine("Mine");
    AddRecentEntry("LYNMALER_URL", c.add);
    EXPECT_EQ(CurrentSection(), "Mine");
    QStringList got;
    for (int i = 1; i <= 9; ++i)
        got << GetRecentEntry("LYNMALER_URL", i);
    // GetRecentEntry reads an unwritten key as "", so the expected list is padded with empty
    // strings up to nine entries.
    QStringList want = c.after;
    while (want.size() < 9)
        want << "";
    EXPECT_EQ(got, want);
}

const QStringList kNine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

// duplicate_test_is_exact shows that matching is case-sensitive, so //SRV/a stays as a separate
// second entry. empty_text_pushes_down shows that an empty text is put in front like any other
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentList,
    ::testing::Values(
        RecentCase{"first", {}, "//srv/a", {"//srv/a"}},
        RecentCase{"existing_moves_to_front", {"a", "b", "c"}, "c", {"c", "a", "b"}},
        RecentCase{"full_list_drops_ninth", kNine, "new", {"new", "1", "2", "3", "4", "5", "6", "7", "8"}},
        RecentCase{"duplicate_test_is_exact", {"//SRV/a"}, "//srv/a", {"//srv/a", "//SRV/a"}},
        RecentCase{"empty_text_pushes_down", {"a", "b"}, "", {"", "a", "b"}},
        // A gap closes up; the last key keeps its stale text, as the list has no gaps otherwise.
        RecentCase{"gap_closed", {"a", "", "", "d"}, "n", {"n", "a", "d", "d"}}),
    [](const ::testing::TestParamInfo<RecentCase>& info) { return std::string(info.param.name); });

// Positions below 1 read as position 1 and positions above 9 read as position 9. The calls also
// leave STANDARD current.
TEST_F(Settings, GetRecentEntryClampsPosition)
{
    {
        const SectionScope list("LYNMALER_URL");
        WriteString("SISTEFIL1", "first");
        WriteString("SISTEFIL9", "ninth");
    }
    EXPECT_EQ(GetRecentEntry("LYNMALER_URL", 0), "first");
    EXPECT_EQ(GetRecentEntry("LYNMALER_URL", -5), "first");
    EXPECT_EQ(GetRecentEntry("LYNMALER_URL", 12), "ninth");
    EXPECT_EQ(CurrentSection(), "STANDARD");
}

// Parsing drops the comment line and trims the spaces around key and value. Flushing writes
// key=value lines ending in CR LF, puts a blank line after each section, and writes the non-ASCII
// letter as a single 8-bit byte.
TEST_F(Settings, FlushWritesCrLfAnsiAndDropsComments)
{
    writeFile(etc() + "norvalde.ini", "; hand edited\n[STANDARD]\n Firma_Navn = Bjørn & Co \n");
    OpenSettings(etc() + "norvalde.ini");
    WriteString("Firma_Navn", "Bjørn AS");
    FlushSettings();
    EXPECT_EQ(readFile(etc() + "norvalde.ini"), "[STANDARD]\r\nFirma_Navn=Bj\xf8rn AS\r\n\r\n");
}

TEST_F(Settings, ReadOnlyFileIsNeverReplaced)
{
    writeFile(etc() + "norvalde.ini", "[STANDARD]\nk=old\n");
    makeReadOnly(etc() + "norvalde.ini");
    OpenSettings(etc() + "norvalde.ini");
    programLog().LogEnabled = true;
    WriteString("k", "new");
    // Neither this flush nor the close below rewrites the read-only file, so its bytes, LF line
    // ends included, must stay exactly as written.
    FlushSettings();
    CloseSettings();
    EXPECT_EQ(readFile(etc() + "norvalde.ini"), "[STANDARD]\nk=old\n");
    EXPECT_EQ(WarningCount(), 0);  // read-only is the owner's choice, not a failure
}

TEST_F(Settings, FlushThatCannotWriteKeepsOldFileAndWarns)
{
    writeFile(etc() + "norvalde.ini", "[STANDARD]\nk=old\n");
    OpenSettings(etc() + "norvalde.ini");
    // Logging is switched on so that the warning lands in the log lines the test reads back; with
    // logging off nothing is recorded or counted.
    programLog().LogEnabled = true;
    WriteString("k", "new");
    // The folder vanishes under the store: nothing can be written there.
    QDir(etc()).removeRecursively();
    // The flush cannot write, so it logs one line made of the warning prefix and the path, raises
    // WarningCount to 1, and keeps the value in memory.
    FlushSettings();
    ASSERT_EQ(logTexts().size(), 1);
    EXPECT_TRUE(logTexts()[0].startsWith("ADVARSEL: kan ikke lagre " + etc() + "norvalde.ini")) << logTexts()[0].toStdString();
    EXPECT_EQ(WarningCount(), 1);
    EXPECT_EQ(ReadString("k"), "new");  // the run goes on with its settings
}

// replaceFile returns 0 on success. The entry list includes hidden files, so a leftover temporary
// file of any name would show up. The permission bits, 0640 here, must survive the replacement;
// masking with 07777 leaves out the file-type bits.
TEST_F(Settings, ReplaceLeavesNoTemporaryFilesAndKeepsMode)
{
    writeFile(etc() + "norvalde.ini", "old");
    ::chmod(QFile::encodeName(etc() + "norvalde.ini").constData(), 0640);
    ASSERT_EQ(common::replaceFile(etc() + "norvalde.ini", "new"), 0);
    EXPECT_EQ(readFile(etc() + "norvalde.ini"), "new");
    EXPECT_EQ(QDir(etc()).entryList(QDir::Files | QDir::Hidden), QStringList{"norvalde.ini"});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(etc() + "norvalde.ini").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    QDir().mkpath(etc() + "afolder");
    // When a folder sits at the target path, replaceFile returns nonzero and the folder is left in
    // place.
    EXPECT_NE(common::replaceFile(etc() + "afolder", "x"), 0);
    EXPECT_TRUE(QFileInfo(etc() + "afolder").isDir());
}

// ---------------------------------------------------------------------------
// Window placement

class Placement : public Settings {
protected:
    // A fixed 1920x1080 screen makes the edge corrections below independent of the real display,
    // and the 400x300 start size is the size those corrections use.
    void SetUp() override
    {
        Settings::SetUp();
        settingsStore().screenSizeOverride = QSize(1920, 1080);
        w.setGeometry(100, 80, 400, 300);
    }
    // Parameters run left, top, height, width, matching the key order in the file, while QRect
    // takes width before height: saved(10, 20, 500, 600) expects QRect(10, 20, 600, 500). Diverse
    // holds "x y", which LoadWindowPlacement returns whole.
    void saved(int left, int top, int height, int width, bool maximized = false)
    {
        writeFile(etc() + "OLA.INI", QString("[VINDU-LYNMALER]\nMaximized=%1\nLeft=%2\nTop=%3\nHeight=%4\nWidth=%5\nDiverse=x y\n")
                                         .arg(maximized).arg(left).arg(top).arg(height).arg(width).toLatin1());
    }
    QWidget w;
};

TEST_F(Placement, NoSavedSectionGoesTopLeftKeepsSizeAndMakesUserFile)
{
    // The caller's section must be current again after the load. With no VINDU-LYNMALER section,
    // the window moves to 0,0 keeping its 400x300 size, an empty string is returned, and OLA.INI
    // is created.
    const SectionScope caller("Caller");
    EXPECT_EQ(LoadWindowPlacement(&w, "LYNMALER", ""), "");
    EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 400, 300));
    EXPECT_FALSE(w.isMaximized());
    EXPECT_TRUE(QFileInfo::exists(etc() + "OLA.INI"));
    EXPECT_EQ(CurrentSection(), "Caller");
}

// One row of the placement table: the saved values, the option text, and the expected frame
// rectangle and maximized state.
struct PlaceCase {
    const char* name;
    int left, top, height, width;
    bool maximized;
    const char* option;
    QRect expected;
    bool expectMax;
};

class PlacementCases : public Placement, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlacementCases, Load)
{
    const PlaceCase& c = GetParam();
    saved(c.left, c.top, c.height, c.width, c.maximized);
    EXPECT_EQ(LoadWindowPlacement(&w, "LYNMALER", c.option), "x y");
    // For a maximized window only the maximized state is compared, not the rectangle.
    if (!c.expectMax) {
        EXPECT_EQ(w.frameGeometry(), c.expected);
    }
    EXPECT_EQ(w.isMaximized(), c.expectMax);
}

// In beyond_right_edge, left 5000 exceeds 1920 and becomes 1920 - 400 = 1520, where 400 is the
// width before 600 is applied. exactly_screen_width keeps 1920, so only a left greater than the
// width is moved. beyond_bottom_edge gives 1080 - 300 = 780, and its zero height and width keep
// 400x300. negative_applied keeps 400x300 the same way and keeps its negative position too.
// OnlyPos keeps the current size but still applies Maximized.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementCases,
    ::testing::Values(
        PlaceCase{"plain", 10, 20, 500, 600, false, "", QRect(10, 20, 600, 500), false},
        // The correction uses the size before the saved size is applied.
        PlaceCase{"beyond_right_edge", 5000, 20, 500, 600, false, "", QRect(1920 - 400, 20, 600, 500), false},
        PlaceCase{"exactly_screen_width", 1920, 20, 500, 600, false, "", QRect(1920, 20, 600, 500), false},
        PlaceCase{"beyond_bottom_edge", 10, 3000, 0, 0, false, "", QRect(10, 1080 - 300, 400, 300), false},
        PlaceCase{"negative_applied", -50, -20, 0, 0, false, "", QRect(-50, -20, 400, 300), false},
        PlaceCase{"only_pos_ignores_size", 10, 20, 500, 600, false, "OnlyPos", QRect(10, 20, 400, 300), false},
        PlaceCase{"only_pos_still_maximizes", 10, 20, 500, 600, true, "OnlyPos", QRect(), true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(Placement, SaveThenLoadRoundTripsAndMainFileIsBack)
{
    WriteString("Firma_Navn", "before");
    w.setGeometry(30, 40, 250, 150);
    // Saving writes the section as CR LF lines in the order Maximized, Left, Top, Height, Width,
    // Diverse, followed by a blank line.
    SaveWindowPlacement(&w, "LYNMALER", "extra");
    EXPECT_EQ(readFile(etc() + "OLA.INI"),
              "[VINDU-LYNMALER]\r\nMaximized=0\r\nLeft=30\r\nTop=40\r\nHeight=150\r\nWidth=250\r\nDiverse=extra\r\n\r\n");
    // The main file was flushed on the way and is the open document again.
    EXPECT_EQ(ReadString("Firma_Navn"), "before");
    EXPECT_TRUE(readFile(etc() + "norvalde.ini").contains("Firma_Navn=before"));
    QWidget other;
    other.setGeometry(0, 0, 10, 10);
    EXPECT_EQ(LoadWindowPlacement(&other, "lynmaler", ""), "extra");  // section case ignored
    EXPECT_EQ(other.frameGeometry(), QRect(30, 40, 250, 150));
}

// Loading a placement opens the user file and then reopens the main one. With the main file
// read-only, the unsaved k=new must survive that round trip in memory, the file must keep k=old,
// and openPath must name the main file again.
TEST_F(Placement, ReadOnlyMainFileKeepsThisRunsChanges)
{
    writeFile(etc() + "norvalde.ini", "[STANDARD]\nk=old\n");
    makeReadOnly(etc() + "norvalde.ini");
    OpenSettings(etc() + "norvalde.ini");
    WriteString("k", "new");
    LoadWindowPlacement(&w, "LYNMALER", "");
    EXPECT_EQ(ReadString("k"), "new");
    EXPECT_EQ(readFile(etc() + "norvalde.ini"), "[STANDARD]\nk=old\n");
    EXPECT_EQ(settingsStore().openPath, etc() + "norvalde.ini");
}

}  // namespace
