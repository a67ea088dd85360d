// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/rundiagnosis.h"
#include "support/testsupport.h"

namespace {

// A mountinfo line for a mount at /mnt/t of `type` with `superOptions`.
QString line(const QString& type, const QString& options, const QString& superOptions)
{
    // The fields follow the /proc/self/mountinfo layout: mount ID, parent ID, device, root, mount
    // point, mount options, one optional field, the "-" separator, file system type, source and
    // super options. arg() fills %1, %2 and %3 in order, so `options` goes before the separator
    // and `type` after it.
    return QStringLiteral("40 1 0:50 / /mnt/t %1 shared:1 - %2 /dev/x %3").arg(options, type, superOptions);
}

// Each case runs one mount and run setup through runWarnings and checks the warnings by their
// opening words, in order. The zfs case expects the memory warning before the compression one.
TEST(RunDiagnosisTest, WarningsFollowTheMountAndTheRun)
{
    // The case sizes are set against this figure: 16 << 20 (16777216 bytes) fits in it, while
    // 9000000000 does not.
    constexpr uint64_t kFree = 8000000000;  // 8 GB free
    struct Case {
        const char* name;
        QString mountinfo;
        bool readBack, uncached, random;
        int64_t perRound;
        QStringList starts;  // the warnings, by their first words
        // Both times default to 0. Only the last two cases set them, to test how much of the run
        // went to file operations.
        double fileOpSeconds = 0, totalSeconds = 0;
    };
    const QString memory = QStringLiteral("Lesing kan komme fra minnet");
    const QString packs = QStringLiteral("Filsystemet komprimerer");
    const QString noDrop = QStringLiteral("Hurtigbufferen kan ikke tømmes på tmpfs");
    const QString perFile = QStringLiteral("Filoperasjonene tok");
    // The cases map the rules out case by case. A memory warning appears only with read-back,
    // cached reads and a round that fits in memory. A compression warning appears for btrfs with
    // compress or compress-force other than "no", and for zfs with no compress option listed, but
    // never with random data. tmpfs warns only when uncached reads were asked for. With 6 of 10
    // seconds in file operations a warning appears; with 5 of 10 it does not.
    const std::vector<Case> cases{
        {"ext4, small, cached", line("ext4", "rw,relatime", "rw"), true, false, false, 16 << 20, {memory}},
        {"ext4, bigger than memory", line("ext4", "rw", "rw"), true, false, false, 9000000000, {}},
        {"ext4, no read-back", line("ext4", "rw", "rw"), false, false, false, 16 << 20, {}},
        {"ext4, uncached", line("ext4", "rw", "rw"), true, true, false, 16 << 20, {}},
        {"btrfs compress=zstd", line("btrfs", "rw,relatime", "rw,compress=zstd:3,space_cache=v2"), true, true,
         false, 16 << 20, {packs}},
        {"btrfs compress-force", line("btrfs", "rw", "rw,compress-force=lzo"), true, true, false, 16 << 20, {packs}},
        {"btrfs compress, random data", line("btrfs", "rw", "rw,compress"), true, true, true, 16 << 20, {}},
        {"btrfs compress=no", line("btrfs", "rw", "rw,compress=no"), true, true, false, 16 << 20, {}},
        {"btrfs plain", line("btrfs", "rw", "rw,ssd,space_cache=v2"), true, true, false, 16 << 20, {}},
        {"zfs, zeros", line("zfs", "rw", "rw,xattr,noacl"), true, false, false, 16 << 20, {memory, packs}},
        {"zfs, random", line("zfs", "rw", "rw"), true, true, true, 16 << 20, {}},
        {"tmpfs, uncached", line("tmpfs", "rw", "rw,size=100k"), true, true, false, 16 << 20, {noDrop}},
        {"cifs, cached", line("cifs", "rw", "rw,vers=3.1.1,cache=strict"), true, false, true, 16 << 20, {memory}},
        {"cifs, file operations most of the time", line("cifs", "rw", "rw"), true, true, true, 16 << 20, {perFile},
         6.0, 10.0},
        {"cifs, file operations half the time", line("cifs", "rw", "rw"), true, true, true, 16 << 20, {}, 5.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosisInput in;
        // /mnt/t/lyntest lies under the mount point /mnt/t, so the mount found is the one built by
        // line().
        in.mount = platform::mountOf(c.mountinfo, QStringLiteral("/mnt/t/lyntest"), -1);
        in.run.completed = true;
        in.run.readBack = c.readBack;
        // The third field is verification; it stays off here so the cached-verification note from
        // the next test cannot add a warning.
        in.run.options = RunOptions{c.random, c.uncached, false};
        in.run.fileOpSeconds = c.fileOpSeconds;
        in.run.totalSeconds = c.totalSeconds;
        in.bytesPerRound = c.perRound;
        in.availableMemory = kFree;
        const QStringList got = runWarnings(in);
        // The size is checked first so the loop below can index both lists. On a mismatch the
        // message joins every warning, so all of them show in the failure.
        ASSERT_EQ(got.size(), c.starts.size()) << got.join(QStringLiteral(" | ")).toStdString();
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].startsWith(c.starts[i])) << got[i].toStdString();
    }
}

