// SPDX-License-Identifier: MIT
#pragma once
// File layers for the tests of the transfer run: one that passes every call
// to the system while counting and letting a test step in, one that moves
// no data at all, and one that keeps the files in memory.
#include <cerrno>
#include <fcntl.h>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/recordfile.h"

namespace testsupport {

struct FileCalls {
    int creates = 0;     // opens with O_CREAT, and write-only opens (a file emptied anew)
    int opens = 0;       // opens of an existing file for reading
    int writes = 0;
    int reads = 0;
    int closes = 0;
    int unlinks = 0;
    int fsyncs = 0;
    int fadvises = 0;
    int lastOpenFlags = 0;
    // With `trace`, the name of every call in order ("create", "open",
    // "open-direct", "create-direct", "write", "read", "close", "unlink", "fsync", "fadvise").
    bool trace = false;
    std::vector<std::string> calls;
    // Called with the name of every call as it is made.
    std::function<void(const std::string& call)> onCall;
    // Sees the bytes of every write before it is made.
    std::function<void(const void* buf, size_t n)> onWrite;
    // Called before each open with the path and whether it creates; a
    // non-zero return fails the open with that errno.
    std::function<int(const std::string& path, bool create)> beforeOpen;
    // A non-zero return fails the write with that errno.
    std::function<int()> beforeWrite;
    // A non-zero return fails the read, or the close, with that errno.
    std::function<int()> beforeRead;
    std::function<int()> beforeClose;
    bool nullData = false;  // writes and reads move nothing, files are not touched
    // As FUSE clients such as gvfs do: an open for reading and writing of a
    // file that exists (all but O_CREAT|O_EXCL, with nullData) fails with
    // EOPNOTSUPP. On unless a test turns it off.
    bool refuseReadWriteReopen = true;
    int refusedReopens = 0;

    // With `memoryFiles`, no file is touched either: each file's bytes are
    // kept in `contents` by path, and a read gives back what was written.
    // A create or an unlink of a file keeps what it held in
    // `previousContents`, so that a test can hand back a block of an
    // earlier round or run.
    bool memoryFiles = false;
    std::map<std::string, std::vector<unsigned char>> contents;
    std::map<std::string, std::vector<unsigned char>> previousContents;
    // Sees, and may change, the bytes of every read: the file's path, the
    // read's offset in the file, and the bytes it brought.
    std::function<void(const std::string& path, int64_t offset, unsigned char* buf, size_t n)> afterRead;
    // The open memory files (and, with nullData, the descriptors handed
    // out): path and position by descriptor.
    struct MemoryFd {
        std::string path;
        int64_t offset = 0;
    };
    std::map<int, MemoryFd> memoryFds;
    // The inode number each memory file (and, with nullData, each name) has
    // in the stat the layer makes up: a new one for every file made anew.
    // A test that changes one has swapped the file for another.
    std::map<std::string, ino_t> inodes;
};

FileCalls& fileCalls();

// Installs the counting layer for the scope of the object.
class FileLayerScope {
public:
    explicit FileLayerScope(bool nullData = false, bool memoryFiles = false);
    ~FileLayerScope();
};

}  // namespace testsupport
