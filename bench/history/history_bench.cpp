// SPDX-License-Identifier: MIT
// The main window's first show with the results history in the data folder
// as it is: the time from making the window to its first frame, the time
// until the history's rows are in the table, and the resident memory at
// both (and its peak). One line a figure, for bench/history/window_start.sh.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

#include "log/historymodel.h"
#include "log/historytable.h"
#include "main/detailtab.h"
#include "main/filform.h"

namespace {

// A figure of /proc/self/status in KB ("VmRSS", "VmHWM").
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const long before = statusKb("VmRSS");
    QElapsedTimer t;
    t.start();
    TFilForm form;
    form.show();
    // The first frame: the show and the events it brings.
    QApplication::processEvents();
    const qint64 shownMs = t.elapsed();
    const long shownKb = statusKb("VmRSS");
    // Then until the rows are in the table (or 60 s).
    const int expected = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    while (form.detailTab->history->model()->rowCount() < expected && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 loadedMs = t.elapsed();
    std::printf("shown_ms %lld\nloaded_ms %lld\nrows %d\nrss_before_kb %ld\nrss_shown_kb %ld\nrss_loaded_kb %ld\n"
                "rss_peak_kb %ld\n",
                static_cast<long long>(shownMs), static_cast<long long>(loadedMs),
                form.detailTab->history->model()->rowCount(), before, shownKb, statusKb("VmRSS"), statusKb("VmHWM"));
    return 0;
}
