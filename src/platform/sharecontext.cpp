// SPDX-License-Identifier: MIT
#include "platform/sharecontext.h"
#include "platform/regional.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <bit>
#include <cmath>
#include <cstring>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace platform {

namespace {

// The value of `key=` in a comma-separated option list; `found` says
// whether the key is there at all (with or without a value).
QString option(const QString& options, const QString& key, bool* found = nullptr)
{
    // Returns the value of the last occurrence of the key, as the comment below says, and clears
    // it again when the key later appears bare. For example, "vers=3.0,vers=3.1.1" gives "3.1.1",
    // and "cache=loose,cache" gives an empty value with found set. Only "key" or "key=…" match, so
    // "vers" does not pick up "versx=1".
    if (found)
        *found = false;
    QString value;
    for (const QString& o : options.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (o == key) {
            if (found)
                *found = true;
            value.clear();
        } else if (o.startsWith(key + QLatin1Char('='))) {
            if (found)
                *found = true;
            value = o.mid(key.size() + 1);  // the last one counts, as for the kernel
        }
    }
    return value;
}

// Needed for flags such as "noac": option() returns an empty value both for a bare key and for a
// missing one, and only `found` tells them apart.
bool hasOption(const QString& options, const QString& key)
{
    bool found = false;
    option(options, key, &found);
    return found;
}

// The options of `keys` that `options` has, in that order.
QString pickOptions(const QString& options, const QStringList& keys)
{
    // For example, options "rw,rsize=1048576,nconnect=4" with keys {rsize, wsize, nconnect} give
    // "rsize=1048576,nconnect=4". The output follows the order of `keys`, not the order of the
    // options. A key present with no value is written bare, such as "multichannel".
    QStringList out;
    for (const QString& k : keys) {
        bool found = false;
        const QString v = option(options, k, &found);
        if (found)
            out << (v.isEmpty() ? k : k + QLatin1Char('=') + v);
    }
    return out.join(QLatin1Char(','));
}

// The options line of `mountPoint` in mountstats ("\topts:\trw,vers=4.2,…").
QString mountstatsOptions(const QString& mountstats, const QString& mountPoint)
{
    // The marker keeps the spaces on both sides, so a mount point "/mnt/a" does not match the
    // device line of "/mnt/ab". Each "device " line opens a block. Only the first "opts:" line
    // inside the matching block is returned.
    const QString marker = QStringLiteral(" mounted on ") + mountPoint + QStringLiteral(" with fstype ");
    bool inDevice = false;
    for (const QString& line : mountstats.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("device "))) {
            inDevice = line.contains(marker);
            continue;
        }
        const QString t = line.trimmed();
        if (inDevice && t.startsWith(QLatin1String("opts:")))
            return t.mid(5).trimmed();
    }
    return {};
}

// The dialect that the kernel's SMB client speaks with `server`, from
// DebugData ("1) ConnectionId: 0x1 Hostname: 10.0.0.1" … "Dialect 0x311").
QString cifsDialect(const QString& debugData, const QString& server)
{
    // An empty server would equal the empty word after a "Hostname: " that has nothing following
    // it.
    if (server.isEmpty())
        return {};
    const QStringList lines = debugData.split(QLatin1Char('\n'));
    bool inServer = false;
    for (const QString& line : lines) {
        const qsizetype host = line.indexOf(QLatin1String("Hostname: "));
        if (host >= 0) {
            // Each Hostname line starts a new connection block. Its first word must equal the
            // server exactly, so a name and an address of the same host do not match each other.
            inServer = line.mid(host + 10).section(QLatin1Char(' '), 0, 0).trimmed() == server;
        }
        const qsizetype d = line.indexOf(QLatin1String("Dialect 0x"));
        if (inServer && d >= 0) {
            const QString hex = line.mid(d + 10).section(QLatin1Char(' '), 0, 0).trimmed();
            // The text after "Dialect 0x" (10 characters) must be three hex digits. For example,
            // "311" gives "3.1.1", "300" gives "3.0" and "210" gives "2.1". The first Dialect line
            // in the matching block decides the result, and any other length gives an empty
            // version.
            if (hex.size() == 3)
                return hex.left(1) + QLatin1Char('.') + hex.mid(1, 1)
                       + (hex.at(2) == QLatin1Char('0') ? QString() : QLatin1Char('.') + hex.mid(2, 1));
            return {};
        }
    }
    return {};
}

