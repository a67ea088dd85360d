// SPDX-License-Identifier: MIT
// Compares the rate the program reports with the rate of a bare loop that
// makes the very same system calls in the same order (per round: create all
// files, write them, close them, open them, read them, close them; then the
// deletions) on the same folder. Both run in
// this one process, in alternation, so that they see the same machine. The
// window is shown, so that painting and an accessibility bridge (run under
// dbus-run-session with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) take their part.
// Each configuration runs with "Vis all skriving og lesing" off and on.
//
//   bench_transfer [folder …]      (default: /dev/shm and the current folder)
//   bench_transfer --probe [secs]  how long the window takes to answer while
//                                  one file step lasts `secs` (default 3)
//   LYN_BENCH_SPLIT=1              also runs, per configuration, the bare loop
//                                  on a worker while the window's thread waits
//                                  in its event loop (as the program's run
//                                  does), and the program with its window
//                                  hidden: where the gap to the bare loop goes
//   LYN_BENCH_ONLY=NAME            only the configurations whose name starts so
//   LYN_BENCH_VIS=0                only with "Vis all skriving og lesing" off
//   bench_transfer --bare FOLDER FILES BLOCKS BYTES ROUNDS
//                                  the bare loop alone, once, without a window;
//                                  prints its KB/s (bench/transfer/cli_vs_bare.sh
//                                  sets it against lynmaler-run)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/hs_reg.h"
#include "engine/offthread.h"
#include "main/ui/filform.h"
#include "platform/ui/hiddenaccessibility.h"
#include "platform/recordfile.h"

