// SPDX-License-Identifier: MIT
#pragma once
// The one way this program reads and writes whole files.
//
// Reading never waits on a pipe or device and never takes more than a fixed
// number of bytes into memory. Writing goes to a new file in the same
// folder, which is then renamed over the old one, so a failure at any point
// leaves the old file whole. Only regular files are read or replaced.
#include <QByteArray>
#include <QString>
#include <functional>

namespace common {

// The largest file that is read whole: 64 MiB.
constexpr qint64 kMaxWholeFileBytes = qint64(64) * 1024 * 1024;
// The result code of a file larger than that (the system's "file too large").
constexpr int kFileTooLarge = 223;

// Whether a link in the last place of the path is gone through. Files the
// program keeps for itself are never read or written through a link; a file
// the user picked in a dialog may be a link to the file meant.
enum class Links { Refuse, Follow };

// True when the file exists and none of its write permission bits is set.
// That is what read-only means here, also when running as root.
bool isReadOnlyFile(const QString& path);

// Replaces the file with `data`. Returns 0 or a DOS result code; on failure
// the old file is left as it was. A read-only file gives 5, and so does
// anything that is not a regular file (a folder, pipe, device, or a link
// with Links::Refuse). With Links::Follow the file a link names is
// replaced and the link stays a link.
int replaceFile(const QString& path, const QByteArray& data, Links links = Links::Refuse);

// Reads a whole regular file into `out`. Returns 0, a DOS result code
// (2 when missing, 5 for a link refused or for anything that is not a
// regular file) or kFileTooLarge. `out` is only changed on success.
int readFile(const QString& path, QByteArray& out, Links links = Links::Refuse,
             qint64 limit = kMaxWholeFileBytes);

// The Norwegian text for a file that is larger than the limit.
QString tooLargeText(const QString& path);

// Removes what replaceFile leaves behind when the program is killed between
// writing its temporary file and renaming it: files in `folder` named
// "<name>.~<pid>.<n>" whose process no longer runs. Nothing else is touched;
// links and anything that is not a regular file stay. Returns the count.
int removeStaleTemporaryFiles(const QString& folder);

// Keeping a damaged file aside: the name "<path>.skadet-<yyyyMMdd-HHmmss>",
// with "-2", "-3" … added when that name is taken; no existing name is
// ever written over.
//
// Renames the regular file at `path` to such a name. Returns 0 and the new
// name, or a DOS result code (5 for anything but a regular file: a link is
// never renamed in its target's place).
int moveAside(const QString& path, QString& asidePath);
// Writes `data` into a new file of such a name beside `path`. Returns 0
// and the new name, or a DOS result code.
int writeAside(const QString& path, const QByteArray& data, QString& asidePath);

// Held while a file is read, changed and replaced, so that two copies of
// the program adding to one file (the results history, a runner's log) do
// not lose each other's lines. It locks the file's folder, since the file
// itself is replaced and may not exist yet. Someone else holding the lock
// longer than `wait` (the folder may be anyone's) only costs that wait: the
// work then goes ahead unlocked, as it would where the folder's file system
// has no locks.
class UpdateLock {
public:
    explicit UpdateLock(const QString& path, int waitMs = 3000);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Test hook: called after the temporary file is written and before it is
// renamed over the target, with the temporary file's name.
void setBeforeRenameHook(std::function<void(const QString& temp)> hook);

}  // namespace common
