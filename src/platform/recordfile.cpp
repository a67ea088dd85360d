// SPDX-License-Identifier: MIT
#include "platform/recordfile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/dosresult.h"

namespace platform {

// Opens only a regular file: with O_NOFOLLOW a link in the last place of the
// path fails, and with O_NONBLOCK a named pipe or device can't make the open
// wait. Whatever turns out not to be a regular file is closed again and
// refused, and so is a file with a second name (a hard link to a file
// outside the folder); only then is a file to be created anew emptied. The
// non-blocking mode is taken off, so reads and writes behave as usual.
int FileOps::open(const char* p, int f, mode_t m) const
{
    const int fd = ::open(p, (f & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, m);
    if (fd < 0)
        return fd;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode) || st.st_nlink > 1)
        err = EACCES;  // a second name of a file elsewhere is not a test file either
    else if ((f & O_TRUNC) && st.st_size != 0 && ::ftruncate(fd, 0) != 0)
        err = errno;
    else if (!(f & O_NONBLOCK) && ::fcntl(fd, F_SETFL, f & ~(O_NONBLOCK | O_TRUNC)) != 0)
        err = errno;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}
ssize_t FileOps::read(int fd, void* b, size_t n) const { return ::read(fd, b, n); }
ssize_t FileOps::write(int fd, const void* b, size_t n) const { return ::write(fd, b, n); }
int FileOps::close(int fd) const { return ::close(fd); }
int FileOps::unlink(const char* p) const { return ::unlink(p); }
int FileOps::fsync(int fd) const { return ::fsync(fd); }
int FileOps::fadvise(int fd, off_t offset, off_t length, int advice) const
{
    return ::posix_fadvise(fd, offset, length, advice);
}
int FileOps::fstat(int fd, struct stat* st) const { return ::fstat(fd, st); }
int FileOps::lstat(const char* p, struct stat* st) const { return ::lstat(p, st); }
int FileOps::ftruncate(int fd, off_t length) const
{
    // A FUSE client cuts a file short best as it opens it (smbnetfs takes
    // seconds over an ftruncate, then fails it): the file the descriptor
    // holds, not whatever has its name now, is opened once more emptied.
    struct statfs fs {};
    constexpr decltype(fs.f_type) kFuseMagic = 0x65735546;
    if (length == 0 && ::fstatfs(fd, &fs) == 0 && fs.f_type == kFuseMagic) {
        char self[40];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        const int again = ::open(self, O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (again >= 0) {
            ::close(again);
            return 0;
        }
    }
    return ::ftruncate(fd, length);
}

Refusal notOurs(const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return Refusal::Link;
    if (S_ISDIR(st.st_mode))
        return Refusal::Folder;
    if (!S_ISREG(st.st_mode))
        return Refusal::NotRegular;
    if (st.st_nlink != 1)
        return Refusal::HardLinks;
    if (st.st_uid != ::geteuid())
        return Refusal::OtherOwner;
    return Refusal::None;
}

namespace {
const FileOps kSystemOps;
}  // namespace

const FileOps& systemFileOps() { return kSystemOps; }
const FileOps& fileOps() { return detail::installedFileOps ? *detail::installedFileOps : kSystemOps; }
void setFileOps(const FileOps* ops) { detail::installedFileOps = ops == &kSystemOps ? nullptr : ops; }

RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        fileOps().close(fd_);
}

