// SPDX-License-Identifier: MIT
#pragma once
// A file with a record size: every write or read moves one record with one
// system call, nothing buffered in between. Every operation returns a DOS
// result code (see dosresult.h) instead of throwing.
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

// The system calls under a record file. Tests may swap in their own to make
// a disk full or a read fail on demand. The system's open never follows a
// link, never waits on a pipe or device and refuses anything but a regular
// file (as EACCES).
struct FileOps {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buf, size_t n);
    ssize_t (*write)(int fd, const void* buf, size_t n);
    int (*close)(int fd);
    int (*unlink)(const char* path);
};
const FileOps& systemFileOps();
const FileOps& fileOps();
void setFileOps(const FileOps* ops);  // nullptr restores the system's

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::size_t recordSize() const { return recordSize_; }

    // Creates the file anew (empty, replacing one of that name) for reading
    // and writing. Other programs may share it. A link, folder, pipe or
    // device of that name is never opened through: it gives 5.
    int create(const std::string& path, std::size_t recordSize);
    // Opens an existing file for reading and writing.
    int open(const std::string& path, std::size_t recordSize);
    // One record from `buf`; 103 when not open.
    int writeRecord(const void* buf);
    // One record into `buf`; a short read is not an error.
    int readRecord(void* buf);
    int close();

private:
    int openWith(const std::string& path, std::size_t recordSize, int flags);
    int fd_ = -1;
    std::size_t recordSize_ = 0;
};

// Removes a file by name (a link is removed, not followed); the DOS code.
int deleteFile(const std::string& path);

}  // namespace platform
