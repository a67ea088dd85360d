// SPDX-License-Identifier: MIT
#include "engine/rundiagnosis.h"
#include "engine/resultfields.h"

#include <algorithm>

#include "platform/memorystatus.h"

namespace {
// Decimal megabytes (1,000,000 bytes), cut down to a whole number: 2,500,000 bytes gives "2".
QString megabytes(uint64_t bytes) { return QString::number(bytes / 1000000); }

// The option that turns compression on, or an empty string.
QString compressOption(const QString& options)
{
    // Empty parts between commas are skipped, and the first option that turns compression on is
    // returned. For "rw,compress=zstd:3,ssd" the result is "compress=zstd:3", and any later
    // compression option is not looked at.
    for (const QString& o : options.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (o == QLatin1String("compress") || o == QLatin1String("compress-force")
            || o.startsWith(QLatin1String("compress=")) || o.startsWith(QLatin1String("compress-force=")))
            return o;
    // No compression option in the list gives the empty string, which compressesData reads as no
    // compression.
    return {};
}
}  // namespace

// zfs counts as compressing whatever its options say. Every type other than zfs and btrfs counts
// as not compressing.
bool compressesData(const platform::MountEntry& mount)
{
    if (mount.fsType == QLatin1String("zfs"))
        return true;
    if (mount.fsType != QLatin1String("btrfs"))
        return false;
    // The first compression option decides. "compress" or "compress-force=zstd" gives true,
    // "compress=no" gives false, and no such option gives false.
    const QString o = compressOption(mount.options);
    // "compress=no" mounts compression off again.
    return !o.isEmpty() && !o.endsWith(QLatin1String("=no"));
}

bool keepsFilesInMemory(const QString& fsType)
{
    // Only these two exact type names match, so an empty or unknown type gives false.
    return fsType == QLatin1String("tmpfs") || fsType == QLatin1String("ramfs");
}

QStringList runWarnings(const DiagnosisInput& in)
{
    // Warnings are appended in the order of the checks below, which is the order the tab shows
    // them in.
    QStringList out;
    const ResultRecord& d = in.run;
    // A run that did not complete gets no warnings at all.
    if (!d.completed)
        return out;
    // An empty file system type is shown as a fixed word in the texts. The checks below still use
    // the raw type.
    const QString fs = in.mount.fsType.isEmpty() ? QStringLiteral("ukjent") : in.mount.fsType;
    // Reads bypass the cache in two ways: the uncached option, or reads that really went through
    // O_DIRECT.
    const bool readsPastCache = d.options.uncached || d.directRead;
    // Warns when the read-back set fits in free memory and the cache was not bypassed. For 32
    // files × 512 blocks × 1024 bytes = 16,777,216 bytes ("16 MB") with 8,000,000,000 bytes free,
    // this warns. A bytesPerRound of zero or less never warns.
    if (d.readBack && !readsPastCache && in.bytesPerRound > 0
        && static_cast<uint64_t>(in.bytesPerRound) <= in.availableMemory)
        out << QStringLiteral("Lesing kan komme fra minnet: filene som leses tilbake (%1 MB pr. runde) får plass "
                              "i ledig minne (%2 MB), og hurtigbufferen ble ikke forbigått. Slå på «Les uten "
                              "hurtigbuffer» for å lese fra lagringen.")
                   .arg(megabytes(static_cast<uint64_t>(in.bytesPerRound)), megabytes(in.availableMemory));
    // Random test data does not compress, so the compression warning is given only when the data
    // is not random.
    if (!d.options.randomData && compressesData(in.mount)) {
        // For zfs only the type is named. For btrfs the type and its compression option are named,
        // for example "btrfs compress=zstd".
        const QString how = in.mount.fsType == QLatin1String("zfs") ? QStringLiteral("zfs")
                                                                    : fs + QLatin1Char(' ') + compressOption(in.mount.options);
        out << QStringLiteral("Filsystemet komprimerer eller slår sammen like data (%1): nullene i testfilene tar "
                              "nesten ikke plass, og tallene kan bli mange ganger for høye. Slå på «Tilfeldige "
                              "testdata (kan ikke komprimeres)».")
                   .arg(how);
    }
    // On tmpfs or ramfs the uncached option cannot move reads off memory, so this warns only when
    // uncached and read-back were both on.
    if (d.options.uncached && d.readBack && keepsFilesInMemory(in.mount.fsType))
        out << QStringLiteral("Hurtigbufferen kan ikke tømmes på %1: filene finnes bare i minnet, så lesingen "
                              "kommer alltid fra minnet.")
                   .arg(fs);
    // Direct I/O counts as used only if the writes went direct, and the reads too when there was
    // read-back. With directWrite true and no read-back there is no warning; with read-back but
    // directRead false there is one.
    if (d.options.direct && !(d.directWrite && (d.directRead || !d.readBack))) {
        // The block size is blamed when it is not a multiple of 4096: 1024 % 4096 = 1024 names the
        // block size, while 8192 blames the file system.
        const QString why = d.config.BlockBytes % 4096 != 0
                                ? QStringLiteral("blokkstørrelsen %1 byte er ikke et helt antall sider på 4096 byte")
                                      .arg(d.config.BlockBytes)
                                : QStringLiteral("filsystemet (%1) tillater det ikke").arg(fs);
        out << QStringLiteral("Direkte I/O (O_DIRECT) ble ikke brukt: %1, så filene gikk gjennom hurtigbufferen.")
                   .arg(why);
    }
    // Verification compared cached data whenever read-back ran without bypassing the cache.
    if (d.options.verify && d.readBack && !readsPastCache)
        out << QStringLiteral("Dataene ble kontrollert mot lesing fra hurtigbufferen, ikke fra lagringen. Slå på "
                              "«Les uten hurtigbuffer» for å kontrollere det som faktisk er lagret.");
    // On a share each file costs round trips of its own.
    if (d.totalSeconds > 0 && d.fileOpSeconds > d.totalSeconds / 2)
        out << QStringLiteral("Filoperasjonene tok %1 % av tiden: tallet avgjøres av hvor lang tid målet bruker per "
                              "fil (opprette, åpne, lukke og slette), ikke av overføringshastigheten. Færre og større "
                              "filer (flere blokker per fil) måler overføringen bedre.")
                   .arg(static_cast<int>(100.0 * d.fileOpSeconds / d.totalSeconds + 0.5));
    return out;
}

QStringList runNotes(const DiagnosisInput& in)
{
    // Notes are the warnings first, followed by at most one line about the share.
    QStringList out = runWarnings(in);
    // What a share is and what its link allows, said with the figures it caps.
    const ResultRecord& d = in.run;
    // The share line appears only for a completed run on a share that is known and not local.
    if (d.completed && d.share.known() && !d.share.isLocal())
        out << QStringLiteral("Deling: ") + shareDescription(d);
    return out;
}

namespace {
DiagnosisInput diagnosisOf(const ResultRecord& run)
{
    DiagnosisInput in;
    in.mount = run.mount;
    in.run = run;
    // Negative counts become 0 before multiplying. Casting the first factor makes the product
    // 64-bit: 32 × 512 × 1024 = 16,777,216.
    in.bytesPerRound = static_cast<int64_t>(std::max(run.config.FileCount, 0)) * std::max(run.config.BlocksPerFile, 0)
                       * std::max(run.config.BlockBytes, 0);
    // Free memory is measured at the moment of the call, not the moment of the run.
    in.availableMemory = platform::memoryMeter().status().availablePhysicalBytes;
    return in;
}
}  // namespace

// These overloads build the input from the record's own mount and the memory free now.
QStringList runWarnings(const ResultRecord& run) { return runWarnings(diagnosisOf(run)); }
QStringList runNotes(const ResultRecord& run) { return runNotes(diagnosisOf(run)); }
