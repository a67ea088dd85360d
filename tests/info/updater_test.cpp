// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "common/safefile.h"
#include "info/ui/updater.h"
#include "infofixture.h"
#include "platform/messages.h"

namespace {

// Fixture for the online update: a temporary bin folder is registered as "bin", and the quit
// handler is replaced by a counter, so a test can check whether the program would have ended
// without it ending.
class UpdaterTest : public InfoTest {
protected:
    void SetUp() override
    {
        InfoTest::SetUp();
        // Each quit bumps the counter and records how many log lines existed at that moment.
        SetOnlineUpdateQuitHandler([this] {
            ++quits;
            logLinesAtQuit = int(programLog().lines.size());
        });
        // The trailing slash lets the tests append the updater's file name directly and compare
        // folders as plain strings.
        programFolder = QFileInfo(ProgramFilePath()).absolutePath() + QLatin1Char('/');
        binFolder = tmp.filePath(QStringLiteral("bin")) + QLatin1Char('/');
        QDir().mkpath(binFolder);
        // Registering the folder is what lets norvaldepath("bin") return binFolder when no updater
        // sits beside the program.
        SetFolder(QStringLiteral("bin"), binFolder);
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the fixture goes away.
        SetOnlineUpdateQuitHandler({});
        // besideProgram is only set by putUpdaterBesideProgram, so a file found there by other
        // means is never removed.
        if (!besideProgram.isEmpty())
            QFile::remove(besideProgram);
        InfoTest::TearDown();
    }
    // An updater beside the running program (the test executable).
    bool putUpdaterBesideProgram()
    {
        const QString path = programFolder + QString::fromLatin1(kUpdaterFileName);
        // A file already there was not made by this test, so it is left alone and the test skips.
        if (QFileInfo::exists(path))
            return false;  // not ours; leave it alone
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Recorded only after the file is created, so TearDown deletes nothing it did not make.
        besideProgram = path;
        return true;
    }
    QStringList updateLines() const
    {
        QStringList out;
        // Only the lines with the two update prefixes are kept, so other log output does not
        // disturb the comparison.
        for (const QString& l : logTexts())
            if (l.startsWith(QLatin1String("Starter oppdatering")) || l.startsWith(QLatin1String("Avslutter ")))
                out << l;
        return out;
    }
    QStringList expectedLines() const
    {
        // The start line comes first, then the line naming the program being quit.
        return {QStringLiteral("Starter oppdatering av programmet..."),
                QStringLiteral("Avslutter ") + ProgramFilePath() + QStringLiteral(" for å oppdatere i fra internett.")};
    }

