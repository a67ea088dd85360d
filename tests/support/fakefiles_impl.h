// SPDX-License-Identifier: MIT
#pragma once
// Included once by the test entry: the counting file layer.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fakefiles.h"

namespace testsupport {

// The one FileCalls shared by the layer and the tests; FileLayerScope resets it on entry and exit.
FileCalls& fileCalls()
{
    static FileCalls calls;
    return calls;
}

namespace {
// The made-up descriptor and inode counters are never reset, not even by FileLayerScope, so no
// value is handed out twice in one test process.
int nextFakeFd = 100000;
ino_t nextFakeInode = 1000;

// A run with parallel streams calls the layer from several threads: one
// call at a time keeps the counts, the call log and the hooks as they are
// with one.
std::recursive_mutex& layerLock()
{
    // Recursive, because hooks run with the lock held: a hook that calls back into the layer on
    // the same thread would deadlock on a plain mutex.
    static std::recursive_mutex m;
    return m;
}

// Passes every call to the system's file layer (or, with nullData, to
// nothing) while counting it and letting the test step in.
class CountingFileOps : public platform::FileOps {
public:
    // The call is counted and noted before beforeOpen can fail it, so refused opens show up in the
    // counts and the trace too.
    int open(const char* p, int flags, mode_t mode) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        // For example, O_WRONLY|O_TRUNC without O_CREAT counts as a create, and O_RDWR without
        // O_CREAT counts as an open.
        const bool create = (flags & O_CREAT) != 0 || (flags & O_ACCMODE) == O_WRONLY;
        (create ? c.creates : c.opens)++;
        c.lastOpenFlags = flags;
        const bool direct = (flags & O_DIRECT) != 0;
        note(create ? (direct ? "create-direct" : "create") : (direct ? "open-direct" : "open"));
        if (c.beforeOpen) {
            if (const int err = c.beforeOpen(p, create)) {
                errno = err;
                return -1;
            }
        }
        // Only O_CREAT|O_EXCL makes a fresh file. Any other read-write open of an existing name is
        // refused: with nullData every name exists, with memoryFiles only names in contents do,
        // and otherwise lstat decides, so a dangling link also counts as existing.
        const bool makes = (flags & O_CREAT) && (flags & O_EXCL);
        if (c.refuseReadWriteReopen && (flags & O_ACCMODE) == O_RDWR && !makes) {
            struct stat st {};
            const bool exists = c.memoryFiles ? c.contents.count(p) > 0 : c.nullData || ::lstat(p, &st) == 0;
            if (exists) {
                ++c.refusedReopens;
                errno = EOPNOTSUPP;
                return -1;
            }
        }
        if (c.memoryFiles) {
            const bool exists = c.contents.count(p) > 0;
            if (exists && makes) {
                errno = EEXIST;
                return -1;
            }
            if (!exists && !(flags & O_CREAT)) {
                errno = ENOENT;
                return -1;
            }
            // operator[] makes the empty entry for a new file, which then gets a fresh inode.
            auto& content = c.contents[p];
            if (!exists)
                c.inodes[p] = nextFakeInode++;
            // Truncating a non-empty file saves its bytes; truncating an empty one leaves the copy
            // saved from the round before.
            if (flags & O_TRUNC) {
                if (!content.empty())
                    c.previousContents[p] = content;
                content.clear();
            }
            c.memoryFds[nextFakeFd] = {p, 0};
            return nextFakeFd++;
        }
        // The descriptor is recorded so fstat can make up a stat; a name's inode, once given, is
        // kept across opens and unlinks.
        if (c.nullData) {
            if (!c.inodes.count(p))
                c.inodes[p] = nextFakeInode++;
            c.memoryFds[nextFakeFd] = {p, 0};
            return nextFakeFd++;
        }
        return FileOps::open(p, flags, mode);
    }

    ssize_t read(int fd, void* b, size_t n) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        ++c.reads;
        note("read");
        if (c.beforeRead) {
            if (const int err = c.beforeRead()) {
                errno = err;
                return -1;
            }
        }
        if (c.memoryFiles) {
            FileCalls::MemoryFd& m = c.memoryFds.at(fd);
            const auto& content = c.contents[m.path];
            const int64_t size = static_cast<int64_t>(content.size());
            // Copies at most what lies past the offset, and never less than nothing: with 10
            // bytes, offset 8 and n 4, got is 2, and at or past the end it is 0.
            const size_t got = static_cast<size_t>(std::clamp<int64_t>(size - m.offset, 0, static_cast<int64_t>(n)));
            if (got > 0)
                std::memcpy(b, content.data() + m.offset, got);
            // afterRead sees the offset before it advances, and may change the bytes before the
            // caller gets them.
            if (c.afterRead)
                c.afterRead(m.path, m.offset, static_cast<unsigned char*>(b), got);
            m.offset += static_cast<int64_t>(got);
            return static_cast<ssize_t>(got);
        }
        // With nullData the buffer is left untouched and the whole count is reported; afterRead
        // then gets an empty path and offset -1.
        const ssize_t got = c.nullData ? static_cast<ssize_t>(n) : FileOps::read(fd, b, n);
        if (c.afterRead && got > 0)
            c.afterRead({}, -1, static_cast<unsigned char*>(b), static_cast<size_t>(got));
        return got;
    }

