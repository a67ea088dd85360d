// SPDX-License-Identifier: MIT
#include <QDir>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commonfixture.h"
#include "support/unprivileged.h"

namespace {

// SetUp makes the etc folder under the temporary APPDATA and opens the settings file there, so
// every test starts with an empty FOLDERS section.
class Folders : public CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        QDir().mkpath(base() + "etc");
        OpenSettings(base() + "etc/norvalde.ini");
    }
    QString base() const { return appdata + "/Norvalde/"; }
    // Parses the file from disk with a fresh IniDocument, so it shows only what has reached the
    // file, not what is still pending in memory.
    QString fileKey(const QString& name) const
    {
        IniDocument d;
        d.parse(readFile(base() + "etc/norvalde.ini"));
        return d.read("FOLDERS", name + "_folder");
    }
};

TEST_F(Folders, NorvaldepathMakesTmpAndRecordsIt)
{
    programLog().LogEnabled = true;
    // Sets a section of the caller's own so that the later CurrentSection check shows norvaldepath
    // leaves the caller's section as it found it.
    const SectionScope caller("Caller");
    EXPECT_EQ(norvaldepath("tmp"), base() + "tmp/");
    EXPECT_TRUE(QFileInfo(base() + "tmp").isDir());
    EXPECT_EQ(fileKey("tmp"), base() + "tmp/");
    EXPECT_EQ(CurrentSection(), "Caller");
    // Exactly one log line is expected: the folder is made and recorded once, with a trailing
    // slash.
    EXPECT_EQ(logTexts(), QStringList{"hs_reg.norvaldepath(tmp): Lager mappen " + base() + "tmp/"});
    EXPECT_EQ(norvaldepath(""), base());
}

// A recorded folder outside the base is returned with a slash added, and it is not created.
TEST_F(Folders, RecordedFolderOutsideIsReturnedAndNotMade)
{
    const QString outside = tmp.filePath("elsewhere/tmp");
    SetFolder("tmp", outside);
    EXPECT_EQ(norvaldepath("tmp"), outside + "/");
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(Folders, BinIsNeverMade)
{
    SetFolder("bin", base() + "bin");
    EXPECT_EQ(norvaldepath("bin"), base() + "bin/");
    EXPECT_FALSE(QFileInfo::exists(base() + "bin"));
    // ProgramFolder is expected to be the folder of ProgramFilePath with a trailing slash.
    const QString program = ProgramFolder();
    EXPECT_EQ(program, QFileInfo(ProgramFilePath()).absolutePath() + "/");
}

// The first build makes every folder in FolderTreeNames. The second runs over the existing tree
// and expects 24 errors, each logged with the mkdirsafe prefix and each counted by ErrorCount.
TEST_F(Folders, BuildOverExistingTreeLogs24ErrorsAndResetsKeys)
{
    BuildFolderTree();
    for (const QString& n : FolderTreeNames())
        EXPECT_TRUE(QFileInfo(base() + n).isDir()) << n.toStdString();
    // The data key is pointed elsewhere before the rebuild. After the flush it names the base's
    // data folder again, so the build writes its keys back even when mkdirsafe fails.
    SetFolder("data", tmp.filePath("moved"));
    programLog().LogEnabled = true;
    BuildFolderTree();
    QStringList errors;
    for (const QString& l : logTexts())
        if (l.startsWith("FEIL: "))
            errors << l;
    ASSERT_EQ(errors.size(), 24);
    EXPECT_EQ(errors[0], "FEIL: [mkdirsafe:183] kan ikke opprette mappen " + base() + "archive");
    for (const QString& e : errors)
        EXPECT_TRUE(e.startsWith("FEIL: [mkdirsafe:183]"));
    EXPECT_EQ(ErrorCount(), 24);
    FlushSettings();
    EXPECT_EQ(fileKey("data"), base() + "data/");
    EXPECT_EQ(fileKey("export/html/varer"), base() + "export/html/varer/");
    // The doc key is built from the program's folder plus "/../doc", cleaned, with a trailing
    // slash.
    EXPECT_EQ(fileKey("doc"), QDir::cleanPath(QFileInfo(ProgramFilePath()).absolutePath() + "/../doc") + "/");
}

TEST_F(Folders, EnsureLogFolderReplacesMissingOutsideKey)
{
    // A log folder recorded outside the base that does not exist is replaced by base()+"log/",
    // which is made. The missing outside folder is not created.
    SetFolder("log", tmp.filePath("gone/log"));
    EXPECT_EQ(EnsureLogFolder(), base() + "log/");
    EXPECT_TRUE(QFileInfo(base() + "log").isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("gone")));
    EXPECT_EQ(fileKey("log"), base() + "log/");
    // An existing folder elsewhere is kept.
    QDir().mkpath(tmp.filePath("mylog"));
    SetFolder("log", tmp.filePath("mylog"));
    EXPECT_EQ(EnsureLogFolder(), tmp.filePath("mylog") + "/");
}

