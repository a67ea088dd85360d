// SPDX-License-Identifier: MIT
#pragma once
// The window's modal dialogs, for a termination signal (platform/quitsignals.h)
// that must get past them.

namespace platform {
// Closes every modal dialog that is up (a message box, a print or file
// dialog) as if cancelled, so that the code waiting for it goes on.
void closeModalDialogs();
}  // namespace platform
