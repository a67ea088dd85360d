#pragma once
// Whole-file writes that never leave a half-written file behind: the data
// goes to a new file in the same folder, which is then renamed over the old
// one. A read-only file is never replaced.
#include <QByteArray>
#include <QString>

namespace common {

// True when the file exists and none of its write permission bits is set.
// That is what read-only means here, also when running as root.
bool isReadOnlyFile(const QString& path);

// Replaces the file with `data`. Returns 0 or a DOS result code; on failure
// the old file is left as it was. A read-only file gives 5.
int replaceFile(const QString& path, const QByteArray& data);

// The whole of a regular file; empty when it is missing, not a regular
// file or cannot be read. `exists` tells whether a regular file was there.
QByteArray readWholeFile(const QString& path, bool* exists = nullptr);

}  // namespace common
