// SPDX-License-Identifier: MIT
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {
int gPipe[2] = {-1, -1};
// Readable from the first signal on; never read, so that every wait that
// includes it sees a signal caught at any time before or during it. The
// window's notifier drains gPipe, which is why this is a second one.
std::atomic<int> gStopFd{-1};
// Set by the handler, read by every thread that makes a run's steps: an
// atomic, which is safe in a signal handler as long as it is lock-free.
std::atomic<int> gCaught{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::function<void()>& quitHandler()
{
    static std::function<void()> handler;
    return handler;
}

// The notes of the forced quit: a slot is filled before it is published in
// gArmed, and the handler only reads the published one.
constexpr int kNoteSlots = 8;
constexpr std::size_t kNoteBytes = 4096;
char gNotes[kNoteSlots][kNoteBytes];
std::size_t gNoteLength[kNoteSlots];
std::atomic<int> gArmed{-1};  // the slot in force, -1 for none
std::atomic<int> gDepth{0};

void writeAll(const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(STDERR_FILENO, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void writeText(const char* s) { writeAll(s, std::strlen(s)); }

const char* signalText(int sig)
{
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "et signal";
    }
}

void onSignal(int sig)
{
    // Only async-signal-safe work here: note it and wake the main thread.
    // A second signal while a step hangs ends the program from here. The
    // interrupted code finds errno as it left it.
    const int savedErrno = errno;
    const bool again = gCaught.load() != 0;
    if (const int slot = gArmed.load(std::memory_order_acquire); again && slot >= 0) {
        writeText("\nAvslutter straks etter et nytt ");
        writeText(signalText(sig));
        writeText(": et steg svarer ikke.\n");
        writeAll(gNotes[slot], gNoteLength[slot]);
        ::_exit(128 + sig);
    }
    gCaught.store(sig);
    if (const int fd = gStopFd.load(); fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(fd, &one, sizeof one);
    }
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
    errno = savedErrno;
}
}  // namespace

void catchTerminationSignals()
{
    if (gPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0)
            return;
        ::fcntl(gPipe[0], F_SETFL, O_NONBLOCK);
        ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
    }
    if (gStopFd.load() < 0)
        gStopFd.store(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void quitOnTerminationSignals(std::function<void()> onQuit)
{
    catchTerminationSignals();
    if (gPipe[0] < 0)
        return;
    quitHandler() = std::move(onQuit);
    static QPointer<QSocketNotifier> notifier;
    if (notifier)
        return;
    notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buf[16];
        while (::read(gPipe[0], buf, sizeof buf) > 0) {
        }
        if (quitHandler())
            quitHandler()();
    });
}

ForcedQuitScope::ForcedQuitScope(const QString& note) : previous_(gArmed.load(std::memory_order_acquire))
{
    const int slot = gDepth.fetch_add(1) % kNoteSlots;
    QByteArray bytes = note.toLocal8Bit();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes.append('\n');
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), kNoteBytes);
    std::memcpy(gNotes[slot], bytes.constData(), n);
    gNoteLength[slot] = n;
    gArmed.store(slot, std::memory_order_release);
}

ForcedQuitScope::~ForcedQuitScope()
{
    gArmed.store(previous_, std::memory_order_release);
    gDepth.fetch_sub(1);
}

bool terminationRequested() { return gCaught.load() != 0; }
int terminationSignal() { return gCaught.load(); }
int terminationFd() { return gStopFd.load(); }

namespace {

// A timer descriptor, closed with its scope.
struct TimerFd {
    int fd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    ~TimerFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

qint64 wallClockMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Without the descriptors: short sleeps, the flag looked at before each.
bool waitInSteps(qint64 msSinceEpoch)
{
    for (;;) {
        if (terminationRequested())
            return false;
        const qint64 left = msSinceEpoch - wallClockMs();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 20)));
    }
}

}  // namespace

bool waitForWallClock(qint64 msSinceEpoch)
{
    if (terminationRequested())
        return false;
    if (msSinceEpoch <= wallClockMs())
        return true;
    const int stopFd = gStopFd.load();
    const TimerFd timer;
    if (stopFd < 0 || timer.fd < 0)
        return waitInSteps(msSinceEpoch);
    // An absolute timer on the wall clock: it fires when the clock shows
    // the time, also when the clock is set while it waits.
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(msSinceEpoch / 1000);
    at.it_value.tv_nsec = static_cast<long>(msSinceEpoch % 1000) * 1000000L;
    if (::timerfd_settime(timer.fd, TFD_TIMER_ABSTIME, &at, nullptr) != 0)
        return waitInSteps(msSinceEpoch);
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {timer.fd, POLLIN, 0}};
    for (;;) {
        // The descriptor is readable for a signal caught before poll()
        // begins, so none is missed between this look and the wait.
        if (terminationRequested())
            return false;
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return waitInSteps(msSinceEpoch);
        if ((fds[0].revents & POLLIN) != 0 || terminationRequested())
            return false;
        if ((fds[1].revents & POLLIN) != 0)
            return true;
    }
}

}  // namespace platform