// "//server/share/sub" -> server, share.
void splitUnc(const QString& source, QString& server, QString& share)
{
    // Leading slashes and backslashes of either kind are dropped, and backslashes become slashes.
    // So "\\\\nas\\data\\x" gives server "nas" and share "data". A source with no second component
    // leaves the share empty.
    QString s = source;
    while (s.startsWith(QLatin1Char('/')) || s.startsWith(QLatin1Char('\\')))
        s.remove(0, 1);
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    server = s.section(QLatin1Char('/'), 0, 0);
    share = s.section(QLatin1Char('/'), 1, 1);
}

// "server:/export" or "[fe80::1]:/export" -> server, export.
void splitHostPath(const QString& source, QString& server, QString& path)
{
    // The bracket form is tried first, because the first colon inside "[fe80::1]" would otherwise
    // cut the address. Without a closing ']' the code falls through to the plain colon split.
    if (source.startsWith(QLatin1Char('['))) {
        const qsizetype close = source.indexOf(QLatin1Char(']'));
        if (close > 0) {
            server = source.mid(1, close - 1);
            path = source.mid(close + 1);
            if (path.startsWith(QLatin1Char(':')))
                path.remove(0, 1);
            return;
        }
    }
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    // With no colon, the whole source is taken as the server and the path is emptied.
    if (colon < 0) {
        server = source;
        path.clear();
        return;
    }
    server = source.left(colon);
    path = source.mid(colon + 1);
}

// The components of `target` below `mountPoint`.
QStringList below(const QString& mountPoint, const QString& target)
{
    // For example, mount point "/mnt/net" and target "/mnt/net/NAS/data/x" give NAS, data and x.
    // The prefix test is on the text only.
    QString rest = target;
    if (mountPoint != QLatin1String("/") && rest.startsWith(mountPoint))
        rest = rest.mid(mountPoint.size());
    return rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// gvfs names a share's folder "smb-share:server=nas,share=data,user=ola";
// other backends "sftp:host=nas,user=ola", "nfs:host=nas,…", "dav:host=…".
void parseGvfsName(const QString& name, ShareContext& c)
{
    // A name with no backend before a colon leaves `c` untouched. Values are percent-decoded, and
    // everything after the first '=' is kept. Later keys overwrite earlier ones. For example,
    // "smb-share:server=nas,share=data" gives protocol smb, server nas and export data.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return;
    const QString backend = name.left(colon);
    QString server, share;
    for (const QString& kv : name.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = kv.section(QLatin1Char('='), 0, 0);
        const QString value = QUrl::fromPercentEncoding(kv.section(QLatin1Char('='), 1).toUtf8());
        if (key == QLatin1String("server") || key == QLatin1String("host"))
            server = value;
        else if (key == QLatin1String("share") || key == QLatin1String("prefix"))
            share = value;
    }
    c.server = server;
    c.exportName = share;
    if (backend.startsWith(QLatin1String("smb")))
        c.protocol = QStringLiteral("smb");
    else if (backend == QLatin1String("afp-volume"))
        c.protocol = QStringLiteral("afp");
    else
        c.protocol = backend;
}

// 32 hexadecimal digits of /proc/net/ipv6_route as an address.
bool hexAddress6(const QString& hex, unsigned char out[16])
{
    // Each pair of hex digits becomes one byte, in text order. A wrong length or a non-hex pair
    // gives false, and `out` may already be partly written by then.
    if (hex.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        out[i] = static_cast<unsigned char>(hex.mid(i * 2, 2).toUInt(&ok, 16));
        if (!ok)
            return false;
    }
    return true;
}

bool isNumericAddress(const QString& text)
{
    const QByteArray a = text.toLatin1();
    unsigned char buf[16];
    // The 16-byte buffer is large enough for either family. The function is true only for a
    // literal IPv4 or IPv6 address, never for a host name.
    return ::inet_pton(AF_INET, a.constData(), buf) == 1 || ::inet_pton(AF_INET6, a.constData(), buf) == 1;
}

QString readSmall(const QString& path)
{
    QFile f(path);
    // An unreadable file, such as DebugData when no SMB client is loaded, gives an empty string.
    // At most 4 << 20 = 4194304 bytes are read.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4 << 20));
}

}  // namespace

