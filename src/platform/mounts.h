// SPDX-License-Identifier: MIT
#pragma once
// The drive box: the mounted file systems a user can test, local disks and
// network shares, with their mount point and a label.
#include <QString>
#include <QList>
#include <functional>
#include <optional>

namespace platform {

struct MountEntry {
    QString mountPoint;  // "/", "/mnt/nas"
    QString fsType;      // "ext4", "cifs", "nfs4" …
    QString label;       // volume label when there is one, else the device
    // Mount and file-system options, comma-separated ("rw,relatime,compress=zstd:3").
    QString options;
    int mountId = -1;    // the kernel's id of the mount
    qint64 freeBytes = -1;  // free to the user, -1 when not known
    // What the drive box shows: mount point and, in brackets, the label.
    QString displayText() const;
};

// Mounts listed by the kernel (`mountinfoText`, the contents of
// /proc/self/mountinfo), without proc, sysfs, cgroup and the other pseudo
// file systems. Network mounts are kept.
QList<MountEntry> parseMounts(const QString& mountinfoText);
QList<MountEntry> listMounts();
// What the drive box may offer, from all mounts: the system's own trees
// ("/", /boot, /usr, /var, /etc, /dev, /run and the like) are left out, for
// root too; the shares under a GVFS mount are listed one by one, as
// `listFolders` names them (the full paths of a folder's folders).
bool isSystemMountPoint(const QString& mountPoint);
QList<MountEntry> driveCandidates(const QList<MountEntry>& all,
                                  const std::function<QStringList(const QString&)>& listFolders);

// Whether the user may make files in a mount, and its free space.
struct MountProbe {
    bool writable = false;
    qint64 freeBytes = -1;
};
std::optional<MountProbe> probeMount(const QString& mountPoint);
// The candidates the user may write in, with their free space; `probes`
// holds one answer per candidate, empty for one that gave none in time
// (a share that does not answer), which stays listed.
QList<MountEntry> writableMounts(const QList<MountEntry>& candidates,
                                 const QList<std::optional<MountProbe>>& probes);
// The drive box's list on this system: candidates probed on a thread of
// their own, waiting at most `waitMs` for them all.
QList<MountEntry> listDriveMounts(int waitMs = 400);
// "12,3 GB ledig" in the number format of the program's locale; empty for
// an unknown amount.
QString freeSpaceText(qint64 bytes);
// An item of the drive box: displayText() and the free space.
QString driveItemText(const MountEntry& mount);

// Index of the entry that holds `path` (the longest mount point that is a
// prefix of it), or -1.
int mountIndexFor(const QList<MountEntry>& mounts, const QString& path);

// The mount that holds `path`, with its type and options: the mount whose
// id the system gives for the path, else the longest mount point that is a
// prefix of the path's canonical form. Pseudo file systems are included;
// labels are not looked up. An empty entry when nothing matches.
MountEntry mountOf(const QString& path);
// The same from a mountinfo text, a canonical path and a mount id (-1 when
// unknown).
MountEntry mountOf(const QString& mountinfoText, const QString& canonicalPath, int mountId);

}  // namespace platform
