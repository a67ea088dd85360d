// SPDX-License-Identifier: MIT
#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {
int gPipe[2] = {-1, -1};
volatile std::sig_atomic_t gCaught = 0;

std::function<void()>& quitHandler()
{
    static std::function<void()> handler;
    return handler;
}

void onSignal(int sig)
{
    // Only async-signal-safe work here: note it and wake the main thread.
    gCaught = sig;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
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

bool terminationRequested() { return gCaught != 0; }
int terminationSignal() { return gCaught; }

}  // namespace platform
