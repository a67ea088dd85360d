// SPDX-License-Identifier: MIT
#include "engine/blockcheck.h"

#include <algorithm>
#include <cstring>
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's own choice of AVX2 or AVX-512 where the processor has them:
// several times SSE2's speed, which is all a build for any x86-64 may use.
#include <xxh_x86dispatch.h>
#endif

namespace {

// The checksum fills the header's first eight bytes; headerHash covers the rest of the header.
constexpr std::size_t kChecksumBytes = 8;

uint64_t headerHash(const unsigned char* block, uint64_t dataHash)
{
    // Seeding with the data hash ties the checksum to the data as well, so a change to any header
    // field or to any data byte breaks it.
    return XXH3_64bits_withSeed(block + kChecksumBytes, kBlockHeaderBytes - kChecksumBytes, dataHash);
}

QString placeText(const BlockPlace& p, int64_t byte)
{
    return QStringLiteral("fil %1, blokk %2 (byte %3)").arg(p.file).arg(p.block).arg(byte);
}

QString faultWord(BlockFault f)
{
    switch (f) {
    case BlockFault::Content:
        return QStringLiteral("innhold");
    case BlockFault::Run:
        return QStringLiteral("kjøring");
    case BlockFault::Place:
        return QStringLiteral("plass");
    case BlockFault::None:
        break;
    }
    return {};
}

QString faultDetail(const BlockTally::Bad& b)
{
    switch (b.fault) {
    case BlockFault::Content:
        return QStringLiteral("innholdet stemmer ikke med kontrollsummen");
    case BlockFault::Run:
        return QStringLiteral("blokken er skrevet av en annen kjøring");
    case BlockFault::Place: {
        const BlockPlace& f = b.found.place;
        QString where = QStringLiteral("fil %1, blokk %2 i runde %3").arg(f.file).arg(f.block).arg(f.round);
        // The stream is named only when it differs from the expected one.
        if (f.stream != b.place.stream)
            where = QStringLiteral("strøm %1, ").arg(f.stream) + where;
        return QStringLiteral("blokken ble skrevet som ") + where;
    }
    case BlockFault::None:
        break;
    }
    return {};
}

}  // namespace

uint64_t blockDataHash(const unsigned char* block, std::size_t size)
{
    // `size` must be at least kBlockHeaderBytes; blockTooSmallText is the message for block sizes
    // below that.
    return XXH3_64bits(block + kBlockHeaderBytes, size - kBlockHeaderBytes);
}

void stampBlock(unsigned char* block, uint64_t run, const BlockPlace& place, uint64_t dataHash)
{
    // memcpy stores the fields in the machine's byte order, with no alignment needed.
    const uint32_t where[4] = {place.stream, place.file, place.block, place.round};
    std::memcpy(block + 8, &run, sizeof run);
    std::memcpy(block + 16, where, sizeof where);
    // The run and the place must be written before hashing, because the checksum covers bytes 8 to
    // 31. The checksum itself is written last, into bytes 0 to 7.
    const uint64_t sum = headerHash(block, dataHash);
    std::memcpy(block, &sum, sizeof sum);
}

BlockHeader readBlockHeader(const unsigned char* block)
{
    BlockHeader h;
    uint32_t where[4];
    std::memcpy(&h.checksum, block, sizeof h.checksum);
    std::memcpy(&h.run, block + 8, sizeof h.run);
    std::memcpy(where, block + 16, sizeof where);
    h.place = {where[0], where[1], where[2], where[3]};
    return h;
}

BlockFault checkBlock(const unsigned char* block, std::size_t size, uint64_t run, const BlockPlace& place)
{
    const BlockHeader h = readBlockHeader(block);
    // Content is checked first: when the checksum fails, the run and place fields cannot be relied
    // on. So a damaged block from another run reports Content, not Run.
    if (h.checksum != headerHash(block, blockDataHash(block, size)))
        return BlockFault::Content;
    if (h.run != run)
        return BlockFault::Run;
    if (!(h.place == place))
        return BlockFault::Place;
    return BlockFault::None;
}

void BlockTally::reset(uint64_t run)
{
    *this = BlockTally{};
    run_ = run;
}

void BlockTally::check(const unsigned char* block, std::size_t size, const BlockPlace& place, int64_t byte)
{
    ++checked_;
    const BlockFault fault = checkBlock(block, size, run_, place);
    if (fault == BlockFault::None)
        return;
    // Only the first kKept faults are kept, each with the header found in the block; bad_ goes on
    // counting past them.
    if (bad_ < kKept)
        first_[static_cast<std::size_t>(bad_)] = {place, byte, fault, readBlockHeader(block)};
    ++bad_;
}

QString BlockTally::faultText() const
{
    if (bad_ == 0)
        return {};
    const Bad& first = first_[0];
    QString text = QStringLiteral("Feil i data: ") + placeText(first.place, first.byte) + QStringLiteral(": ")
                   + faultDetail(first) + QStringLiteral(". ");
    text += QStringLiteral("%1 av %2 kontrollerte blokker hadde feil").arg(bad_).arg(checked_);
    // With one bad block the text ends after the count. Otherwise up to kKept entries are listed;
    // for 5 bad blocks of 400, three entries follow, such as "fil 2, blokk 9 (byte 36864,
    // innhold)".
    if (bad_ == 1) {
        text += u'.';
    } else {
        const int shown = static_cast<int>(std::min<int64_t>(bad_, kKept));
        text += QStringLiteral(", de første: ");
        for (int i = 0; i < shown; ++i) {
            const Bad& b = first_[static_cast<std::size_t>(i)];
            if (i > 0)
                text += QStringLiteral("; ");
            text += QStringLiteral("fil %1, blokk %2 (byte %3, %4)")
                        .arg(b.place.file)
                        .arg(b.place.block)
                        .arg(b.byte)
                        .arg(faultWord(b.fault));
        }
        text += u'.';
    }
    return text;
}

QString blockTooSmallText(int32_t blockBytes)
{
    return QStringLiteral("Blokkstørrelsen %1 byte er for liten for «Kontroller data»: hver blokk må ha plass til "
                          "kontrollfeltet, så den minste blokkstørrelsen er %2 byte.")
        .arg(blockBytes)
        .arg(kBlockHeaderBytes);
}
