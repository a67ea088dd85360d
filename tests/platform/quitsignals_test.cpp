// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/ui/modaldialogs.h"
#include "platform/quitsignals.h"

namespace {

// Runs `wait` in a child process of its own and gives back its exit
// status: 0 when the wait said its time came, 1 when it said a signal
// ended it, -1 when the child was still waiting after 10 s. A signal caught
// is for good in a process, so these come before the tests that catch one
// in this one.
int inChild(const std::function<bool()>& wait)
{
    const pid_t child = ::fork();
    if (child == 0) {
        platform::catchTerminationSignals();
        ::_exit(wait() ? 0 : 1);
    }
    int status = 0;
    for (int i = 0; i < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

TEST(QuitSignals, AWaitForTheWallClockEndsForItsTimeOrASignalAtAnyMoment)
{
    const qint64 hour = 3600 * 1000;
    // The time comes, and not before.
    EXPECT_EQ(inChild([] {
                  const qint64 at = nowMs() + 150;
                  return platform::waitForWallClock(at) && nowMs() >= at;
              }),
              0);
    // A time gone by: at once.
    EXPECT_EQ(inChild([] { return platform::waitForWallClock(nowMs() - 1000); }), 0);
    // A signal caught before the wait begins, also one the wait's own
    // thread did not take.
    EXPECT_EQ(inChild([hour] {
                  ::raise(SIGINT);
                  return platform::waitForWallClock(nowMs() + hour);
              }),
              1);
    EXPECT_EQ(inChild([hour] {
                  std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
                  return platform::waitForWallClock(nowMs() + hour);
              }),
              1);
    // A signal while it waits, sent by another thread of the process: the
    // kernel may hand it to that thread, not to the one asleep.
    EXPECT_EQ(inChild([hour] {
                  std::thread other([] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      ::kill(::getpid(), SIGHUP);
                  });
                  const bool came = platform::waitForWallClock(nowMs() + hour);
                  other.join();
                  return came;
              }),
              1);
}

TEST(QuitSignals, SignalBeforeTheHandlerIsKeptForItAndCalledOnce)
{
    platform::catchTerminationSignals();
    ::raise(SIGTERM);  // as during start-up, before the window exists
    ::raise(SIGHUP);
    EXPECT_TRUE(platform::terminationRequested());
    int calls = 0;
    platform::quitOnTerminationSignals([&calls] { ++calls; });
    QElapsedTimer t;
    t.start();
    while (calls == 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);  // two signals read in one wake-up: one close
    platform::quitOnTerminationSignals({});
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

TEST(QuitSignals, ModalDialogsAreClosedAsIfCancelled)
{
    // A message box that opens a second modal dialog: both go.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lynmaler"), QStringLiteral("Tekst"));
    QDialog inner;
    int innerResult = -1;
    QTimer::singleShot(50, &box, [&] {
        QTimer::singleShot(50, [] { platform::closeModalDialogs(); });
        innerResult = inner.exec();
    });
    QElapsedTimer t;
    t.start();
    box.exec();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(innerResult, QDialog::Rejected);
    EXPECT_FALSE(box.isVisible());
    platform::closeModalDialogs();  // nothing up: nothing happens
}

}  // namespace
