// SPDX-License-Identifier: MIT
#include "common/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/dosresult.h"
#include "platform/pathbytes.h"

namespace common {

namespace {

std::string native(const QString& path)
{
    return platform::nativePath(path);
}

std::function<void(const QString&)>& beforeRename()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<int(const QString&)>& beforeAppend()
{
    static std::function<int(const QString&)> hook;
    return hook;
}

std::function<ssize_t(int, const char*, size_t)>& appendWriter()
{
    static std::function<ssize_t(int, const char*, size_t)> hook;
    return hook;
}

// How long an append waits for its turn before it goes on without.
constexpr auto kAppendTurnWait = std::chrono::seconds(2);

// Takes the lock on the open file `fd` that appends of this program share
// out in turns. False when it cannot be had in kAppendTurnWait or the file
// system has no locks.
bool takeTurn(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + kAppendTurnWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int writeAll(int fd, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

bool isDigits(const std::string& s)
{
    if (s.empty() || s.size() > 10)
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The process id in a temporary name "<name>.~<pid>.<n>", or 0.
pid_t tempOwner(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || !isDigits(name.substr(dot + 1)))
        return 0;
    const auto mark = name.rfind(".~", dot);
    if (mark == std::string::npos || mark == 0)
        return 0;
    const std::string pid = name.substr(mark + 2, dot - mark - 2);
    if (!isDigits(pid))
        return 0;
    const long v = std::strtol(pid.c_str(), nullptr, 10);
    return v > 0 && v <= INT_MAX ? static_cast<pid_t>(v) : 0;
}

// Renames `from` to `to` unless `to` exists. 0, EEXIST or another errno.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name, then the old one goes.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

// The aside names of `path`: "….skadet-<time>", then with "-2", "-3", ….
std::function<QString(int n)> asideNames(const QString& path)
{
    const QString stamp = platform::fromDateTime(platform::clock().now()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".skadet-") + stamp;
    return [base](int n) { return n == 1 ? base : base + u'-' + QString::number(n); };
}

// Tries the aside names of `path` in turn with `place` (0, EEXIST to try
// the next name, or another errno) until one is free.
template <typename Place>
int placeAside(const QString& path, QString& asidePath, Place place)
{
    const std::function<QString(int n)> nameFor = asideNames(path);
    int err = EEXIST;
    for (int n = 1; n <= 100 && err == EEXIST; ++n) {
        const QString candidate = nameFor(n);
        err = place(native(candidate));
        if (err == 0)
            asidePath = candidate;
    }
    return err == 0 ? 0 : platform::dosCodeFromErrno(err, native(path), platform::IoDirection::Write);
}

}  // namespace

int moveAside(const QString& path, QString& asidePath) { return moveToFreeName(path, asideNames(path), asidePath); }

int moveToFreeName(const QString& path, const std::function<QString(int n)>& nameFor, QString& newPath)
{
    const std::string from = native(path);
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return platform::dosCodeFromErrno(errno, from, platform::IoDirection::Write);
    if (!S_ISREG(st.st_mode))
        return 5;
    int err = EEXIST;
    for (int n = 1; n <= 100 && err == EEXIST; ++n) {
        const QString candidate = nameFor(n);
        err = renameNoReplace(from, native(candidate));
        if (err == 0)
            newPath = candidate;
    }
    return err == 0 ? 0 : platform::dosCodeFromErrno(err, from, platform::IoDirection::Write);
}

int readTail(const QString& path, qint64 bytes, QByteArray& out, qint64& from)
{
    const std::string name = native(path);
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ELOOP ? 5 : platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);
    struct stat st {};
    int code = 0;
    if (::fstat(fd, &st) != 0)
        code = platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);
    else if (!S_ISREG(st.st_mode))
        code = 5;
    QByteArray data;
    if (code == 0) {
        from = std::max<qint64>(0, st.st_size - bytes);
        data.resize(static_cast<qsizetype>(st.st_size - from));
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = ::pread(fd, data.data() + got, static_cast<size_t>(data.size() - got), from + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                code = platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);
            if (n <= 0)
                break;
            got += n;
        }
        data.truncate(got);
    }
    ::close(fd);
    if (code == 0)
        out = std::move(data);
    return code;
}

int writeAside(const QString& path, const QByteArray& data, QString& asidePath)
{
    return placeAside(path, asidePath, [&](const std::string& to) {
        const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno;
        int err = writeAll(fd, data);
        if (err == 0 && ::fsync(fd) != 0)
            err = errno;
        if (::close(fd) != 0 && err == 0)
            err = errno;
        if (err != 0)
            ::unlink(to.c_str());
        return err == EEXIST ? EIO : err;
    });
}

