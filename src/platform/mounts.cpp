// SPDX-License-Identifier: MIT
#include "platform/mounts.h"
#include "platform/pathbytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {
const QSet<QString>& pseudoTypes()
{
    // File system types that hold no user files; parseMounts drops their mounts. Names are matched
    // whole, so another fuse type passes.
    static const QSet<QString> types{
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "securityfs", "pstore",
        "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf", "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "overlay_internal", "selinuxfs",
        "fuse.portal", "ramfs", "squashfs", "nfsd"};
    return types;
}

// Mountinfo escapes blanks and a few other characters as \ooo.
QString unescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash needs three characters after it; e.g. "\040" is octal 40, a blank, and all
        // four characters are consumed. A backslash not followed by three octal digits is kept as
        // it is.
        if (s[i] == QLatin1Char('\\') && i + 3 < s.size()) {
            bool ok = false;
            const int v = s.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(QChar(v));
                i += 3;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

// udev writes blanks and other characters of a label as \xHH.
QString unhex(const QString& s)
{
    QByteArray out;
    const QByteArray in = s.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Works on the UTF-8 bytes, so a run of \xHH escapes rebuilds one multibyte character;
        // e.g. "My\x20Disk" becomes "My Disk".
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int v = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(v));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// Label of a block device from /dev/disk/by-label, when it has one.
QString labelOf(const QString& device)
{
    // Only /dev paths are looked up; other sources (tmpfs, a network share) get no label here and
    // stand as their own label in parseMounts.
    if (!device.startsWith(QLatin1String("/dev/")))
        return {};
    // The device and each by-label link are both resolved to canonical paths, so they match
    // whatever chain of links leads to the node.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};  // not here (a container's view of /dev): no label, not a dangling link's
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    // The by-label entries are links to device nodes, which are not regular files; QDir::System
    // takes them in where QDir::Files alone would skip them.
    const auto entries = byLabel.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries)
        if (e.canonicalFilePath() == target)
            return unhex(e.fileName());
    return {};
}
}  // namespace

QString MountEntry::displayText() const
{
    // E.g. "/media/usb  [STICK]", or just the mount point when there is no label.
    return label.isEmpty() ? mountPoint : mountPoint + QStringLiteral("  [") + label + QLatin1Char(']');
}

namespace {
// One line of mountinfo: "id parent major:minor root mountpoint options
// [optional…] - fstype source superoptions". False for a line of another shape.
bool parseLine(const QString& line, MountEntry& e, QString& source)
{
    // Splitting on single blanks holds because mountinfo escapes blanks inside fields. The dash
    // ends the optional fields, whose number varies; it must sit at index 6 or later, with type
    // and source after it.
    const QStringList f = line.split(QLatin1Char(' '));
    const qsizetype dash = f.indexOf(QStringLiteral("-"));
    if (f.size() < 6 || dash < 6 || dash + 2 >= f.size())
        return false;
    bool ok = false;
    // A non-numeric id becomes -1, which the id match in mountOf() never takes.
    e.mountId = f[0].toInt(&ok);
    if (!ok)
        e.mountId = -1;
    e.mountPoint = unescape(f[4]);
    e.fsType = f[dash + 1];
    // Per-mount options, followed by the superblock options when present, joined with a comma.
    e.options = f[5];
    if (dash + 3 < f.size())
        e.options += QLatin1Char(',') + f[dash + 3];
    source = unescape(f[dash + 2]);
    return true;
}

bool holds(const QString& mountPoint, const QString& path)
{
    // The root mount holds every path; otherwise the match must end at a '/', so /mnt/a does not
    // hold /mnt/ab.
    return path == mountPoint || mountPoint == QLatin1String("/")
           || path.startsWith(mountPoint + QLatin1Char('/'));
}
}  // namespace

QList<MountEntry> parseMounts(const QString& text)
{
    QList<MountEntry> out;
    QHash<QString, qsizetype> seen;  // mount point -> its place in `out`
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        MountEntry e;
        QString source;
        if (!parseLine(line, e, source))
            continue;
        // Mounts at or below /proc and /sys are dropped whatever their type.
        const bool systemTree = e.mountPoint.startsWith(QLatin1String("/proc/"))
                                || e.mountPoint.startsWith(QLatin1String("/sys/"))
                                || e.mountPoint == QLatin1String("/proc") || e.mountPoint == QLatin1String("/sys");
        if (pseudoTypes().contains(e.fsType) || systemTree)
            continue;
        // The source, such as a device path, stands as the label when no by-label entry names it.
        e.label = labelOf(source);
        if (e.label.isEmpty())
            e.label = source;
        // A mount point mounted on again is the later mount's: it covers the
        // earlier one. It keeps its place in the list.
        if (const auto it = seen.constFind(e.mountPoint); it != seen.cend()) {
            // E.g. / mounted first, then a second mount on /: the list keeps one entry, at its
            // first place, holding the second mount's data.
            out[*it] = e;
            continue;
        }
        seen.insert(e.mountPoint, out.size());
        out.append(e);
    }
    return out;
}

