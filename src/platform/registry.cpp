// SPDX-License-Identifier: MIT
#include "platform/registry.h"

#include <QFile>
#include <QFileInfo>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>

namespace platform {

namespace {

// Answers registry-style queries from Linux sources (uname, resolv.conf, getifaddrs, the CUPS
// spool folder), or from an in-memory map used in its place. Only the local machine root has
// anything in SystemRegistry. MapRegistry keeps keys and values under lowercased paths, so its
// lookups ignore case. registry() hands out the registry installed by setRegistry, or a static
// SystemRegistry when none is installed; g_registry holds that installed one and does not own it.
const Registry* g_registry = nullptr;

// Key and value names are matched whatever their case, so "computername" finds the ComputerName
// value.
bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

RegValue text(const QString& t)
{
    return RegValue{RegValue::Kind::Text, t};
}

QString nodeName()
{
    utsname u{};
    if (uname(&u) != 0)
        return {};
    return QString::fromLocal8Bit(u.nodename);
}

// The DNS domain: "domain" of resolv.conf, else the first "search" entry,
// else what follows the first dot of the node name.
QString dnsDomain()
{
    QFile f(QStringLiteral("/etc/resolv.conf"));
    QString search;
    if (f.open(QIODevice::ReadOnly)) {
        // At most 64 KiB is read. simplified() folds tabs and repeated blanks, so "domain\tlan"
        // yields "lan". A "domain" line wins at once; otherwise the first "search" line is kept.
        const QByteArray all = f.read(64 * 1024);
        for (const QByteArray& raw : all.split('\n')) {
            const QList<QByteArray> words = raw.simplified().split(' ');
            if (words.size() < 2)
                continue;
            if (words[0] == "domain")
                return QString::fromLatin1(words[1]);
            if (words[0] == "search" && search.isEmpty())
                search = QString::fromLatin1(words[1]);
        }
    }
    if (!search.isEmpty())
        return search;
    // The last fallback is the node name after its first dot: "host.lan" gives "lan", and "host"
    // gives an empty domain.
    const QString node = nodeName();
    const qsizetype dot = node.indexOf(QLatin1Char('.'));
    return dot >= 0 ? node.mid(dot + 1) : QString();
}

struct Interface {
    QString name;
    QString address;
};

// Network interfaces other than loopback, each with its first IPv4 address
// ("0.0.0.0" when it has none), in the order the system lists them.
QList<Interface> interfaces()
{
    QList<Interface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    // getifaddrs gives one entry per address, so an interface name can come several times; each
    // later entry is merged into the entry found by name.
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        qsizetype at = -1;
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out[i].name == name)
                at = i;
        if (at < 0) {
            out.append({name, QStringLiteral("0.0.0.0")});
            at = out.size() - 1;
        }
        // Only the first IPv4 address is kept: once the placeholder is replaced, later IPv4
        // entries of that interface are skipped.
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET && out[at].address == QLatin1String("0.0.0.0")) {
            char buf[INET_ADDRSTRLEN] = {};
            const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf))
                out[at].address = QString::fromLatin1(buf);
        }
    }
    freeifaddrs(list);
    return out;
}

QString spoolFolder()
{
    const QString cups = QStringLiteral("/var/spool/cups");
    return QFileInfo(cups).isDir() ? cups : QString();
}

}  // namespace

bool SystemRegistry::keyExists(RegRoot root, const QString& key) const
{
    if (root != RegRoot::LocalMachine)
        return false;
    // These keys exist on any machine; the printers key exists only while the spool folder does.
    if (same(key, regkey::kComputerName) || same(key, regkey::kTcpipParameters) || same(key, regkey::kInterfaces))
        return true;
    if (same(key, regkey::kPrinters))
        return !spoolFolder().isEmpty();
    const QString prefix = QLatin1String(regkey::kInterfaces) + QLatin1Char('\\');
    // An interface subkey exists when an interface has exactly that name, with case counting here.
    if (key.startsWith(prefix, Qt::CaseInsensitive)) {
        const QString sub = key.mid(prefix.size());
        for (const Interface& i : interfaces())
            if (i.name == sub)
                return true;
    }
    return false;
}