bool isReadOnlyFile(const QString& path)
{
    struct stat st {};
    if (::stat(native(path).c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int replaceFileWith(const QString& path, const std::function<int(const ByteSink& write)>& produce, Links links)
{
    std::string final = native(path);
    struct stat old {};
    bool existed = ::lstat(final.c_str(), &old) == 0;
    if (existed && S_ISLNK(old.st_mode)) {
        if (links == Links::Refuse)
            return 5;
        // The file the link names is replaced; the link stays a link.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(final.c_str(), nullptr), &std::free);
        if (!real)
            return 5;  // a dangling link or a loop: nothing to replace
        final = real.get();
        existed = ::lstat(final.c_str(), &old) == 0;
    }
    if (existed && !S_ISREG(old.st_mode))
        return 5;  // a folder, pipe or device is never replaced by a file
    if (existed && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return 5;

    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = final + ".~" + std::to_string(::getpid()) + "." + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return platform::dosCodeFromErrno(errno, final, platform::IoDirection::Write);

    // The bytes go out in pieces of up to 256 KiB; a larger piece directly.
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray pending;
    int err = 0;
    const ByteSink write = [&](QByteArrayView bytes) {
        if (err != 0)
            return false;
        if (pending.size() + bytes.size() > kPiece && !pending.isEmpty()) {
            err = writeAll(fd, pending);
            pending.clear();
        }
        if (err == 0 && bytes.size() >= kPiece)
            err = writeAll(fd, bytes);
        else if (err == 0)
            pending.append(bytes.data(), bytes.size());
        return err == 0;
    };
    const int produced = produce(write);
    if (err == 0 && !pending.isEmpty())
        err = writeAll(fd, pending);
    if (produced != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return produced;
    }
    if (err == 0 && existed && ::fchmod(fd, old.st_mode & 07777) != 0)
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && beforeRename())
        beforeRename()(platform::pathFromBytes(QByteArray(temp.c_str())));
    if (err == 0 && ::rename(temp.c_str(), final.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return platform::dosCodeFromErrno(err, final, platform::IoDirection::Write);
    }
    return 0;
}

int replaceFile(const QString& path, const QByteArray& data, Links links)
{
    return replaceFileWith(
        path,
        [&](const ByteSink& write) {
            write(data);
            return 0;
        },
        links);
}

int readFileInPieces(const QString& path, const std::function<void(QByteArrayView piece)>& take, Links links,
                     qint64 limit, qint64* sizeHint)
{
    const std::string name = native(path);
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(name.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ELOOP ? 5 : platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);

    int code = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        code = platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);
    else if (!S_ISREG(st.st_mode))
        code = 5;
    else if (st.st_size > limit)
        code = kFileTooLarge;
    else if (::fcntl(fd, F_SETFL, O_RDONLY) != 0)
        code = platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);

    if (code == 0) {
        if (sizeHint)
            *sizeHint = st.st_size;
        // The size is a hint only: the file may grow or shrink meanwhile,
        // and the read stops one byte past the limit.
        std::vector<char> buf(1024 * 1024);
        qint64 total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                code = platform::dosCodeFromErrno(errno, name, platform::IoDirection::Read);
                break;
            }
            if (n == 0)
                break;
            if (total + n > limit) {
                code = kFileTooLarge;
                break;
            }
            total += n;
            take(QByteArrayView(buf.data(), n));
        }
    }
    ::close(fd);
    return code;
}

int readFile(const QString& path, QByteArray& out, Links links, qint64 limit)
{
    QByteArray data;
    qint64 size = 0;
    const int code = readFileInPieces(
        path,
        [&](QByteArrayView piece) {
            if (data.isEmpty())
                data.reserve(static_cast<qsizetype>(std::max<qint64>(size, piece.size())));
            data.append(piece.data(), piece.size());
        },
        links, limit, &size);
    if (code == 0)
        out = std::move(data);
    return code;
}

QString tooLargeText(const QString& path)
{
    return QStringLiteral("Filen «%1» er større enn %2 MB og blir ikke lest.")
        .arg(path)
        .arg(kMaxWholeFileBytes / (1024 * 1024));
}

int removeStaleTemporaryFiles(const QString& folder)
{
    QString open = folder;
    while (open.size() > 1 && open.endsWith(QLatin1Char('/')))
        open.chop(1);
    if (open.isEmpty())
        return 0;
    const int fd = ::open(native(open).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return 0;
    }
    int removed = 0;
    const pid_t self = ::getpid();
    const uid_t me = ::geteuid();
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string name(e->d_name);
        const pid_t owner = tempOwner(name);
        if (owner == 0 || owner == self)
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;  // that process still runs (or is someone else's)
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
            continue;
        stale.push_back(name);
    }
    for (const std::string& name : stale)
        if (::unlinkat(fd, name.c_str(), 0) == 0)
            ++removed;
    ::closedir(d);
    return removed;
}

AppendFile::~AppendFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int AppendFile::open(const QString& path)
{
    close();
    name_ = native(path);
    // Not waiting on a pipe or a device: whatever is there besides a
    // regular file is refused before anything is written.
    int fd;
    do {
        fd = ::open(name_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO)
            return 5;  // a link, a folder, a pipe without a reader
        return platform::dosCodeFromErrno(errno, name_, platform::IoDirection::Write);
    }
    struct stat st {};
    int code = 0;
    if (::fstat(fd, &st) != 0)
        code = platform::dosCodeFromErrno(errno, name_, platform::IoDirection::Write);
    else if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        code = 5;
    else if (::fcntl(fd, F_SETFL, O_APPEND) != 0)
        code = platform::dosCodeFromErrno(errno, name_, platform::IoDirection::Write);
    if (code != 0) {
        ::close(fd);
        return code;
    }
    fd_ = fd;
    size_ = st.st_size;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return 0;
}

