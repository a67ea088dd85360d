// SPDX-License-Identifier: MIT
#pragma once
// Result codes in the DOS/Windows numbering that the program shows to the
// user (error box, log lines, program log). Every errno from the system
// is turned into one of these here and nowhere else.
#include <QString>
#include <string>

namespace platform {

enum class IoDirection { None, Read, Write };

// Code for an errno value. `path` (may be empty) tells a missing file (2)
// from a missing folder on the way to it (3).
int dosCodeFromErrno(int err, const std::string& path = {}, IoDirection dir = IoDirection::None);

constexpr int kFileNotOpen = 103;  // operation on a file slot that is not open

// The file operation that failed, for the line that names it beside the code.
// `Folder`: the test folder itself is missing or is not a folder.
enum class IoOp { None, Create, Open, Write, Read, Close, Delete, Folder };

// What failed and why, kept beside a result code: the operation, the file
// (or folder) it was made on, and the reason, either the system's errno or,
// for a refusal of the program's own (a file that is not ours to touch), a
// short Norwegian text that names it ("eies av en annen bruker"). With
// both, the text is said. An empty value (op None) stands for no failure.
struct IoFailure {
    IoOp op = IoOp::None;
    QString path;    // as the program holds it (see pathbytes.h)
    int err = 0;     // errno; 0 when not known
    QString reason;  // the program's own reason, empty for the system's
    bool any() const { return op != IoOp::None; }
};

// Why no file can be made in `folder`: it is missing (errno ENOENT), or it,
// or a folder on the way to it, is something else (ENOTDIR, the reason then
// says what: "en vanlig fil", "et navngitt rør (FIFO)", "en enhet"). Only
// the names are looked at (stat), nothing is opened, so a pipe or a device
// in the folder's place holds nothing up. Empty when it is a folder, or
// when stat fails otherwise.
IoFailure folderFailure(const QString& folder);

}  // namespace platform
