// SPDX-License-Identifier: MIT
#include "platform/environment.h"

#include <QDir>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {
// True whenever the variable is set, even to an empty text, which is then handed back as it is;
// this is what lets an empty APPDATA, TEMP, USERNAME, USERPROFILE, WINDIR or SystemRoot win over
// their fall-backs.
bool take(const char* name, QString& out)
{
    if (!qEnvironmentVariableIsSet(name))
        return false;
    out = qEnvironmentVariable(name);
    return true;
}

QString passwordEntryName()
{
    // getpwuid can give null when the user has no entry, and the name can be null; either way the
    // name is empty.
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

QString homeFolder()
{
    QString v;
    if (take("HOME", v))
        return v;
    const passwd* pw = getpwuid(getuid());
    // HOME first, then the password entry's folder; QDir::homePath() only when there is no entry
    // or it has no folder.
    return pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
}
}  // namespace

QString envAppData()
{
    QString v;
    if (take("APPDATA", v))
        return v;
    // Unlike APPDATA, an XDG_DATA_HOME that is set but empty is passed over.
    if (qEnvironmentVariableIsSet("XDG_DATA_HOME") && !qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return qEnvironmentVariable("XDG_DATA_HOME");
    return homeFolder() + QStringLiteral("/.local/share");
}

QString envTemp()
{
    QString v;
    if (take("TEMP", v))
        return v;
    // An empty TMPDIR falls through to /tmp, while an empty TEMP is returned as it is.
    if (take("TMPDIR", v) && !v.isEmpty())
        return v;
    return QStringLiteral("/tmp");
}

QString envUserName()
{
    QString v;
    if (take("USERNAME", v))
        return v;
    // An empty USER falls through to the password entry, while an empty USERNAME is returned.
    if (take("USER", v) && !v.isEmpty())
        return v;
    return passwordEntryName();
}

QString envUserProfile()
{
    QString v;
    if (take("USERPROFILE", v))
        return v;
    return homeFolder();
}

QString envWinDir()
{
    QString v;
    if (take("WINDIR", v))
        return v;
    return QStringLiteral("/etc");
}

QString envSystemRoot()
{
    QString v;
    if (take("SystemRoot", v))
        return v;
    return QStringLiteral("/etc");
}

}  // namespace platform
