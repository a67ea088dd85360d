// SPDX-License-Identifier: MIT
#pragma once
// What a test folder is on: the client that reaches it (the kernel's SMB or
// NFS client, a FUSE client such as smbnetfs, gvfs or sshfs, or a local
// file system), the server and the share or export, the protocol and its
// version, the mount options that decide speed, and the network interface
// toward the server with its link speed. A result keeps it, so that a
// figure read later says what it was measured through.
#include <QString>
#include <functional>

#include "platform/mounts.h"

namespace platform {

struct ShareContext {
    // "local", "cifs", "nfs", "smbnetfs", "gvfs", "sshfs", or the type of
    // another FUSE client ("fuse.foo" gives "foo"). Empty: not looked up.
    QString client;
    QString server;           // host name or address, empty for a local folder
    QString exportName;       // the SMB share or the NFS export
    QString protocol;         // "smb", "nfs", "sftp" …
    QString protocolVersion;  // "3.1.1", "4.2": the dialect or version the mount uses
    QString cacheMode;        // cifs "cache=", NFS "noac"/"ac"
    // The mount options that decide speed, as the mount has them
    // ("rsize=1048576,wsize=1048576,nconnect=4,proto=tcp").
    QString speedOptions;
    QString interfaceName;    // the client's interface toward the server
    int linkMbits = -1;       // its link speed in Mbit/s, -1 when the system does not say
    int mtu = -1;
    // A sentence where the link caps the figures or a faster client exists.
    QString note;

    bool isLocal() const { return client == QLatin1String("local"); }
    bool known() const { return !client.isEmpty(); }
};

// What describing a share reads from the system, injectable for tests.
struct ShareSources {
    QString mountstats;     // /proc/self/mountstats
    QString cifsDebugData;  // /proc/fs/cifs/DebugData
    QString routes;         // /proc/net/route
    QString routes6;        // /proc/net/ipv6_route
    // The link speed (Mbit/s, -1 unknown) and MTU (-1 unknown) of an interface.
    std::function<void(const QString& interfaceName, int& mbits, int& mtu)> link;
    // The address of a host name, in numeric form; empty when it has none
    // (or none can be had without waiting on the network).
    std::function<QString(const QString& host)> addressOf;
    QString userName;       // for the mount command a gvfs note suggests
};

// The share that `target` (a folder on `mount`) is on, from the sources given.
ShareContext describeShare(const MountEntry& mount, const QString& target, const ShareSources& sources);
// The same from this system's files.
ShareContext describeShare(const MountEntry& mount, const QString& target);
ShareSources systemShareSources();

// The interface that the routing table sends `address` (IPv4 or IPv6 in
// numeric form) out of; empty when no route holds it.
QString routeInterface(const QString& address, const QString& routes, const QString& routes6);

// The most a link of `mbits` Mbit/s and `mtu` carries of a TCP stream, in MB/s
// (10^6 bytes): each frame's payload over what the frame takes on the wire.
double linkPayloadMBs(int mbits, int mtu);
// "1 Gbit/s", "100 Mbit/s", "2,5 Gbit/s".
QString linkSpeedText(int mbits);

}  // namespace platform
