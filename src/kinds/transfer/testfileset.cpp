// SPDX-License-Identifier: MIT
#include "kinds/transfer/testfileset.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <random>

#include "engine/errortexts.h"
#include "platform/clock.h"
#include "platform/pathbytes.h"

namespace {
// Random data: a few MiB, an odd size so that the blocks' places in the
// pool shift from one pass to the next.
constexpr std::size_t kPoolBytes = (4u << 20) + 4093;
// Transfers past the page cache need whole pages of the block size, from
// page-aligned buffers.
constexpr int kDirectAlign = 4096;

// xoshiro256**: fast, and plenty random for data no compressor may shrink.
class Xoshiro {
public:
    explicit Xoshiro(uint64_t start)
    {
        for (uint64_t& w : s_) {  // splitmix64 spreads the start value over the state
            start += 0x9e3779b97f4a7c15ULL;
            uint64_t z = start;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            w = z ^ (z >> 31);
        }
    }
    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};
}  // namespace

namespace {

// n of "FIL<n>", 1 … kSlots in decimal without a leading zero; 0 otherwise.
int testFileNumber(const char* name)
{
    if (std::strncmp(name, "FIL", 3) != 0 || name[3] < '1' || name[3] > '9')
        return 0;
    int n = 0;
    for (const char* p = name + 3; *p; ++p) {
        if (*p < '0' || *p > '9' || p - name > 7)
            return 0;
        n = n * 10 + (*p - '0');
    }
    return n <= TestFileSet::kSlots ? n : 0;
}

bool isOurs(const struct stat& st) { return platform::notOurs(st) == platform::Refusal::None; }

}  // namespace

namespace {

int openTarget(const QString& target)
{
    const QByteArray path = target.isEmpty() ? QByteArray("/") : platform::pathBytes(target);
    int fd;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

Leftovers findLeftovers(const QString& target, int32_t filesOfRun)
{
    Leftovers found;
    const int fd = openTarget(target);
    if (fd < 0)
        return found;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return found;
    }
    while (const dirent* e = ::readdir(dir)) {
        const int n = testFileNumber(e->d_name);
        if (n == 0 || n <= filesOfRun)
            continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !isOurs(st))
            continue;
        found.names.emplace_back(e->d_name);
        found.bytes += st.st_size;
    }
    ::closedir(dir);
    return found;
}

Leftovers removeLeftovers(const QString& target, const Leftovers& found)
{
    Leftovers removed;
    const int fd = openTarget(target);
    if (fd < 0)
        return removed;
    for (const std::string& name : found.names) {
        struct stat st {};
        if (testFileNumber(name.c_str()) == 0 || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !isOurs(st))
            continue;
        if (::unlinkat(fd, name.c_str(), 0) == 0) {
            removed.names.push_back(name);
            removed.bytes += st.st_size;
        }
    }
    ::close(fd);
    return removed;
}

QString leftoversText(const Leftovers& found)
{
    constexpr int64_t kMB = 1024 * 1024;
    return QStringLiteral("%1 testfiler (%2 MB)").arg(found.count()).arg((found.bytes + kMB - 1) / kMB);
}

TestFileSet::TestFileSet(EngineState& state, RunHost& host) : TestFileSet(state) { host_ = &host; }

TestFileSet::TestFileSet(EngineState& state)
    : st_(state), host_(nullptr), answered_(&state.stepEndedAt), BlockBuffer(std::make_unique<Buffer>())
{
    std::fill(std::begin(BlockBuffer->bytes), std::end(BlockBuffer->bytes), 0);
}

QString TestFileSet::TestFileName(int n) const
{
    return st_.TestTarget + QStringLiteral("/FIL") + QString::number(n);
}

std::string TestFileSet::nativeName(int n) const
{
    return platform::nativePath(TestFileName(n));
}

std::size_t TestFileSet::recordBytes() const
{
    // The run brings the block size into 1 … 65536 before any transfer; this
    // guard keeps the buffer safe for any other caller.
    return static_cast<std::size_t>(std::clamp(st_.config.BlockBytes, 1, kBufferBytes));
}

bool TestFileSet::directFits() const
{
    // The run's own copy of its options: a box ticked meanwhile is for the
    // next run.
    return st_.lastRun.options.direct && recordBytes() % kDirectAlign == 0;
}

