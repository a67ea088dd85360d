// SPDX-License-Identifier: MIT
#include "kinds/random/randomaccess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <liburing.h>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/errortexts.h"
#include "engine/figures.h"
#include "engine/resultfields.h"
#include "platform/clock.h"
#include "platform/dosresult.h"
#include "platform/mounts.h"
#include "platform/pathbytes.h"
#include "platform/recordfile.h"

namespace {

// One direction of a run: its operations and bytes in the counted part and
// their latency figures in microseconds.
struct AccessDirection {
    int64_t ops = 0;
    int64_t bytes = 0;
    LatencyFigures latency;
};

// What the run finds out as it goes; its record is made of it at the end.
struct AccessRun {
    AccessOptions options;
    bool completed = false;       // ran to its end and measured
    bool aborted = false;         // stopped by "Avbryt" or a signal
    int errorCode = 0;            // DOS code of a failure, 0 for none
    QString errorText;
    QString errorDetail;          // what failed, in which file, and why
    AccessEngine engine = AccessEngine::Ring;
    QString ringNote;             // why no ring was used, empty with one
    bool direct = false;          // the operations went past the page cache
    QString directNote;           // why not, where O_DIRECT was asked for
    double seconds = 0;           // the counted span
    AccessDirection read, write;
    int64_t allOps = 0;           // with the ramp's
    double cpuSeconds = 0;        // user and system, of the whole I/O phase
    int syncPerFile = 0;          // the threaded form's threads per file; 0 with rings

