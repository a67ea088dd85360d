// SPDX-License-Identifier: MIT
// Questions about the computer and the user, answered from the system's
// version information, the registry stand-in and the environment.
#include <QFile>
#include <QFileInfo>
#include <sys/utsname.h>

#include "common/hs_reg.h"
#include "common/textfil.h"
#include "platform/environment.h"
#include "platform/regional.h"
#include "platform/registry.h"

using platform::RegRoot;
using platform::RegValue;

namespace {

// Only a value stored as text gives a result; any other kind yields an empty string, so callers
// treat a value of the wrong kind as unset.
QString regText(RegRoot root, const char* key, const char* name)
{
    const RegValue v = platform::registry().value(root, QLatin1String(key), QLatin1String(name));
    return v.kind == RegValue::Kind::Text ? v.text : QString();
}

// An interface address: a value that is not a single text counts as none.
QString interfaceAddress(const QString& key, const char* name)
{
    // Only Kind::Other becomes the no-address text; any other kind returns its text field
    // unchanged, and noAddress then judges it.
    const RegValue v = platform::registry().value(RegRoot::LocalMachine, key, QLatin1String(name));
    if (v.kind == RegValue::Kind::Other)
        return QStringLiteral("0.0.0.0");
    return v.text;
}

// An empty text and the all-zero address both mean the interface has none, so IpAddress tries the
// next value name or interface.
bool noAddress(const QString& a)
{
    return a.isEmpty() || a == QLatin1String("0.0.0.0");
}

}  // namespace

SystemQueryState& systemQueries()
{
    static SystemQueryState s;
    return s;
}

void resetSystemQueriesForTests()
{
    systemQueries() = SystemQueryState{};
}

QString WindowsVersionText()
{
    utsname u{};
    // When uname fails, the fixed fallback text is returned and nothing is parsed.
    if (uname(&u) != 0)
        return QStringLiteral("Ukjent Version: 0.0 Build: 0");
    // The kernel release reads major.minor.build-more.
    const QString release = QString::fromLocal8Bit(u.release);
    // Up to three runs of digits are taken. The appended '.' flushes the last run, and any other
    // non-digit ends the scan. For "5.15.0-91-generic" the parts are 5, 15 and 0, giving
    // "<sysname> Version: 5.15 Build: 0"; a part that is not found stays 0.
    int parts[3] = {0, 0, 0};
    int at = 0;
    QString digits;
    for (const QChar c : release + QLatin1Char('.')) {
        if (c.isDigit()) {
            digits += c;
            continue;
        }
        if (!digits.isEmpty() && at < 3)
            parts[at++] = digits.toInt();
        digits.clear();
        if (c != QLatin1Char('.'))
            break;
    }
    return QString::fromLocal8Bit(u.sysname) + QStringLiteral(" Version: ") + QString::number(parts[0]) +
           QLatin1Char('.') + QString::number(parts[1]) + QStringLiteral(" Build: ") + QString::number(parts[2]);
}

QString UserName()
{
    SystemQueryState& s = systemQueries();
    // The name is chosen once and cached in the shared state: an override wins, then the logon
    // name, then "BRUKER". Only resetSystemQueriesForTests clears the cache.
    if (s.chosenUserName.isEmpty()) {
        s.chosenUserName = !s.UserOverride.isEmpty() ? s.UserOverride : LogonUserName();
        if (s.chosenUserName.isEmpty())
            s.chosenUserName = QStringLiteral("BRUKER");
    }
    // The cache keeps the name as it was found; upper-casing with the user's locale happens on
    // every call.
    return platform::userLocale().toUpper(s.chosenUserName);
}

QString LogonUserName()
{
    // When the logon key exists, its Username value is used even if it is empty; the environment
    // is asked only when the key is absent.
    if (platform::registry().keyExists(RegRoot::LocalMachine, QLatin1String(platform::regkey::kLogon)))
        return regText(RegRoot::LocalMachine, platform::regkey::kLogon, "Username");
    return platform::envUserName();
}

QString ComputerName()
{
    return regText(RegRoot::LocalMachine, platform::regkey::kComputerName, "ComputerName");
}

QString DomainName()
{
    const QString d = regText(RegRoot::LocalMachine, platform::regkey::kTcpipParameters, "Domain");
    // Domain is preferred; DhcpDomain is read only when Domain is empty or not stored as text.
    return d.isEmpty() ? regText(RegRoot::LocalMachine, platform::regkey::kTcpipParameters, "DhcpDomain") : d;
}

QString IpAddress()
{
    const SystemQueryState& s = systemQueries();
    // An override is returned whether or not a domain is set.
    if (!s.IpOverride.isEmpty())
        return s.IpOverride;
    if (DomainName().isEmpty())
        return {};
    const QString interfaces = QLatin1String(platform::regkey::kInterfaces);
    for (const QString& sub : platform::registry().subKeys(RegRoot::LocalMachine, interfaces)) {
        const QString key = interfaces + QLatin1Char('\\') + sub;
        // For each interface the DHCP address is tried before the fixed one. The first interface
        // with a usable address wins, in the order subKeys lists them.
        QString a = interfaceAddress(key, "DhcpIPAddress");
        if (noAddress(a))
            a = interfaceAddress(key, "IPAddress");
        if (!noAddress(a))
            return a;
    }
    return QStringLiteral("0.0.0.0");
}

QString SpoolFolder()
{
    return regText(RegRoot::LocalMachine, platform::regkey::kPrinters, "DefaultSpoolDirectory");
}

QString HostsFolder()
{
    const QString windir = platform::envWinDir();
    const QString etc = windir + QStringLiteral("/system32/drivers/etc");
    // Falls back to the bare windows folder when the etc path is not a folder.
    return QFileInfo(etc).isDir() ? etc : windir;
}

QString NotesDataFolder()
{
    return regText(RegRoot::CurrentUser, platform::regkey::kNotesInstaller, "DATADIR");
}

void LoginLine()
{
    // The line goes through LogLine, so nothing is recorded while logging is off.
    LogLine(QStringLiteral("LOGIN: ") + LogonUserName() + QStringLiteral("  node: ") + ComputerName() +
            QLatin1Char('.') + DomainName() + QStringLiteral(" IP:") + IpAddress());
}

QString ProgramPathFromLink(const QString& linkText)
{
    static const QLatin1String deleted(" (deleted)");
    QString path = linkText;
    // procfs appends " (deleted)" to the link target once the running binary has been removed or
    // replaced. The suffix is cut off only when no file with the full name exists, so a file
    // really named that way keeps it.
    if (path.endsWith(deleted) && !QFileInfo::exists(path))
        path.chop(deleted.size());
    // An empty target, as when the link could not be read, gives "Lynmaler".
    return path.isEmpty() ? QStringLiteral("Lynmaler") : path;
}

namespace {
const QString& programPathAtLoad()
{
    // The path is computed on the first call only; later calls return the same text.
    static const QString path = ProgramPathFromLink(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return path;
}
// Read while the program loads, before anything can replace the binary.
[[maybe_unused]] const bool kProgramPathRead = !programPathAtLoad().isEmpty();
}  // namespace

QString ProgramFilePath() { return programPathAtLoad(); }

QString DesktopFolder() { return platform::envUserProfile() + QStringLiteral("/Skrivebord/"); }
