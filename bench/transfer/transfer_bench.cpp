// Compares the rate the program reports with the rate of a bare loop that
// makes the very same system calls in the same order (per round: create all
// files, write them, close them, open them, read them, close them; then the
// deletions) on the same folder. Both run in
// this one process, in alternation, so that they see the same machine.
//
//   bench_transfer [folder …]      (default: /dev/shm and the current folder)
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "common/hs_reg.h"
#include "main/filform.h"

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
    const auto t0 = std::chrono::steady_clock::now();
    // The program's order: each phase runs over all files before the next.
    for (int r = 0; r < c.rounds; ++r) {
        for (std::size_t i = 0; i < names.size(); ++i)
            fds[i] = ::open(names[i].c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        for (int fd : fds)
            for (int b = 0; b < c.blocks; ++b)
                if (::write(fd, buf.data(), static_cast<size_t>(c.bytes)) < 0)
                    std::perror("write");
        for (int fd : fds)
            ::close(fd);
        for (std::size_t i = 0; i < names.size(); ++i)
            fds[i] = ::open(names[i].c_str(), O_RDWR | O_CLOEXEC);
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

double programRun(TFilForm& form, const Config& c)
{
    form.eAntFiler->setText(QString::number(c.files));
    form.eAntBlokk->setText(QString::number(c.blocks));
    form.eBlokk->setText(QString::number(c.bytes));
    form.eRepeat->setText(QString::number(c.rounds));
    form.start();
    return form.engine().LastRate;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty())
        folders = {QStringLiteral("/dev/shm"), QDir::currentPath()};
    const int reps = qEnvironmentVariableIntValue("LYN_BENCH_REPS") > 0 ? qEnvironmentVariableIntValue("LYN_BENCH_REPS") : 5;
    const Config configs[] = {
        {"default 32x512x1024x16", 32, 512, 1024, 16},
        {"Stor blokk 1x512x65536x16", 1, 512, 65536, 16},
    };

    TFilForm form;
    form.Kildevalg->setCurrentIndex(0);
    std::printf("%-28s %-22s %12s %12s %7s  %s\n", "configuration", "folder", "Lynmaler", "bare loop", "ratio",
                "ratio min…max over the pairs");
    long rssAfterFirstRun = 0;
    for (const QString& base : folders) {
        QTemporaryDir dir(base + QStringLiteral("/lynbenchXXXXXX"));
        if (!dir.isValid()) {
            std::printf("cannot make a folder in %s\n", qPrintable(base));
            continue;
        }
        form.eBane->setEditText(dir.path());
        for (const Config& c : configs) {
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
            std::printf("%-28s %-22s %9.0f KB/s %9.0f KB/s %7.3f  %.3f…%.3f\n", c.name, qPrintable(base), o, b, o / b,
                        ratios.front(), ratios.back());
        }
    }
    std::printf("peak resident memory: %ld KB after the first run, %ld KB after all runs\n", rssAfterFirstRun,
                peakRssKb());
    return 0;
}
