// SPDX-License-Identifier: MIT
#pragma once
// "Kontroller data": every block a verified run writes begins with a header
// that says who wrote it (the run, the stream, the file, the block, the
// round) and holds a checksum of the whole block; the rest of the block is
// the run's data. On read-back every block is checked against the place it
// was read from. The checksum is XXH3 (libxxhash).
//
// The header, 32 bytes in the machine's byte order:
//   0  checksum  u64   XXH3 of bytes 8 … 31, seeded with XXH3 of the data
//   8  run       u64   a random number drawn at the start of the run
//   16 stream    u32   0: a run has one stream
//   20 file      u32   n of FILn
//   24 block     u32   from 0 within the file
//   28 round     u32   from 1
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kBlockHeaderBytes = 32;
// The DOS code a run that read back wrong data fails with: 23, "CRC FEIL",
// a data error found by its check.
constexpr int kDataMismatchCode = 23;

// Where a block belongs.
struct BlockPlace {
    uint32_t stream = 0;
    uint32_t file = 0;
    uint32_t block = 0;
    uint32_t round = 0;
    bool operator==(const BlockPlace&) const = default;
};

// What was wrong with a block read back, in the order it is checked.
enum class BlockFault {
    None,
    Content,  // the checksum does not hold: the bytes are not the ones written
    Run,      // intact, but written by another run
    Place,    // intact and of this run, but from another file, block or round
};

struct BlockHeader {
    uint64_t checksum = 0;
    uint64_t run = 0;
    BlockPlace place;
};

// XXH3 of the block's data, the bytes after the header.
uint64_t blockDataHash(const unsigned char* block, std::size_t size);
// Writes the header into `block` (`size` bytes, at least the header),
// given the hash of its data.
void stampBlock(unsigned char* block, uint64_t run, const BlockPlace& place, uint64_t dataHash);
// The header as it stands in `block`.
BlockHeader readBlockHeader(const unsigned char* block);
// What is wrong with `block` read back from `place` of run `run`.
BlockFault checkBlock(const unsigned char* block, std::size_t size, uint64_t run, const BlockPlace& place);

// The checks of one run: how many blocks were checked, how many were bad,
// and the first few bad ones. Nothing is allocated per block.
class BlockTally {
public:
    static constexpr int kKept = 3;

    void reset(uint64_t run);
    uint64_t run() const { return run_; }
    // Checks one block read back; `byte` is its offset in the file.
    void check(const unsigned char* block, std::size_t size, const BlockPlace& place, int64_t byte);

    int64_t checked() const { return checked_; }
    int64_t bad() const { return bad_; }
    // "Feil i data: fil 3, blokk 17 (byte 69632): …" naming the first bad
    // block, what was wrong with it, the count and the first places; empty
    // when no block was bad.
    QString faultText() const;

    struct Bad {
        BlockPlace place;
        int64_t byte = 0;
        BlockFault fault = BlockFault::None;
        BlockHeader found;
    };
    // The first min(bad(), kKept) bad blocks.
    const Bad& badBlock(int i) const { return first_[static_cast<std::size_t>(i)]; }

private:
    uint64_t run_ = 0;
    int64_t checked_ = 0;
    int64_t bad_ = 0;
    std::array<Bad, kKept> first_{};
};

// The message for a block size too small to carry the header.
QString blockTooSmallText(int32_t blockBytes);
