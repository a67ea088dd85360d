// SPDX-License-Identifier: MIT
#pragma once
// What a block transfer run measures beside its one rate: the time spent in
// block writes, in block reads and in file operations, and the options the
// run was made with. Filled by TransferRun, shown on the "Detaljer" tab,
// kept in the results history and printed by the command-line runner.
// EngineState holds the options of the next run and the detail of the last.
#include <cstdint>

#include "platform/mounts.h"

// Options that make the figures describe the storage rather than caches
// and compression. Both off, a run makes the same system calls as always.
struct RunOptions {
    // "Tilfeldige testdata (kan ikke komprimeres)": the block buffer holds
    // pseudo-random bytes, filled once before the run is timed.
    bool randomData = false;
    // "Les uten hurtigbuffer": every file is flushed to the storage before
    // it is closed and its cached pages are dropped before it is read back.
    bool uncached = false;
};

struct RunDetail {
    bool completed = false;   // false until a run ran to its end
    bool readBack = false;    // "Les filer tilbake" was on
    RunOptions options;
    int64_t bytesWritten = 0; // bytes handed to write() and read back, as
    int64_t bytesRead = 0;    //   the configuration asks for them
    double writeSeconds = 0;  // in block writes (and, uncached, the flush)
    double readSeconds = 0;   // in block reads
    double fileOpSeconds = 0; // creates, opens, closes and deletes
    double totalSeconds = 0;  // the whole run, as its KB/s figure uses it
    // Uncached: whether the reads went past the page cache with O_DIRECT,
    // or only had the pages dropped beforehand.
    bool directRead = false;
    // The mount the target is on, looked up once the steps are over, on the
    // thread that made them: a share that stalls then holds up that thread,
    // not the window.
    platform::MountEntry mount;
};

// Megabytes (10^6 bytes) and megabits per second; 0 without time.
inline double megabytesPerSecond(int64_t bytes, double seconds)
{
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
}
inline double megabitsPerSecond(int64_t bytes, double seconds)
{
    return 8.0 * megabytesPerSecond(bytes, seconds);
}
