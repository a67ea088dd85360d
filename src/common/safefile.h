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
#include <QByteArrayView>
#include <functional>
#include <sys/types.h>
#include <string>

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

// What the bytes of a file being written go to, a piece at a time: false
// once a write has failed (and from then on).
using ByteSink = std::function<bool(QByteArrayView bytes)>;
// Replaces the file, as replaceFile does, with the bytes `produce` hands to
// `write`, so that a large file is never held whole. `produce` returns 0
// for the file to be replaced, or a code (given back as it is) for it to
// be left as it was and the new one dropped. Returns 0 or a DOS result
// code.
int replaceFileWith(const QString& path, const std::function<int(const ByteSink& write)>& produce,
                    Links links = Links::Refuse);

// Reads a whole regular file, as readFile does, handing its bytes to `take`
// a piece at a time (up to 1 MiB) instead of holding them. Returns 0 or the
// codes of readFile; `sizeHint` gets the file's size when it was opened.
// `take` may have had pieces before a failure.
int readFileInPieces(const QString& path, const std::function<void(QByteArrayView piece)>& take,
                     Links links = Links::Refuse, qint64 limit = kMaxWholeFileBytes, qint64* sizeHint = nullptr);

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
// Renames the regular file at `path` to the first of `nameFor(1)`,
// `nameFor(2)` … (up to 100) that is not taken; no existing name is ever
// written over. Returns 0 and the new name, or a DOS result code (5 for
// anything but a regular file).
int moveToFreeName(const QString& path, const std::function<QString(int n)>& nameFor, QString& newPath);
// Reads the last `bytes` bytes (or fewer) of the regular file at `path`,
// never through a link, into `out`; `from` gets their offset in the file.
// Returns 0 or a DOS result code.
int readTail(const QString& path, qint64 bytes, QByteArray& out, qint64& from);
// Writes `data` into a new file of such a name beside `path`. Returns 0
// and the new name, or a DOS result code.
int writeAside(const QString& path, const QByteArray& data, QString& asidePath);

// Adding to the end of a file that others may be adding to at the same
// time (the results history, a runner's log). The file is opened with
// O_APPEND and each append is one write, so the system puts every writer's
// bytes whole at the end: no line is lost or mixed with another. An append
// is all or nothing: one that fails or is cut short (a full disk) is cut
// off the file again, so that it is as it was before. A link in the file's place is never gone through;
// only a regular file that is not read-only is added to.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file, creating it when missing. Returns 0 or a DOS result
    // code: 5 for a link, folder, pipe, device or read-only file.
    int open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    // The file's size when it was opened, or as last appended to.
    qint64 size() const { return size_; }
    // Which file it is (device and inode): a file renamed away and started
    // anew is another one.
    quint64 device() const { return dev_; }
    quint64 inode() const { return ino_; }
    // The bytes from `from` up to `to` (both within the file), or fewer
    // when the file is shorter. Reading never changes where appends go.
    QByteArray read(qint64 from, qint64 to) const;
    // The file's last bytes (up to `n`, from an even offset) as they are
    // once no write is under way: another writer's line may be seen half
    // written for a moment (a write that crosses a page shows one page at
    // a time), so an end without an LF, a lone CR included, is looked at
    // again until the file stops growing.
    QByteArray tail(qint64 n);
    // Adds `data` at the end with one write. Returns 0 or a DOS result code;
    // `at` gets the offset where the bytes went. On failure nothing of
    // `data` stays in the file (unless another writer has added after it
    // meanwhile, as a program that does not take turns could).
    int append(const QByteArray& data, qint64* at = nullptr);
    // Closes the file. Returns 0 or a DOS result code: a share may report
    // the full disk of a write only here.
    int close();

private:
    int fd_ = -1;
    qint64 size_ = 0;
    quint64 dev_ = 0;
    quint64 ino_ = 0;
    std::string name_;
};

// The line end a text already uses: that of its last line (CR LF, LF or a
// lone CR), or `none` when it has no line end yet.
QByteArray lastLineEnd(QByteArrayView text, QByteArrayView none);
// `lines` (each ending in LF) with the line ends of `tail`, the end of the
// file they are added to; a tail whose last line has no end yet gets one
// first, so that the new lines start a line of their own.
QByteArray linesToAppend(QByteArrayView tail, const QByteArray& lines, QByteArrayView none = "\n");

// Adds `data` to the end of the file (see AppendFile). Returns 0 or a DOS
// result code.
int appendToFile(const QString& path, const QByteArray& data);

// Held while a file is read, changed and replaced, so that two copies of
// the program changing one file (the results history) do not lose each
// other's lines. It locks the file's folder, since the file itself is
// replaced and may not exist yet. Appends take it shared, among themselves
// they need no lock; a change of the whole file takes it alone. When it
// cannot be had in `wait` (someone else holds it; the folder's file system
// has no locks) held() is false, and the caller decides what it may do
// without it and says so.
class UpdateLock {
public:
    enum class Mode { Exclusive, Shared };
    explicit UpdateLock(const QString& path, int waitMs = 3000, Mode mode = Mode::Exclusive);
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
// Test hook: called before each append's write with the file's name; a
// non-zero errno fails the write with it, as a full disk would. A hook may
// also wait, as a slow share does.
void setBeforeAppendHook(std::function<int(const QString& path)> hook);
// Test hook: does each append's write in place of write(2), so that a test
// can write part of the bytes and stop there, as a disk that fills up
// does. Empty: write(2).
void setAppendWriter(std::function<ssize_t(int fd, const char* data, size_t size)> writer);

}  // namespace common