QByteArray AppendFile::read(qint64 from, qint64 to) const
{
    QByteArray out;
    if (fd_ < 0 || to <= from)
        return out;
    out.resize(static_cast<qsizetype>(to - from));
    qsizetype got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + got, static_cast<size_t>(out.size() - got), from + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    out.truncate(got);
    return out;
}

QByteArray AppendFile::tail(qint64 n)
{
    QByteArray out;
    for (int look = 0; look < 20; ++look) {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            return out;
        if (look > 0 && st.st_size == size_)
            break;  // not growing: the end is as it stays
        size_ = st.st_size;
        qint64 from = std::max<qint64>(0, size_ - n);
        from -= from % 2;
        out = read(from, size_);
        // A lone CR at the end may be the first half of another writer's
        // CR LF: a write that crosses a page is seen one page at a time.
        if (out.isEmpty() || out.endsWith('\n'))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
}

int AppendFile::append(const QByteArray& data, qint64* at)
{
    if (fd_ < 0)
        return 6;
    // This program's appends to one file take turns (a lock on the file
    // itself, which nothing replaces while appends go on), so that one that
    // is cut short can be taken back without touching another's line. A
    // file system without locks, or a holder that does not let go, only
    // loses the turns: the piece is then taken back when nothing came
    // after it.
    int err = beforeAppend() ? beforeAppend()(QFile::decodeName(name_.c_str())) : 0;
    const bool turn = err == 0 && takeTurn(fd_);
    struct stat st {};
    const qint64 before = turn && ::fstat(fd_, &st) == 0 ? st.st_size : -1;
    ssize_t n = 0;
    if (err == 0) {
        // One write: the system puts it whole at the end, wherever other
        // writers have got to meanwhile. A write cut short (a full disk) is
        // a failure.
        do {
            n = appendWriter() ? appendWriter()(fd_, data.constData(), static_cast<size_t>(data.size()))
                               : ::write(fd_, data.constData(), static_cast<size_t>(data.size()));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            err = errno;
        else if (n < data.size())
            err = ENOSPC;
    }
    if (err == 0 && ::fsync(fd_) != 0)
        err = errno;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (err != 0) {
        // All or nothing: what did get written (part of a line, or a whole
        // one the share could not keep) is cut off again, so no reader ever
        // sees a torn line: back to where these bytes began, while they are
        // still the end of the file (a line another writer put after them
        // is never cut), or, for a write that failed without a count, to
        // the size taken with the turn.
        const qint64 start = n > 0 && end >= n ? end - n : n < 0 ? before : -1;
        if (start >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > start && (n <= 0 || st.st_size == end)
            && ::ftruncate(fd_, start) == 0) {
            (void)::fsync(fd_);
            size_ = start;
        }
    }
    if (turn)
        (void)::flock(fd_, LOCK_UN);
    if (err != 0)
        return platform::dosCodeFromErrno(err, name_, platform::IoDirection::Write);
    if (end >= 0) {
        size_ = end;
        if (at)
            *at = end - data.size();
    }
    return 0;
}

int AppendFile::close()
{
    if (fd_ < 0)
        return 0;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        return platform::dosCodeFromErrno(errno, name_, platform::IoDirection::Write);
    return 0;
}

QByteArray lastLineEnd(QByteArrayView text, QByteArrayView none)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == '\n')
            return i > 0 && text[i - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
        if (text[i] == '\r')
            return QByteArray("\r");
    }
    return none.toByteArray();
}

QByteArray linesToAppend(QByteArrayView tail, const QByteArray& lines, QByteArrayView none)
{
    const QByteArray end = lastLineEnd(tail, none);
    QByteArray out;
    if (!tail.isEmpty() && !tail.endsWith('\n') && !tail.endsWith('\r'))
        out += end;
    if (end == "\n")
        return out + lines;
    out += QByteArray(lines).replace("\n", end);
    return out;
}

int appendToFile(const QString& path, const QByteArray& data)
{
    AppendFile file;
    int code = file.open(path);
    if (code == 0)
        code = file.append(data);
    const int closed = file.close();
    return code != 0 ? code : closed;
}

UpdateLock::UpdateLock(const QString& path, int waitMs, Mode mode)
{
    const QString folder = platform::parentPath(path);
    const int fd = ::open(native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
}

UpdateLock::~UpdateLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // closing the folder lets the lock go
}

void setBeforeRenameHook(std::function<void(const QString& temp)> hook) { beforeRename() = std::move(hook); }

void setBeforeAppendHook(std::function<int(const QString& path)> hook) { beforeAppend() = std::move(hook); }

void setAppendWriter(std::function<ssize_t(int fd, const char* data, size_t size)> writer)
{
    appendWriter() = std::move(writer);
}

}  // namespace common
