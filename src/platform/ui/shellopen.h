// SPDX-License-Identifier: MIT
#pragma once
// Opening a file, folder, program or web address the way the Windows shell
// would, without a shell: the request is turned into one action with its
// arguments as a list, and that action is handed to the desktop.
//
//  - "notepad.exe" with a file: the file in the desktop's default text editor;
//  - any "...explorer.exe" with a folder: the folder in the file manager;
//  - an http or https address: the browser;
//  - an executable file: started detached, with the parameter text as its
//    one argument, in the given working folder;
//  - any other file or folder that exists: the desktop's default opener.
// Everything else (a missing file, an empty text, another kind of address)
// opens nothing, and nobody is told: the shell's answer is never examined.
//
// Local files always go out as absolute paths or file URLs, so a name that
// begins with "-" can never be taken for an option.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

struct ShellAction {
    enum class Kind { None, OpenUrl, StartProgram };
    Kind kind = Kind::None;
    QUrl url;               // OpenUrl
    QString program;        // StartProgram: absolute path
    QStringList arguments;  // StartProgram
    QString workingFolder;  // StartProgram: empty keeps the current folder
};

// What ShellOpen(file, parameters, folder) does, without doing it.
ShellAction resolveShellOpen(const QString& file, const QString& parameters, const QString& folder);

// Shows the hourglass cursor, resolves the request and hands the action to
// the launcher, then shows the default cursor again. Never waits for the
// opened program.
void ShellOpen(const QString& file, const QString& parameters, const QString& folder);

struct ShellRequest {
    QString file;
    QString parameters;
    QString folder;
};

// Receives every ShellOpen request with its resolved action.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // Carries the action out on this desktop (runShellAction).
    virtual void launch(const ShellRequest& request, const ShellAction& action) const;
};

// The launcher in use; the system's unless a test installed its own.
const ShellLauncher& shellLauncher();
// Installs a launcher (nullptr goes back to the system's). The caller keeps
// ownership and must outlive its use.
void setShellLauncher(const ShellLauncher* l);

// Carries an action out on this desktop.
void runShellAction(const ShellAction& action);

}  // namespace platform