QList<MountEntry> listMounts()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {MountEntry{QStringLiteral("/"), {}, {}, {}, -1}};
    QList<MountEntry> list = parseMounts(QString::fromUtf8(f.readAll()));
    if (list.isEmpty())
        list.append(MountEntry{QStringLiteral("/"), {}, {}, {}, -1});
    return list;
}

bool isSystemMountPoint(const QString& mp)
{
    // The root is a system mount, so driveCandidates() leaves it out.
    if (mp == QLatin1String("/"))
        return true;
    // Mounts of the user's own removable media and desktop shares live
    // under /run and /media; the rest of /run is the system's.
    static const char* const userRuns[] = {"/run/media/"};
    for (const char* keep : userRuns)
        if (mp.startsWith(QLatin1String(keep)))
            return false;
    // Desktop shares under /run/user are the user's; other /run/user mounts fall through to /run
    // below.
    if (mp.startsWith(QLatin1String("/run/user/")) && mp.contains(QLatin1String("/gvfs")))
        return false;
    static const char* const trees[] = {"/boot", "/usr", "/var", "/etc", "/dev", "/run", "/bin", "/sbin",
                                        "/lib", "/lib32", "/lib64", "/libx32", "/opt", "/efi", "/snap",
                                        "/root", "/proc", "/sys"};
    for (const char* tree : trees) {
        const QString t = QLatin1String(tree);
        // Whole tree names only: /usr and /usr/local are system mounts, /usrdata is not.
        if (mp == t || mp.startsWith(t + u'/'))
            return true;
    }
    return false;
}

QList<MountEntry> driveCandidates(const QList<MountEntry>& all,
                                  const std::function<QStringList(const QString&)>& listFolders)
{
    QList<MountEntry> out;
    for (const MountEntry& m : all) {
        // The gvfs FUSE mount itself is replaced by its subfolders, one per open share, each
        // labelled with its last path part and given mountId -1, since a share is not a mount of
        // its own.
        if (m.fsType == QLatin1String("fuse.gvfsd-fuse")) {
            // One folder per share the desktop has open.
            for (const QString& share : listFolders(m.mountPoint)) {
                MountEntry e = m;
                e.mountPoint = share;
                e.label = share.mid(share.lastIndexOf(QLatin1Char('/')) + 1);
                e.mountId = -1;
                out.append(e);
            }
            continue;
        }
        if (!isSystemMountPoint(m.mountPoint))
            out.append(m);
    }
    return out;
}

std::optional<MountProbe> probeMount(const QString& mountPoint)
{
    const QByteArray native = pathBytes(mountPoint);
    MountProbe p;
    struct statvfs fs {};
    if (::statvfs(native.constData(), &fs) != 0)
        return std::nullopt;
    // f_bavail counts blocks free to unprivileged users, in units of f_frsize; e.g. 1,000,000
    // blocks of 4096 bytes give 4,096,000,000.
    p.freeBytes = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    // A read-only file system counts as not writable whatever the permissions; faccessat with
    // AT_EACCESS checks write and search rights for the effective user.
    p.writable = (fs.f_flag & ST_RDONLY) == 0
                 && ::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    return p;
}

QList<MountEntry> writableMounts(const QList<MountEntry>& candidates, const QList<std::optional<MountProbe>>& probes)
{
    QList<MountEntry> out;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        MountEntry e = candidates[i];
        std::optional<MountProbe> p;
        // There may be fewer probes than candidates; a candidate without a probe, or whose probe
        // failed (nullopt), stays in the list with freeBytes as it was.
        if (i < probes.size())
            p = probes[i];
        // Only a probe that answered and found the mount not writable drops the entry.
        if (p && !p->writable)
            continue;
        if (p)
            e.freeBytes = p->freeBytes;
        out.append(e);
    }
    return out;
}

