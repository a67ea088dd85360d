// SPDX-License-Identifier: MIT
#pragma once
// Norwegian texts for the result codes of the test-file operations, indexed
// by code: the items of the error box on the "Blokktest" tab and the end of
// the second error line of a failed run.
#include <QString>
#include <QStringList>

#include "platform/dosresult.h"

constexpr int kIoErrorCount = 217;  // codes 0 to 216

const QStringList& IoErrorTexts();
// The text of a code; empty for a code outside 0 to 216.
QString IoErrorText(int code);

// Beside a code's text, one line says what failed: the operation, the file
// or folder, and the system's reason.

// The reason for errno `err` in Norwegian: a table of the values users meet,
// the system's own text (strerror) for the others; empty for 0. On a network
// share or FUSE mount (`networkMount`) an I/O error is told as the server
// having stopped answering.
QString IoReasonText(int err, bool networkMount = false);
// True for the file system types of network shares and FUSE mounts ("cifs",
// "nfs4", "fuse.sshfs" …).
bool IsNetworkFileSystem(const QString& fsType);
// The line for a failure, the path shown with pathText: "Skriving til
// «/mnt/nas/FIL26» mislyktes: disken er full", "Mappen «/mnt/nas/x» finnes
// ikke", "«/tmp/x» er ikke en mappe, men en vanlig fil"; empty for no
// failure. `fsType` is the type of the mount the target is on, where known.
QString IoFailureText(const platform::IoFailure& failure, const QString& fsType = {});
