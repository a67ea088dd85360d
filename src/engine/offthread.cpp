// SPDX-License-Identifier: MIT
#include "engine/offthread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <thread>

void runOffThread(const std::function<void()>& work, const std::function<void()>& eachFrame,
                  const std::function<void()>& onQuit)
{
    std::atomic<bool> done{false};
    QEventLoop loop;
    QTimer frame;
    if (eachFrame) {
        frame.setInterval(kEachFrameMs);
        frame.setTimerType(Qt::PreciseTimer);  // to the millisecond: a coarse timer may come 5 % early
        QObject::connect(&frame, &QTimer::timeout, &loop, eachFrame);
        frame.start();
    }
    std::thread worker([&] {
        work();
        done.store(true, std::memory_order_release);
        // The one wake-up of the window's thread: the work is over. A loop
        // that is gone by then takes the event with it. Called by name, the
        // queued call holds nothing of ours: what it hands over is under
        // Qt's lock only (a thread checker sees no hand-over of our memory).
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    while (!done.load(std::memory_order_acquire)) {
        loop.exec();
        if (!done.load(std::memory_order_acquire)) {
            if (onQuit)
                onQuit();
            break;
        }
    }
    worker.join();
    if (eachFrame)
        eachFrame();
}
