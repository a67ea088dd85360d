// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/folderlock.h"
#include "support/testsupport.h"

using testsupport::scratchBase;

namespace {

// A hold on the folder as another process has it: a descriptor of its own.
class ForeignHold {
public:
    explicit ForeignHold(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~ForeignHold() { ::close(fd_); }
    bool take() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void letGo() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

}  // namespace

TEST(FolderLock, AFolderHeldElsewhereIsBusyAndHoldsOfOneProcessNest)
{
    QTemporaryDir dir(scratchBase());
    ForeignHold other(dir.path());
    ASSERT_TRUE(other.take());
    {
        const FolderLock lock(dir.path());
        EXPECT_TRUE(lock.busy());
        // Through a link to it the folder is the same folder.
        const QString link = dir.path() + QStringLiteral("-link");
        ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(link).constData()), 0);
        EXPECT_TRUE(FolderLock(link).busy());
        ::unlink(QFile::encodeName(link).constData());
    }
    other.letGo();

    {
        FolderLock outer(dir.path());
        ASSERT_EQ(outer.state(), FolderLock::State::Held);
        {
            const FolderLock inner(dir.path());
            EXPECT_EQ(inner.state(), FolderLock::State::Held);
        }
        EXPECT_FALSE(other.take());  // the outer hold is still there
        outer.release();
        EXPECT_TRUE(other.take());
        other.letGo();
    }
    // A folder that is not there is nobody's: the run finds out itself.
    EXPECT_EQ(FolderLock(dir.filePath(QStringLiteral("missing"))).state(), FolderLock::State::Unlockable);
}

// A file system that cannot lock: the run goes on without the lock, and
// the reason is there to tell; a folder that is not there has none.
TEST(FolderLock, AFolderThatCannotBeLockedGivesItsReason)
{
    QTemporaryDir dir(scratchBase());
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOLCK, "filsystemet har ingen låser"},
        {EOPNOTSUPP, "filsystemet kan ikke låse"},
        {EINVAL, "filsystemet kan ikke låse"},
        {EIO, "inn/ut-feil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        setFolderLockHook([&](const QString&) { return c.error; });
        const FolderLock lock(dir.path());
        setFolderLockHook({});
        EXPECT_EQ(lock.state(), FolderLock::State::Unlockable);
        EXPECT_FALSE(lock.busy());
        EXPECT_EQ(lock.lockError(), c.error);
        EXPECT_EQ(folderUnlockableText(dir.path(), lock.lockError()),
                  QStringLiteral("Mappen «%1» kan ikke låses (%2). Testen kjører likevel, men en annen test i samme "
                                 "mappe blir ikke stoppet.")
                      .arg(dir.path(), QString::fromUtf8(c.reason)));
        // Not held: another run takes the folder as if none had it.
        EXPECT_EQ(FolderLock(dir.path()).state(), FolderLock::State::Held);
    }
    EXPECT_TRUE(folderUnlockableText(dir.path(), ESTALE).startsWith(
        QStringLiteral("Mappen «%1» kan ikke låses (systemfeil %2: ").arg(dir.path()).arg(ESTALE)));
    EXPECT_EQ(FolderLock(dir.filePath(QStringLiteral("missing"))).lockError(), 0);
    EXPECT_EQ(FolderLock(dir.path()).lockError(), 0);
}

TEST(OwnFolder, MadeNewOnlyAndRemovedWhenEmpty)
{
    QTemporaryDir dir(scratchBase());
    const QByteArray base = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir((base + "/folder").constData(), 0700), 0);
    ASSERT_EQ(::symlink("folder", (base + "/link").constData()), 0);
    ASSERT_EQ(::symlink("nowhere", (base + "/dangling").constData()), 0);
    QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);

    struct Case {
        const char* name;
        bool made;
    };
    for (const Case& c : {Case{"new", true}, Case{"folder", false}, Case{"link", false}, Case{"dangling", false},
                          Case{"file", false}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        struct stat before {};
        const bool there = ::lstat((base + '/' + c.name).constData(), &before) == 0;
        QString problem;
        {
            OwnFolder own;
            const int code = own.make(dir.path(), name, problem);
            EXPECT_EQ(code == 0, c.made) << problem.toStdString();
            if (c.made) {
                EXPECT_EQ(own.path(), dir.filePath(name));
                EXPECT_TRUE(QFileInfo(own.path()).isDir());
            } else {
                EXPECT_TRUE(problem.contains(dir.filePath(name))) << problem.toStdString();
            }
        }
        // Made: gone again. Refused: what was there is as it was.
        struct stat after {};
        const bool stays = ::lstat((base + '/' + c.name).constData(), &after) == 0;
        EXPECT_EQ(stays, there);
        if (there) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    }

    // One the run could not empty stays, with what is in it.
    OwnFolder own;
    QString problem;
    ASSERT_EQ(own.make(dir.path(), QStringLiteral("kept"), problem), 0);
    QFile(own.path() + QStringLiteral("/FIL1")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(own.remove());
    EXPECT_TRUE(QFileInfo::exists(own.path() + QStringLiteral("/FIL1")));
    QFile::remove(own.path() + QStringLiteral("/FIL1"));
    EXPECT_TRUE(own.remove());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("kept"))));
}

TEST(OwnFolder, NameIsTheHostAndTheNumber)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    QString expected = QString::fromLocal8Bit(host);
    expected.truncate(expected.indexOf(u'.') > 0 ? expected.indexOf(u'.') : expected.size());
    EXPECT_EQ(ownFolderName(4242), expected + QStringLiteral("-4242"));
}
