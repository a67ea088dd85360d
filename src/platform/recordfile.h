// SPDX-License-Identifier: MIT
#pragma once
// A file with a record size: every write or read moves one record with one
// system call, nothing buffered in between. Every operation returns a DOS
// result code (see dosresult.h) instead of throwing.
#include <cerrno>
#include <cstddef>
#include <QString>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/dosresult.h"

namespace platform {

// The system calls under a record file. Each method is the system's call;
// tests install a subclass that overrides some of them to count calls, make
// a disk full or a read fail on demand. The system's open never follows a
// link, never waits on a pipe or device and refuses anything but a regular
// file (as EACCES).
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual int open(const char* path, int flags, mode_t mode) const;
    virtual ssize_t read(int fd, void* buf, size_t n) const;
    virtual ssize_t write(int fd, const void* buf, size_t n) const;
    virtual int close(int fd) const;
    virtual int unlink(const char* path) const;
    virtual int fsync(int fd) const;
    // posix_fadvise: 0 or an errno value (it does not set errno).
    virtual int fadvise(int fd, off_t offset, off_t length, int advice) const;
    virtual int fstat(int fd, struct stat* st) const;
    virtual int lstat(const char* path, struct stat* st) const;
    virtual int ftruncate(int fd, off_t length) const;
};
const FileOps& systemFileOps();
// The file layer in use; the system's unless a test installed its own.
const FileOps& fileOps();
// Installs a file layer (nullptr goes back to the system's). The caller
// keeps ownership and must outlive its use.
void setFileOps(const FileOps* ops);

namespace detail {
// The layer a test installed, or nullptr: the record transfers below then
// make the system call themselves, with no call of ours in between.
inline const FileOps* installedFileOps = nullptr;
}  // namespace detail

