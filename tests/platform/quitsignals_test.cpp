// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

#include "platform/modaldialogs.h"
#include "platform/quitsignals.h"

namespace {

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
