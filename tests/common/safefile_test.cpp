// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/safefile.h"
#include "commonfixture.h"
#include "platform/codepage.h"

namespace {

QByteArray nativeName(const QString& p) { return QFile::encodeName(p); }

class SafeFile : public CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        folder = tmp.filePath("files");
        QDir().mkpath(folder);
        outside = tmp.filePath("outside.txt");
        writeFile(outside, "outside");
        ::alarm(20);  // a read or write that waited on a pipe ends the run instead of hanging it
    }
    void TearDown() override
    {
        ::alarm(0);
        common::setBeforeRenameHook({});
        common::setBeforeAppendHook({});
        common::setAppendWriter({});
        CommonTest::TearDown();
    }
    QStringList entries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString folder, outside;
};

TEST_F(SafeFile, ReaderTakesOnlyRegularFilesAndNeverWaits)
{
    const QString fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(nativeName(fifo).constData(), 0666), 0);
    const QString toFile = folder + "/tofile";
    ASSERT_EQ(::symlink(nativeName(outside).constData(), nativeName(toFile).constData()), 0);
    const QString toZero = folder + "/zero";
    ASSERT_EQ(::symlink("/dev/zero", nativeName(toZero).constData()), 0);
    const QString toPipe = folder + "/topipe";
    ASSERT_EQ(::symlink(nativeName(fifo).constData(), nativeName(toPipe).constData()), 0);

    struct Case {
        QString path;
        common::Links links;
        int code;
    };
    using L = common::Links;
    const Case cases[] = {
        {fifo, L::Follow, 5},           {toZero, L::Follow, 5},     {toPipe, L::Follow, 5},
        {folder, L::Follow, 5},         {toFile, L::Refuse, 5},     {toFile, L::Follow, 0},
        {folder + "/none", L::Refuse, 2}, {tmp.filePath("no/none"), L::Refuse, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QByteArray out = "before";
        EXPECT_EQ(common::readFile(c.path, out, c.links), c.code);
        EXPECT_EQ(out, c.code == 0 ? QByteArray("outside") : QByteArray("before"));
    }
}

TEST_F(SafeFile, ReaderStopsAtTheLimit)
{
    const QString big = folder + "/big";
    writeFile(big, QByteArray(1001, 'x'));
    QByteArray out = "before";
    EXPECT_EQ(common::readFile(big, out, common::Links::Refuse, 1000), common::kFileTooLarge);
    EXPECT_EQ(out, "before");
    EXPECT_EQ(common::readFile(big, out, common::Links::Refuse, 1001), 0);
    EXPECT_EQ(out.size(), 1001);
    EXPECT_EQ(common::tooLargeText("/x/y.log"), "Filen «/x/y.log» er større enn 64 MB og blir ikke lest.");
}

