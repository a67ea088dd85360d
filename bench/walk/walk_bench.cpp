// SPDX-License-Identifier: MIT
// Search-time walk against a bare readdir walk of the same tree.
//
//   bench_walk TREE [ROUNDS] [--label-every-entry | --window]
//
// TREE is made when it does not exist: 990 files and 10 folders of 100
// folders of 98 files, 100000 entries below TREE. Each round times Lynmaler's walk (with
// its status text at every entry, painted on a status label at the frame
// rate) and a bare openat/readdir walk, and prints the time per entry of
// both and their ratio. With --label-every-entry the host hands every text
// to the label at once (a status bar that stores nothing itself); with
// --window the host is the program's main window, shown, and the walk runs on
// a worker as the program runs it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "benchmarks/searchwalk.h"
#include "engine/enginestate.h"
#include "main/ui/filform.h"
#include "cli/headlesshost.h"

namespace {

// A host whose status panel is a label, painted when asked, as the main
// window's status bar is; the rest of the window the walk never asks for.
class LabelHost : public HeadlessHost {
public:
    QString text;
    QLabel* label;
    int paints = 0;
    bool labelEveryEntry = false;
    explicit LabelHost(QLabel* l) : label(l) {}
    void setStatusPanel(int, const QString& t) override
    {
        text = t;
        if (labelEveryEntry)
            label->setText(t);
    }
    QString statusPanel(int) const override { return text; }
    void repaintStatus() override
    {
        label->setText(text);
        label->repaint();
        ++paints;
    }
    void flushStatus() override { repaintStatus(); }
    QWidget* mainWindow() override { return label; }
    bool runExclusive(const std::function<void()>& test) override
    {
        BusyGuard guard(state());
        if (!guard.acquired())
            return false;
        test();
        repaintStatus();
        return true;
    }
};

long bareWalk(int fd)
{
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return 0;
    }
    long n = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
            continue;
        ++n;
        if (e->d_type == DT_DIR) {
            const int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                n += bareWalk(sub);
        }
    }
    closedir(d);
    return n;
}

void makeTree(const QString& root)
{
    QDir().mkpath(root);
    for (int k = 0; k < 990; ++k) {
        QFile f(QStringLiteral("%1/top%2.dat").arg(root).arg(k));
        (void)f.open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 100; ++j) {
            const QString folder = QStringLiteral("%1/d%2/e%3").arg(root).arg(i).arg(j);
            QDir().mkpath(folder);
            for (int k = 0; k < 98; ++k) {
                QFile f(QStringLiteral("%1/fil%2.dat").arg(folder).arg(k));
                (void)f.open(QIODevice::WriteOnly);
            }
        }
}

double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/dev/shm/lyn-walk-tree");
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!QDir(root).exists())
        makeTree(root);

    QLabel label;
    label.resize(563, 19);
    label.show();
    LabelHost labelHost(&label);
    labelHost.labelEveryEntry = argc > 3 && std::strcmp(argv[3], "--label-every-entry") == 0;
    const bool useWindow = argc > 3 && std::strcmp(argv[3], "--window") == 0;
    TFilForm window;
    if (useWindow)
        window.show();
    MainHost& host = useWindow ? static_cast<MainHost&>(window) : labelHost;

    double bestOurs = 1e9, bestBare = 1e9, sumOurs = 0, sumBare = 0;
    long entries = 0;
    int32_t steps = 0;
    for (int r = 0; r < rounds; ++r) {
        double t0 = seconds();
        const int fd = open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entries = bareWalk(fd);
        const double bare = seconds() - t0;

        SearchRun run;
        run.host = &host;
        t0 = seconds();
        RunWalk(root, run);  // on a worker when the host is the window, as the program walks
        const double ours = seconds() - t0;
        steps = run.steps;

        bestOurs = std::min(bestOurs, ours);
        bestBare = std::min(bestBare, bare);
        sumOurs += ours;
        sumBare += bare;
        std::printf("round %d: walk %.1f ms, bare %.1f ms\n", r + 1, ours * 1e3, bare * 1e3);
    }
    std::printf("entries %ld, steps %d, status paints in the last round %d\n", entries, steps, labelHost.paints / rounds);
    std::printf("per entry: walk %.0f ns (best %.0f), bare %.0f ns (best %.0f), ratio %.2f (best %.2f)\n",
                sumOurs / rounds / entries * 1e9, bestOurs / entries * 1e9, sumBare / rounds / entries * 1e9,
                bestBare / entries * 1e9, sumOurs / sumBare, bestOurs / bestBare);
    return 0;
}
