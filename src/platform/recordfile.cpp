// SPDX-License-Identifier: MIT
#include "platform/recordfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    const int fd = ::open(p, (f & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, m);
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

int RecordFile::openWith(const std::string& path, std::size_t recordSize, int flags)
{
    if (fd_ >= 0) {  // a slot left open by an earlier run is closed first
        fileOps().close(fd_);
        fd_ = -1;
    }
    recordSize_ = recordSize;
    lastReason_.clear();
    int fd;
    do {
        fd = fileOps().open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        openErrno_ = lastErrno_ = errno;
        // A link or a folder in place of the file is refused as access denied.
        const int err = (errno == ELOOP || errno == EISDIR) ? EACCES : errno;
        return dosCodeFromErrno(err, path);
    }
    fd_ = fd;
    lastErrno_ = 0;
    return 0;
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
    return openMaybeDirect(path, recordSize, O_RDWR | O_CREAT | O_TRUNC, direct);
}

int RecordFile::open(const std::string& path, std::size_t recordSize, bool direct)
{
    return openMaybeDirect(path, recordSize, O_RDWR, direct);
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

int deleteFile(const std::string& path)
{
    return fileOps().unlink(path.c_str()) < 0 ? dosCodeFromErrno(errno, path) : 0;
}

}  // namespace platform
