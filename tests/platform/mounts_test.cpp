// SPDX-License-Identifier: MIT
// The drive box's list of mounts, read from /proc/self/mountinfo lines.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/mounts.h"
#include "support/testsupport.h"

using platform::MountEntry;
using platform::mountIndexFor;
using platform::parseMounts;

namespace {

// What a box on a LAN shows: the root disk, the kernel's own trees, a CIFS
// and an NFS share, a disk whose mount point has a blank in it, and a second
// mount over the share (a bind or a remount).
const char kMountinfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/lyn-root rw\n"
    "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
    "25 24 0:23 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw\n"
    "26 22 0:5 / /dev rw,nosuid shared:8 - devtmpfs udev rw,size=8k\n"
    "27 26 0:24 / /dev/pts rw,nosuid shared:9 - devpts devpts rw,gid=5\n"
    "28 23 0:25 / /proc/sys/fs/binfmt_misc rw,relatime shared:13 - autofs systemd-1 rw\n"
    "29 24 0:26 / /sys/kernel/mm/extra rw - tmpfs none rw\n"
    "30 22 0:27 / /dev/shm rw,nosuid,nodev shared:10 - tmpfs tmpfs rw\n"
    "31 22 0:28 / /mnt/nas rw,relatime shared:20 master:3 - cifs //nas/deling rw,vers=3.0\n"
    "32 22 0:29 / /mnt/arkiv rw,relatime - nfs4 filer:/export/arkiv rw,vers=4.2\n"
    "33 22 8:17 / /media/Mine\\040filer rw,relatime - ext4 /dev/lyn-usb rw\n"
    "34 22 8:18 / /srv/a\\011b\\134c rw - xfs /dev/lyn\\040disk rw\n"
    "35 31 0:31 / /mnt/nas rw,relatime - nfs4 nas:/deling rw,vers=4.2\n"
    "garbage without fields\n"
    "36 22 0:30 / /mnt/kort rw\n"
    "\n";

struct Expected {
    const char* mountPoint;
    const char* fsType;
    const char* label;
};

TEST(Mounts, ParseKeepsDisksAndSharesAndLeavesOutTheKernelsOwn)
{
    const QList<MountEntry> got = parseMounts(QString::fromUtf8(kMountinfo));
    const Expected want[] = {
        {"/", "ext4", "/dev/lyn-root"},
        {"/dev/shm", "tmpfs", "tmpfs"},
        {"/mnt/nas", "nfs4", "nas:/deling"},  // mounted on again: the later mount covers the first
        {"/mnt/arkiv", "nfs4", "filer:/export/arkiv"},
        {"/media/Mine filer", "ext4", "/dev/lyn-usb"},
        {"/srv/a\tb\\c", "xfs", "/dev/lyn disk"},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].mountPoint);
        EXPECT_EQ(got[i].mountPoint, QString::fromUtf8(want[i].mountPoint));
        EXPECT_EQ(got[i].fsType, QString::fromUtf8(want[i].fsType));
        EXPECT_EQ(got[i].label, QString::fromUtf8(want[i].label));
    }
    EXPECT_EQ(got[2].displayText(), "/mnt/nas  [nas:/deling]");
    const MountEntry unlabelled{QStringLiteral("/mnt/x"), QStringLiteral("ext4"), {}, {}, -1};
    EXPECT_EQ(unlabelled.displayText(), "/mnt/x");
    EXPECT_TRUE(parseMounts({}).isEmpty());
}

TEST(Mounts, TheMountThatHoldsAFolderIsTheLongestWholeMountPoint)
{
    const QList<MountEntry> mounts = parseMounts(QString::fromUtf8(kMountinfo));
    auto at = [&](const QString& path) {
        const int i = mountIndexFor(mounts, path);
        return i < 0 ? QStringLiteral("(none)") : mounts[i].mountPoint;
    };
    const struct {
        const char* path;
        const char* mount;
    } cases[] = {
        {"/mnt/nas/test/FIL1", "/mnt/nas"},
        {"/mnt/nas", "/mnt/nas"},
        {"/mnt/nas2/test", "/"},  // a longer name is not a folder below it
        {"/mnt", "/"},
        {"/", "/"},
        {"/media/Mine filer/Lynmaler", "/media/Mine filer"},
        {"/dev/shm/lyn", "/dev/shm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(QString::fromUtf8(c.path)), QString::fromUtf8(c.mount)) << c.path;

    const QList<MountEntry> noRoot{
        MountEntry{QStringLiteral("/mnt/nas"), QStringLiteral("cifs"), QStringLiteral("//nas/deling"), {}, -1}};
    EXPECT_EQ(mountIndexFor(noRoot, "/home/ola"), -1);
    EXPECT_EQ(mountIndexFor({}, "/"), -1);
}

// The kernel's id of the mount that holds `path`, or -1.
int mountIdOf(const QString& path)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_MNT_ID, &sx) != 0 ||
        (sx.stx_mask & STATX_MNT_ID) == 0)
        return -1;
    return static_cast<int>(sx.stx_mnt_id);
}

// The mount the list names for `path` is the one the kernel says holds it.
// In a chroot (a package builder's) or a container the mount under the
// temporary folder may lie outside what this process is shown; then a mount
// it is shown stands in.
TEST(Mounts, ThisSystemsListHoldsTheTemporaryFolder)
{
    const QList<MountEntry> mounts = platform::listMounts();
    ASSERT_FALSE(mounts.isEmpty());
    for (const MountEntry& m : mounts)
        EXPECT_FALSE(m.mountPoint.startsWith("/proc/") || m.mountPoint == "/proc") << m.mountPoint.toStdString();

    auto listed = [&](int id) {
        return std::find_if(mounts.begin(), mounts.end(), [&](const MountEntry& m) { return m.mountId == id; });
    };
    QString path = QDir(QDir::tempPath()).canonicalPath();
    int id = mountIdOf(path);
    if (id < 0)
        GTEST_SKIP() << "statx gives no mount id here";
    if (listed(id) == mounts.end()) {
        path.clear();
        for (const MountEntry& m : mounts)
            if (mountIdOf(m.mountPoint) == m.mountId) {
                path = m.mountPoint;
                id = m.mountId;
                break;
            }
        ASSERT_FALSE(path.isEmpty()) << "no listed mount is the one its mount point lies on";
    }
    SCOPED_TRACE(path.toStdString());
    const int at = mountIndexFor(mounts, path);
    ASSERT_GE(at, 0);
    // Mounts stacked on one mount point share it; the one found is among them.
    EXPECT_EQ(mounts[at].mountPoint, listed(id)->mountPoint);
}

}  // namespace
