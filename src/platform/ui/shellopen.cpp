// SPDX-License-Identifier: MIT
#include "platform/ui/shellopen.h"
#include "platform/waitcursor.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

namespace platform {

namespace {

const ShellLauncher kSystemLauncher;
// Never null: setShellLauncher maps nullptr back to kSystemLauncher, so shellLauncher() can always
// dereference it.
const ShellLauncher* gLauncher = &kSystemLauncher;

// The last part of a path written with either separator.
QString baseName(const QString& path)
{
    // With no separator both searches give -1, so the cut is -1 and the whole text is kept;
    // "C:\Windows\notepad.exe" gives "notepad.exe".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool hasScheme(const QString& text)
{
    // "scheme:" with a scheme of at least two letters; one letter would be a
    // drive, which does not exist here and is taken as a relative name.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Below two covers no colon (-1), a leading colon (0) and a one-letter prefix such as "c:"
    // (1).
    if (colon < 2)
        return false;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text[i];
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
    }
    // The scheme must start with a letter: "1a:x" is refused even though all its scheme characters
    // are allowed.
    return text[0].isLetter();
}

QString absolute(const QString& path, const QString& base)
{
    // An empty base means the current folder; an absolute path ignores the base, and cleanPath
    // folds "." and ".." ("../b.txt" from "/home/a" becomes "/home/b.txt").
    const QDir dir(base.isEmpty() ? QDir::currentPath() : base);
    return QDir::cleanPath(dir.absoluteFilePath(path));
}

ShellAction openLocal(const QString& absolutePath)
{
    ShellAction a;
    if (!QFileInfo::exists(absolutePath))
        return a;
    a.kind = ShellAction::Kind::OpenUrl;
    a.url = QUrl::fromLocalFile(absolutePath);
    return a;
}

}  // namespace

ShellAction resolveShellOpen(const QString& file, const QString& parameters, const QString& folder)
{
    if (file.isEmpty())
        return {};

    // Only the last part of the path is compared, in lower case, so "C:\WINDOWS\Notepad.EXE" and a
    // bare "notepad.exe" both match.
    const QString name = baseName(file).toLower();
    if (name == QLatin1String("notepad.exe")) {
        // The text editor stands in for Notepad: the parameter is the document.
        if (parameters.isEmpty())
            return {};
        const QString doc = absolute(parameters, folder);
        // A folder or a missing path as the document gives no action.
        if (!QFileInfo(doc).isFile())
            return {};
        return openLocal(doc);
    }
    if (name == QLatin1String("explorer.exe")) {
        // The target is worked out before the check below, because with both texts empty
        // absolute() would give the current folder, which must not be opened.
        const QString target = absolute(parameters.isEmpty() ? folder : parameters, folder);
        if (parameters.isEmpty() && folder.isEmpty())
            return {};
        if (!QFileInfo(target).isDir())
            return {};
        return openLocal(target);
    }

    if (hasScheme(file)) {
        // Only http or https with a host goes out; "https:foo" parses but has no host, and
        // "mailto:x" passes hasScheme yet is refused here.
        const QUrl url(file, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            url.host().isEmpty())
            return {};
        ShellAction a;
        a.kind = ShellAction::Kind::OpenUrl;
        a.url = url;
        return a;
    }

    const QString path = absolute(file, folder);
    const QFileInfo info(path);
    // The parameter text goes as one argument without being split, so "a b" reaches the program as
    // a single argument; the folder is passed as given, possibly empty or relative.
    if (info.isFile() && info.isExecutable()) {
        ShellAction a;
        a.kind = ShellAction::Kind::StartProgram;
        a.program = path;
        if (!parameters.isEmpty())
            a.arguments << parameters;
        a.workingFolder = folder;
        return a;
    }
    // Directories and files that are not executable end here; openLocal returns no action when the
    // path does not exist.
    return openLocal(path);
}

void runShellAction(const ShellAction& action)
{
    switch (action.kind) {
    case ShellAction::Kind::None:
        break;
    case ShellAction::Kind::OpenUrl:
        QDesktopServices::openUrl(action.url);
        break;
    case ShellAction::Kind::StartProgram:
        // The result of startDetached is not looked at.
        QProcess::startDetached(action.program, action.arguments, action.workingFolder);
        break;
    }
}

void ShellLauncher::launch(const ShellRequest&, const ShellAction& action) const { runShellAction(action); }

const ShellLauncher& shellLauncher() { return *gLauncher; }
void setShellLauncher(const ShellLauncher* l) { gLauncher = l ? l : &kSystemLauncher; }

void ShellOpen(const QString& file, const QString& parameters, const QString& folder)
{
    // The hourglass while the request is handed over; restored however it ends.
    WaitCursor wait;

    const ShellAction action = resolveShellOpen(file, parameters, folder);
    // The launcher is called for every request, also when the action is None, and gets the
    // original texts beside the resolved action.
    shellLauncher().launch(ShellRequest{file, parameters, folder}, action);
}

}  // namespace platform