RegValue SystemRegistry::value(RegRoot root, const QString& key, const QString& name) const
{
    if (root != RegRoot::LocalMachine)
        return {};
    if (same(key, regkey::kComputerName) && same(name, "ComputerName")) {
        const QString node = nodeName();
        // left() with -1 keeps the whole string, so "host.lan" gives "host" and "host" stays
        // "host".
        return text(node.left(node.indexOf(QLatin1Char('.'))));
    }
    if (same(key, regkey::kTcpipParameters) && same(name, "Domain"))
        return text(dnsDomain());
    if (same(key, regkey::kPrinters) && same(name, "DefaultSpoolDirectory")) {
        const QString s = spoolFolder();
        // A missing spool folder gives an empty RegValue, not empty text.
        return s.isEmpty() ? RegValue{} : text(s);
    }
    const QString prefix = QLatin1String(regkey::kInterfaces) + QLatin1Char('\\');
    if (key.startsWith(prefix, Qt::CaseInsensitive) && same(name, "IPAddress")) {
        const QString sub = key.mid(prefix.size());
        for (const Interface& i : interfaces())
            if (i.name == sub)
                return text(i.address);
    }
    return {};
}

QStringList SystemRegistry::subKeys(RegRoot root, const QString& key) const
{
    QStringList out;
    if (root == RegRoot::LocalMachine && same(key, regkey::kInterfaces))
        for (const Interface& i : interfaces())
            out << i.name;
    return out;
}

QString MapRegistry::path(RegRoot root, const QString& key)
{
    // Any root other than LocalMachine maps to "hkcu\"; the lowercased key makes lookups
    // case-insensitive.
    return (root == RegRoot::LocalMachine ? QStringLiteral("hklm\\") : QStringLiteral("hkcu\\")) + key.toLower();
}

void MapRegistry::addKey(RegRoot root, const QString& key)
{
    const QString p = path(root, key);
    // Adding a key twice leaves one entry; its parent keys are not added.
    if (!keys_.contains(p))
        keys_ << p;
}

void MapRegistry::setText(RegRoot root, const QString& key, const QString& name, const QString& t)
{
    addKey(root, key);
    // Setting a value also creates its key, and a second set of the same name replaces the first.
    values_[path(root, key) + QLatin1Char('\\') + name.toLower()] = text(t);
}

void MapRegistry::setOther(RegRoot root, const QString& key, const QString& name)
{
    addKey(root, key);
    values_[path(root, key) + QLatin1Char('\\') + name.toLower()] = RegValue{RegValue::Kind::Other, {}};
}

bool MapRegistry::keyExists(RegRoot root, const QString& key) const
{
    return keys_.contains(path(root, key));
}

RegValue MapRegistry::value(RegRoot root, const QString& key, const QString& name) const
{
    return values_.value(path(root, key) + QLatin1Char('\\') + name.toLower());
}

QStringList MapRegistry::subKeys(RegRoot root, const QString& key) const
{
    QStringList out;
    const QString prefix = path(root, key) + QLatin1Char('\\');
    for (const QString& k : keys_) {
        if (!k.startsWith(prefix))
            continue;
        const QString rest = k.mid(prefix.size());
        // Only direct children are listed, lowercased: with "a\b" and "a\b\c" added, subKeys("a")
        // gives just "b".
        if (!rest.isEmpty() && !rest.contains(QLatin1Char('\\')))
            out << rest;
    }
    return out;
}

const Registry& registry()
{
    static const SystemRegistry system;
    // With nothing installed, the static SystemRegistry is used.
    return g_registry ? *g_registry : system;
}

void setRegistry(const Registry* r)
{
    // The caller keeps ownership and must keep `r` alive while it is installed; nullptr goes back
    // to the system registry.
    g_registry = r;
}

}  // namespace platform
