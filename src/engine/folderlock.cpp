// SPDX-License-Identifier: MIT
#include "engine/folderlock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/dosresult.h"
#include "platform/pathbytes.h"

namespace {

// The folders this process holds: the descriptor that carries the flock,
// and how many holders share it.
struct Hold {
    int fd = -1;
    int holders = 0;
};
std::mutex& holdsLock()
{
    static std::mutex m;
    return m;
}
std::map<std::pair<uint64_t, uint64_t>, Hold>& holds()
{
    static std::map<std::pair<uint64_t, uint64_t>, Hold> h;
    return h;
}

std::function<int(const QString&)>& lockHook()
{
    static std::function<int(const QString&)> hook;
    return hook;
}

// flock(fd, LOCK_EX | LOCK_NB), or the test hook's failure.
int lockFolder(int fd, const QString& folder)
{
    if (lockHook()) {
        if (const int err = lockHook()(folder); err != 0) {
            errno = err;
            return -1;
        }
    }
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

// A short hold that is no run's, another program's update of a file in the
// folder (common::UpdateLock), is waited out; a run holds for longer.
constexpr auto kBriefHold = std::chrono::milliseconds(300);

}  // namespace

FolderLock::FolderLock(const QString& folder)
{
    const QByteArray path = folder.isEmpty() ? QByteArray("/") : platform::pathBytes(folder);
    // The folder a link names is the one the files go into, so it is the
    // folder that is locked: two runs given two names of one folder meet.
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    const std::lock_guard lock(holdsLock());
    Hold& h = holds()[{device_, inode_}];
    if (h.holders > 0) {
        ::close(fd);
        ++h.holders;
        counted_ = true;
        state_ = State::Held;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kBriefHold;
    for (;;) {
        if (lockFolder(fd, folder) == 0) {
            h = {fd, 1};
            counted_ = true;
            state_ = State::Held;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            lockError_ = errno;  // a file system without flock: nothing to hold
            break;
        }
        if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() >= deadline) {
            state_ = State::Busy;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    holds().erase({device_, inode_});
    ::close(fd);
}

FolderLock::~FolderLock() { release(); }

void FolderLock::release()
{
    if (!counted_)
        return;
    counted_ = false;
    state_ = State::Unlockable;
    const std::lock_guard lock(holdsLock());
    const auto it = holds().find({device_, inode_});
    if (it == holds().end() || --it->second.holders > 0)
        return;
    ::close(it->second.fd);  // closing the folder lets the lock go
    holds().erase(it);
}

QString folderBusyText(const QString& folder)
{
    return QStringLiteral("Mappen «%1» brukes av en annen test som kjører nå; vent til den er ferdig, "
                          "eller velg en annen mappe")
        .arg(platform::pathText(folder.isEmpty() ? QStringLiteral("/") : folder));
}

QString folderUnlockableText(const QString& folder, int error)
{
    QString reason;
    switch (error) {
    case ENOLCK: reason = QStringLiteral("filsystemet har ingen låser"); break;
    case EOPNOTSUPP:
    case EINVAL: reason = QStringLiteral("filsystemet kan ikke låse"); break;
    case EIO: reason = QStringLiteral("inn/ut-feil"); break;
    default:
        reason = QStringLiteral("systemfeil %1: %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
        break;
    }
    return QStringLiteral("Mappen «%1» kan ikke låses (%2). Testen kjører likevel, men en annen test i samme mappe "
                          "blir ikke stoppet.")
        .arg(platform::pathText(folder.isEmpty() ? QStringLiteral("/") : folder), reason);
}

void setFolderLockHook(std::function<int(const QString& folder)> hook) { lockHook() = std::move(hook); }

QString ownFolderName(int64_t n)
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::snprintf(host, sizeof host, "localhost");
    QString name = QString::fromLocal8Bit(host);
    if (const qsizetype dot = name.indexOf(u'.'); dot > 0)
        name.truncate(dot);
    name.replace(u'/', u'_');
    return name + u'-' + QString::number(n);
}

int OwnFolder::make(const QString& parent, const QString& name, QString& error)
{
    const QString path = (parent.endsWith(u'/') ? parent : parent + u'/') + name;
    const std::string native = platform::nativePath(path);
    if (::mkdir(native.c_str(), 0777) != 0) {
        const int saved = errno;
        error = saved == EEXIST
                    ? QStringLiteral("«%1» finnes allerede; en egen mappe for kjøringen må være ny")
                          .arg(platform::pathText(path))
                    : QStringLiteral("kan ikke lage mappen «%1»: %2")
                          .arg(platform::pathText(path), QString::fromLocal8Bit(std::strerror(saved)));
        return saved == EEXIST ? 80 : platform::dosCodeFromErrno(saved, native, platform::IoDirection::Write);
    }
    struct stat st {};
    // What mkdir made: a folder, not a link someone put there since.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = QStringLiteral("«%1» er ikke en mappe").arg(platform::pathText(path));
        return 5;
    }
    path_ = path;
    device_ = static_cast<uint64_t>(st.st_dev);
    inode_ = static_cast<uint64_t>(st.st_ino);
    return 0;
}

bool OwnFolder::remove()
{
    if (path_.isEmpty())
        return true;
    const std::string native = platform::nativePath(path_);
    struct stat st {};
    // Only the folder this run made: not one put in its place meanwhile.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || static_cast<uint64_t>(st.st_dev) != device_
        || static_cast<uint64_t>(st.st_ino) != inode_)
        return false;
    if (::rmdir(native.c_str()) != 0)
        return false;
    path_.clear();
    return true;
}

OwnFolder::~OwnFolder() { (void)remove(); }