// Opens `path` with `flags`; O_TRUNC here means: empty the file, once it
// has been found to be ours. The system's open is never asked to truncate,
// as that would empty whatever the name stands for before it is looked at.
int RecordFile::openWith(const std::string& path, std::size_t recordSize, int flags)
{
    if (fd_ >= 0) {  // a slot left open by an earlier run is closed first
        fileOps().close(fd_);
        fd_ = -1;
    }
    recordSize_ = recordSize;
    lastReason_.clear();
    truncateFailed_ = false;
    const FileOps& ops = fileOps();
    const bool empty = (flags & O_TRUNC) != 0;
    const bool makes = (flags & O_EXCL) != 0;
    int fd;
    do {
        fd = ops.open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        openErrno_ = lastErrno_ = errno;
        explainFailedOpen(path);
        if (refusal_ != Refusal::None) {
            lastReason_ = refusalReason(refusal_);
            return 5;
        }
        // A link or a folder in place of the file is refused as access denied.
        const int err = (openErrno_ == ELOOP || openErrno_ == EISDIR) ? EACCES : openErrno_;
        return dosCodeFromErrno(err, path);
    }
    struct stat st {};
    int err = 0;
    if (ops.fstat(fd, &st) != 0) {
        err = errno;
    } else {
        refusal_ = notOurs(st);
        // An existing file is the one this slot made, or none of it is touched.
        if (refusal_ == Refusal::None && !makes && made_ && (st.st_dev != dev_ || st.st_ino != ino_))
            refusal_ = Refusal::Replaced;
        if (refusal_ != Refusal::None)
            err = EACCES;
        else if (empty && st.st_size != 0 && ops.ftruncate(fd, 0) != 0) {
            // A client that cannot cut a file short (smbnetfs answers EIO,
            // others EOPNOTSUPP): the run writes the same blocks over it
            // from the start, which leaves it as it would have been.
            const int e = errno;
            if (e != EIO && e != EOPNOTSUPP && e != ENOSYS && e != EINVAL && e != EPERM)
                err = e;
            truncateFailed_ = true;
        }
    }
    if (err != 0) {
        ops.close(fd);
        openErrno_ = lastErrno_ = err;
        if (refusal_ != Refusal::None)
            lastReason_ = refusalReason(refusal_);
        return refusal_ != Refusal::None ? 5 : dosCodeFromErrno(err, path, IoDirection::Write);
    }
    if (makes || empty) {
        made_ = true;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    fd_ = fd;
    lastErrno_ = 0;
    return 0;
}

void RecordFile::explainFailedOpen(const std::string& path)
{
    switch (openErrno_) {
    case ELOOP:
    case EISDIR:
    case EACCES:
    case EPERM:
    case ENXIO:
    case ENODEV:
        break;
    default:
        return;
    }
    struct stat st {};
    if (fileOps().lstat(path.c_str(), &st) == 0)
        refusal_ = notOurs(st);
}

int RecordFile::openMaybeDirect(const std::string& path, std::size_t recordSize, int flags, bool direct)
{
    if (direct) {
        // Some file systems (older tmpfs, many network ones) refuse
        // O_DIRECT with EINVAL; the file is then used through the cache.
        const int rc = openWith(path, recordSize, flags | O_DIRECT);
        direct_ = rc == 0;
        if (rc == 0 || openErrno_ != EINVAL)
            return rc;
    }
    direct_ = false;
    return openWith(path, recordSize, flags);
}

int RecordFile::create(const std::string& path, std::size_t recordSize, bool direct)
{
    refusal_ = Refusal::None;
    if (made_) {
        // The file this slot made in an earlier round: emptied and written
        // again, if it is still that file. Gone meanwhile, it is made anew.
        const int rc = emptyOurs(path, recordSize, direct);
        if (rc == 0 || openErrno_ != ENOENT)
            return rc;
        made_ = false;
    }
    const int rc = openMaybeDirect(path, recordSize, O_WRONLY | O_CREAT | O_EXCL, direct);
    if (rc != 0 && openErrno_ == EEXIST && refusal_ == Refusal::None)
        // One of that name is there: taken, emptied, only when it is ours.
        return emptyOurs(path, recordSize, direct);
    return rc;
}

int RecordFile::emptyOurs(const std::string& path, std::size_t recordSize, bool direct)
{
    const int rc = openMaybeDirect(path, recordSize, O_WRONLY | O_TRUNC, direct);
    if (rc == 0 || refusal_ != Refusal::None || openErrno_ != EOPNOTSUPP)
        return rc;
    // A client that cannot open a file for writing in place (gvfs answers
    // EOPNOTSUPP): the file, if it is still ours, is removed and made anew.
    if (const int gone = remove(path); gone != 0)
        return gone;
    return openMaybeDirect(path, recordSize, O_WRONLY | O_CREAT | O_EXCL, direct);
}

int RecordFile::open(const std::string& path, std::size_t recordSize, bool direct)
{
    refusal_ = Refusal::None;
    return openMaybeDirect(path, recordSize, O_RDONLY, direct);
}

QString refusalReason(Refusal why)
{
    switch (why) {
    case Refusal::None: break;
    case Refusal::Link: return QStringLiteral("navnet er en symbolsk lenke");
    case Refusal::Folder: return QStringLiteral("navnet er en mappe");
    case Refusal::NotRegular: return QStringLiteral("navnet er ikke en vanlig fil");
    case Refusal::HardLinks: return QStringLiteral("filen har flere harde lenker");
    case Refusal::OtherOwner: return QStringLiteral("filen tilhører en annen bruker");
    case Refusal::Replaced: return QStringLiteral("filen er byttet ut med en annen fil under testen");
    }
    return {};
}

int RecordFile::remove(const std::string& path)
{
    refusal_ = Refusal::None;
    const FileOps& ops = fileOps();
    struct stat st {};
    if (ops.lstat(path.c_str(), &st) != 0)
        return dosCodeFromErrno(errno, path);
    refusal_ = notOurs(st);
    if (refusal_ == Refusal::None && made_ && (st.st_dev != dev_ || st.st_ino != ino_))
        refusal_ = Refusal::Replaced;
    if (refusal_ != Refusal::None) {
        lastReason_ = refusalReason(refusal_);
        return 5;
    }
    if (unlinkWaiting(ops, path) < 0) {
        lastErrno_ = errno;
        return dosCodeFromErrno(lastErrno_, path);
    }
    made_ = false;
    return 0;
}

int RecordFile::failedTransfer(int err, IoDirection direction) { return dosCodeFromErrno(err, {}, direction); }

int RecordFile::close()
{
    if (fd_ < 0)
        return kFileNotOpen;
    const int rc = fileOps().close(fd_);
    fd_ = -1;
    if (rc >= 0)
        return 0;
    // A close that fails still releases the descriptor on Linux.
    lastErrno_ = errno;
    return dosCodeFromErrno(lastErrno_, {}, IoDirection::Write);
}

int RecordFile::sync()
{
    if (fd_ < 0)
        return kFileNotOpen;
    int rc;
    do {
        rc = fileOps().fsync(fd_);
    } while (rc < 0 && errno == EINTR);
    if (rc >= 0)
        return 0;
    lastErrno_ = errno;
    return dosCodeFromErrno(lastErrno_, {}, IoDirection::Write);
}

int RecordFile::dropCache()
{
    if (fd_ < 0)
        return kFileNotOpen;
    const int err = fileOps().fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    if (err == 0)
        return 0;
    lastErrno_ = err;
    return dosCodeFromErrno(err, {});
}

int unlinkWaiting(const FileOps& ops, const std::string& path)
{
    // A FUSE client lets go of a closed file's handle on the server a
    // little after the close returns (smbnetfs: the server then refuses the
    // delete as a sharing violation, EBUSY): ask again, for 2 s at most.
    for (int tries = 0;; ++tries) {
        if (ops.unlink(path.c_str()) == 0)
            return 0;
        if ((errno != EBUSY && errno != EINTR) || tries >= 200)
            return -1;
        if (errno == EBUSY) {
            const struct timespec pause {0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
}

int deleteFile(const std::string& path)
{
    return unlinkWaiting(fileOps(), path) < 0 ? dosCodeFromErrno(errno, path) : 0;
}

}  // namespace platform
