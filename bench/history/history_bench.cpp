// SPDX-License-Identifier: MIT
// The main window's first show with the results history in the data folder
// as it is: the time from making the window to its first frame, the time
// until the history's rows are in the table, and the resident memory at
// both (and its peak). Then, with rows there, what a run's row costs the
// window's thread: the median of 21 runs handed to the window as a run ends
// (saved, shown on "Detaljer" and in the table), and beside it one sizing
// of every column from all rows, which the table once did after each run.
// One line a figure, for bench/history/window_start.sh.
#include <QApplication>
#include <QTableView>
#include <algorithm>
#include <vector>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

#include "log/ui/historymodel.h"
#include "log/ui/historytable.h"
#include "main/ui/detailtab.h"
#include "main/ui/filform.h"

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
    const long loadedKb = statusKb("VmRSS");
    double addMs = 0, resizeAllMs = 0;
    HistoryTable* table = form.detailTab->history;
    if (table->model()->rowCount() > 0) {
        const ResultRecord record = table->history().records().last();
        RunHost& host = form;
        std::vector<double> each;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer one;
            one.start();
            host.runFinished(record);
            each.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
        }
        std::sort(each.begin(), each.end());
        addMs = each[each.size() / 2];
        QElapsedTimer all;
        all.start();
        table->Table->resizeColumnsToContents();
        resizeAllMs = static_cast<double>(all.nsecsElapsed()) / 1e6;
    }
    std::printf("shown_ms %lld\nloaded_ms %lld\nrows %d\nrss_before_kb %ld\nrss_shown_kb %ld\nrss_loaded_kb %ld\n"
                "rss_peak_kb %ld\nrun_row_ms %.3f\nsize_all_columns_ms %.3f\n",
                static_cast<long long>(shownMs), static_cast<long long>(loadedMs),
                form.detailTab->history->model()->rowCount(), before, shownKb, loadedKb, statusKb("VmHWM"), addMs, resizeAllMs);
    return 0;
}