    ssize_t write(int fd, const void* b, size_t n) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        ++c.writes;
        note("write");
        // onWrite sees the bytes even when beforeWrite then fails the write.
        if (c.onWrite)
            c.onWrite(b, n);
        if (c.beforeWrite) {
            if (const int err = c.beforeWrite()) {
                errno = err;
                return -1;
            }
        }
        if (c.memoryFiles) {
            FileCalls::MemoryFd& m = c.memoryFds.at(fd);
            auto& content = c.contents[m.path];
            const auto* bytes = static_cast<const unsigned char*>(b);
            // Growing the content to offset plus n fills any gap with zero bytes.
            if (content.size() < static_cast<size_t>(m.offset) + n)
                content.resize(static_cast<size_t>(m.offset) + n);
            std::copy(bytes, bytes + n, content.begin() + m.offset);
            m.offset += static_cast<int64_t>(n);
            return static_cast<ssize_t>(n);
        }
        return c.nullData ? static_cast<ssize_t>(n) : FileOps::write(fd, b, n);
    }

    int close(int fd) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        ++c.closes;
        note("close");
        // The descriptor is dropped before beforeClose is asked, so a failed close still frees it.
        if (c.nullData)
            c.memoryFds.erase(fd);
        if (c.memoryFiles) {
            c.memoryFds.erase(fd);
            if (c.beforeClose)
                if (const int err = c.beforeClose()) {
                    errno = err;
                    return -1;
                }
            return 0;
        }
        if (c.beforeClose) {
            if (const int err = c.beforeClose()) {
                // On an injected failure the real descriptor is still closed before -1 is
                // returned.
                if (!c.nullData)
                    FileOps::close(fd);
                errno = err;
                return -1;
            }
        }
        return c.nullData ? 0 : FileOps::close(fd);
    }

    int unlink(const char* p) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        ++c.unlinks;
        note("unlink");
        // The content moves to previousContents and the inode is dropped, so a later create of the
        // name gets a new inode.
        if (c.memoryFiles) {
            const auto it = c.contents.find(p);
            if (it == c.contents.end()) {
                errno = ENOENT;
                return -1;
            }
            c.previousContents[p] = std::move(it->second);
            c.contents.erase(it);
            c.inodes.erase(p);
            return 0;
        }
        return c.nullData ? 0 : FileOps::unlink(p);
    }

    int fsync(int fd) const override
    {
        const std::lock_guard lock(layerLock());
        ++fileCalls().fsyncs;
        note("fsync");
        // Counted in every mode, but only passed to the system when real files are in use.
        return fileCalls().nullData || fileCalls().memoryFiles ? 0 : FileOps::fsync(fd);
    }

    int fadvise(int fd, off_t offset, off_t length, int advice) const override
    {
        const std::lock_guard lock(layerLock());
        ++fileCalls().fadvises;
        note("fadvise");
        return fileCalls().nullData || fileCalls().memoryFiles ? 0 : FileOps::fadvise(fd, offset, length, advice);
    }

    int fstat(int fd, struct stat* st) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        if (!c.memoryFiles && !c.nullData)
            return FileOps::fstat(fd, st);
        const auto it = c.memoryFds.find(fd);
        // An unknown descriptor fails with EBADF.
        if (it == c.memoryFds.end()) {
            errno = EBADF;
            return -1;
        }
        madeUp(it->second.path, st);
        return 0;
    }

    int lstat(const char* p, struct stat* st) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        if (!c.memoryFiles && !c.nullData)
            return FileOps::lstat(p, st);
        // With nullData every name exists; with memoryFiles only names holding content do.
        if (c.memoryFiles && !c.contents.count(p)) {
            errno = ENOENT;
            return -1;
        }
        madeUp(p, st);
        return 0;
    }

    int ftruncate(int fd, off_t length) const override
    {
        const std::lock_guard lock(layerLock());
        FileCalls& c = fileCalls();
        if (c.nullData)
            return 0;
        if (!c.memoryFiles)
            return FileOps::ftruncate(fd, length);
        auto& content = c.contents[c.memoryFds.at(fd).path];
        // A truncation to zero keeps the old bytes, as an O_TRUNC open does; a larger length pads
        // with zero bytes.
        if (length == 0 && !content.empty())
            c.previousContents[c.memoryFds.at(fd).path] = content;
        content.resize(static_cast<size_t>(length));
        return 0;
    }

private:
    // The stat of a file of ours, made up for the memory files and nullData.
    static void madeUp(const std::string& path, struct stat* st)
    {
        FileCalls& c = fileCalls();
        *st = {};
        // A regular file with mode 0644, owned by the effective user and group, with one link.
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_uid = ::geteuid();
        st->st_gid = ::getegid();
        // An inode is handed out on first sight; the size comes from contents, and is 0 for names
        // with no content, as every name has under nullData.
        if (!c.inodes.count(path))
            c.inodes[path] = nextFakeInode++;
        st->st_ino = c.inodes[path];
        const auto it = c.contents.find(path);
        st->st_size = it == c.contents.end() ? 0 : static_cast<off_t>(it->second.size());
    }

    static void note(const char* call)
    {
        // Calls are logged only with trace; onCall runs in either case, with the layer lock held.
        if (fileCalls().trace)
            fileCalls().calls.emplace_back(call);
        if (fileCalls().onCall)
            fileCalls().onCall(call);
    }
};

// The methods are const and keep no state of their own: all of it lives in fileCalls and the
// counters above.
const CountingFileOps kCounting;
}  // namespace

FileLayerScope::FileLayerScope(bool nullData, bool memoryFiles)
{
    // Counts and hooks are cleared before the layer is installed, so no call sees a previous
    // scope's hooks.
    fileCalls() = FileCalls{};
    fileCalls().nullData = nullData;
    fileCalls().memoryFiles = memoryFiles;
    platform::setFileOps(&kCounting);
}

FileLayerScope::~FileLayerScope()
{
    // The default layer comes back before the state is cleared, so no call reaches this layer with
    // half-cleared hooks.
    platform::setFileOps(nullptr);
    fileCalls() = FileCalls{};
}

}  // namespace testsupport