TEST_F(SafeFile, WriterRefusesWhatItCannotReplaceAndKeepsIt)
{
    const QString fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(nativeName(fifo).constData(), 0666), 0);
    const QString dir = folder + "/dir";
    QDir().mkpath(dir);
    const QString toFile = folder + "/tofile";
    ASSERT_EQ(::symlink(nativeName(outside).constData(), nativeName(toFile).constData()), 0);
    const QString toNull = folder + "/tonull";
    ASSERT_EQ(::symlink("/dev/null", nativeName(toNull).constData()), 0);
    const QString dangling = folder + "/dangling";
    ASSERT_EQ(::symlink(nativeName(folder + "/gone").constData(), nativeName(dangling).constData()), 0);
    const QString readOnly = folder + "/ro";
    writeFile(readOnly, "ro");
    makeReadOnly(readOnly);

    using L = common::Links;
    for (const auto& [path, links] : {std::pair{fifo, L::Follow}, {dir, L::Follow}, {toFile, L::Refuse},
                                      {toNull, L::Follow}, {dangling, L::Follow}, {readOnly, L::Follow}}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(common::replaceFile(path, "new", links), 5);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(nativeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(nativeName(toNull).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(outside), "outside");
    EXPECT_EQ(readFile(readOnly), "ro");
    EXPECT_FALSE(QFileInfo::exists(folder + "/gone"));
    EXPECT_EQ(entries(), (QStringList{"dangling", "dir", "pipe", "ro", "tofile", "tonull"}));

    // A link the user picked is written through: the file it names gets the
    // text and the link stays.
    EXPECT_EQ(common::replaceFile(toFile, "new", L::Follow), 0);
    EXPECT_EQ(readFile(outside), "new");
    ASSERT_EQ(::lstat(nativeName(toFile).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// An append never goes through a link nor into anything but a regular file
// that may be written, and a pipe without a reader does not make it wait.
TEST_F(SafeFile, AppendRefusesWhatIsNotItsFileAndLeavesItAsItWas)
{
    const QString fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(nativeName(fifo).constData(), 0666), 0);
    const QString dir = folder + "/dir";
    QDir().mkpath(dir);
    const QString toFile = folder + "/tofile";
    ASSERT_EQ(::symlink(nativeName(outside).constData(), nativeName(toFile).constData()), 0);
    const QString dangling = folder + "/dangling";
    ASSERT_EQ(::symlink(nativeName(folder + "/gone").constData(), nativeName(dangling).constData()), 0);
    const QString readOnly = folder + "/ro";
    writeFile(readOnly, "ro\n");
    makeReadOnly(readOnly);
    for (const QString& path : {fifo, dir, toFile, dangling, readOnly}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(common::appendToFile(path, "new\n"), 5);
    }
    EXPECT_EQ(readFile(outside), "outside");
    EXPECT_EQ(readFile(readOnly), "ro\n");
    EXPECT_FALSE(QFileInfo::exists(folder + "/gone"));
    EXPECT_EQ(common::appendToFile(folder + "/missing/x.log", "new\n"), 3);
    EXPECT_EQ(entries(), (QStringList{"dangling", "dir", "pipe", "ro", "tofile"}));

    // A write that fails (a full disk) adds nothing; the next one works.
    const QString file = folder + "/log";
    writeFile(file, "first\n");
    common::setBeforeAppendHook([](const QString&) { return ENOSPC; });
    EXPECT_EQ(common::appendToFile(file, "lost\n"), 112);
    common::setBeforeAppendHook({});
    EXPECT_EQ(common::appendToFile(file, "second\n"), 0);
    EXPECT_EQ(readFile(file), "first\nsecond\n");
}

// An append is all or nothing: a write that the disk cuts short, or that
// the share refuses after taking some of it, leaves the file as it was,
// and the next append follows the last whole line.
TEST_F(SafeFile, AnAppendCutShortIsTakenBackWhole)
{
    const QByteArray line = QByteArray(1769, 'r') + '\n';
    const struct {
        const char* what;
        qsizetype written;  // bytes the write puts in the file
        bool fails;         // false: a short count; true: -1 after them
    } cases[] = {
        {"nothing", 0, false},
        {"one byte", 1, false},
        {"a torn piece", 1128, false},
        {"all but the line end", 1769, false},
        {"part, then an error", 700, true},
        {"all, then an error", 1770, true},
    };
    const QString file = folder + "/history";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, "first\n");
        common::setAppendWriter([&](int fd, const char* data, size_t) -> ssize_t {
            const ssize_t n = ::write(fd, data, static_cast<size_t>(c.written));
            if (c.fails) {
                errno = EIO;
                return -1;
            }
            return n;
        });
        common::AppendFile f;
        ASSERT_EQ(f.open(file), 0);
        EXPECT_NE(f.append(line), 0);
        EXPECT_EQ(f.size(), 6);
        EXPECT_EQ(readFile(file), "first\n");
        common::setAppendWriter({});
        EXPECT_EQ(f.append("second\n"), 0);
        f.close();
        EXPECT_EQ(readFile(file), "first\nsecond\n");
    }
}

// A line another writer put after the torn piece is not cut with it.
TEST_F(SafeFile, AnotherWritersLineAfterATornPieceStays)
{
    const QString file = folder + "/log";
    writeFile(file, "first\n");
    common::AppendFile mine;
    ASSERT_EQ(mine.open(file), 0);
    bool other = false;
    common::setAppendWriter([&](int fd, const char* data, size_t size) -> ssize_t {
        if (other)
            return ::write(fd, data, size);  // the other writer's, whole
        const ssize_t n = ::write(fd, data, 3);
        other = true;
        EXPECT_EQ(common::appendToFile(file, "other\n"), 0);
        return n;
    });
    EXPECT_EQ(mine.append("mine\n"), 112);
    EXPECT_EQ(readFile(file), "first\nminother\n");
}

// New lines end as the file's last line ends, and start a line of their own.
TEST(LinesToAppend, TakeTheLineEndsOfTheFile)
{
    const struct {
        const char* tail;
        const char* none;
        const char* added;
    } cases[] = {
        {"", "\n", "a\nb\n"},
        {"", "\r\n", "a\r\nb\r\n"},
        {"x\n", "\r\n", "a\nb\n"},
        {"x\r\n", "\n", "a\r\nb\r\n"},
        {"x\r", "\n", "a\rb\r"},
        {"x\r\ny\nz", "\r\n", "\na\nb\n"},  // the last end there is, and one for the open line
        {"half a line", "\n", "\na\nb\n"},
        {"half a line", "\r\n", "\r\na\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QByteArray(c.tail).toPercentEncoding().toStdString());
        EXPECT_EQ(common::linesToAppend(c.tail, "a\nb\n", c.none), QByteArray(c.added));
    }
}

TEST_F(SafeFile, AKillBeforeTheRenameKeepsTheOldFileAndTheNextStartRemovesTheLeftover)
{
    // The settings file of a program that is killed while it writes it.
    const QString etc = appdata + "/Norvalde/etc/";
    writeFile(etc + "norvalde.ini", "[STANDARD]\r\nOld=1\r\n");
    writeFile(etc + "keep.~1.2.txt", "not ours");  // a name that only looks alike
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        common::setBeforeRenameHook([](const QString&) { ::raise(SIGKILL); });
        common::replaceFile(etc + "norvalde.ini", "[STANDARD]\r\nNew=1\r\n");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList temps = QDir(etc).entryList({"norvalde.ini.~" + QString::number(child) + ".*"}, QDir::Files);
    ASSERT_EQ(temps.size(), 1) << QDir(etc).entryList().join(' ').toStdString();
    const QString leftover = temps[0];
    EXPECT_EQ(readFile(etc + "norvalde.ini"), "[STANDARD]\r\nOld=1\r\n");
    // A leftover of a process that still runs (this one) stays.
    writeFile(etc + "norvalde.ini.~" + QString::number(::getpid()) + ".9", "busy");
    // A link with the pattern's name is not removed either.
    const QString linkName = etc + "norvalde.ini.~" + QString::number(child) + ".999";
    ASSERT_EQ(::symlink(nativeName(outside).constData(), nativeName(linkName).constData()), 0);

    // The results history's leftover in the data folder goes too.
    const QString history = appdata + "/Norvalde/data/Lynmaler-resultater.jsonl.~" + QString::number(child) + ".3";
    writeFile(history, "{}\n");

    ApplicationStartup(QStringList{});
    const QStringList left = QDir(etc).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains(leftover));
    EXPECT_FALSE(QFileInfo::exists(history));
    EXPECT_TRUE(left.contains("keep.~1.2.txt"));
    EXPECT_TRUE(left.contains("norvalde.ini.~" + QString::number(::getpid()) + ".9"));
    EXPECT_TRUE(left.contains(QFileInfo(linkName).fileName()));
    EXPECT_EQ(readFile(outside), "outside");
    EXPECT_TRUE(readFile(etc + "norvalde.ini").contains("Old=1"));
}

TEST_F(SafeFile, SettingsAndProgramLogKeepEveryByte)
{
    // Every byte but the line ends, between two letters so that no blank
    // stands at either end of the value.
    QString all = "x";
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all += platform::fromAnsi(QByteArray(1, static_cast<char>(b)));
    all += "x";
    const QString etc = appdata + "/Norvalde/etc/";
    QDir().mkpath(etc);
    OpenSettings(etc + "norvalde.ini");
    WriteString("Alle", all);
    FlushSettings();
    EXPECT_TRUE(readFile(etc + "norvalde.ini").contains(platform::toAnsi(all)));
    resetSettingsForTests();
    OpenSettings(etc + "norvalde.ini");
    EXPECT_EQ(ReadString("Alle"), all);

    InitLog();
    QDir().mkpath(QFileInfo(ProgramLogPath()).absolutePath());
    programLog().lines = QStringList{all};
    SaveLog();
    const QByteArray first = readFile(ProgramLogPath());
    EXPECT_EQ(first, platform::toAnsi(all) + "\r\n");
    programLog().lines.clear();
    LoadLog();
    SaveLog();
    EXPECT_EQ(readFile(ProgramLogPath()), first);
}

TEST_F(SafeFile, SettingsOrLogThatCannotBeReadAreNeverWrittenOver)
{
    const QString etc = appdata + "/Norvalde/etc/";
    QDir().mkpath(etc);
    ASSERT_EQ(::symlink(nativeName(outside).constData(), nativeName(etc + "norvalde.ini").constData()), 0);
    programLog().LogEnabled = true;
    OpenSettings(etc + "norvalde.ini");
    WriteString("k", "v");
    FlushSettings();
    CloseSettings();
    EXPECT_EQ(readFile(outside), "outside");
    ASSERT_FALSE(logTexts().isEmpty());
    EXPECT_EQ(logTexts()[0], "ADVARSEL: kan ikke lese " + etc + "norvalde.ini  (5), filen blir ikke endret");

    InitLog();
    QDir().mkpath(QFileInfo(ProgramLogPath()).absolutePath());
    ASSERT_EQ(::mkfifo(nativeName(ProgramLogPath()).constData(), 0666), 0);
    LoadLog();
    LogLine("x");
    SaveLog();
    struct stat st {};
    ASSERT_EQ(::lstat(nativeName(ProgramLogPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The lock is the file's folder's: a second holder waits until the first
// lets go, and someone holding it for longer than the wait only delays.
TEST_F(SafeFile, UpdateLockWaitsForTheOtherHolderAndNotForever)
{
    const QString file = folder + "/resultater.jsonl";  // need not exist
    using Clock = std::chrono::steady_clock;
    {
        auto first = std::make_unique<common::UpdateLock>(file);
        ASSERT_TRUE(first->held());
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            first.reset();
        });
        const auto t0 = Clock::now();
        const common::UpdateLock second(file);
        const auto waited = Clock::now() - t0;
        release.join();
        EXPECT_TRUE(second.held());
        EXPECT_GE(waited, std::chrono::milliseconds(100));
    }
    const int other = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // someone who never lets go
    const auto t0 = Clock::now();
    const common::UpdateLock blocked(file, 100);
    const auto waited = Clock::now() - t0;
    EXPECT_FALSE(blocked.held());
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    EXPECT_LT(waited, std::chrono::seconds(5));
    ::close(other);
    // A folder that is not there: nothing to lock, and no wait.
    EXPECT_FALSE(common::UpdateLock(folder + "/missing/x.log").held());
}

TEST(ProgramPath, TheMarkOfAReplacedBinaryIsTakenOff)
{
    EXPECT_EQ(ProgramPathFromLink("/opt/lyn/Lynmaler (deleted)"), "/opt/lyn/Lynmaler");
    EXPECT_EQ(ProgramPathFromLink("/opt/lyn/Lynmaler"), "/opt/lyn/Lynmaler");
    EXPECT_EQ(ProgramPathFromLink(""), "Lynmaler");
    EXPECT_FALSE(ProgramFilePath().endsWith(" (deleted)"));
    EXPECT_EQ(ProgramFilePath(), ProgramFilePath());
}

TEST(OpenFileLimit, ASoftLimitOf1024IsRaisedSo1024TestFilesFit)
{
    struct rlimit rl {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &rl), 0);
    if (rl.rlim_max != RLIM_INFINITY && rl.rlim_max < static_cast<rlim_t>(kOpenFilesNeeded))
        GTEST_SKIP() << "the hard limit here is " << rl.rlim_max;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit low = rl;
        low.rlim_cur = 1024;
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            ::_exit(2);
        if (RaiseOpenFileLimit() < kOpenFilesNeeded)
            ::_exit(3);
        for (int i = 0; i < 1024; ++i)
            if (::open("/dev/null", O_RDONLY | O_CLOEXEC) < 0)
                ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
