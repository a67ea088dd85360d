// SPDX-License-Identifier: MIT
#pragma once
// "Tilfeldig tilgang": blocks read and written at places across test files
// with several operations in flight, for a fixed time or a fixed count of
// operations. One test file per thread (FIL1 … FILn in the target, as the
// block transfer run names its files) is laid out in full before the timed
// part and removed afterwards, also after an error or "Avbryt".
//
// Each thread keeps its queue full through an io_uring ring of the queue
// depth; where no ring can be set up (an old kernel, a sandbox that forbids
// it), the same depth comes from as many threads per file, each making one
// pread or pwrite at a time. Every operation is timed on its own into a
// histogram per thread and direction, merged when the run is over.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>

#include "engine/figures.h"
#include "engine/latencyhistogram.h"
#include "engine/resultrecord.h"

// What a run of random (or sequential) access is asked to do.
struct AccessOptions {
    static constexpr int kMaxThreads = AccessFigures::kMaxThreads;
    static constexpr int kMaxQueueDepth = AccessFigures::kMaxQueueDepth;
    // The threads of the threaded form in all: past this, fewer per file
    // than the queue depth (at least one).
    static constexpr int kMaxSyncThreads = AccessFigures::kMaxSyncThreads;

    int64_t fileBytes = int64_t{1} << 30;  // of each test file; whole blocks are used
    int32_t blockBytes = 4096;
    int32_t readPercent = 100;             // the share of reads; 0 writes only
    int32_t threads = 1;                   // 1 to kMaxThreads, one test file each
    int32_t queueDepth = 1;                // 1 to kMaxQueueDepth per thread
    double durationSeconds = 10;           // with ops 0: the time counted, after the ramp
    int64_t ops = 0;                       // above 0: this many operations in all, no ramp
    uint64_t seed = 1;                     // the offsets and the read/write mix
    bool direct = false;                   // O_DIRECT where the file system lets it
    bool sequential = false;               // block after block instead of random places

    // The uncounted start of a timed run: a fifth of it, at most a second.
    double rampSeconds() const;
    int64_t blocksPerFile() const { return blockBytes > 0 ? fileBytes / blockBytes : 0; }
    // The threads per file of the threaded form: the queue depth, fewer
    // where that would pass kMaxSyncThreads in all.
    int syncThreadsPerFile() const;
};

// The offsets one file's operations go to: block numbers below `blocks`,
// each block once in every pass of `blocks` draws, in an order fixed by the
// seed (a bijection on the next power of two, places past the file
// skipped). The n-th draw is a pure function of n, so threads sharing a
// file can take draws by a shared counter.
class OffsetSequence {
public:
    OffsetSequence(int64_t blocks, uint64_t seed, bool sequential = false);
    // The block of draw `n` (0, 1, 2 …).
    int64_t block(uint64_t n) const;
    // Whether draw `n` reads (true) or writes, with `readPercent` reads.
    bool reads(uint64_t n, int32_t readPercent) const;
    int64_t blocks() const { return blocks_; }

private:
    uint64_t permute(uint64_t x, uint64_t pass) const;
    int64_t blocks_;
    uint64_t seed_;
    bool sequential_;
    int bits_ = 0;
    uint64_t mask_ = 0;
};

// How the operations were made.
enum class AccessEngine { Ring, Threads };
// "io_uring" or "threads", as the JSON and the tab name them.
const char* accessEngineKey(AccessEngine engine);

// A queue of operations in flight on one thread: io_uring's, or a test's.
struct RingOp {
    int fd = -1;
    void* buf = nullptr;
    uint32_t bytes = 0;
    int64_t offset = 0;
    bool write = false;
    uint64_t tag = 0;  // given back with the completion
};
struct RingDone {
    uint64_t tag = 0;
    int result = 0;  // bytes moved, or a negative errno
};
class OpRing {
public:
    virtual ~OpRing() = default;
    // Called once, on the thread that then uses the ring, before anything
    // is prepared: 0, or a negative errno.
    virtual int start() { return 0; }
    // Queues one operation; it goes out with the next submit(). At most
    // the ring's depth are prepared or in flight at once.
    virtual void prepare(const RingOp& op) = 0;
    // Sends what was prepared: 0, or a negative errno.
    virtual int submit() = 0;
    // Waits for at least one completion and gives up to `max` of them:
    // their number, or a negative errno.
    virtual int reap(RingDone* out, int max) = 0;
};

// The system calls of the access run. The system's are installed unless a
// test puts its own in place. Opening, closing and removing the files go
// through platform::fileOps().
class AccessIo {
public:
    virtual ~AccessIo() = default;
    // A ring of `depth` entries, or nullptr with `error` set to the errno
    // that kept it from being set up.
    virtual std::unique_ptr<OpRing> makeRing(unsigned depth, int& error) const;
    virtual ssize_t pread(int fd, void* buf, size_t n, off_t offset) const;
    virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) const;
};
const AccessIo& accessIo();
// Installs an I/O layer (nullptr goes back to the system's); the caller
// keeps it alive while it is in use.
void setAccessIo(const AccessIo* io);

// What an access run asks of the one it runs for.
struct AccessHooks {
    // Set from any thread to stop the run (EngineState::AbortRequested).
    const std::atomic<bool>* abort = nullptr;
    // Looked at every few milliseconds while the run goes on (a signal
    // caught); true stops it as the abort flag does.
    std::function<bool()> stopRequested;
    // Told, from the run's calling thread, what it does now ("Lager
    // testfilene …", "Måler …"); may be empty.
    std::function<void(const QString& text)> status;
    // Told every few milliseconds while the operations run, from the run's
    // calling thread: the bytes of the operations begun so far, the
    // seconds since the first, and the part of the run done (0 to 1: of
    // its time, or of its fixed count). May be empty.
    std::function<void(int64_t bytes, double seconds, double fraction)> progress;
};

// Runs the access test on the folder `target`: lays out the files, makes
// the operations, removes the files. Blocks the calling thread until the
// run is over; the operations run on threads of their own. The result is
// the run's record as the results history, its exports, the tab and the
// runner's text and JSON take it (through the field table): `pattern`,
// the settings and figures in `access`, the rates, the byte counts and
// the read and write latency, `totalSeconds` the span counted. The start,
// the target and its file system are the caller's to fill in.
ResultRecord runAccess(const QString& target, const AccessOptions& options, const AccessHooks& hooks = {});

// The name of thread t's test file in `target` (t from 0): "<target>/FIL<t+1>".
QString accessFileName(const QString& target, int thread);

// The notes that go with the figures: the page cache that serves repeated
// blocks without O_DIRECT, why there was no O_DIRECT or no ring.
QStringList accessNotes(const ResultRecord& record);

// The figures of a run, caption and text, top to bottom, in `locale`: the
// field table's figures of "Tilfeldig tilgang" that have something to say
// of it, the runner's lines and the tab's labels.
QList<std::pair<QString, QString>> accessFigures(const ResultRecord& record, const QLocale& locale);
