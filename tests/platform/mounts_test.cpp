// SPDX-License-Identifier: MIT
// The drive box's list of mounts, read from /proc/self/mountinfo lines.
#include <QDir>
#include <QFile>
#include <unistd.h>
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

// The drive box offers the mounts a user tests on, never the system's own
// trees, for root too; the shares of a desktop's GVFS mount one by one.
TEST(Mounts, DriveBoxLeavesOutTheSystemsTreesAndListsGvfsShares)
{
    const char text[] =
        "22 1 8:1 / / rw - ext4 /dev/vda rw\n"
        "40 22 8:2 / /boot rw - ext4 /dev/vda2 rw\n"
        "41 40 8:3 / /boot/efi rw - vfat /dev/vda3 rw\n"
        "42 22 8:4 / /usr rw - ext4 /dev/vda4 rw\n"
        "43 22 8:5 / /var rw - ext4 /dev/vda5 rw\n"
        "44 43 8:6 / /var/lib/docker rw - ext4 /dev/vda6 rw\n"
        "45 22 0:40 / /run rw - tmpfs tmpfs rw\n"
        "46 22 0:41 / /dev/shm rw - tmpfs tmpfs rw\n"
        "47 22 8:7 / /home rw - ext4 /dev/vdb rw\n"
        "48 22 0:42 / /mnt/nas rw - cifs //nas/deling rw\n"
        "49 22 0:43 / /run/media/ola/USB rw - vfat /dev/sdc1 rw\n"
        "50 45 0:44 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "51 22 0:45 / /mnt/nfs rw - nfs4 filer:/x rw\n"
        "52 22 0:46 / /tmp rw - tmpfs tmpfs rw\n"
        "53 22 0:47 / /usrdata rw - ext4 /dev/vdc rw\n";
    const QString gvfs = QStringLiteral("/run/user/1000/gvfs");
    const QList<MountEntry> got = platform::driveCandidates(parseMounts(QString::fromUtf8(text)), [&](const QString& f) {
        EXPECT_EQ(f, gvfs);
        return QStringList{gvfs + QStringLiteral("/smb-share:server=nas,share=felles")};
    });
    QStringList points;
    for (const MountEntry& m : got)
        points << m.mountPoint;
    EXPECT_EQ(points, (QStringList{"/home", "/mnt/nas", "/run/media/ola/USB", gvfs + "/smb-share:server=nas,share=felles",
                                   "/mnt/nfs", "/tmp", "/usrdata"}));
    EXPECT_EQ(got[3].label, QStringLiteral("smb-share:server=nas,share=felles"));
    for (const char* system : {"/", "/boot", "/boot/efi", "/usr", "/var", "/var/lib/docker", "/run", "/dev/shm", "/etc",
                               "/opt", "/root"})
        EXPECT_TRUE(platform::isSystemMountPoint(QString::fromUtf8(system))) << system;
}

// What the user may not write in is not offered; a share that gives no
// answer in time stays, without a free space.
TEST(Mounts, DriveBoxKeepsWhatTheUserMayWriteInWithItsFreeSpace)
{
    const QList<MountEntry> candidates{
        MountEntry{QStringLiteral("/home"), QStringLiteral("ext4"), QStringLiteral("/dev/vdb"), {}, -1},
        MountEntry{QStringLiteral("/mnt/cdrom"), QStringLiteral("iso9660"), QStringLiteral("/dev/sr0"), {}, -1},
        MountEntry{QStringLiteral("/mnt/nas"), QStringLiteral("cifs"), QStringLiteral("//nas/deling"), {}, -1},
    };
    const QList<std::optional<platform::MountProbe>> probes{platform::MountProbe{true, 5LL << 30},
                                                            platform::MountProbe{false, 0}};
    const QList<MountEntry> got = platform::writableMounts(candidates, probes);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].mountPoint, QStringLiteral("/home"));
    EXPECT_EQ(got[0].freeBytes, 5LL << 30);
    EXPECT_EQ(got[1].mountPoint, QStringLiteral("/mnt/nas"));
    EXPECT_EQ(got[1].freeBytes, -1);
    EXPECT_EQ(platform::driveItemText(got[0]),
              QStringLiteral("/home  [/dev/vdb]  (") + platform::freeSpaceText(5LL << 30) + u')');
    EXPECT_EQ(platform::driveItemText(got[1]), QStringLiteral("/mnt/nas  [//nas/deling]"));
    EXPECT_TRUE(platform::freeSpaceText(-1).isEmpty());
    EXPECT_TRUE(platform::freeSpaceText(5LL << 30).endsWith(QStringLiteral(" ledig")));

    // This system's list: every entry one the user may write in.
    for (const MountEntry& m : platform::listDriveMounts()) {
        // A desktop's shares are listed wherever its GVFS mount is.
        if (m.fsType != QLatin1String("fuse.gvfsd-fuse")) {
            EXPECT_FALSE(platform::isSystemMountPoint(m.mountPoint)) << m.mountPoint.toStdString();
        }
        if (m.freeBytes >= 0) {
            EXPECT_EQ(::access(QFile::encodeName(m.mountPoint).constData(), W_OK), 0) << m.mountPoint.toStdString();
        }
    }
}

}  // namespace