    double readIops() const { return operationsPerSecond(read.ops, seconds); }
    double writeIops() const { return operationsPerSecond(write.ops, seconds); }
    double cpuMicrosPerOp() const { return allOps > 0 ? cpuSeconds * 1e6 / static_cast<double>(allOps) : 0.0; }
};

uint64_t splitmix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Transfers past the page cache need whole pages, from page-aligned buffers.
constexpr int32_t kDirectAlign = 4096;
// The files are laid out in pieces of this size.
constexpr int64_t kLayoutChunk = int64_t{1} << 20;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

// `bytes` page-aligned, filled with pseudo-random bytes that no compressor
// or deduplication shrinks.
AlignedBuffer randomBuffer(std::size_t bytes, uint64_t seed)
{
    void* p = nullptr;
    if (::posix_memalign(&p, kDirectAlign, std::max<std::size_t>(bytes, 8)) != 0)
        throw std::bad_alloc();
    AlignedBuffer buf(static_cast<unsigned char*>(p));
    for (std::size_t i = 0; i < bytes; i += 8) {
        const uint64_t v = splitmix(seed + i);
        std::memcpy(buf.get() + i, &v, std::min<std::size_t>(8, bytes - i));
    }
    return buf;
}

class SystemRing : public OpRing {
public:
    // Completions are handed to the ring's thread when it next enters the
    // kernel (it waits there for them anyway) instead of interrupting it
    // with an interprocessor signal each: on 4 KiB blocks from the page
    // cache that took more than half of the time. Where the kernel allows
    // it (6.1 on) they are even kept until that thread asks for them, and
    // the ring is told that one thread alone uses it; such a ring starts
    // disabled, and the thread that uses it enables it in start(). Older
    // kernels get the ring with fewer of these flags or none.
    int init(unsigned depth)
    {
        const unsigned tries[] = {IORING_SETUP_COOP_TASKRUN | IORING_SETUP_SINGLE_ISSUER
                                      | IORING_SETUP_DEFER_TASKRUN | IORING_SETUP_R_DISABLED,
                                  IORING_SETUP_COOP_TASKRUN, 0};
        int rc = -EINVAL;
        for (const unsigned flags : tries) {
            rc = io_uring_queue_init(depth, &ring_, flags);
            if (rc != -EINVAL)
                break;
        }
        disabled_ = rc == 0 && (ring_.flags & IORING_SETUP_R_DISABLED) != 0;
        return rc;
    }
    int start() override
    {
        if (!disabled_)
            return 0;
        disabled_ = false;
        // Debian's liburing 2.3 declares io_uring_enable_rings() but does not
        // export it; the register call is what it would make.
        return io_uring_register(static_cast<unsigned>(ring_.ring_fd), IORING_REGISTER_ENABLE_RINGS, nullptr, 0);
    }
    ~SystemRing() override
    {
        if (ready_)
            io_uring_queue_exit(&ring_);
    }
    void setReady() { ready_ = true; }
    void prepare(const RingOp& op) override
    {
        io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
        if (op.write)
            io_uring_prep_write(sqe, op.fd, op.buf, op.bytes, static_cast<__u64>(op.offset));
        else
            io_uring_prep_read(sqe, op.fd, op.buf, op.bytes, static_cast<__u64>(op.offset));
        io_uring_sqe_set_data64(sqe, op.tag);
    }
    int submit() override
    {
        int rc;
        do {
            rc = io_uring_submit(&ring_);
        } while (rc == -EINTR);
        return rc < 0 ? rc : 0;
    }
    int reap(RingDone* out, int max) override
    {
        io_uring_cqe* cqe = nullptr;
        int rc;
        do {
            rc = io_uring_wait_cqe(&ring_, &cqe);
        } while (rc == -EINTR || rc == -EAGAIN);
        if (rc < 0)
            return rc;
        int n = 0;
        unsigned head = 0;
        io_uring_for_each_cqe(&ring_, head, cqe)
        {
            if (n == max)
                break;
            out[n].tag = io_uring_cqe_get_data64(cqe);
            out[n].result = cqe->res;
            ++n;
        }
        io_uring_cq_advance(&ring_, static_cast<unsigned>(n));
        return n;
    }

private:
    io_uring ring_{};
    bool ready_ = false;
    bool disabled_ = false;
};

const AccessIo kSystemIo;
const AccessIo* gIo = &kSystemIo;

double cpuSecondsNow()
{
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
           + static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// One test file of the run.
struct AccessFile {
    std::string path;
    int fd = -1;
    bool made = false;  // created by this run: removed at its end
};

// What the threads of the run share.
struct Shared {
    const AccessOptions* options = nullptr;
    bool timed = true;
    double start = 0;    // steady seconds when the operations began
    double rampEnd = 0;  // from here on they are counted
    double end = 0;      // and up to here
    std::atomic<bool> stop{false};
    const std::atomic<bool>* abort = nullptr;  // "Avbryt", looked at after every operation
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int errorCode = 0;   // the first failure
    platform::IoFailure errorCause;  // what failed in it, and why

    // `file` and `err` (may be absent) name what failed: an operation of
    // that file, with that errno.
    void fail(int code, const std::string* file = nullptr, bool reading = false, int err = 0)
    {
        // The others stop first; the lock can keep this thread waiting.
        stop.store(true, std::memory_order_relaxed);
        std::lock_guard<std::mutex> g(lock);
        if (errorCode != 0)
            return;
        errorCode = code;
        if (!file)
            return;
        errorCause.op = reading ? platform::IoOp::Read : platform::IoOp::Write;
        errorCause.path = platform::pathFromBytes(file->data(), static_cast<qsizetype>(file->size()));
        errorCause.err = err;
        if (err == 0)  // a transfer that moved less than the block
            errorCause.reason = QStringLiteral("færre byte enn blokken");
    }
    bool stopped() const
    {
        return stop.load(std::memory_order_relaxed) || (abort && abort->load(std::memory_order_relaxed));
    }
    void finished()
    {
        std::lock_guard<std::mutex> g(lock);
        --running;
        changed.notify_all();
    }
};

// The operations of one file, shared by its threads in the threaded form.
struct FileWork {
    int fd = -1;
    std::string path;  // for the line that names a failure
    OffsetSequence sequence{1, 0};
    std::atomic<uint64_t> next{0};
    uint64_t limit = UINT64_MAX;  // draws of the file, with a fixed count
};

// What one thread measured.
struct Tally {
    LatencyHistogram reads;
    LatencyHistogram writes;
    int64_t readOps = 0, writeOps = 0, allOps = 0;
    double lastDone = 0;
};

int transferFault(bool reading) { return reading ? 30 : 29; }

// Counts a completed operation of `seconds` that ended at `doneAt`; false
// when the run's time is over.
inline bool countDone(Shared& s, Tally& t, bool reading, double seconds, double doneAt)
{
    ++t.allOps;
    if (!s.timed || (doneAt >= s.rampEnd && doneAt < s.end)) {
        (reading ? t.reads : t.writes).add(seconds);
        ++(reading ? t.readOps : t.writeOps);
        t.lastDone = std::max(t.lastDone, doneAt);
    }
    return !s.timed || doneAt < s.end;
}

// The threaded form: one operation at a time, from the file's shared draws.
void syncWorker(Shared& s, FileWork& f, Tally& t, unsigned char* buf)
{
    const platform::Clock& clock = platform::clock();
    const AccessIo& io = accessIo();
    const auto bytes = static_cast<size_t>(s.options->blockBytes);
    while (!s.stopped()) {
        const uint64_t n = f.next.fetch_add(1, std::memory_order_relaxed);
        if (n >= f.limit)
            break;
        const bool reading = f.sequence.reads(n, s.options->readPercent);
        const off_t offset = static_cast<off_t>(f.sequence.block(n) * s.options->blockBytes);
        const double t0 = clock.steadySeconds();
        ssize_t r;
        do {
            r = reading ? io.pread(f.fd, buf, bytes, offset) : io.pwrite(f.fd, buf, bytes, offset);
        } while (r < 0 && errno == EINTR);
        const double t1 = clock.steadySeconds();
        if (r != static_cast<ssize_t>(bytes)) {
            const int err = r < 0 ? errno : 0;
            s.fail(r < 0 ? platform::dosCodeFromErrno(err, {}, reading ? platform::IoDirection::Read
                                                                       : platform::IoDirection::Write)
                         : transferFault(reading),
                   &f.path, reading, err);
            break;
        }
        if (!countDone(s, t, reading, t1 - t0, t1))
            s.stop.store(true, std::memory_order_relaxed);
    }
}

// The ring form: the thread keeps `depth` operations in flight on its file.
void ringWorker(Shared& s, FileWork& f, Tally& t, OpRing& ring, const std::vector<unsigned char*>& bufs)
{
    const platform::Clock& clock = platform::clock();
    const auto depth = static_cast<int>(bufs.size());
    const auto bytes = static_cast<uint32_t>(s.options->blockBytes);
    std::vector<double> startedAt(bufs.size(), 0.0);
    std::vector<char> reading(bufs.size(), 0);
    std::vector<int> ready;  // slots prepared since the last submit
    std::vector<RingDone> done(bufs.size());
    ready.reserve(bufs.size());
    int inFlight = 0;

    auto issue = [&](int slot) {
        const uint64_t n = f.next.fetch_add(1, std::memory_order_relaxed);
        if (n >= f.limit)
            return;
        const bool r = f.sequence.reads(n, s.options->readPercent);
        reading[static_cast<std::size_t>(slot)] = r;
        RingOp op;
        op.fd = f.fd;
        op.buf = bufs[static_cast<std::size_t>(slot)];
        op.bytes = bytes;
        op.offset = f.sequence.block(n) * s.options->blockBytes;
        op.write = !r;
        op.tag = static_cast<uint64_t>(slot);
        ring.prepare(op);
        ready.push_back(slot);
    };
    auto send = [&]() -> bool {
        if (ready.empty())
            return true;
        const double now = clock.steadySeconds();
        for (const int slot : ready)
            startedAt[static_cast<std::size_t>(slot)] = now;
        const int rc = ring.submit();
        if (rc < 0) {
            s.fail(platform::dosCodeFromErrno(-rc));
            ready.clear();
            return false;
        }
        inFlight += static_cast<int>(ready.size());
        ready.clear();
        return true;
    };

    if (const int rc = ring.start(); rc < 0) {
        s.fail(platform::dosCodeFromErrno(-rc));
        return;
    }
    for (int slot = 0; slot < depth && !s.stopped(); ++slot)
        issue(slot);
    send();
    while (inFlight > 0) {
        int k;
        do {
            k = ring.reap(done.data(), depth);
        } while (k == -EINTR);
        if (k < 0) {
            // Nothing more can be learnt of what is in flight.
            s.fail(platform::dosCodeFromErrno(-k));
            return;
        }
        const double now = clock.steadySeconds();
        inFlight -= k;
        for (int i = 0; i < k; ++i) {
            const auto slot = static_cast<std::size_t>(done[static_cast<std::size_t>(i)].tag);
            const int res = done[static_cast<std::size_t>(i)].result;
            const bool r = reading[slot] != 0;
            if (res != static_cast<int>(bytes)) {
                s.fail(res < 0 ? platform::dosCodeFromErrno(-res, {}, r ? platform::IoDirection::Read
                                                                       : platform::IoDirection::Write)
                               : transferFault(r),
                       &f.path, r, res < 0 ? -res : 0);
                continue;
            }
            if (!countDone(s, t, r, now - startedAt[slot], now))
                s.stop.store(true, std::memory_order_relaxed);
            if (!s.stopped())
                issue(static_cast<int>(slot));
        }
        if (!send())
            return;
    }
}

// Creates thread t's file anew, for reading and writing, never through a
// link: a test file that a killed run left (see platform::notOurs) is
// removed and made again, anything else of that name is refused (5) with
// why in `refusal`. A file that exists is never reopened for reading and
// writing (FUSE clients such as gvfs refuse that). `failedErrno` is the
// system's errno of what failed (ELOOP for a link in the file's place).
int createFile(AccessFile& file, int& failedErrno, platform::Refusal& refusal)
{
    const platform::FileOps& ops = platform::fileOps();
    refusal = platform::Refusal::None;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd;
        do {
            fd = ops.open(file.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            file.fd = fd;
            file.made = true;
            return 0;
        }
        const int err = errno;
        if (err != EEXIST || attempt > 0) {
            failedErrno = err;
            return platform::dosCodeFromErrno(err == ELOOP ? EACCES : err, file.path, platform::IoDirection::Write);
        }
        struct stat st {};
        if (ops.lstat(file.path.c_str(), &st) != 0) {
            failedErrno = errno;
            return platform::dosCodeFromErrno(failedErrno, file.path, platform::IoDirection::Write);
        }
        refusal = platform::notOurs(st);
        if (refusal != platform::Refusal::None) {
            failedErrno = refusal == platform::Refusal::Link ? ELOOP : EACCES;
            return 5;
        }
        if (platform::unlinkWaiting(ops, file.path) != 0) {
            failedErrno = errno;
            return platform::dosCodeFromErrno(failedErrno, file.path, platform::IoDirection::Write);
        }
    }
    failedErrno = EEXIST;
    return 5;
}

// Writes the whole file once, in pieces, and flushes it to the storage.
// `stopped` comes back true when `stopAsked` said so before the end.
int layOut(const AccessFile& file, int64_t bytes, unsigned char* chunk, const std::function<bool()>& stopAsked,
           bool& stopped, int& failedErrno)
{
    const AccessIo& io = accessIo();
    for (int64_t at = 0; at < bytes;) {
        if (stopAsked()) {
            stopped = true;
            return 0;
        }
        const auto n = static_cast<size_t>(std::min(kLayoutChunk, bytes - at));
        // Each piece differs from the last, so no two blocks are alike.
        reinterpret_cast<uint64_t*>(chunk)[0] ^= splitmix(static_cast<uint64_t>(at));
        const ssize_t w = io.pwrite(file.fd, chunk, n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            failedErrno = w < 0 ? errno : 0;
            return w < 0 ? platform::dosCodeFromErrno(failedErrno, file.path, platform::IoDirection::Write) : 29;
        }
        at += w;
    }
    if (platform::fileOps().fsync(file.fd) != 0) {
        failedErrno = errno;
        return platform::dosCodeFromErrno(failedErrno, file.path, platform::IoDirection::Write);
    }
    return 0;
}

QString mib(int64_t bytes)
{
    return bytes % (int64_t{1} << 30) == 0 ? QStringLiteral("%1 GiB").arg(bytes >> 30)
                                           : QStringLiteral("%1 MiB").arg(static_cast<double>(bytes) / 1048576.0, 0, 'g', 4);
}

}  // namespace

double AccessOptions::rampSeconds() const
{
    if (ops > 0)
        return 0;
    return std::clamp(durationSeconds / 5, 0.0, 1.0);
}

OffsetSequence::OffsetSequence(int64_t blocks, uint64_t seed, bool sequential)
    : blocks_(std::max<int64_t>(blocks, 1)), seed_(seed), sequential_(sequential)
{
    while ((uint64_t{1} << bits_) < static_cast<uint64_t>(blocks_))
        ++bits_;
    mask_ = bits_ >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits_) - 1;
}