// "Kontroller data" on cached reads checked what the cache gave back, not
// what the storage holds; the tab says so.
TEST(RunDiagnosisTest, VerificationOnCachedReadsIsNoted)
{
    const QString note = QStringLiteral("Dataene ble kontrollert mot lesing fra hurtigbufferen, ikke fra lagringen. "
                                        "Slå på «Les uten hurtigbuffer» for å kontrollere det som faktisk er lagret.");
    struct Case {
        const char* name;
        // `noted` is expected only when verification, read-back and cached reads are all on
        // together.
        bool verify, uncached, readBack, noted;
    };
    const Case cases[] = {
        {"verified, cached", true, false, true, true},
        {"verified, uncached", true, true, true, false},
        {"verified, not read back", true, false, false, false},
        {"not verified, cached", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosisInput in;
        in.mount = platform::mountOf(line("ext4", "rw", "rw"), QStringLiteral("/mnt/t"), -1);
        in.run.completed = true;
        in.run.readBack = c.readBack;
        in.run.options = RunOptions{true, c.uncached, c.verify};
        in.bytesPerRound = 9000000000;  // more than memory: no warning of that
        // Memory is set below bytesPerRound so that the only possible entry is the verification
        // note.
        in.availableMemory = 2000000000;
        // An exact comparison, so the note must be the whole text and the only entry.
        EXPECT_EQ(runWarnings(in), c.noted ? QStringList{note} : QStringList{});
    }
}

// The warnings must state the round size and the free memory, and the compression warning must
// name the file system with its option and the setting that avoids the problem.
TEST(RunDiagnosisTest, WarningTextsNameTheFiguresAndTheOption)
{
    DiagnosisInput in;
    in.mount = platform::mountOf(line("btrfs", "rw", "rw,compress=zstd:3"), QStringLiteral("/mnt/t"), -1);
    in.run.completed = true;
    in.run.readBack = true;
    in.bytesPerRound = 16777216;
    in.availableMemory = 2000000000;
    const QStringList w = runWarnings(in);
    // btrfs with compress=zstd:3, cached reads and non-random data gives the memory warning first
    // and the compression warning second.
    ASSERT_EQ(w.size(), 2);
    EXPECT_TRUE(w[0].contains(QStringLiteral("(16 MB pr. runde)")));
    EXPECT_TRUE(w[0].contains(QStringLiteral("(2000 MB)")));
    EXPECT_TRUE(w[1].contains(QStringLiteral("(btrfs compress=zstd:3)")));
    EXPECT_TRUE(w[1].contains(QStringLiteral("«Tilfeldige testdata (kan ikke komprimeres)»")));
    // 7.25 of 10 seconds is 72.5 %, which the text shows as "73 %". The warning is added third,
    // after the two above.
    in.run.fileOpSeconds = 7.25;
    in.run.totalSeconds = 10;
    // value(2) gives an empty string when there is no third entry, so a missing warning fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(runWarnings(in).value(2),
              QStringLiteral("Filoperasjonene tok 73 % av tiden: tallet avgjøres av hvor lang tid målet bruker per "
                             "fil (opprette, åpne, lukke og slette), ikke av overføringshastigheten. Færre og større "
                             "filer (flere blokker per fil) måler overføringen bedre."));
    in.run.completed = false;  // a run that did not finish has nothing to warn about
    // The same input with completed false gives an empty list, even though it produced three
    // warnings a moment ago.
    EXPECT_TRUE(runWarnings(in).isEmpty());
}

