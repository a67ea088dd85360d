// SPDX-License-Identifier: MIT
#pragma once
// What a block transfer run leaves: its configuration and options, the
// target and its mount, the rate, where the time went, and the error of a
// failed run. TransferRun fills one as it runs and hands it to its host
// when it ends; the "Detaljer" tab, the results history, its exports and
// the command-line runner all read the same value, through the field table
// in resultfields.h.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "engine/figures.h"
#include "engine/latencyhistogram.h"
#include "engine/runconfig.h"
#include "platform/mounts.h"
#include "platform/sharecontext.h"

// "Tilfeldig tilgang": what a run of random (or sequential) access was
// asked to do beyond the block size, and its figures beyond the rates and
// the latency per direction (the operations counted in each direction are
// the counts of its read and write latency).
struct AccessFigures {
    // The bounds of a run: threads (one test file each), operations in
    // flight per thread, and the threads of the threaded form in all.
    static constexpr int kMaxThreads = 64;
    static constexpr int kMaxQueueDepth = 256;
    static constexpr int kMaxSyncThreads = 1024;

    int64_t fileBytes = 0;     // of each test file
    int32_t readPercent = 0;
    int32_t threads = 0;
    int32_t queueDepth = 0;
    QString engine;            // "io_uring" or "threads"
    int64_t seed = 0;
    int64_t ops = 0;           // a fixed count asked for, 0 for a fixed duration
    double readIops = 0;
    double writeIops = 0;
    double cpuMicrosPerOp = 0; // user and system time of the I/O phase

    // Kept only while the program runs.
    bool aborted = false;      // stopped by "Avbryt" or a signal
    int64_t allOps = 0;        // every operation made, the warm-up's too
    QString ringNote;          // why no ring was used, empty with one
    QString directNote;        // why no O_DIRECT, where it was asked for

    // The threads per file of the threaded form: the queue depth, fewer
    // where that would pass kMaxSyncThreads in all (at least one).
    static int32_t syncThreadsPerFile(int32_t threads, int32_t queueDepth);
    // This run's: 0 where it used io_uring.
    int32_t syncPerFile() const
    {
        return engine == QLatin1String("threads") ? syncThreadsPerFile(threads, queueDepth) : 0;
    }
};

inline int32_t AccessFigures::syncThreadsPerFile(int32_t threads, int32_t queueDepth)
{
    const int32_t t = threads < 1 ? 1 : threads > kMaxThreads ? kMaxThreads : threads;
    const int32_t perFile = queueDepth < kMaxSyncThreads / t ? queueDepth : kMaxSyncThreads / t;
    return perFile < 1 ? 1 : perFile > kMaxQueueDepth ? kMaxQueueDepth : perFile;
}

struct ResultRecord {
    QDateTime start;          // local time the run began
    QString target;           // the test folder
    QString fileSystem;       // type from the mount table, empty when unknown
    TestConfig config;
    bool readBack = true;     // "Les filer tilbake" was on
    RunOptions options;
    int32_t rateKBs = 0;      // the KB per second of the status bar and log line
    double writeMBs = 0;      // MB/s (10^6 bytes)
    double readMBs = 0;       // 0 without read-back
    double fileOpSeconds = 0; // creates, opens, closes and deletes
    double totalSeconds = 0;  // the whole run, as its KB/s figure uses it
    double longestStepMs = 0; // the slowest single file step of the run
    int64_t verifiedBlocks = 0; // "Kontroller data": blocks read back and checked
    RunLatency latency;       // each kind of operation one by one, in microseconds
    // With more than one stream (options.streams), the slowest and the
    // fastest stream: each one's bytes written and read over the time it
    // spent in its phases, MB/s. The write and read rates are then all the
    // bytes of a phase over its span, from the first stream's start to the
    // last one's end, creates and closes within it; 0 with one stream.
    double streamSlowestMBs = 0;
    double streamFastestMBs = 0;
    // How many clients made the run together (lynmaler-mpi: its ranks,
    // the bytes and rates then those of all of them); 1 for a run of one.
    int32_t clients = 1;
    // The longest wait for a step to end, where it reached kStallSeconds
    // (0 otherwise), and that step's status text.
    double longestStallSeconds = 0;
    QString stallStep;
    int errorCode = 0;        // DOS code of a failed run, 0 for none
    QString errorText;        // its text, empty for none
    // The line beside it that names the operation, the file or folder and
    // the system's reason ("Skriving til «/mnt/nas/FIL3» mislyktes: disken
    // er full"); empty for none, and where the text says it all.
    QString errorDetail;

    // Kept only while the program runs: the raw split behind the figures.
    bool completed = false;   // false until a run ran to its end
    int64_t bytesWritten = 0; // bytes handed to write() and read back, as
    int64_t bytesRead = 0;    //   the configuration asks for them
    double writeSeconds = 0;  // in block writes (and, uncached, the flush)
    double readSeconds = 0;   // in block reads
    // "Direkte I/O": whether the writes and the reads went past the page
    // cache with O_DIRECT (the file system or the block size may not let
    // them).
    bool directWrite = false;
    bool directRead = false;
    // How the blocks went to the storage and came back, as it ran:
    // "o_direct", "fsync" or "page_cache"; "o_direct", "dropped_pages" or
    // "page_cache" (empty without a read-back, and in rows from before
    // these were kept). The keys are in figures.h.
    QString writeMethod;
    QString readMethod;
    // The mount the target is on, looked up once the steps are over, on the
    // thread that made them: a share that stalls then holds up that thread,
    // not the window.
    platform::MountEntry mount;
    // What the target is on: the client, the server and share, the protocol,
    // the link toward the server (looked up with the mount). Kept.
    platform::ShareContext share;
    // Empty for the block transfer run; "random" or "sequential" for a run
    // of "Tilfeldig tilgang", whose settings and figures are in `access`
    // (the rates, byte counts and the read and write latency in the
    // members above, totalSeconds the span counted).
    QString pattern;
    AccessFigures access;

    bool failed() const { return errorCode > 0; }
    // "Tilfeldig tilgang": the operations counted, reads and writes, and
    // all of them per second of the span counted.
    int64_t accessOps() const { return latency[LatencyKind::Read].count + latency[LatencyKind::Write].count; }
    double accessIops() const
    {
        return totalSeconds > 0 ? static_cast<double>(accessOps()) / totalSeconds : 0.0;
    }
    // A run that measured something or failed is kept in the history; one
    // stopped with "Avbryt" has neither.
    bool worthKeeping() const { return completed || failed(); }
};
