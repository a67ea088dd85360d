// SPDX-License-Identifier: MIT
// What a test folder is on, from mountinfo lines, mountstats and the
// routing table of a client on an office network.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include "platform/mounts.h"
#include "platform/sharecontext.h"
#include "support/testsupport.h"

using platform::describeShare;
using platform::ShareContext;
using platform::ShareSources;

namespace {

// The client: eth0 on 10.1.2.0/24 at 1 Gbit/s, wg0 a tunnel to 10.9.0.0/16
// without a link speed, the default route out of eth0.
const char kRoutes[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t0102010A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0002010A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "wg0\t0000090A\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
    "down0\t0000080A\t00000000\t0000\t0\t0\t0\t0000FFFF\t0\t0\t0\n";
// fd00:1::/64 out of eth1 (100 Mbit/s).
const char kRoutes6[] =
    "fd000001000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth1\n"
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000000 00000002 00000000 80200001       lo\n";

// The mountinfo line for /mnt/arkiv carries only vers and rsize; the expected wsize, nconnect and
// proto come from this entry's opts line, and the sysfs line before it belongs to another mount.
const char kMountstats[] =
    "device sysfs mounted on /sys with fstype sysfs\n"
    "device filer:/export/arkiv mounted on /mnt/arkiv with fstype nfs4 statvers=1.1\n"
    "\topts:\trw,vers=4.2,rsize=1048576,wsize=1048576,namlen=255,hard,proto=tcp,nconnect=4,"
    "timeo=600,retrans=2,sec=sys,clientaddr=10.1.2.5,local_lock=none,addr=10.1.2.20\n"
    "\tage:\t120\n";

// Two CIFS connections by host; the tunnel mount with vers=default is matched to the second by its
// address, and the test expects that connection's dialect line to give version "3.0".
const char kDebugData[] =
    "Display Internal CIFS Data Structures for Debugging\n"
    "Servers:\n"
    "1) ConnectionId: 0x1 Hostname: 10.1.2.30\n"
    "Number of credits: 512,1,1 Dialect 0x311\n"
    "2) ConnectionId: 0x2 Hostname: 10.9.0.4\n"
    "Number of credits: 512,1,1 Dialect 0x300\n";

// Bundles every input describeShare reads besides the mount entry, so the cases give the same
// results on any machine: the fixed texts above plus a link lookup and a name lookup.
ShareSources sources()
{
    ShareSources s;
    s.mountstats = QString::fromLatin1(kMountstats);
    s.cifsDebugData = QString::fromLatin1(kDebugData);
    s.routes = QString::fromLatin1(kRoutes);
    s.routes6 = QString::fromLatin1(kRoutes6);
    // wg0 gets an MTU only, so linkMbits keeps the value the caller started with; the tunnel case
    // expects -1 there and no speed note.
    s.link = [](const QString& iface, int& mbits, int& mtu) {
        if (iface == QLatin1String("eth0")) {
            mbits = 1000;
            mtu = 1500;
        } else if (iface == QLatin1String("eth1")) {
            mbits = 100;
            mtu = 1500;
        } else if (iface == QLatin1String("wg0")) {
            mtu = 1420;
        }
    };
    // The office's names; anything else has no address.
    s.addressOf = [](const QString& host) -> QString {
        if (host == QLatin1String("nas"))
            return QStringLiteral("10.1.2.30");
        if (host == QLatin1String("backup"))
            return QStringLiteral("fd00:1::9");
        if (host.startsWith(QLatin1String("10.")))
            return host;
        return {};
    };
    // The user name that appears in the suggested mount command of the gvfs smb case.
    s.userName = QStringLiteral("ola");
    return s;
}

struct Case {
    const char* name;
    const char* mountinfo;  // one line
    const char* target;
    ShareContext want;
};

// Builds an expected ShareContext; -1 for mbits or mtu means nothing is known, as in the local and
// unreachable cases.
ShareContext share(const char* client, const char* server, const char* exportName, const char* protocol,
                   const char* version, const char* cache, const char* options, const char* iface, int mbits,
                   int mtu, const char* note)
{
    ShareContext c;
    c.client = QString::fromUtf8(client);
    c.server = QString::fromUtf8(server);
    c.exportName = QString::fromUtf8(exportName);
    c.protocol = QString::fromUtf8(protocol);
    c.protocolVersion = QString::fromUtf8(version);
    c.cacheMode = QString::fromUtf8(cache);
    c.speedOptions = QString::fromUtf8(options);
    c.interfaceName = QString::fromUtf8(iface);
    c.linkMbits = mbits;
    c.mtu = mtu;
    c.note = QString::fromUtf8(note);
    return c;
}

TEST(ShareContext, EachClientNamesServerShareProtocolAndLink)
{
    const Case cases[] = {
        {"ext4", "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw", "/home/ola/test",
         share("local", "", "", "", "", "", "", "", -1, -1, "")},
        {"kernel cifs, version in the options",
         "40 22 0:40 / /mnt/nas rw,relatime - cifs //nas/Deling rw,vers=3.1.1,cache=strict,username=ola,"
         "addr=10.1.2.30,rsize=4194304,wsize=4194304,bsize=1048576,actimeo=1",
         "/mnt/nas/test",
         share("cifs", "nas", "Deling", "smb", "3.1.1", "strict", "rsize=4194304,wsize=4194304,bsize=1048576,actimeo=1",
               "eth0", 1000, 1500, "1 Gbit/s: høyst omtrent 117 MB/s")},
        {"kernel cifs, dialect from the client's debug data",
         "41 22 0:41 / /mnt/tunnel rw - cifs //10.9.0.4/hjem rw,vers=default,cache=none,addr=10.9.0.4",
         "/mnt/tunnel", share("cifs", "10.9.0.4", "hjem", "smb", "3.0", "none", "", "wg0", -1, 1420, "")},
        {"nfs4 with nconnect, from mountstats",
         "42 22 0:42 / /mnt/arkiv rw,relatime - nfs4 filer:/export/arkiv rw,vers=4.2,rsize=1048576",
         "/mnt/arkiv/lyn",
         share("nfs", "filer", "/export/arkiv", "nfs", "4.2", "ac", "rsize=1048576,wsize=1048576,nconnect=4,proto=tcp",
               "eth0", 1000, 1500, "1 Gbit/s: høyst omtrent 117 MB/s")},
        {"nfs3 without attribute cache over IPv6",
         "43 22 0:43 / /mnt/backup rw - nfs [fd00:1::9]:/srv rw,vers=3,noac,proto=tcp6,addr=fd00:1::9",
         "/mnt/backup", share("nfs", "fd00:1::9", "/srv", "nfs", "3", "noac", "proto=tcp6", "eth1", 100, 1500,
                              "100 Mbit/s: høyst omtrent 11,7 MB/s")},
        {"sshfs", "44 22 0:44 / /home/ola/nas rw,nosuid - fuse.sshfs ola@nas:/volume1/data rw,user_id=1000",
         "/home/ola/nas/x",
         share("sshfs", "nas", "/volume1/data", "sftp", "", "", "", "eth0", 1000, 1500,
               "1 Gbit/s: høyst omtrent 117 MB/s")},
        {"smbnetfs: server and share are the first two folders",
         "45 22 0:45 / /home/ola/smb rw,nosuid - fuse.smbnetfs smbnetfs rw,user_id=1000",
         "/home/ola/smb/nas/Deling/test",
         share("smbnetfs", "nas", "Deling", "smb", "", "", "", "eth0", 1000, 1500,
               "1 Gbit/s: høyst omtrent 117 MB/s")},
        {"gvfs smb share: a note with the kernel client's mount",
         "46 22 0:46 / /run/user/1000/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000",
         "/run/user/1000/gvfs/smb-share:server=10.1.2.30,share=foto%20arkiv,user=ola/2026",
         share("gvfs", "10.1.2.30", "foto arkiv", "smb", "", "", "", "eth0", 1000, 1500,
               "1 Gbit/s: høyst omtrent 117 MB/s; Kjernens SMB-klient er raskere enn gvfs: "
               "sudo mount -t cifs //10.1.2.30/foto arkiv /mnt/foto arkiv -o username=ola")},
        {"gvfs sftp, a server with no address here",
         "46 22 0:46 / /run/user/1000/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000",
         "/run/user/1000/gvfs/sftp:host=ute.example,user=ola",
         share("gvfs", "ute.example", "", "sftp", "", "", "", "", -1, -1, "")},
        {"another FUSE client", "47 22 0:47 / /mnt/s3 rw - fuse.rclone remote: rw", "/mnt/s3",
         share("rclone", "", "", "", "", "", "", "", -1, -1, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mountOf picks from the given text the entry that holds the target path.
        const platform::MountEntry m =
            platform::mountOf(QString::fromUtf8(c.mountinfo), QString::fromUtf8(c.target), -1);
        // An empty fsType means no entry held the target; the assert ends the test there rather
        // than comparing a description of nothing.
        ASSERT_FALSE(m.fsType.isEmpty());
        const ShareContext got = describeShare(m, QString::fromUtf8(c.target), sources());
        EXPECT_EQ(got.client, c.want.client);
        EXPECT_EQ(got.server, c.want.server);
        EXPECT_EQ(got.exportName, c.want.exportName);
        EXPECT_EQ(got.protocol, c.want.protocol);
        EXPECT_EQ(got.protocolVersion, c.want.protocolVersion);
        EXPECT_EQ(got.cacheMode, c.want.cacheMode);
        EXPECT_EQ(got.speedOptions, c.want.speedOptions);
        EXPECT_EQ(got.interfaceName, c.want.interfaceName);
        EXPECT_EQ(got.linkMbits, c.want.linkMbits);
        EXPECT_EQ(got.mtu, c.want.mtu);
        EXPECT_EQ(got.note, c.want.note);
    }
}

TEST(ShareContext, RoutesTakeTheLongestPrefixThatIsUp)
{
    const QString r = QString::fromLatin1(kRoutes), r6 = QString::fromLatin1(kRoutes6);
    EXPECT_EQ(platform::routeInterface("10.1.2.77", r, r6), "eth0");
    EXPECT_EQ(platform::routeInterface("10.9.200.1", r, r6), "wg0");
    EXPECT_EQ(platform::routeInterface("10.8.0.1", r, r6), "eth0");  // its own route is down: the default
    EXPECT_EQ(platform::routeInterface("8.8.8.8", r, r6), "eth0");
    EXPECT_EQ(platform::routeInterface("127.0.0.1", r, r6), "lo");
    EXPECT_EQ(platform::routeInterface("::1", r, r6), "lo");
    EXPECT_EQ(platform::routeInterface("fd00:1::42", r, r6), "eth1");
    EXPECT_EQ(platform::routeInterface("2001:db8::1", r, r6), "");
    EXPECT_EQ(platform::routeInterface("nas", r, r6), "");
}

// A 1000 Mbit/s link with MTU 1500 carries about 117.68 MB/s of payload; jumbo frames of 9000 lose
// a smaller share to headers and give about 123.76. An unknown MTU (-1) gives 11.768 at 100
// Mbit/s, a tenth of the 1500 figure. An unknown speed gives 0, and linkSpeedText writes a decimal
// comma and keeps speeds under 1000 in Mbit/s.
TEST(ShareContext, TheLinkCapIsTheTcpPayloadOfTheFrames)
{
    EXPECT_NEAR(platform::linkPayloadMBs(1000, 1500), 117.68, 0.01);
    EXPECT_NEAR(platform::linkPayloadMBs(1000, 9000), 123.76, 0.01);
    EXPECT_NEAR(platform::linkPayloadMBs(100, -1), 11.768, 0.001);
    EXPECT_EQ(platform::linkPayloadMBs(-1, 1500), 0.0);
    EXPECT_EQ(platform::linkSpeedText(1000), "1 Gbit/s");
    EXPECT_EQ(platform::linkSpeedText(10000), "10 Gbit/s");
    EXPECT_EQ(platform::linkSpeedText(2500), "2,5 Gbit/s");
    EXPECT_EQ(platform::linkSpeedText(100), "100 Mbit/s");
}

// The folder the tests run in is described from this system's own files
// without a network lookup going wrong: whatever it is, it has a client.
TEST(ShareContext, ThisSystemsTemporaryFolderHasAClient)
{
    // Runs against this machine's real mounts; a temporary folder held by no mount skips the test
    // instead of failing it.
    const QString dir = QDir::tempPath();
    const platform::MountEntry m = platform::mountOf(dir);
    if (m.fsType.isEmpty())
        GTEST_SKIP() << "no mount holds " << dir.toStdString();
    EXPECT_TRUE(describeShare(m, dir).known());
}

}  // namespace