QList<MountEntry> listDriveMounts(int waitMs)
{
    const QList<MountEntry> candidates = driveCandidates(parseMounts([] {
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }()), [](const QString& folder) {
        QStringList shares;
        for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            shares << fi.filePath();
        return shares;
    });
    // A share that does not answer holds a stat for good: the probes run on
    // a thread of their own, and what has not answered in time is listed
    // without its free space.
    struct Probes {
        std::mutex lock;
        std::condition_variable done;
        std::vector<std::optional<MountProbe>> results;
        std::size_t answered = 0;
    };
    // Shared ownership keeps the state alive for the detached thread after this function returns,
    // since a hung probe can outlast the wait.
    auto shared = std::make_shared<Probes>();
    shared->results.resize(static_cast<std::size_t>(candidates.size()));
    // The thread gets its own copy of the mount points and uses nothing from this frame.
    QStringList points;
    for (const MountEntry& m : candidates)
        points << m.mountPoint;
    std::thread([shared, points] {
        for (qsizetype i = 0; i < points.size(); ++i) {
            const std::optional<MountProbe> p = probeMount(points[i]);
            const std::lock_guard g(shared->lock);
            shared->results[static_cast<std::size_t>(i)] = p;
            // answered counts finished probes in order; the waiter reads results only below it, so
            // a probe stuck at index i also hides every later result.
            shared->answered = static_cast<std::size_t>(i) + 1;
            shared->done.notify_all();
        }
    }).detach();
    QList<std::optional<MountProbe>> probes;
    {
        std::unique_lock g(shared->lock);
        // The wait ends when every probe has answered or waitMs has passed, whichever comes first;
        // a spurious wake-up rechecks the predicate.
        shared->done.wait_for(g, std::chrono::milliseconds(waitMs),
                              [&] { return shared->answered == shared->results.size(); });
        for (std::size_t i = 0; i < shared->answered; ++i)
            probes.append(shared->results[i]);
    }
    return writableMounts(candidates, probes);
}

QString freeSpaceText(qint64 bytes)
{
    // A negative count stands for unknown free space and gives no text.
    if (bytes < 0)
        return {};
    // The traditional format uses binary units with one decimal; e.g. 1536 bytes read as 1.5 KB,
    // followed by " ledig".
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat) + QStringLiteral(" ledig");
}

QString driveItemText(const MountEntry& mount)
{
    const QString free = freeSpaceText(mount.freeBytes);
    // E.g. "/media/usb  [STICK]  (3.2 GB ledig)", or the display text alone when the free space is
    // unknown.
    return free.isEmpty() ? mount.displayText() : mount.displayText() + QStringLiteral("  (") + free + u')';
}

int mountIndexFor(const QList<MountEntry>& mounts, const QString& path)
{
    int best = -1;
    qsizetype bestLen = -1;
    for (int i = 0; i < mounts.size(); ++i) {
        const QString& mp = mounts[i].mountPoint;
        // The longest mount point that holds the path wins, so /home/user/x picks /home over /; on
        // a tie the first wins; -1 when no mount point holds the path.
        if (holds(mp, path) && mp.size() > bestLen) {
            best = i;
            bestLen = mp.size();
        }
    }
    return best;
}

MountEntry mountOf(const QString& text, const QString& canonicalPath, int mountId)
{
    MountEntry best;
    qsizetype bestLen = -1;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        MountEntry e;
        QString source;
        if (!parseLine(line, e, source))
            continue;
        // Here the raw source is the label, without the by-label lookup.
        e.label = source;
        // An id match returns at once; otherwise the longest holding mount point wins, with later
        // lines taking ties (>=), because a later mount covers an earlier one on the same point.
        if (mountId >= 0 && e.mountId == mountId)
            return e;
        // Later lines are mounts made on top of earlier ones.
        if (holds(e.mountPoint, canonicalPath) && e.mountPoint.size() >= bestLen) {
            best = e;
            bestLen = e.mountPoint.size();
        }
    }
    // When no line holds the path, this is a default-constructed entry.
    return best;
}

MountEntry mountOf(const QString& path)
{
    const QByteArray native = pathBytes(path);
    struct statx sx {};
    int id = -1;
    // The statx mount id names the exact mount even where path prefixes cannot tell mounts on the
    // same point apart; AT_NO_AUTOMOUNT keeps the query from setting off an automount. Without an
    // id, it stays -1 and the prefix match decides.
    if (::statx(AT_FDCWD, native.constData(), AT_NO_AUTOMOUNT, STATX_MNT_ID, &sx) == 0
        && (sx.stx_mask & STATX_MNT_ID))
        id = static_cast<int>(sx.stx_mnt_id);
    // Links are resolved so the prefix match compares real paths; a path that cannot be resolved
    // is matched as given.
    QString canonical = canonicalPath(path);
    if (canonical.isEmpty())
        canonical = path;
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return mountOf(QString::fromUtf8(f.readAll()), canonical, id);
}

}  // namespace platform