// A run on a share says what the share is and what its link allows, last;
// a local folder says nothing of it.
TEST(RunDiagnosisTest, AShareIsNamedWithItsLink)
{
    DiagnosisInput in;
    in.mount = platform::mountOf(line("cifs", "rw", "rw,vers=3.1.1,cache=strict"), QStringLiteral("/mnt/t"), -1);
    in.run.completed = true;
    in.run.readBack = false;
    in.run.share.client = QStringLiteral("cifs");
    in.run.share.server = QStringLiteral("nas");
    in.run.share.exportName = QStringLiteral("Deling");
    in.run.share.protocol = QStringLiteral("smb");
    in.run.share.protocolVersion = QStringLiteral("3.1.1");
    in.run.share.cacheMode = QStringLiteral("strict");
    in.run.share.interfaceName = QStringLiteral("eth0");
    in.run.share.linkMbits = 1000;
    in.run.share.mtu = 1500;
    in.run.share.note = QStringLiteral("1 Gbit/s: høyst omtrent 117 MB/s");
    // With read-back off, the cached cifs mount raises no memory warning, so the share shows up
    // only in runNotes.
    EXPECT_TRUE(runWarnings(in).isEmpty());
    // The note joins the client, server/export, protocol and version, cache mode, interface, link
    // speed (1000 Mbit/s shown as "1 Gbit/s") and MTU, then appends the share's own note after a
    // full stop.
    EXPECT_EQ(runNotes(in), QStringList{QStringLiteral("Deling: cifs nas/Deling, smb 3.1.1, cache=strict, eth0 1 "
                                                          "Gbit/s MTU 1500. 1 Gbit/s: høyst omtrent 117 MB/s")});
    // Resetting the whole share and setting only a local client checks that a local target gives
    // no note, whatever the other share fields held.
    in.run.share = {};
    in.run.share.client = QStringLiteral("local");
    EXPECT_TRUE(runNotes(in).isEmpty());
}

}  // namespace

// "Direkte I/O" asked for and not had says why; had, it says nothing, and
// reads past the cache need no warning that they may come from memory.
TEST(RunDiagnosisTest, DirectIoNotHadSaysWhy)
{
    struct Case {
        const char* name;
        const char* fs;
        int blockBytes;
        bool directWrite, directRead;
        QStringList expected;
    };
    const QString memory = QStringLiteral("Lesing kan komme fra minnet");
    const Case cases[] = {
        {"had both ways", "ext4", 8192, true, true, {}},
        {"block size not whole pages", "ext4", 1000, false, false,
         {memory, QStringLiteral("Direkte I/O (O_DIRECT) ble ikke brukt: blokkstørrelsen 1000 byte er ikke et helt antall "
                         "sider på 4096 byte, så filene gikk gjennom hurtigbufferen.")}},
        {"file system refuses", "cifs", 4096, false, false,
         {memory, QStringLiteral("Direkte I/O (O_DIRECT) ble ikke brukt: filsystemet (cifs) tillater det ikke, så filene "
                         "gikk gjennom hurtigbufferen.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosisInput in;
        in.mount = platform::mountOf(line(c.fs, "rw", "rw"), QStringLiteral("/mnt/t"), -1);
        in.run.completed = true;
        in.run.readBack = true;
        // Only the third field matters here: it is the block size that decides whether direct I/O
        // was possible.
        in.run.config = {4, 16, c.blockBytes, 1};
        in.run.options.direct = true;
        in.run.directWrite = c.directWrite;
        in.run.directRead = c.directRead;
        // The round fits in memory, so when direct reads were not had, the reads went through the
        // cache and the memory warning comes first.
        in.bytesPerRound = 16777216;  // fits in memory
        in.availableMemory = 2000000000;
        const QStringList w = runWarnings(in);
        // "had both ways" expects no warnings even with cached reads, because direct reads bypass
        // the cache.
        ASSERT_EQ(w.size(), c.expected.size()) << w.join(u'\n').toStdString();
        for (qsizetype i = 0; i < w.size(); ++i)
            EXPECT_TRUE(w[i].startsWith(c.expected[i])) << w[i].toStdString();
    }
}
