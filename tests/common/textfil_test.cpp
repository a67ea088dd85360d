// SPDX-License-Identifier: MIT
#include "commonfixture.h"

namespace {

class Log : public CommonTest {
protected:
    // Every test gets a fresh log state with the log file's folder already made, so saving can
    // succeed unless a test removes the folder.
    void SetUp() override
    {
        CommonTest::SetUp();
        InitLog();
        QDir().mkpath(QFileInfo(ProgramLogPath()).absolutePath());
    }
};

TEST_F(Log, PathIsUnderAppDataNamedAfterProgram)
{
    EXPECT_EQ(ProgramLogPath(), appdata + "/Norvalde/log/" + QFileInfo(ProgramFilePath()).completeBaseName() + ".log");
}

TEST_F(Log, OffRecordsAndCountsNothing)
{
    // Logging is off by default, so even an error line is neither kept nor counted.
    LogLine("FEIL: x");
    EXPECT_TRUE(programLog().lines.isEmpty());
    EXPECT_EQ(ErrorCount(), 0);
}

struct CountCase {
    const char* text;
    int errors, warnings, hints;
};

class LogCounts : public Log, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LogCounts, PrefixCounts)
{
    programLog().LogEnabled = true;
    LogLine(GetParam().text);
    EXPECT_EQ(ErrorCount(), GetParam().errors);
    EXPECT_EQ(WarningCount(), GetParam().warnings);
    EXPECT_EQ(HintCount(), GetParam().hints);
    ASSERT_EQ(programLog().lines.size(), 1);
    // 15 Mar 2023 noon by the fixed clock; C locale gives Norwegian formats.
    EXPECT_EQ(programLog().lines[0], QString("15.03.2023 12:00:00 ") + GetParam().text);
}

// Only a prefix at the very start, in exact case, is counted: " FEIL: blank" and "feil: lower"
// count nothing, while "ERROR: has FEIL: too" counts one error.
INSTANTIATE_TEST_SUITE_P(Cases, LogCounts,
                         ::testing::Values(CountCase{"FEIL: a", 1, 0, 0}, CountCase{"ERROR: has FEIL: too", 1, 0, 0},
                                           CountCase{"feil: lower", 0, 0, 0}, CountCase{" FEIL: blank", 0, 0, 0},
                                           CountCase{"ADVARSEL: w", 0, 1, 0}, CountCase{"WARNING: w", 0, 1, 0},
                                           CountCase{"HINT: h", 0, 0, 1}, CountCase{"plain", 0, 0, 0}));

TEST_F(Log, ClearLogLeavesOneLineAndResetsErrorsOnly)
{
    programLog().LogEnabled = true;
    LogLine("FEIL: a");
    LogLine("ADVARSEL: b");
    // Clearing resets the error count but keeps warnings, writes the one clear-log line to the
    // file with CR LF, and shows no message.
    ClearLog();
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_EQ(WarningCount(), 1);
    EXPECT_EQ(programLog().lines, QStringList{"15.03.2023 12:00:00 LOGGFIL TØMT (TextFile.ClearLog)."});
    EXPECT_EQ(readFile(ProgramLogPath()), "15.03.2023 12:00:00 LOGGFIL T\xd8MT (TextFile.ClearLog).\r\n");
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(Log, ClearLogThatCannotCreateShowsMessage)
{
    // With the folder gone the new file cannot be created, so one message titled FEIL is shown;
    // the in-memory list still gets its single line.
    QDir(QFileInfo(ProgramLogPath()).absolutePath()).removeRecursively();
    ClearLog();
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].first, "FEIL");
    EXPECT_EQ(testsupport::messages()[0].second, "Feil under oppretting av ny fil: " + ProgramLogPath() + "  (3)");
    EXPECT_EQ(programLog().lines.size(), 1);
}

TEST_F(Log, LoadReplacesLinesAndSaveWritesThemBack)
{
    // The three lines end in CR LF, LF and a lone CR. Eight-bit bytes load as one character each,
    // and LoadLog replaces the line logged before it. SaveLog ends every line with CR LF.
    writeFile(ProgramLogPath(), "old one\r\nold \xe6\xf8\xe5\nlast\r");
    programLog().LogEnabled = true;
    LogLine("before load");
    LoadLog();
    EXPECT_EQ(programLog().lines, (QStringList{"old one", "old æøå", "last"}));
    LogLine("new");
    SaveLog();
    EXPECT_EQ(readFile(ProgramLogPath()), "old one\r\nold \xe6\xf8\xe5\r\nlast\r\n15.03.2023 12:00:00 new\r\n");
}

TEST_F(Log, LoaderTakesAnyBytes)
{
    QByteArray junk(1024 * 1024, 'x');
    // The 1 MiB of x plus two zero bytes forms line one, 1024 * 1024 + 2 characters long, ended by
    // the first CR. CR LF then ends an empty second line, and the two trailing bytes form a third
    // line with no break.
    junk += QByteArray("\0\0\r\r\n\xff\x00", 7);
    writeFile(ProgramLogPath(), junk);
    LoadLog();
    EXPECT_EQ(programLog().lines.size(), 3);
    EXPECT_EQ(programLog().lines[0].size(), 1024 * 1024 + 2);

    // A folder where the file should be: the list is kept, saving fails quietly.
    QFile::remove(ProgramLogPath());
    QDir().mkpath(ProgramLogPath());
    programLog().lines = QStringList{"kept"};
    LoadLog();
    EXPECT_EQ(programLog().lines, QStringList{"kept"});
    SaveLog();
    EXPECT_TRUE(QFileInfo(ProgramLogPath()).isDir());
}

TEST_F(Log, ReadOnlyLogFileIsNotReplaced)
{
    writeFile(ProgramLogPath(), "earlier\r\n");
    makeReadOnly(ProgramLogPath());
    programLog().lines = QStringList{"other"};
    // SaveLog leaves a read-only log file as it is.
    SaveLog();
    EXPECT_EQ(readFile(ProgramLogPath()), "earlier\r\n");
}

}  // namespace