void TestFileSet::noteResult(platform::IoOp op, int n, int err, const QString& reason)
{
    using platform::IoOp;
    if (st_.IoStatus == 0) {
        if (st_.ioFailure.any())
            st_.ioFailure = {};
        return;
    }
    if (st_.IoStatus == platform::kFileNotOpen && err == 0 && reason.isEmpty()) {
        // Its create or open failed before: why, where the slot knows it.
        QString why = QStringLiteral("filen er ikke åpen");
        if (const QString& refused = slot(n).lastReason(); !refused.isEmpty())
            why += QStringLiteral(" (") + refused + u')';
        else if (const int opened = slot(n).lastErrno(); opened != 0)
            why += QStringLiteral(" (") + IoReasonText(opened) + u')';
        st_.ioFailure = {op, TestFileName(n), 0, why};
        return;
    }
    // A file that can't be made or found for want of its folder: the folder
    // is what the user has to fix.
    if ((op == IoOp::Create || op == IoOp::Open) && (err == ENOENT || err == ENOTDIR)) {
        platform::IoFailure folder = platform::folderFailure(st_.TestTarget);
        if (folder.any()) {
            st_.ioFailure = std::move(folder);
            return;
        }
    }
    st_.ioFailure = {op, TestFileName(n), err, reason};
}

void TestFileSet::forgetFiles()
{
    for (platform::RecordFile& f : slots_)
        f.forget();
}

void TestFileSet::CreateTestFile(int n)
{
    st_.IoStatus = slot(n).create(nativeName(n), recordBytes(), directFits());
    noteResult(platform::IoOp::Create, n, slot(n).lastErrno(), slot(n).lastReason());
}

void TestFileSet::OpenTestFile(int n)
{
    st_.IoStatus = slot(n).open(nativeName(n), recordBytes(), directFits());
    noteResult(platform::IoOp::Open, n, slot(n).lastErrno(), slot(n).lastReason());
    // The file was flushed before it was closed, so its pages are clean
    // and the system can let go of them.
    if (st_.lastRun.options.uncached && st_.IoStatus == 0)
        (void)slot(n).dropCache();  // a file system that keeps its pages still reads correctly
}

