// SPDX-License-Identifier: MIT
#pragma once
// Why the figures of a run may describe something other than the storage:
// a read-back small enough to come from memory, zeros written to a file
// system that compresses or deduplicates them, a cache that cannot be
// dropped, file operations that take most of the time. Each condition is a plain function of the mount and the run, so
// that the "Detaljer" tab and its tests ask the same questions.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/resultrecord.h"
#include "platform/mounts.h"

// True for file systems that store runs of zeros in less than their size:
// btrfs mounted with compress or compress-force, and zfs (compression and
// deduplication are properties of the dataset there, not mount options).
bool compressesData(const platform::MountEntry& mount);
// True for file systems whose files live only in memory: dropping the page
// cache drops nothing there, so reads always come from memory.
bool keepsFilesInMemory(const QString& fsType);

struct DiagnosisInput {
    platform::MountEntry mount;   // where the test files were
    ResultRecord run;             // the last run
    int64_t bytesPerRound = 0;    // what one round writes and reads back
    uint64_t availableMemory = 0; // free memory the system can cache in
};

// The warnings for the last run, in the order the tab shows them; none for
// a run that did not complete.
QStringList runWarnings(const DiagnosisInput& in);
// The same for a run's result, on its own mount, with the memory free now.
QStringList runWarnings(const ResultRecord& run);
// What the "Detaljer" tab says under the figures: the warnings, and for a
// run on a share what the share is and what its link allows.
QStringList runNotes(const DiagnosisInput& in);
QStringList runNotes(const ResultRecord& run);
