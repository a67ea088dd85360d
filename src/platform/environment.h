// SPDX-License-Identifier: MIT
#pragma once
// The environment variables the program reads, with the fall-backs that
// stand in for the Windows ones: a variable that is set (even to an empty
// text) is taken as it is.
#include <QString>

namespace platform {

// APPDATA; otherwise XDG_DATA_HOME; otherwise ~/.local/share
QString envAppData();
// TEMP; otherwise TMPDIR; otherwise /tmp
QString envTemp();
// USERNAME; otherwise USER; otherwise the password entry's name
QString envUserName();
// USERPROFILE; otherwise HOME
QString envUserProfile();
// WINDIR; otherwise /etc
QString envWinDir();
// SystemRoot; otherwise /etc
QString envSystemRoot();

}  // namespace platform