void TestFileSet::prepareData(bool random)
{
    pool_ = &randomPool_;
    random_ = random;
    poolOffset_ = 0;
    alignWrites_ = random && directFits();
    if (!random)
        return;
    if (alignWrites_ && !alignedBlock_)
        alignedBlock_ = std::make_unique<Buffer>();
    randomPool_.resize(kPoolBytes);
    std::random_device entropy;
    Xoshiro gen((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
    std::size_t i = 0;
    for (; i + 8 <= randomPool_.size(); i += 8) {
        const uint64_t v = gen.next();
        std::memcpy(randomPool_.data() + i, &v, 8);
    }
    const uint64_t tail = gen.next();
    std::memcpy(randomPool_.data() + i, &tail, randomPool_.size() - i);
    ++randomFills_;
}

void TestFileSet::shareData(const TestFileSet& main, std::size_t start)
{
    random_ = main.random_;
    alignWrites_ = main.alignWrites_;
    pool_ = &main.randomPool_;
    poolOffset_ = random_ ? start % pool_->size() : 0;
    if (alignWrites_ && !alignedBlock_)
        alignedBlock_ = std::make_unique<Buffer>();
}

const unsigned char* TestFileSet::nextWriteBlock(std::size_t bytes)
{
    if (!random_)
        return BlockBuffer->bytes;
    const std::vector<unsigned char>& pool = *pool_;
    if (poolOffset_ + bytes > pool.size())
        poolOffset_ = (poolOffset_ + bytes) % (pool.size() - bytes + 1);
    const unsigned char* block = pool.data() + poolOffset_;
    poolOffset_ += bytes;
    // Past the page cache a block must start on a page.
    if (alignWrites_ && reinterpret_cast<std::uintptr_t>(block) % kDirectAlign != 0) {
        std::memcpy(alignedBlock_->bytes, block, bytes);
        return alignedBlock_->bytes;
    }
    return block;
}

void TestFileSet::prepareCheck(bool verify)
{
    verify_ = verify;
    round_ = 0;
    if (!verify)
        return;
    if (!stampBuffer_) {
        stampBuffer_ = std::make_unique<Buffer>();
        checkBuffer_ = std::make_unique<Buffer>();
    }
    // The data after the header of a block of zeros stays zero throughout.
    std::fill(std::begin(stampBuffer_->bytes), std::end(stampBuffer_->bytes), 0);
    zeroHashBytes_ = 0;
    std::random_device entropy;
    tally_.reset((static_cast<uint64_t>(entropy()) << 32) ^ entropy());
}

const unsigned char* TestFileSet::stampedBlock(int n, int32_t b, std::size_t bytes)
{
    if (bytes < kBlockHeaderBytes)  // refused before the run starts; never stamped past the block
        return nextWriteBlock(bytes);
    unsigned char* block = stampBuffer_->bytes;
    uint64_t dataHash;
    if (random_) {
        const unsigned char* data = nextWriteBlock(bytes);
        std::memcpy(block + kBlockHeaderBytes, data + kBlockHeaderBytes, bytes - kBlockHeaderBytes);
        dataHash = blockDataHash(block, bytes);
    } else {
        if (zeroHashBytes_ != bytes) {
            zeroHash_ = blockDataHash(block, bytes);
            zeroHashBytes_ = bytes;
        }
        dataHash = zeroHash_;
    }
    stampBlock(block, tally_.run(), {0, static_cast<uint32_t>(n), static_cast<uint32_t>(b), round_}, dataHash);
    return block;
}

int TestFileSet::readChecked(platform::RecordFile& f, int n, int32_t b, std::size_t bytes)
{
    unsigned char* block = checkBuffer_->bytes;
    // A read that brings nothing must not leave the last block's header.
    std::memset(block, 0, kBlockHeaderBytes);
    const int rc = f.readRecord(block);
    if (rc == 0 && bytes >= kBlockHeaderBytes)
        tally_.check(block, bytes, {0, static_cast<uint32_t>(n), static_cast<uint32_t>(b), round_},
                     static_cast<int64_t>(b) * static_cast<int64_t>(bytes));
    return rc;
}

template <bool Writing>
void TestFileSet::transferAll(int n)
{
    platform::RecordFile& f = slot(n);
    const int32_t blocks = st_.config.BlocksPerFile;
    const int64_t step = static_cast<int64_t>(f.isOpen() ? f.recordSize() : recordBytes());
    int failed = 0;
    int failedErrno = 0;  // errno of the block that failed last
    LatencyHistogram* const times = Writing ? writeTimes_ : readTimes_;
    const platform::Clock& clk = platform::clock();
    // What the blocks need, copied out of this set and the file before the
    // loop: between two blocks' system calls the plain loop reads only its
    // own stack and the host's flag.
    const platform::RecordFile::Transfer io = f.transfer();
    RunHost* const host = host_;
    const bool plain = !verify_ && !random_;
    unsigned char* const zeros = BlockBuffer->bytes;
    // Timed, one clock read per block: each block's span starts where the
    // previous one ended (or after its byte count, where that is shown).
    double mark = times ? clk.splitSeconds() : 0.0;
    // Every block that ends is an answer of the target. While a run's steps
    // are in progress, the coarse steady clock at each answer goes where
    // the stall watchers look, whenever it has moved on (a few hundred times
    // a second at most, so a store now and then); the longest wait between
    // two answers is kept for the step.
    std::atomic<double>* const answered = answered_;
    double answer = answered ? answered->load(std::memory_order_relaxed) : -1.0;
    std::atomic<double>* const feed = answer >= 0 ? answered : nullptr;
    if (answer < 0)
        answer = clk.coarseSteadySeconds();
    double longest = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        int rc;
        if (plain)
            rc = Writing ? io.write(zeros) : io.read(zeros);
        else if (verify_)
            rc = Writing ? io.write(stampedBlock(n, b, f.recordSize())) : readChecked(f, n, b, f.recordSize());
        else
            rc = Writing ? io.write(nextWriteBlock(f.recordSize())) : io.read(zeros);
        if (rc != 0) {
            failed = rc;
            failedErrno = rc == platform::kFileNotOpen ? 0 : errno;
        }
        if (const double now = clk.coarseSteadySeconds(); now != answer) {
            // The target answers as long as any stream's blocks do: the wait
            // is from the last answer of all (one stream may not get the
            // processor while another moves data).
            const double last = feed ? std::max(answer, feed->load(std::memory_order_relaxed)) : answer;
            longest = std::max(longest, now - last);
            answer = now;
            if (feed)
                feed->store(now, std::memory_order_relaxed);
        }
        if (times) {
            const double now = clk.splitSeconds();
            times->add(now - mark);
            mark = now;
        }
        if (host && host->visBytes()) {
            int64_t& count = Writing ? st_.WriteByteCount : st_.ReadByteCount;
            count += step;
            host->showByteCount(Writing ? 1 : 2, count);
            if (times)
                mark = clk.splitSeconds();
        }
    }
    // Uncached, the data is on the storage before the write counts as done.
    if (Writing && st_.lastRun.options.uncached && f.isOpen()) {
        const int rc = f.sync();
        if (rc != 0) {
            failed = rc;
            failedErrno = f.lastErrno();
        }
    }
    longestWait_ = longest;
    st_.IoStatus = failed;
    if (failed != 0 || st_.ioFailure.any())
        noteResult(Writing ? platform::IoOp::Write : platform::IoOp::Read, n, failedErrno);
}

void TestFileSet::WriteTestFile(int n) { transferAll<true>(n); }
void TestFileSet::ReadTestFile(int n) { transferAll<false>(n); }

void TestFileSet::CloseTestFile(int n)
{
    st_.IoStatus = slot(n).close();
    noteResult(platform::IoOp::Close, n, st_.IoStatus == platform::kFileNotOpen ? 0 : slot(n).lastErrno());
}

void TestFileSet::DeleteTestFile(int n) { (void)slot(n).remove(nativeName(n)); }

void TestFileSet::closeAll()
{
    for (int n = 1; n <= kSlots; ++n)
        if (slot(n).isOpen())
            (void)slot(n).close();
}