QString routeInterface(const QString& address, const QString& routes, const QString& routes6)
{
    const QByteArray text = address.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    const bool isV4 = ::inet_pton(AF_INET, text.constData(), &v4) == 1;
    // Text that is not a numeric address gives an empty result. Host names must go through
    // addressOf first.
    if (!isV4 && ::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return {};
    if ((isV4 && (ntohl(v4.s_addr) >> 24) == 127) || (!isV4 && IN6_IS_ADDR_LOOPBACK(&v6)))
        return QStringLiteral("lo");
    QString best;
    // The longest matching prefix wins, and a tie goes to the lower metric. When length and metric
    // are both equal, the route seen first is kept. Because bestLength starts at -1, a default
    // route of length 0 can still be chosen.
    int bestLength = -1;
    unsigned bestMetric = 0;
    auto consider = [&](const QString& iface, int length, unsigned metric) {
        if (length > bestLength || (length == bestLength && metric < bestMetric)) {
            best = iface;
            bestLength = length;
            bestMetric = metric;
        }
    };
    if (isV4) {
        const quint32 ip = ntohl(v4.s_addr);
        // "Iface Destination Gateway Flags RefCnt Use Metric Mask …", the
        // addresses in the kernel's byte order as hexadecimal.
        for (const QString& line : routes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (f.size() < 8 || f[0] == QLatin1String("Iface"))
                continue;
            bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
            const quint32 dest = ntohl(f[1].toUInt(&ok1, 16));
            const quint32 mask = ntohl(f[7].toUInt(&ok2, 16));
            const unsigned flags = f[3].toUInt(&ok3, 16);
            const unsigned metric = f[6].toUInt(&ok4);
            if (!ok1 || !ok2 || !ok3 || !ok4 || !(flags & 1u))  // RTF_UP
                continue;
            if ((ip & mask) == (dest & mask))
                consider(f[0], std::popcount(mask), metric);
        }
        return best;
    }
    const unsigned char* ip = v6.s6_addr;
    // "dest destlen src srclen nexthop metric refcnt use flags iface".
    for (const QString& line : routes6.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The prefix length and metric fields are hexadecimal, so a length of "40" means 64.
        // Routes on "lo" are skipped, so they can never be the answer for a remote address.
        if (f.size() < 10)
            continue;
        unsigned char dest[16];
        bool ok1 = false, ok2 = false;
        const int length = f[1].toInt(&ok1, 16);
        const unsigned metric = f[5].toUInt(&ok2, 16);
        if (!ok1 || !ok2 || !hexAddress6(f[0], dest) || length < 0 || length > 128 || f[9] == QLatin1String("lo"))
            continue;
        bool match = true;
        // The first `length` bits are compared one at a time, starting from the most significant
        // bit. For example, bit 9 lies in byte 1 under mask 0x40.
        for (int bit = 0; bit < length && match; ++bit) {
            const quint8 m = static_cast<quint8>(0x80u >> (bit % 8));
            match = (ip[bit / 8] & m) == (dest[bit / 8] & m);
        }
        if (match)
            consider(f[9], length, metric);
    }
    return best;
}

double linkPayloadMBs(int mbits, int mtu)
{
    // A speed of zero or below gives 0. An MTU of 100 or less, including the -1 for unknown, is
    // taken as 1500. For example, 1000 Mbit/s at 1500 gives 125 × 1448 / 1538 ≈ 117.7 MB/s.
    if (mbits <= 0)
        return 0;
    const int m = mtu > 100 ? mtu : 1500;
    // TCP over IPv4 with time stamps: 52 bytes of headers in each packet;
    // on the wire each frame adds 38 (Ethernet header, check sum, preamble
    // and the gap between frames).
    return mbits * 1e6 / 8.0 * (m - 52.0) / (m + 38.0) / 1e6;
}

QString linkSpeedText(int mbits)
{
    const QLocale locale = userLocale();
    // Only whole hundreds from 1000 up are shown in Gbit/s. So 2500 gives "2,5 Gbit/s" in a comma
    // locale, while 1250 stays in Mbit/s.
    if (mbits >= 1000 && mbits % 100 == 0)
        return locale.toString(mbits / 1000.0, 'g', 4) + QStringLiteral(" Gbit/s");
    return locale.toString(mbits) + QStringLiteral(" Mbit/s");
}

ShareContext describeShare(const MountEntry& mount, const QString& target, const ShareSources& sources)
{
    // Each branch sets the client and protocol and splits the source. Local types return before
    // any network step. An address taken from the mount's own "addr" option is later preferred
    // over a name lookup.
    ShareContext c;
    const QString& type = mount.fsType;
    const QString& source = mount.label;  // the mount's source, as mountOf gives it
    QString address;                      // the server's address, where the mount says
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3")) {
        c.client = QStringLiteral("cifs");
        c.protocol = QStringLiteral("smb");
        splitUnc(source, c.server, c.exportName);
        c.protocolVersion = option(mount.options, QStringLiteral("vers"));
        address = option(mount.options, QStringLiteral("addr"));
        // A missing version or "default" is looked up in DebugData instead. The lookup uses the
        // mount's address when it has one, since DebugData names connections by the host it
        // connected to.
        if (c.protocolVersion.isEmpty() || c.protocolVersion == QLatin1String("default"))
            c.protocolVersion = cifsDialect(sources.cifsDebugData, address.isEmpty() ? c.server : address);
        c.cacheMode = option(mount.options, QStringLiteral("cache"));
        c.speedOptions = pickOptions(mount.options, {QStringLiteral("rsize"), QStringLiteral("wsize"),
                                                     QStringLiteral("bsize"), QStringLiteral("multichannel"),
                                                     QStringLiteral("max_channels"), QStringLiteral("actimeo")});
    } else if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) {
        c.client = QStringLiteral("nfs");
        c.protocol = QStringLiteral("nfs");
        splitHostPath(source, c.server, c.exportName);
        QString options = mount.options;
        const QString stats = mountstatsOptions(sources.mountstats, mount.mountPoint);
        // The mountstats options are appended after the mount's options, and option() keeps the
        // last occurrence. So "vers=4" in the mount with "vers=4.2" in mountstats gives "4.2".
        if (!stats.isEmpty())
            options += QLatin1Char(',') + stats;
        c.protocolVersion = option(options, QStringLiteral("vers"));
        if (c.protocolVersion.isEmpty())
            c.protocolVersion = type == QLatin1String("nfs4") ? QStringLiteral("4") : QString();
        address = option(options, QStringLiteral("addr"));
        // Gives "noac" or "ac", followed by any lookupcache setting, such as
        // "ac,lookupcache=none".
        c.cacheMode = hasOption(options, QStringLiteral("noac")) ? QStringLiteral("noac") : QStringLiteral("ac");
        const QString lookup = option(options, QStringLiteral("lookupcache"));
        if (!lookup.isEmpty())
            c.cacheMode += QStringLiteral(",lookupcache=") + lookup;
        c.speedOptions = pickOptions(options, {QStringLiteral("rsize"), QStringLiteral("wsize"),
                                               QStringLiteral("nconnect"), QStringLiteral("proto")});
    } else if (type == QLatin1String("fuse.sshfs")) {
        c.client = QStringLiteral("sshfs");
        c.protocol = QStringLiteral("sftp");
        QString host = source;
        // For "user@host:/path", the part after the first '@' is split into host and path.
        if (host.contains(QLatin1Char('@')))
            host = host.section(QLatin1Char('@'), 1);
        splitHostPath(host, c.server, c.exportName);
    } else if (type == QLatin1String("fuse.smbnetfs")) {
        // smbnetfs shows the network as folders: MOUNT/SERVER/SHARE/…
        c.client = QStringLiteral("smbnetfs");
        c.protocol = QStringLiteral("smb");
        // The first two components below the mount point name the server and the share. A target
        // at the mount point itself leaves both empty.
        const QStringList parts = below(mount.mountPoint, target);
        if (!parts.isEmpty())
            c.server = parts.at(0);
        if (parts.size() > 1)
            c.exportName = parts.at(1);
    } else if (type == QLatin1String("fuse.gvfsd-fuse")) {
        c.client = QStringLiteral("gvfs");
        // Only the first component below the gvfs mount names the share. parseGvfsName fills in
        // the server, the export and the protocol from it.
        const QStringList parts = below(mount.mountPoint, target);
        if (!parts.isEmpty())
            parseGvfsName(parts.at(0), c);
    } else if (type.startsWith(QLatin1String("fuse."))) {
        // Other FUSE types keep the server empty, so the network steps below find nothing to look
        // up.
        c.client = type.mid(5);
    } else {
        c.client = QStringLiteral("local");
        return c;
    }

    // Each step needs the one before it: an address, then an interface from the routing table,
    // then the link. The link callback may leave linkMbits at -1, and then no speed note is added.
    if (address.isEmpty() && !c.server.isEmpty() && sources.addressOf)
        address = sources.addressOf(c.server);
    if (!address.isEmpty())
        c.interfaceName = routeInterface(address, sources.routes, sources.routes6);
    if (!c.interfaceName.isEmpty() && sources.link)
        sources.link(c.interfaceName, c.linkMbits, c.mtu);

    QStringList notes;
    if (c.linkMbits > 0) {
        const double cap = linkPayloadMBs(c.linkMbits, c.mtu);
        const QLocale locale = userLocale();
        // The cap is rounded down, to one decimal under 100 MB/s and to a whole number above. For
        // example, 117.7 gives "117", and 11.77 (100 Mbit/s at an MTU of 1500) gives "11.7".
        notes << linkSpeedText(c.linkMbits) + QStringLiteral(": høyst omtrent ")
                     + locale.toString(cap < 100 ? std::floor(cap * 10) / 10 : std::floor(cap), 'f', cap < 100 ? 1 : 0)
                     + QStringLiteral(" MB/s");
    }
    // Fixed placeholder words stand in when the share or the user name is unknown.
    if (c.client == QLatin1String("gvfs") && c.protocol == QLatin1String("smb") && !c.server.isEmpty()) {
        const QString share = c.exportName.isEmpty() ? QStringLiteral("DELING") : c.exportName;
        const QString user = sources.userName.isEmpty() ? QStringLiteral("NAVN") : sources.userName;
        notes << QStringLiteral("Kjernens SMB-klient er raskere enn gvfs: sudo mount -t cifs //") + c.server
                     + QLatin1Char('/') + share + QStringLiteral(" /mnt/") + share
                     + QStringLiteral(" -o username=") + user;
    }
    // The result is empty when neither the link note nor the gvfs note applies.
    c.note = notes.join(QStringLiteral("; "));
    return c;
}