class EmptyFolderTest : public Folders {};

// Hidden, nested and read-only entries all go, while the emptied folder stays. Links are removed
// as links, and the files they point at outside are untouched.
TEST_F(EmptyFolderTest, DeletesContentsKeepsFolderNeverFollowsLinks)
{
    const QString t = base() + "tmp/";
    writeFile(t + "a.txt", "a");
    writeFile(t + ".hidden", "h");
    writeFile(t + "sub/deep/b.txt", "b");
    writeFile(t + "ro.txt", "r");
    makeReadOnly(t + "ro.txt");
    const QString outside = tmp.filePath("outside");
    writeFile(outside + "/keep.txt", "keep");
    // One link names a folder and one names a file, both outside the tree, so the keep.txt check
    // shows neither was followed.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(t + "link").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/keep.txt").constData(), QFile::encodeName(t + "flink").constData()), 0);

    programLog().LogEnabled = true;
    // Verbose logging adds a "Sletter mappen" line for each folder walked and a "Sletter" line for
    // each entry, the link included.
    programLog().VerboseEnabled = true;
    EmptyFolder(base() + "tmp");
    EXPECT_TRUE(QFileInfo(t).isDir());
    EXPECT_EQ(QDir(t).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
    EXPECT_EQ(ErrorCount(), 0);
    EXPECT_TRUE(logTexts().contains("Sletter mappen " + t));
    EXPECT_TRUE(logTexts().contains("Sletter mappen " + t + "sub/deep/"));
    EXPECT_TRUE(logTexts().contains("Sletter " + t + "link"));
}

TEST_F(EmptyFolderTest, FailuresAreLoggedAndWalkGoesOn)
{
    // Root may delete anywhere: the walk runs as an ordinary user then.
    const QString t = base() + "tmp/";
    writeFile(t + "locked/f.txt", "x");
    writeFile(t + "z.txt", "z");
    testsupport::runUnprivileged({base()}, [&] {
        ::chmod(QFile::encodeName(t + "locked").constData(), 0555);
        programLog().LogEnabled = true;
        EmptyFolder(t);
        ::chmod(QFile::encodeName(t + "locked").constData(), 0755);
        // The expected log order is the file's failure, then its folder's, and z.txt is still
        // deleted, so one failure does not stop the walk.
        EXPECT_EQ(logTexts(), (QStringList{"FEIL: kan ikke slette filen " + t + "locked/f.txt",
                                           "FEIL: kan ikke slette mappen " + t + "locked/"}));
        EXPECT_FALSE(QFileInfo::exists(t + "z.txt"));
    });
    // These checks run in the test's own process and confirm what the unprivileged walk left on
    // disk.
    EXPECT_TRUE(QFileInfo::exists(t + "locked/f.txt"));
    EXPECT_FALSE(QFileInfo::exists(t + "z.txt"));
}

TEST_F(EmptyFolderTest, ShortPathAndLinkedRootAreLeftAlone)
{
    // "/tmp/x" plus the final "/" is 7 characters: the shortest that counts.
    const QString shortPath = "/lyn6c";  // 6 with the "/" added: left alone even if it existed
    EmptyFolder(shortPath);
    const QString outside = tmp.filePath("outside");
    writeFile(outside + "/keep.txt", "keep");
    const QString link = tmp.filePath("rootlink");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(link).constData()), 0);
    // The link is passed both with and without a trailing slash, and neither form empties the
    // folder it points at.
    EmptyFolder(link);
    EmptyFolder(link + "/");
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
}

TEST_F(EmptyFolderTest, SixCharacterFolderIsNotEmptied)
{
    // A 6-character path needs a folder at the top of the tree; make it
    // relative to a chroot-free spot by using the current folder instead.
    const QString cwd = QDir::currentPath();
    // The current folder is moved so that the short relative names below stay short. TearDown also
    // restores the saved folder if the test ends early.
    QDir::setCurrent(tmp.path());
    writeFile("abcde/file", "x");     // "abcde/" is 6 characters
    writeFile("abcdef/file", "x");    // "abcdef/" is 7
    EmptyFolder("abcde");
    EmptyFolder("abcdef");
    EXPECT_TRUE(QFileInfo::exists("abcde/file"));
    EXPECT_FALSE(QFileInfo::exists("abcdef/file"));
    QDir::setCurrent(cwd);
}