    int quits = 0;
    int logLinesAtQuit = -1;
    QString programFolder, binFolder, besideProgram;
};

TEST_F(UpdaterTest, StartsTheUpdaterInTheBinFolder)
{
    {
        QFile f(binFolder + QString::fromLatin1(kUpdaterFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With the updater only in binFolder, exactly one shell request starts it, passing the program
    // path as its parameter.
    StartOnlineUpdate();

    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].request.file, binFolder + "oppdater");
    EXPECT_EQ(shell[0].request.parameters, ProgramFilePath());
    EXPECT_EQ(shell[0].request.folder, binFolder);
    EXPECT_EQ(norvaldepath(QStringLiteral("bin")), binFolder);
    EXPECT_EQ(updateLines(), expectedLines());
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdaterTest, TakesTheOneBesideTheProgramAndRecordsItsFolderAsBin)
{
    // Skipping instead of failing covers a program folder that cannot be written and an updater
    // already present.
    if (!putUpdaterBesideProgram())
        GTEST_SKIP() << "cannot place an updater beside " << ProgramFilePath().toStdString();
    StartOnlineUpdate();

    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].request.file, programFolder + "oppdater");
    EXPECT_EQ(shell[0].request.parameters, ProgramFilePath());
    EXPECT_EQ(shell[0].request.folder, programFolder);
    // Finding the updater beside the program makes that folder the recorded "bin".
    EXPECT_EQ(norvaldepath(QStringLiteral("bin")), programFolder);
    EXPECT_EQ(updateLines(), expectedLines());
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdaterTest, WithoutAnyUpdaterSaysUpdatesComeAsPackagesAndGoesOn)
{
    // Without this precondition the beside-program branch would be taken instead of the package
    // message.
    ASSERT_FALSE(QFileInfo::exists(programFolder + "oppdater"));
    StartOnlineUpdate();

    // Nothing started, nothing ended: the user is told where updates come from.
    EXPECT_TRUE(shell.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(updateLines().isEmpty());
    ASSERT_EQ(testsupport::messages().size(), 1u);
    EXPECT_EQ(testsupport::messages()[0].second, updatesThroughPackagesText());
    EXPECT_TRUE(testsupport::messages()[0].second.contains(QStringLiteral("pakkesystemet")));
    EXPECT_EQ(testsupport::messages()[0].first, platform::applicationTitle());
    // Even with no updater found, "bin" is recorded as the program folder.
    EXPECT_EQ(norvaldepath(QStringLiteral("bin")), programFolder);
}

class ShortcutTest : public InfoTest {
protected:
    // The expected desktop is home plus "/Skrivebord/"; DesktopFolder() must give exactly this
    // string.
    QString desktop() const { return home + QStringLiteral("/Skrivebord/"); }
    QString shortcut() const { return desktop() + QFileInfo(ProgramFilePath()).fileName() + QStringLiteral(".URL"); }
    static QString urlOf(const QString& path) { return QStringLiteral("file://") + path; }
};

TEST_F(ShortcutTest, WrittenTwiceLeavesOneFileWithTheThreeKeys)
{
    QDir().mkpath(desktop());
    EXPECT_EQ(DesktopFolder(), desktop());
    EXPECT_EQ(DesktopShortcutPath(), shortcut());
    ASSERT_TRUE(CreateDesktopShortcut());
    const QByteArray first = readFile(shortcut());
    ASSERT_TRUE(CreateDesktopShortcut());
    const QByteArray second = readFile(shortcut());

    EXPECT_EQ(first, second);
    // Hidden entries are listed too, so any leftover from writing would also break the single-file
    // match.
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(shortcut()).fileName()});
    IniDocument doc;
    doc.parse(second);
    ASSERT_EQ(doc.sections().size(), 1);
    EXPECT_EQ(doc.sections()[0].name, "InternetShortcut");
    QStringList keys;
    for (const IniDocument::Entry& e : doc.sections()[0].entries)
        if (!e.key.isEmpty())
            keys << e.key + "=" + e.value;
    EXPECT_EQ(keys, (QStringList{"URL=" + urlOf(ProgramFilePath()), "IconIndex=0", "IconFile=" + ProgramFilePath()}));
    EXPECT_TRUE(testsupport::messages().empty());
}

TEST_F(ShortcutTest, KeepsWhatElseTheFileHolds)
{
    // The existing file uses CRLF line ends and holds a foreign section and an extra key; both
    // must survive while URL is replaced.
    writeFile(shortcut(), "[Annet]\r\nA=1\r\n[InternetShortcut]\r\nURL=gammel\r\nHotKey=0\r\n");
    ASSERT_TRUE(CreateDesktopShortcut());
    IniDocument doc;
    doc.parse(readFile(shortcut()));
    EXPECT_EQ(doc.read("Annet", "A"), "1");
    EXPECT_EQ(doc.read("InternetShortcut", "HotKey"), "0");
    EXPECT_EQ(doc.read("InternetShortcut", "URL"), urlOf(ProgramFilePath()));
    EXPECT_EQ(doc.read("InternetShortcut", "IconIndex"), "0");
    EXPECT_EQ(doc.read("InternetShortcut", "IconFile"), ProgramFilePath());
}

TEST_F(ShortcutTest, ADesktopThatCannotBeWrittenGivesTheMessageNamingTheFile)
{
    const char* cases[] = {"desktop under another name", "read-only shortcut file"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        testsupport::messages().clear();
        // Comparing pointers works here because c is taken from the same array.
        if (c == cases[0]) {
            // In this case only "Desktop" exists, so the expected desktop folder is missing and
            // writing the shortcut must fail.
            QDir().mkpath(home + "/Desktop");
        } else {
            writeFile(shortcut(), "[InternetShortcut]\r\nURL=x\r\n");
            makeReadOnly(shortcut());
        }
        const QByteArray before = readFile(shortcut());
        EXPECT_FALSE(CreateDesktopShortcut());
        ASSERT_EQ(testsupport::messages().size(), 1u);
        EXPECT_TRUE(testsupport::messages()[0].second.contains(shortcut())) << testsupport::messages()[0].second.toStdString();
        EXPECT_EQ(testsupport::messages()[0].first, platform::applicationTitle());
        // A failed attempt leaves the shortcut's contents as they were.
        EXPECT_EQ(readFile(shortcut()), before);
    }
}

}  // namespace
