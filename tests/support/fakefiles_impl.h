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

int countingOpen(const char* p, int flags, mode_t mode)
{
    FileCalls& c = fileCalls();
    const bool create = (flags & O_CREAT) != 0;
    (create ? c.creates : c.opens)++;
    if (c.beforeOpen) {
        if (const int err = c.beforeOpen(p, create)) {
            errno = err;
            return -1;
        }
    }
    if (c.nullData)
        return nextFakeFd++;
    return platform::systemFileOps().open(p, flags, mode);
}

ssize_t countingRead(int fd, void* b, size_t n)
{
    ++fileCalls().reads;
    if (fileCalls().beforeRead) {
        if (const int err = fileCalls().beforeRead()) {
            errno = err;
            return -1;
        }
    }
    return fileCalls().nullData ? static_cast<ssize_t>(n) : platform::systemFileOps().read(fd, b, n);
}

ssize_t countingWrite(int fd, const void* b, size_t n)
{
    FileCalls& c = fileCalls();
    ++c.writes;
    if (c.beforeWrite) {
        if (const int err = c.beforeWrite()) {
            errno = err;
            return -1;
        }
    }
    return c.nullData ? static_cast<ssize_t>(n) : platform::systemFileOps().write(fd, b, n);
}

int countingClose(int fd)
{
    ++fileCalls().closes;
    if (fileCalls().beforeClose) {
        if (const int err = fileCalls().beforeClose()) {
            if (!fileCalls().nullData)
                platform::systemFileOps().close(fd);
            errno = err;
            return -1;
        }
    }
    return fileCalls().nullData ? 0 : platform::systemFileOps().close(fd);
}

int countingUnlink(const char* p)
{
    ++fileCalls().unlinks;
    return fileCalls().nullData ? 0 : platform::systemFileOps().unlink(p);
}

const platform::FileOps kCounting{countingOpen, countingRead, countingWrite, countingClose, countingUnlink};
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
