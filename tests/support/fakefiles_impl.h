// SPDX-License-Identifier: MIT
#pragma once
// Included once by the test entry: the counting file layer.
#include <unistd.h>

#include "support/fakefiles.h"

namespace testsupport {

FileCalls& fileCalls()
{
    static FileCalls calls;
    return calls;
}

namespace {
int nextFakeFd = 100000;

// Passes every call to the system's file layer (or, with nullData, to
// nothing) while counting it and letting the test step in.
class CountingFileOps : public platform::FileOps {
public:
    int open(const char* p, int flags, mode_t mode) const override
    {
        FileCalls& c = fileCalls();
        const bool create = (flags & O_CREAT) != 0;
        (create ? c.creates : c.opens)++;
        c.lastOpenFlags = flags;
        note(create ? "create" : ((flags & O_DIRECT) ? "open-direct" : "open"));
        if (c.beforeOpen) {
            if (const int err = c.beforeOpen(p, create)) {
                errno = err;
                return -1;
            }
        }
        if (c.nullData)
            return nextFakeFd++;
        return FileOps::open(p, flags, mode);
    }

    ssize_t read(int fd, void* b, size_t n) const override
    {
        FileCalls& c = fileCalls();
        ++c.reads;
        note("read");
        if (c.beforeRead) {
            if (const int err = c.beforeRead()) {
                errno = err;
                return -1;
            }
        }
        return c.nullData ? static_cast<ssize_t>(n) : FileOps::read(fd, b, n);
    }

    ssize_t write(int fd, const void* b, size_t n) const override
    {
        FileCalls& c = fileCalls();
        ++c.writes;
        note("write");
        if (c.onWrite)
            c.onWrite(b, n);
        if (c.beforeWrite) {
            if (const int err = c.beforeWrite()) {
                errno = err;
                return -1;
            }
        }
        return c.nullData ? static_cast<ssize_t>(n) : FileOps::write(fd, b, n);
    }

    int close(int fd) const override
    {
        FileCalls& c = fileCalls();
        ++c.closes;
        note("close");
        if (c.beforeClose) {
            if (const int err = c.beforeClose()) {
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
        ++fileCalls().unlinks;
        note("unlink");
        return fileCalls().nullData ? 0 : FileOps::unlink(p);
    }

    int fsync(int fd) const override
    {
        ++fileCalls().fsyncs;
        note("fsync");
        return fileCalls().nullData ? 0 : FileOps::fsync(fd);
    }

    int fadvise(int fd, off_t offset, off_t length, int advice) const override
    {
        ++fileCalls().fadvises;
        note("fadvise");
        return fileCalls().nullData ? 0 : FileOps::fadvise(fd, offset, length, advice);
    }

private:
    static void note(const char* call)
    {
        if (fileCalls().trace)
            fileCalls().calls.emplace_back(call);
        if (fileCalls().onCall)
            fileCalls().onCall(call);
    }
};

const CountingFileOps kCounting;
}  // namespace

FileLayerScope::FileLayerScope(bool nullData)
{
    fileCalls() = FileCalls{};
    fileCalls().nullData = nullData;
    platform::setFileOps(&kCounting);
}

FileLayerScope::~FileLayerScope()
{
    platform::setFileOps(nullptr);
    fileCalls() = FileCalls{};
}

}  // namespace testsupport
