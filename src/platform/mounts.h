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

}  // namespace platform
