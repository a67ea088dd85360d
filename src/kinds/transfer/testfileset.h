// SPDX-License-Identifier: MIT
#pragma once
// The numbered test files FIL1 … FIL1024 in the test target, held open
// between the steps of a run. Every operation records its DOS result code
// in EngineState::IoStatus instead of failing.
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/blockcheck.h"
#include "engine/enginestate.h"
#include "engine/latencyhistogram.h"
#include "engine/runhost.h"
#include "platform/recordfile.h"

// Test files that an earlier run left in a target (it was killed before it
// could delete them): regular files named exactly FIL1 … FIL1024, with no
// second name, owned by this user, numbered above the files the coming run
// makes anyway (those it empties and deletes itself).
struct Leftovers {
    std::vector<std::string> names;  // the file names in the target, as bytes
    int64_t bytes = 0;
    int count() const { return static_cast<int>(names.size()); }
};
// Looks for leftovers in `target` (a link given as the target is followed;
// nothing inside it is). None when the folder cannot be read.
Leftovers findLeftovers(const QString& target, int32_t filesOfRun);
// Deletes the leftovers found, each only when it is still such a file (a
// link or another's file put there meanwhile stays). Returns those that went.
Leftovers removeLeftovers(const QString& target, const Leftovers& found);
// "12 testfiler (90 MB)": the count and the size, whole MB rounded up.
QString leftoversText(const Leftovers& found);

class TestFileSet {
public:
    static constexpr int kSlots = 1024;
    static constexpr int kBufferBytes = 65536;

    // Of the host it asks only visBytes() and calls only showByteCount().
    TestFileSet(EngineState& state, RunHost& host);
    // A file set that shows no bytes (a stream's own).
    explicit TestFileSet(EngineState& state);

    // "<TestTarget>/FIL<n>", formed anew from the target as it stands.
    QString TestFileName(int n) const;

    void CreateTestFile(int n);
    void OpenTestFile(int n);
    void WriteTestFile(int n);
    void ReadTestFile(int n);
    void CloseTestFile(int n);
    // IoStatus untouched; the result is not looked at. Only the file slot n
    // made (or, when it made none, a test file of ours) is removed.
    void DeleteTestFile(int n);

    // Forgets which files the slots made, at the start of a run: a file of
    // ours that an earlier run left is taken again, anything else is not.
    void forgetFiles();
    // Where each block written or read puts the steady clock (coarse) as it
    // ends, for those who watch for a target that stops answering; by
    // default the state's stepEndedAt. nullptr puts it nowhere.
    void reportAnswersTo(std::atomic<double>* answered) { answered_ = answered; }
    // The longest wait for one block of the last write or read of all
    // blocks (from the previous answer on), then 0 until the next.
    double takeLongestWait()
    {
        const double w = longestWait_;
        longestWait_ = 0;
        return w;
    }

    bool isOpen(int n) const { return slot(n).isOpen(); }
    // True when the last create or open of file n went past the page cache.
    bool goesDirect(int n) const { return slot(n).direct(); }

    // Readies the data the next run writes: zero bytes, or, with random
    // data chosen, a pool of pseudo-random bytes filled once here, outside
    // the timed span. Consecutive blocks are taken from moving places in
    // the pool, so that no two blocks in a row and no two files are alike
    // and neither compression nor deduplication finds anything to save.
    void prepareData(bool random);
    // The same for a stream's own set: its blocks come from `main`'s pool
    // (made by its prepareData), from `start` on, so that the streams keep
    // one pool between them and still write blocks unlike each other's.
    // `main` must keep its pool until this set's run is over.
    void shareData(const TestFileSet& main, std::size_t start);
    // "Kontroller data" for the next run: with `verify`, every block written
    // carries a header of the run (a new random identity), the file, the
    // block and the round, and every block read back is checked against it.
    // Without it nothing of this is touched. Called on the run's thread
    // before the steps.
    void prepareCheck(bool verify);
    // The round the next writes and reads belong to (from 1).
    void setRound(int32_t round) { round_ = static_cast<uint32_t>(round); }
    // The checks of the run so far.
    const BlockTally& blockTally() const { return tally_; }
    // How often the random pool has been filled (once per run with random data).
    int randomFills() const { return randomFills_; }
    // With histograms given, each block write and read of the following
    // transfers is timed into them on its own; nullptr times nothing.
    void timeBlocks(LatencyHistogram* writes, LatencyHistogram* reads)
    {
        writeTimes_ = writes;
        readTimes_ = reads;
    }
    // Closes every slot (program start, and a fresh engine state).
    void closeAll();

private:
    // Keeps what failed beside IoStatus: the operation on file n and its
    // errno (or the reason, for a refusal of ours); cleared when IoStatus is 0.
    void noteResult(platform::IoOp op, int n, int err, const QString& reason = {});
    platform::RecordFile& slot(int n) { return slots_[static_cast<std::size_t>(n - 1)]; }
    const platform::RecordFile& slot(int n) const { return slots_[static_cast<std::size_t>(n - 1)]; }
    std::string nativeName(int n) const;
    // Whether this run's files go past the page cache: asked for, and
    // whole pages.
    bool directFits() const;
    // The record size the configuration asks for, kept inside the buffer.
    std::size_t recordBytes() const;
    template <bool Writing>
    void transferAll(int n);

    // Where the next block written comes from.
    const unsigned char* nextWriteBlock(std::size_t bytes);
    // Verified: block `b` of file `n`, the next data block with its header.
    const unsigned char* stampedBlock(int n, int32_t b, std::size_t bytes);
    // Verified: reads block `b` of file `n` and checks it.
    int readChecked(platform::RecordFile& f, int n, int32_t b, std::size_t bytes);

    EngineState& st_;
    RunHost* host_;  // null: no byte counts shown
    std::array<platform::RecordFile, kSlots> slots_;
    std::atomic<double>* answered_;
    double longestWait_ = 0;
    // Page-aligned, so that reads past the page cache can land in it.
    struct alignas(4096) Buffer { unsigned char bytes[kBufferBytes]; };
    std::unique_ptr<Buffer> BlockBuffer;  // all zero bytes; nothing checks what a read brings
    std::vector<unsigned char> randomPool_;  // empty unless the run writes random data
    const std::vector<unsigned char>* pool_ = &randomPool_;  // this set's, or the main set's
    std::unique_ptr<Buffer> alignedBlock_;   // a pool block copied to a page, for O_DIRECT
    bool alignWrites_ = false;
    std::size_t poolOffset_ = 0;
    bool random_ = false;
    int randomFills_ = 0;
    // "Kontroller data": the block being written (data and header) and the
    // block read back, both made at the first verified run and kept.
    bool verify_ = false;
    uint32_t round_ = 0;
    std::unique_ptr<Buffer> stampBuffer_;
    std::unique_ptr<Buffer> checkBuffer_;
    std::size_t zeroHashBytes_ = 0;  // block size whose hash of zero data is kept
    uint64_t zeroHash_ = 0;
    BlockTally tally_;
    LatencyHistogram* writeTimes_ = nullptr;
    LatencyHistogram* readTimes_ = nullptr;
};