ShareSources systemShareSources()
{
    ShareSources s;
    // Each call reads the four files afresh. A file that cannot be read leaves its field empty,
    // and the parsers then find no match.
    s.mountstats = readSmall(QStringLiteral("/proc/self/mountstats"));
    s.cifsDebugData = readSmall(QStringLiteral("/proc/fs/cifs/DebugData"));
    s.routes = readSmall(QStringLiteral("/proc/net/route"));
    s.routes6 = readSmall(QStringLiteral("/proc/net/ipv6_route"));
    s.link = [](const QString& iface, int& mbits, int& mtu) {
        // The name comes from the routing table; it never holds a '/'.
        if (iface.isEmpty() || iface.contains(QLatin1Char('/')) || iface.startsWith(QLatin1Char('.')))
            return;
        const QString base = QStringLiteral("/sys/class/net/") + iface + QLatin1Char('/');
        bool ok = false;
        const int speed = readSmall(base + QStringLiteral("speed")).trimmed().toInt(&ok);
        // A speed or MTU that is unreadable, not a number or not positive is reported as -1.
        mbits = ok && speed > 0 ? speed : -1;
        const int m = readSmall(base + QStringLiteral("mtu")).trimmed().toInt(&ok);
        mtu = ok && m > 0 ? m : -1;
    };
    s.addressOf = [](const QString& host) -> QString {
        // A numeric address is returned as it is, without asking the resolver.
        if (isNumericAddress(host))
            return host;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // AI_ADDRCONFIG asks only for families this host has an address in. Only the first result
        // is used, written out in numeric form.
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        const QByteArray name = host.toUtf8();
        // A failed lookup gives an empty address, and no route or link is then looked up.
        if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
            return {};
        char text[INET6_ADDRSTRLEN] = {};
        QString out;
        if (::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            out = QString::fromLatin1(text);
        ::freeaddrinfo(found);
        return out;
    };
    // Empty when USER is unset, and the gvfs note then uses its placeholder.
    s.userName = qEnvironmentVariable("USER");
    return s;
}

ShareContext describeShare(const MountEntry& mount, const QString& target)
{
    // An empty file system type gives a ShareContext whose known() is false, and no system file is
    // read.
    if (mount.fsType.isEmpty())
        return {};
    return describeShare(mount, target, systemShareSources());
}

}  // namespace platform
