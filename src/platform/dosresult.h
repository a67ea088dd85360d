// SPDX-License-Identifier: MIT
#pragma once
// Result codes in the DOS/Windows numbering that the program shows to the
// user (error box, log lines, program log). Every errno from the system
// is turned into one of these here and nowhere else.
#include <string>

namespace platform {

enum class IoDirection { None, Read, Write };

// Code for an errno value. `path` (may be empty) tells a missing file (2)
// from a missing folder on the way to it (3).
int dosCodeFromErrno(int err, const std::string& path = {}, IoDirection dir = IoDirection::None);

constexpr int kFileNotOpen = 103;  // operation on a file slot that is not open

}  // namespace platform