// A bijection on the numbers below 2^bits_: additions, multiplications by
// odd numbers and right shifts folded in, each of which loses nothing.
uint64_t OffsetSequence::permute(uint64_t x, uint64_t pass) const
{
    if (bits_ == 0)
        return 0;
    const int half = (bits_ + 1) / 2;
    uint64_t key = seed_ ^ (pass * 0xd1b54a32d192ed03ULL);
    for (int round = 0; round < 3; ++round) {
        key = splitmix(key);
        x = (x + key) & mask_;
        x ^= x >> half;
        x = (x * (key >> 17 | 1)) & mask_;
        x ^= x >> std::max(1, bits_ / 3);
    }
    return x;
}

int64_t OffsetSequence::block(uint64_t n) const
{
    const auto blocks = static_cast<uint64_t>(blocks_);
    if (sequential_)
        return static_cast<int64_t>(n % blocks);
    const uint64_t pass = n / blocks;
    // Walking the cycle until it lands inside the file keeps the order a
    // permutation of the file's blocks.
    uint64_t x = permute(n % blocks, pass);
    while (x >= blocks)
        x = permute(x, pass);
    return static_cast<int64_t>(x);
}

bool OffsetSequence::reads(uint64_t n, int32_t readPercent) const
{
    if (readPercent >= 100)
        return true;
    if (readPercent <= 0)
        return false;
    return splitmix(seed_ * 0x9e3779b97f4a7c15ULL ^ n ^ 0x5851f42d4c957f2dULL) % 100 < static_cast<uint64_t>(readPercent);
}

