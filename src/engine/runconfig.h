// SPDX-License-Identifier: MIT
#pragma once
// What a block transfer run is asked to do: the four numbers of the manual
// fields and the options that keep caches and compression out of its figures.
#include <cstdint>

// The most files of a run (its file slots) and the largest block (the
// block buffer).
constexpr int32_t kMaxFiles = 1024;
constexpr int32_t kMaxBlockBytes = 65536;

struct TestConfig {
    int32_t FileCount = 32;      // at most 1024, the number of file slots
    int32_t BlocksPerFile = 512;
    int32_t BlockBytes = 1024;   // 1 to 65536, the size of the block buffer
    int32_t RepeatCount = 16;
};

// Options that make the figures describe the storage rather than caches
// and compression, the check of the data read back, and the timing of each
// block. All off, a run makes the same system calls as always.
struct RunOptions {
    // "Tilfeldige testdata (kan ikke komprimeres)": the block buffer holds
    // pseudo-random bytes, filled once before the run is timed.
    bool randomData = false;
    // "Les uten hurtigbuffer": every file is flushed to the storage before
    // it is closed and its cached pages are dropped before it is read back,
    // at every block size; reads then get the read-ahead any program gets.
    bool uncached = false;
    // "Kontroller data": every block carries a header naming the run and
    // its place and a checksum, and every block read back is checked
    // (engine/blockcheck.h). Off, the blocks are written as without it.
    bool verify = false;
    // "Mål ventetid per blokk": every block write and read is timed on its
    // own, besides the file operations, which are always timed.
    bool blockLatency = false;
    // "Direkte I/O (O_DIRECT)": files are written and read past the page
    // cache where the block size is whole pages and the file system lets
    // it; elsewhere as without it (the record says which).
    bool direct = false;
    // "Parallelle strømmer": the files are dealt to this many streams, each
    // a thread of its own, which go through each phase of a round together
    // (1 to kMaxStreams). 1 makes the run as without it.
    int32_t streams = 1;
};

constexpr int32_t kMaxStreams = 64;