// With false, only the program's own tmp folder is emptied. With true, the spool folder named in
// the registry is emptied as well, and TEMP too when its path is long enough.
TEST_F(Folders, CleanTemporaryFilesHonoursNameGuards)
{
    writeFile(base() + "tmp/ours.tmp", "x");
    const QString temp = tmp.filePath("temp");
    writeFile(temp + "/sys.tmp", "x");
    const QString spool = tmp.filePath("spool");
    writeFile(spool + "/job", "x");
    // The spool folder is found through the DefaultSpoolDirectory value under the printers key of
    // LocalMachine.
    reg.setText(platform::RegRoot::LocalMachine, platform::regkey::kPrinters, "DefaultSpoolDirectory", spool);

    programLog().LogEnabled = true;
    CleanTemporaryFiles(false);
    EXPECT_FALSE(QFileInfo::exists(base() + "tmp/ours.tmp"));
    EXPECT_TRUE(QFileInfo::exists(temp + "/sys.tmp"));

    // TEMP empty: "/" is too short; the spool folder is still emptied.
    qputenv("TEMP", "");
    CleanTemporaryFiles(true);
    EXPECT_TRUE(QFileInfo::exists(temp + "/sys.tmp"));
    EXPECT_FALSE(QFileInfo::exists(spool + "/job"));
    // The spool log line appears while the TEMP line does not, so an empty TEMP is skipped without
    // skipping the rest.
    EXPECT_TRUE(logTexts().contains(QString("Sletter skriverkøer")));
    EXPECT_FALSE(logTexts().contains(QString("Sletter midlertidige filer i Windows")));

    qputenv("TEMP", temp.toLocal8Bit());
    CleanTemporaryFiles(true);
    EXPECT_FALSE(QFileInfo::exists(temp + "/sys.tmp"));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(logTexts().contains(QString("Sletter midlertidige filer i Windows")));
}

TEST_F(Folders, CleanTemporaryFilesLeavesFolderNotNamedTmp)
{
    // Relative to the current folder, so that no "tmp" of the test's own
    // folder names it.
    writeFile("keepme/f", "x");
    // A relative tmp key that names a folder not called tmp is left as it is.
    SetFolder("tmp", "keepme");
    CleanTemporaryFiles(false);
    EXPECT_TRUE(QFileInfo::exists("keepme/f"));
}

}  // namespace

namespace {

// Makes this process the owner of a mount namespace of its own: as root
// directly, otherwise inside a new user namespace. False where refused.
bool privateMountNamespace()
{
    // As a non-root user, a new user namespace is needed to gain the right to make a mount
    // namespace. Both are created in one unshare call.
    if (::geteuid() != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Writes the whole text in one call. A short write or a failed open counts as failure.
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        // The kernel needs setgroups set to deny before an unprivileged process may write gid_map.
        // Each map makes the caller's id root inside the namespace, one id wide.
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Makes every mount recursively private so that the mounts the child makes do not spread to
    // the host's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

// A tmpfs and a bind mount of an outside folder sit inside tmp. EmptyFolder must delete a.txt, log
// a failure for each mount point, and leave both mounted trees untouched.
TEST_F(EmptyFolderTest, FileSystemsMountedInsideAreNotEntered)
{
    const QString t = base() + "tmp/";
    writeFile(t + "a.txt", "a");
    QDir().mkpath(t + "share");
    QDir().mkpath(t + "sub/bind");
    const QString outside = tmp.filePath("outside");
    writeFile(outside + "/keep.txt", "keep");

    ::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 77 marks a namespace or mount that was refused, and the parent turns it into a
        // skip rather than a failure.
        if (!privateMountNamespace())
            ::_exit(77);
        // A share of its own file system, and a folder of this one bound in.
        if (::mount("lyntest", QFile::encodeName(t + "share").constData(), "tmpfs", 0, nullptr) != 0 ||
            ::mount(QFile::encodeName(outside).constData(), QFile::encodeName(t + "sub/bind").constData(), nullptr,
                    MS_BIND, nullptr) != 0)
            ::_exit(77);
        writeFile(t + "share/remote.txt", "remote");
        programLog().LogEnabled = true;
        EmptyFolder(t);
        // The checks run in the child because the mounts exist only in its namespace. The result
        // travels back as an exit status, since gtest failures in the child would not reach the
        // parent.
        const bool ok = readFile(t + "share/remote.txt") == "remote" && readFile(outside + "/keep.txt") == "keep" &&
                        readFile(t + "sub/bind/keep.txt") == "keep" && !QFileInfo::exists(t + "a.txt") &&
                        logTexts().contains("FEIL: kan ikke slette mappen " + t + "share/") &&
                        logTexts().contains("FEIL: kan ikke slette mappen " + t + "sub/bind/");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here (unshare -m refused)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a mounted file system was entered or the walk stopped early";
    // Seen from the parent, the bind mount's source must still hold its file.
    EXPECT_EQ(readFile(outside + "/keep.txt"), "keep");
}