int AccessOptions::syncThreadsPerFile() const
{
    return AccessFigures::syncThreadsPerFile(threads, queueDepth);
}

const char* accessEngineKey(AccessEngine engine) { return engine == AccessEngine::Ring ? "io_uring" : "threads"; }

std::unique_ptr<OpRing> AccessIo::makeRing(unsigned depth, int& error) const
{
    auto ring = std::make_unique<SystemRing>();
    const int rc = ring->init(depth);
    if (rc < 0) {
        error = -rc;
        return nullptr;
    }
    ring->setReady();
    error = 0;
    return ring;
}
ssize_t AccessIo::pread(int fd, void* buf, size_t n, off_t offset) const { return ::pread(fd, buf, n, offset); }
ssize_t AccessIo::pwrite(int fd, const void* buf, size_t n, off_t offset) const
{
    return ::pwrite(fd, buf, n, offset);
}

const AccessIo& accessIo() { return *gIo; }
void setAccessIo(const AccessIo* io) { gIo = io ? io : &kSystemIo; }

QString accessFileName(const QString& target, int thread)
{
    return target + QStringLiteral("/FIL") + QString::number(thread + 1);
}

namespace {

AccessRun run(const QString& target, const AccessOptions& options, const AccessHooks& hooks)
{
    AccessRun result;
    result.options = options;
    const AccessOptions& o = result.options;
    const int threads = std::clamp(o.threads, 1, AccessOptions::kMaxThreads);
    const int depth = std::clamp(o.queueDepth, 1, AccessOptions::kMaxQueueDepth);
    result.options.threads = threads;
    result.options.queueDepth = depth;
    const int64_t blocks = o.blocksPerFile();
    const int64_t fileBytes = blocks * o.blockBytes;
    auto say = [&hooks](const QString& text) {
        if (hooks.status)
            hooks.status(text);
    };
    const std::function<bool()> stopAsked = [&hooks] {
        return (hooks.abort && hooks.abort->load(std::memory_order_relaxed))
               || (hooks.stopRequested && hooks.stopRequested());
    };
    auto failWith = [&result, &target](int code, const platform::IoFailure& cause = {}) {
        result.errorCode = code;
        result.errorText = IoErrorText(code);
        // Only an I/O error is told apart by the kind of file system.
        result.errorDetail = IoFailureText(cause, cause.err == EIO ? platform::mountOf(target).fsType : QString());
    };
    auto fileFailure = [](platform::IoOp op, const AccessFile& f, int err) {
        return platform::IoFailure{op, platform::pathFromBytes(f.path.data(), static_cast<qsizetype>(f.path.size())),
                                   err, {}};
    };
    if (o.blockBytes <= 0 || blocks <= 0) {
        failWith(87);  // "invalid parameter"
        return result;
    }

    Shared shared;
    shared.options = &result.options;
    shared.abort = hooks.abort;
    std::vector<AccessFile> files(static_cast<std::size_t>(threads));
    const platform::FileOps& fops = platform::fileOps();
    auto cleanUp = [&] {
        for (AccessFile& f : files) {
            if (f.fd >= 0)
                fops.close(f.fd);
            f.fd = -1;
            if (f.made)
                (void)platform::deleteFile(f.path);
            f.made = false;
        }
    };

    // Lay out every file in full before anything is timed.
    say(QStringLiteral("Lager %1 testfil%2 på %3 …").arg(threads).arg(threads == 1 ? QString() : QStringLiteral("er"))
            .arg(mib(fileBytes)));
    const bool directFits = o.direct && o.blockBytes % kDirectAlign == 0;
    if (o.direct && !directFits)
        result.directNote = QStringLiteral("blokkstørrelsen er ikke hele sider på %1 byte").arg(kDirectAlign);
    bool direct = directFits;
    AlignedBuffer chunk = randomBuffer(static_cast<std::size_t>(std::min(kLayoutChunk, fileBytes)), o.seed);
    for (int t = 0; t < threads; ++t) {
        AccessFile& f = files[static_cast<std::size_t>(t)];
        f.path = platform::nativePath(accessFileName(target, t));
        int err = 0;
        platform::Refusal refusal = platform::Refusal::None;
        if (const int code = createFile(f, err, refusal); code != 0) {
            platform::IoFailure cause = fileFailure(platform::IoOp::Create, f, err);
            cause.reason = platform::refusalReason(refusal);
            if (err == ENOENT || err == ENOTDIR)
                if (platform::IoFailure folder = platform::folderFailure(target); folder.any())
                    cause = std::move(folder);
            failWith(code, cause);
            cleanUp();
            return result;
        }
        if (direct) {
            const int fl = ::fcntl(f.fd, F_GETFL);
            if (fl == -1 || ::fcntl(f.fd, F_SETFL, fl | O_DIRECT) != 0) {
                // The file system has no direct I/O (EINVAL): the cache then.
                direct = false;
                result.directNote = QStringLiteral("filsystemet tillater ikke O_DIRECT");
            }
        }
    }
    if (!direct) {  // all through the cache, as one file refused it
        for (AccessFile& f : files) {
            const int fl = ::fcntl(f.fd, F_GETFL);
            if (fl != -1 && (fl & O_DIRECT))
                (void)::fcntl(f.fd, F_SETFL, fl & ~O_DIRECT);
        }
    }
    result.direct = direct;
    for (AccessFile& f : files) {
        bool stopped = false;
        int err = 0;
        const int code = layOut(f, fileBytes, chunk.get(), stopAsked, stopped, err);
        if (code != 0 || stopped) {
            if (code != 0) {
                platform::IoFailure cause = fileFailure(platform::IoOp::Write, f, err);
                if (err == 0)
                    cause.reason = QStringLiteral("færre byte enn blokken");
                failWith(code, cause);
            }
            else
                result.aborted = true;
            cleanUp();
            return result;
        }
    }
    chunk.reset();

    // The rings, one per thread; without one for every thread, threads.
    std::vector<std::unique_ptr<OpRing>> rings;
    for (int t = 0; t < threads; ++t) {
        int err = 0;
        std::unique_ptr<OpRing> ring = accessIo().makeRing(static_cast<unsigned>(depth), err);
        if (!ring) {
            rings.clear();
            result.syncPerFile = result.options.syncThreadsPerFile();
            result.ringNote = QStringLiteral("io_uring kunne ikke settes opp (%1); bruker %2 tråder")
                                  .arg(QString::fromLocal8Bit(std::strerror(err)))
                                  .arg(threads * result.syncPerFile);
            if (result.syncPerFile < depth)
                result.ringNote += QStringLiteral(", %1 per fil i stedet for kødybde %2")
                                       .arg(result.syncPerFile)
                                       .arg(depth);
            break;
        }
        rings.push_back(std::move(ring));
    }
    result.engine = rings.empty() ? AccessEngine::Threads : AccessEngine::Ring;
    // Each file's threads in the threaded form, each ring's entries otherwise.
    const int lanes = result.engine == AccessEngine::Ring ? depth : result.syncPerFile;

    std::vector<std::unique_ptr<FileWork>> work;
    const uint64_t perFile = o.ops > 0 ? static_cast<uint64_t>(o.ops) / static_cast<uint64_t>(threads) : 0;
    const uint64_t extra = o.ops > 0 ? static_cast<uint64_t>(o.ops) % static_cast<uint64_t>(threads) : 0;
    for (int t = 0; t < threads; ++t) {
        auto w = std::make_unique<FileWork>();
        w->fd = files[static_cast<std::size_t>(t)].fd;
        w->path = files[static_cast<std::size_t>(t)].path;
        w->sequence = OffsetSequence(blocks, splitmix(o.seed + static_cast<uint64_t>(t)), o.sequential);
        if (o.ops > 0)
            w->limit = perFile + (static_cast<uint64_t>(t) < extra ? 1 : 0);
        work.push_back(std::move(w));
    }
    const int workers = result.engine == AccessEngine::Ring ? threads : threads * lanes;
    std::vector<std::unique_ptr<Tally>> tallies;
    std::vector<AlignedBuffer> buffers;
    for (int i = 0; i < workers; ++i)
        tallies.push_back(std::make_unique<Tally>());
    for (int i = 0; i < threads * lanes; ++i)
        buffers.push_back(randomBuffer(static_cast<std::size_t>(o.blockBytes), o.seed ^ splitmix(static_cast<uint64_t>(i) + 77)));

    say(QStringLiteral("Måler …"));
    shared.timed = o.ops <= 0;
    const double cpuStart = cpuSecondsNow();
    shared.start = platform::clock().steadySeconds();
    shared.rampEnd = shared.start + o.rampSeconds();
    shared.end = shared.rampEnd + std::max(0.0, o.durationSeconds);
    std::vector<std::thread> pool;
    shared.running = workers;
    try {
        for (int i = 0; i < workers; ++i) {
            if (result.engine == AccessEngine::Ring) {
                std::vector<unsigned char*> bufs;
                for (int d = 0; d < depth; ++d)
                    bufs.push_back(buffers[static_cast<std::size_t>(i * depth + d)].get());
                pool.emplace_back([&shared, &work, &tallies, &rings, i, bufs = std::move(bufs)] {
                    ringWorker(shared, *work[static_cast<std::size_t>(i)], *tallies[static_cast<std::size_t>(i)],
                               *rings[static_cast<std::size_t>(i)], bufs);
                    shared.finished();
                });
            } else {
                unsigned char* buf = buffers[static_cast<std::size_t>(i)].get();
                pool.emplace_back([&shared, &work, &tallies, i, lanes, buf] {
                    syncWorker(shared, *work[static_cast<std::size_t>(i / lanes)], *tallies[static_cast<std::size_t>(i)],
                               buf);
                    shared.finished();
                });
            }
        }
    } catch (const std::system_error&) {
        // No thread more: those started stop, and the run fails.
        std::lock_guard<std::mutex> g(shared.lock);
        shared.running -= workers - static_cast<int>(pool.size());
        shared.errorCode = 8;  // "not enough memory"
        shared.stop = true;
    }
    {
        std::unique_lock<std::mutex> g(shared.lock);
        while (shared.running > 0) {
            shared.changed.wait_for(g, std::chrono::milliseconds(5));
            if (!shared.stop.load(std::memory_order_relaxed) && stopAsked()) {
                result.aborted = true;
                shared.stop = true;
            }
            if (hooks.progress) {
                uint64_t begun = 0;
                for (const auto& w : work)
                    begun += std::min(w->next.load(std::memory_order_relaxed), w->limit);
                const double into = platform::clock().steadySeconds() - shared.start;
                const double fraction = shared.timed ? into / std::max(shared.end - shared.start, 1e-9)
                                                     : static_cast<double>(begun) / static_cast<double>(o.ops);
                g.unlock();
                hooks.progress(static_cast<int64_t>(begun) * o.blockBytes, into, std::clamp(fraction, 0.0, 1.0));
                g.lock();
            }
        }
    }
    for (std::thread& th : pool)
        th.join();
    if (shared.errorCode == 0 && !result.aborted && hooks.abort && hooks.abort->load())
        result.aborted = true;
    result.cpuSeconds = cpuSecondsNow() - cpuStart;
    rings.clear();
    cleanUp();

    LatencyHistogram reads, writes;
    double lastDone = shared.start;
    for (const auto& t : tallies) {
        reads.merge(t->reads);
        writes.merge(t->writes);
        result.read.ops += t->readOps;
        result.write.ops += t->writeOps;
        result.allOps += t->allOps;
        lastDone = std::max(lastDone, t->lastDone);
    }
    result.read.bytes = result.read.ops * o.blockBytes;
    result.write.bytes = result.write.ops * o.blockBytes;
    result.read.latency = reads.figures();
    result.write.latency = writes.figures();
    result.seconds = shared.timed ? shared.end - shared.rampEnd : lastDone - shared.start;
    // Stopped before its time was over: the span it measured in.
    if (shared.timed && result.aborted)
        result.seconds = std::max(0.0, std::min(lastDone, shared.end) - shared.rampEnd);
    if (shared.errorCode != 0) {
        failWith(shared.errorCode, shared.errorCause);
        result.aborted = false;
    } else if (!result.aborted) {
        result.completed = true;
    }
    return result;
}

ResultRecord accessRecord(const AccessRun& a)
{
    ResultRecord r;
    const AccessOptions& o = a.options;
    r.pattern = o.sequential ? QStringLiteral("sequential") : QStringLiteral("random");
    r.config.FileCount = o.threads;
    r.config.BlocksPerFile = static_cast<int32_t>(std::min<int64_t>(o.blocksPerFile(), INT32_MAX));
    r.config.BlockBytes = o.blockBytes;
    r.config.RepeatCount = 0;
    r.readBack = o.readPercent > 0;
    r.options.direct = o.direct;
    r.access.fileBytes = o.blocksPerFile() * o.blockBytes;
    r.access.readPercent = o.readPercent;
    r.access.threads = o.threads;
    r.access.queueDepth = o.queueDepth;
    r.access.engine = QString::fromLatin1(accessEngineKey(a.engine));
    r.access.seed = static_cast<int64_t>(o.seed);
    r.access.ops = o.ops;
    r.access.readIops = a.readIops();
    r.access.writeIops = a.writeIops();
    r.access.cpuMicrosPerOp = a.cpuMicrosPerOp();
    r.access.aborted = a.aborted;
    r.access.allOps = a.allOps;
    r.access.ringNote = a.ringNote;
    r.access.directNote = a.directNote;
    r.totalSeconds = a.seconds;
    r.bytesRead = a.read.bytes;
    r.bytesWritten = a.write.bytes;
    r.readSeconds = a.seconds;
    r.writeSeconds = a.seconds;
    r.readMBs = megabytesPerSecond(a.read.bytes, a.seconds);
    r.writeMBs = megabytesPerSecond(a.write.bytes, a.seconds);
    r.rateKBs = kilobytesPerSecond(a.write.bytes, a.read.bytes, a.seconds);
    const QString method = a.direct ? kMethodDirect : kMethodPageCache;
    if (o.readPercent > 0)
        r.readMethod = method;
    if (o.readPercent < 100)
        r.writeMethod = method;
    r.directRead = r.directWrite = a.direct;
    r.latency[LatencyKind::Read] = a.read.latency;
    r.latency[LatencyKind::Write] = a.write.latency;
    r.errorCode = a.errorCode;
    r.errorText = a.errorText;
    r.errorDetail = a.errorDetail;
    r.completed = a.completed;
    return r;
}

}  // namespace

ResultRecord runAccess(const QString& target, const AccessOptions& options, const AccessHooks& hooks)
{
    return accessRecord(run(target, options, hooks));
}

QStringList accessNotes(const ResultRecord& r)
{
    QStringList notes;
    if (!r.access.ringNote.isEmpty())
        notes << r.access.ringNote;
    if (!r.access.directNote.isEmpty())
        notes << QStringLiteral("O_DIRECT ble ikke brukt: ") + r.access.directNote;
    if (r.readMethod != QLatin1String("o_direct") && r.writeMethod != QLatin1String("o_direct"))
        notes << QStringLiteral("Uten O_DIRECT svarer sidebufferen (hurtigbufferen) på blokker som leses igjen; "
                                "tallene kan da vise minnet, ikke lagringen.");
    return notes;
}

QList<std::pair<QString, QString>> accessFigures(const ResultRecord& r, const QLocale& locale)
{
    QList<std::pair<QString, QString>> lines;
    for (const ResultField* f : figureFields(FigureRun::Access))
        if (const QString text = f->figureText(r, locale, FigureStyle::Screen); !text.isEmpty())
            lines.append({f->figure, text});
    return lines;
}