// Why a name in the target is not taken as a test file.
enum class Refusal {
    None,
    Link,        // a symbolic link
    Folder,      // a folder
    NotRegular,  // a pipe, a device, a socket
    HardLinks,   // a file with a second name (elsewhere, perhaps)
    OtherOwner,  // a file of another user
    Replaced,    // not the file this slot made: swapped in meanwhile
};
// None when `st` (of lstat or fstat) is a test file of ours: a regular file
// with one name, owned by this user; otherwise why not.
Refusal notOurs(const struct stat& st);
// Why a name is refused, in words that follow "… mislyktes: "; empty for None.
QString refusalReason(Refusal why);

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::size_t recordSize() const { return recordSize_; }

    // Creates the file anew, empty, for writing. A new file is made with
    // O_EXCL; a file of that name is emptied and taken only when it is ours
    // (see notOurs) and, once this slot has made a file, only when it is
    // still that file (device and inode). Anything else is never opened
    // through, written or emptied: it gives 5, and refusal() says why.
    // Other programs may share the file. With `direct`, as open() below.
    int create(const std::string& path, std::size_t recordSize, bool direct = false);
    // Opens an existing file for reading, with the same checks as create()
    // (nothing reopens a test file for reading and writing: FUSE clients
    // such as gvfs refuse that). With `direct`, reads go past the page
    // cache (O_DIRECT) where the file system allows it (whole pages, into
    // page-aligned buffers); where it does not, the file is opened as usual.
    int open(const std::string& path, std::size_t recordSize, bool direct = false);
    // Deletes the file by name when it is still the file this slot made
    // (or, when it made none, a file of ours); a link is removed, not
    // followed. The DOS code; 5 with refusal() set when it is not ours.
    int remove(const std::string& path);
    // Why the last create, open or remove refused the name; None when it did not.
    Refusal refusal() const { return refusal_; }
    // Forgets which file this slot made: the next create takes a file of
    // ours of that name again (a new run, after one that stopped early).
    void forget() { made_ = false; }
    // True when the last create or open went past the page cache.
    bool direct() const { return direct_; }
    // The errno of the last create, open, close, sync or cache drop that
    // failed (the system's own: a link in the file's place gives ELOOP,
    // though its code is 5), 0 after a create or open that succeeded; for a
    // file that is not open, why its create or open failed. Record
    // transfers don't set it: their caller takes errno right after the one
    // that failed.
    int lastErrno() const { return lastErrno_; }
    // The program's own reason for refusing the last create or open, in
    // words ("eies av en annen bruker"), where the errno does not say it;
    // empty otherwise. It is shown beside the code (see IoFailure).
    const QString& lastReason() const { return lastReason_; }
    // The calls that move this file's records, with what they need copied
    // out of the file: a loop over blocks keeps it on its own stack, so
    // that between two system calls it touches no memory of ours but that.
    // (Where page-table isolation runs without PCID, each system call
    // leaves the processor without the program's address translations, and
    // every other page read between two blocks shows in the rate.) Valid
    // while the file stays open.
    class Transfer {
    public:
        // One record from `buf`, 0 or the DOS code; 103 when not open.
        int write(const void* buf) const
        {
            return move(IoDirection::Write,
                        [&] { return ops_ ? ops_->write(fd_, buf, size_) : ::write(fd_, buf, size_); });
        }
        // One record into `buf`; a short read is not an error.
        int read(void* buf) const
        {
            return move(IoDirection::Read, [&] { return ops_ ? ops_->read(fd_, buf, size_) : ::read(fd_, buf, size_); });
        }

    private:
        friend class RecordFile;
        // The call, again when a signal broke it off.
        template <typename Call>
        int move(IoDirection direction, Call call) const
        {
            if (fd_ < 0)
                return kFileNotOpen;
            ssize_t n;
            do {
                n = call();
            } while (n < 0 && errno == EINTR);
            return n < 0 ? failedTransfer(errno, direction) : 0;
        }
        Transfer(int fd, std::size_t size) : fd_(fd), size_(size), ops_(detail::installedFileOps) {}
        int fd_;
        std::size_t size_;
        const FileOps* ops_;  // nullptr: the system's own calls
    };
    Transfer transfer() const { return {fd_, recordSize_}; }

    // One record from `buf`; 103 when not open.
    int writeRecord(const void* buf) { return transfer().write(buf); }
    // One record into `buf`; a short read is not an error.
    int readRecord(void* buf) { return transfer().read(buf); }
    int close();
    // Flushes the file's data to the storage (fsync).
    int sync();
    // Asks the system to drop the file's cached pages, so that the next
    // read comes from the storage. Clean pages only: sync() first.
    int dropCache();

private:
    static int failedTransfer(int err, IoDirection direction);
    int openWith(const std::string& path, std::size_t recordSize, int flags);
    int openMaybeDirect(const std::string& path, std::size_t recordSize, int flags, bool direct);
    // Why the name could not be opened, for a link, folder or the like.
    void explainFailedOpen(const std::string& path);
    // Opens the file of ours at `path` emptied, for writing; where the file
    // system cannot open it for writing in place, removes it and makes it anew.
    int emptyOurs(const std::string& path, std::size_t recordSize, bool direct);
    int fd_ = -1;
    std::size_t recordSize_ = 0;
    bool direct_ = false;
    int openErrno_ = 0;  // errno of the last open that failed
    int lastErrno_ = 0;
    QString lastReason_;
    bool truncateFailed_ = false;  // the last open found the file ours but could not cut it short
    Refusal refusal_ = Refusal::None;
    // The file this slot made (by create), as the system names it.
    bool made_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

// unlink() through `ops`, asked again while the file system answers EBUSY
// (a FUSE share whose client has not yet let go of a closed file), for 2 s
// at most; 0, or -1 with errno.
int unlinkWaiting(const FileOps& ops, const std::string& path);
// Removes a file by name (a link is removed, not followed); the DOS code.
int deleteFile(const std::string& path);

}  // namespace platform