namespace {

struct Config {
    const char* name;
    int files, blocks, bytes, rounds;
};

double bareLoop(const QString& folder, const Config& c)
{
    std::vector<char> buf(65536, 0);
    std::vector<std::string> names;
    for (int i = 1; i <= c.files; ++i)
        names.push_back(QFile::encodeName(folder + "/FIL" + QString::number(i)).toStdString());
    std::vector<int> fds(names.size(), -1);
    // The same open as the program's: never through a link, only onto a
    // regular file, never waiting on a special file.
    const platform::FileOps& sys = platform::systemFileOps();
    const auto open = [&sys](const char* p, int f) { return sys.open(p, f, 0666); };
    const auto t0 = std::chrono::steady_clock::now();
    // The program's order: each phase runs over all files before the next.
    for (int r = 0; r < c.rounds; ++r) {
        for (std::size_t i = 0; i < names.size(); ++i)
            fds[i] = open(names[i].c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        for (int fd : fds)
            for (int b = 0; b < c.blocks; ++b)
                if (::write(fd, buf.data(), static_cast<size_t>(c.bytes)) < 0)
                    std::perror("write");
        for (int fd : fds)
            ::close(fd);
        for (std::size_t i = 0; i < names.size(); ++i)
            fds[i] = open(names[i].c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        for (int fd : fds)
            for (int b = 0; b < c.blocks; ++b)
                if (::read(fd, buf.data(), static_cast<size_t>(c.bytes)) < 0)
                    std::perror("read");
        for (int fd : fds)
            ::close(fd);
    }
    for (const auto& n : names)
        ::unlink(n.c_str());
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double kb = 2.0 * c.rounds * c.files * static_cast<double>(c.blocks) * c.bytes / 1024;
    return kb / secs;
}

// The bare loop on a worker, the calling thread in an event loop that wakes
// as often as the program's does during a run.
double bareOnWorker(const QString& folder, const Config& c)
{
    double rate = 0;
    runOffThread([&] { rate = bareLoop(folder, c); }, [] {});
    return rate;
}

double programRun(TFilForm& form, const Config& c)
{
    form.eAntFiler->setText(QString::number(c.files));
    form.eAntBlokk->setText(QString::number(c.blocks));
    form.eBlokk->setText(QString::number(c.bytes));
    form.eRepeat->setText(QString::number(c.rounds));
    form.start();
    return form.state().LastRate;
}

// A file layer whose first write takes `gStepSeconds`: one long step, as on
// a share that stalls.
double gStepSeconds = 3.0;
std::atomic<bool> gSlowDone{false};
class SlowFirstWrite : public platform::FileOps {
public:
    ssize_t write(int fd, const void* b, size_t n) const override
    {
        if (!gSlowDone.exchange(true))
            std::this_thread::sleep_for(std::chrono::duration<double>(gStepSeconds));
        return FileOps::write(fd, b, n);
    }
};

int probe(TFilForm& form, const QString& folder)
{
    const SlowFirstWrite slow;
    platform::setFileOps(&slow);
    form.eBane->setEditText(folder);
    form.eAntFiler->setText(QStringLiteral("1"));
    form.eAntBlokk->setText(QStringLiteral("1"));
    form.eBlokk->setText(QStringLiteral("512"));
    form.eRepeat->setText(QStringLiteral("1"));
    // Let the window come up and the accessibility bridge learn it first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A 10 ms timer stands for any input or accessibility query: the gap
    // between its ticks is how long the window leaves one waiting.
    QElapsedTimer since;
    std::vector<qint64> gaps;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { gaps.push_back(since.restart()); });
    since.start();
    tick.start(10);
    // LYN_PROBE_SHOT=FILE.png keeps a picture of the window halfway through the step.
    const QString shot = qEnvironmentVariable("LYN_PROBE_SHOT");
    if (!shot.isEmpty())
        QTimer::singleShot(static_cast<int>(gStepSeconds * 500), &form, [&form, shot] { form.grab().save(shot); });
    QElapsedTimer run;
    run.start();
    form.start();
    const qint64 total = run.elapsed();
    tick.stop();
    platform::setFileOps(nullptr);
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty()) {
        std::printf("step of %.1f s: run took %lld ms, the window never answered\n", gStepSeconds,
                    static_cast<long long>(total));
        return 1;
    }
    std::printf("step of %.1f s: run took %lld ms; %zu ticks of a 10 ms timer, gap median %lld ms, "
                "99th %lld ms, longest %lld ms\n",
                gStepSeconds, static_cast<long long>(total), gaps.size(),
                static_cast<long long>(gaps[gaps.size() / 2]), static_cast<long long>(gaps[gaps.size() * 99 / 100]),
                static_cast<long long>(gaps.back()));
    return gaps.back() <= 100 ? 0 : 1;
}

// Pairs of the bare loop against each of: itself on a worker, and the
// program with its window hidden. Printed as "  split NAME: median (min…max)".
void splitGap(TFilForm& form, const QString& folder, const Config& c, int reps)
{
    const auto line = [](const char* name, std::vector<double> r) {
        std::sort(r.begin(), r.end());
        std::printf("  split %-28s %.3f [%.3f…%.3f]\n", name, r[r.size() / 2], r.front(), r.back());
    };
    std::vector<double> worker, hidden;
    for (int i = 0; i < reps; ++i) {
        const double bare = bareLoop(folder, c);
        worker.push_back(bareOnWorker(folder, c) / bare);
    }
    form.hide();
    for (int i = 0; i < reps; ++i) {
        const double ours = programRun(form, c);
        hidden.push_back(ours / bareLoop(folder, c));
    }
    form.show();
    line("bare on a worker / bare", worker);
    line("program, window hidden / bare", hidden);
}

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "--bare") == 0) {
        RaiseOpenFileLimit();
        const Config c{"bare", std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
        std::printf("%.0f\n", bareLoop(QString::fromLocal8Bit(argv[2]), c));
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::dropUnseenAccessibilityChanges();  // as the program's start-up does
    QStringList folders = app.arguments().mid(1);
    const bool probing = !folders.isEmpty() && folders.first() == QStringLiteral("--probe");
    if (probing) {
        if (folders.size() > 1)
            gStepSeconds = folders[1].toDouble();
        folders.clear();
    }
    if (folders.isEmpty())
        folders = {QStringLiteral("/dev/shm"), QDir::currentPath()};
    const int reps = qEnvironmentVariableIntValue("LYN_BENCH_REPS") > 0 ? qEnvironmentVariableIntValue("LYN_BENCH_REPS") : 5;
    const Config configs[] = {
        {"default 32x512x1024x16", 32, 512, 1024, 16},
        {"Stor blokk 1x512x65536x16", 1, 512, 65536, 16},
    };

    TFilForm form;
    form.show();
    form.Kildevalg->setCurrentIndex(0);
    if (probing) {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/lynprobeXXXXXX"));
        return probe(form, dir.path());
    }
    const bool split = qEnvironmentVariableIntValue("LYN_BENCH_SPLIT") > 0;
    const QByteArray only = qgetenv("LYN_BENCH_ONLY");
    const bool novis = qgetenv("LYN_BENCH_VIS") == "0";
    std::printf("%-30s %-18s %14s %14s %7s  %s\n", "configuration", "folder", "Lynmaler", "bare loop", "ratio",
                "pair ratios: median (min…max)");
    long rssAfterFirstRun = 0;
    for (const QString& base : folders) {
        QTemporaryDir dir(base + QStringLiteral("/lynbenchXXXXXX"));
        if (!dir.isValid()) {
            std::printf("cannot make a folder in %s\n", qPrintable(base));
            continue;
        }
        form.eBane->setEditText(dir.path());
        for (const Config& c : configs)
        for (bool vis : {false, true}) {
            if (!only.isEmpty() && !QByteArray(c.name).startsWith(only))
                continue;
            if (vis && novis)
                continue;
            form.VisBytes->setChecked(vis);
            // Alternate the two so that neither gets a warmer cache or a quieter machine.
            std::vector<double> ours, bare;
            programRun(form, c);  // warm-up
            if (rssAfterFirstRun == 0)
                rssAfterFirstRun = peakRssKb();
            bareLoop(dir.path(), c);
            for (int i = 0; i < reps; ++i) {
                ours.push_back(programRun(form, c));
                bare.push_back(bareLoop(dir.path(), c));
            }
            std::vector<double> ratios;
            for (std::size_t i = 0; i < ours.size(); ++i)
                ratios.push_back(ours[i] / bare[i]);
            std::sort(ours.begin(), ours.end());
            std::sort(bare.begin(), bare.end());
            std::sort(ratios.begin(), ratios.end());
            const double o = ours[ours.size() / 2], b = bare[bare.size() / 2];
            std::printf("%-30s %-18s %9.0f KB/s %9.0f KB/s %7.3f  %.3f (%.3f…%.3f)\n",
                        (QByteArray(c.name) + (vis ? " vis" : "")).constData(), qPrintable(base), o, b, o / b,
                        ratios[ratios.size() / 2], ratios.front(), ratios.back());
            if (split && !vis)
                splitGap(form, dir.path(), c, reps);
        }
    }
    std::printf("peak resident memory: %ld KB after the first run, %ld KB after all runs\n", rssAfterFirstRun,
                peakRssKb());
    return 0;
}
