// SPDX-License-Identifier: MIT
#pragma once
// The drive box: the mounted file systems a user can test, local disks and
// network shares, with their mount point and a label.
#include <QString>
#include <QList>

namespace platform {

struct MountEntry {
    QString mountPoint;  // "/", "/mnt/nas"
    QString fsType;      // "ext4", "cifs", "nfs4" …
    QString label;       // volume label when there is one, else the device
    // Mount and file-system options, comma-separated ("rw,relatime,compress=zstd:3").
    QString options;
    int mountId = -1;    // the kernel's id of the mount
    // What the drive box shows: mount point and, in brackets, the label.
    QString displayText() const;
};

// Mounts listed by the kernel (`mountinfoText`, the contents of
// /proc/self/mountinfo), without proc, sysfs, cgroup and the other pseudo
// file systems. Network mounts are kept.
QList<MountEntry> parseMounts(const QString& mountinfoText);
QList<MountEntry> listMounts();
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
