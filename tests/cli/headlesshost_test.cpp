// SPDX-License-Identifier: MIT
// lynmaler-run's progress on a terminal while a step does not end: the wait,
// counted in seconds, with the step's text.
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/resultfields.h"
#include "cli/headlesshost.h"
#include "platform/quitsignals.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"

namespace {

struct CoarseClock : testsupport::FakeClock {
    std::atomic<double> coarse{500.0};
    double coarseSteadySeconds() const override { return coarse.load(); }
};

// What has been written to `f` so far.
std::string contents(std::FILE* f)
{
    std::fflush(f);
    std::string out;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, n);
    std::fseek(f, 0, SEEK_END);
    return out;
}

TEST(HeadlessHost, AStepWithoutAnswerPutsTheWaitOnTheProgressLine)
{
    CoarseClock clock;
    clock.stepPerRead = 1.0;
    testsupport::ClockScope scope(clock);
    testsupport::FileLayerScope layer(/*nullData=*/true);
    QTemporaryDir dir{testsupport::scratchBase()};
    std::FILE* progress = std::tmpfile();
    ASSERT_TRUE(progress);
    const std::string step = "Skriver til fil 2 av 2[512]";
    auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 3000 && contents(progress).find(text) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return contents(progress).find(text) != std::string::npos;
    };
    bool two = false, three = false;
    int writes = 0;
    testsupport::fileCalls().beforeWrite = [&] {
        if (++writes == 2) {  // the target stops answering in the write of file 2
            clock.coarse = clock.coarse.load() + 2.5;
            two = waitFor("\r\033[KVenter på svar fra målet: 2 s (" + step + ")");
            clock.coarse = clock.coarse.load() + 1.0;
            three = waitFor("\r\033[KVenter på svar fra målet: 3 s (" + step + ")");
        }
        return 0;
    };
    {
        HeadlessHost host;
        host.setTarget(dir.path(), dir.path());
        host.setConfig(TestConfig{2, 1, 512, 1});
        host.setProgressStream(progress);
        host.runExclusive([&] { host.runOnce(); });
        EXPECT_TRUE(host.lastRunCompleted());
        EXPECT_EQ(host.lastResult().longestStallSeconds, 3.5);
        EXPECT_EQ(host.lastResult().stallStep.toStdString(), step);
    }
    EXPECT_TRUE(two) << contents(progress);
    EXPECT_TRUE(three) << contents(progress);
    // Said once per second of waiting, not at every look.
    const std::string all = contents(progress);
    EXPECT_EQ(all.find("målet: 2 s"), all.rfind("målet: 2 s"));
    std::fclose(progress);
}

}  // namespace

namespace {

// Runs a test of `files` files in a child process whose file layer never
// returns from the first write (a share that has stopped answering), sends
// it `signals` termination signals once it is held there, and gives back
// how it ended and what it wrote to standard error. A child still running
// 2 s after the last signal is killed (status -1).
struct HeldRun {
    int status = 0;
    std::string err;
};
HeldRun runHeldAndSignal(const QString& target, int files, const std::vector<int>& sigs)
{
    HeldRun out;
    int errPipe[2], heldPipe[2];
    if (::pipe(errPipe) != 0 || ::pipe(heldPipe) != 0)
        return out;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(errPipe[0]);
        ::close(heldPipe[0]);
        platform::catchTerminationSignals();
        testsupport::FileLayerScope layer(/*nullData=*/true);
        testsupport::fileCalls().beforeWrite = [&] {
            const char c = 1;
            (void)!::write(heldPipe[1], &c, 1);
            for (;;)
                ::pause();  // no answer, signal or not
            return 0;
        };
        HeadlessHost host;
        host.setTarget(target, target);
        host.setConfig(TestConfig{files, 1, 1024, 1});
        host.runExclusive([&] { host.runOnce(); });
        ::_exit(3);  // the step returned: it must not
    }
    ::close(errPipe[1]);
    ::close(heldPipe[1]);
    char c = 0;
    if (::read(heldPipe[0], &c, 1) == 1) {
        for (const int sig : sigs) {
            ::kill(child, sig);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ::close(heldPipe[0]);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        out.status = -1;
    } else {
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;)
        out.err.append(buf, static_cast<std::size_t>(n));
    ::close(errPipe[0]);
    return out;
}

}  // namespace

// A step that never returns holds the run past the first Ctrl+C or
// SIGTERM; the second ends the program at once with 128 + its number and
// says where test files may be left and under which names.
TEST(HeadlessHost, SecondSignalDuringAStepThatDoesNotReturnEndsAtOnce)
{
    QTemporaryDir dir{testsupport::scratchBase()};
    struct Case {
        std::vector<int> sigs;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {{SIGTERM}, -1, nullptr},  // one signal waits for the step, which never ends
        {{SIGTERM, SIGTERM}, 128 + SIGTERM, "Avslutter straks etter et nytt SIGTERM: et steg svarer ikke.\n"},
        {{SIGINT, SIGINT}, 128 + SIGINT, "Avslutter straks etter et nytt SIGINT: et steg svarer ikke.\n"},
        {{SIGTERM, SIGINT}, 128 + SIGINT, "Avslutter straks etter et nytt SIGINT: et steg svarer ikke.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const HeldRun r = runHeldAndSignal(dir.path(), 4, c.sigs);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (!c.said) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.err, std::string("\n") + c.said + "Testfiler kan være igjen i «" + dir.path().toStdString()
                             + "»: FIL1 … FIL4\n");
    }
}

// The rate and the time left after the percentage, in the number format
// of the locale.
// A sweep sets the fields by text; the runner's plan takes them as the
// window's run reads its fields.
TEST(HeadlessHost, FieldTextsSetByTheSweepAreReadAsTheWindowReadsThem)
{
    struct Case { ConfigField field; const char* text; const char* taken; };
    const Case cases[] = {
        {ConfigField::AntFiler, "2000", "1024"}, {ConfigField::AntFiler, "abc", "32"},
        {ConfigField::AntFiler, " 7 ", "7"},     {ConfigField::AntBlokk, "", "512"},
        {ConfigField::Blokk, "0", "1"},          {ConfigField::Blokk, "70000", "65536"},
        {ConfigField::Repeat, "-3", "-3"},       {ConfigField::Repeat, "x", "16"},
    };
    HeadlessHost host;
    for (const Case& c : cases) {
        host.setFieldText(c.field, QString::fromLatin1(c.text));
        EXPECT_EQ(host.fieldText(c.field), QString::fromLatin1(c.taken)) << c.text;
    }
    EXPECT_EQ(host.config().FileCount, 7);
    EXPECT_EQ(host.config().BlockBytes, 65536);
}

TEST(HeadlessHost, ProgressFiguresGiveTheRateAndTheTimeLeft)
{
    const QLocale nb(QLocale::NorwegianBokmal, QLocale::Norway);
    const QLocale c = QLocale::c();
    struct Case {
        double rate;
        double left;
        const QLocale& locale;
        const char* text;
    };
    const Case cases[] = {
        {41.24, 71.2, nb, "  41,2 MB/s  ca. 1 min 12 s igjen"},
        {41.24, 71.2, c, "  41.2 MB/s  ca. 1 min 12 s igjen"},
        {0.04, 44.0, nb, "  0,0 MB/s  ca. 44 s igjen"},
        {-1, 7500, nb, "  ca. 2 t 5 min igjen"},
        {950.0, -1, nb, "  950,0 MB/s"},
        {-1, -1, nb, ""},
        {12.0, 0.0, nb, "  12,0 MB/s  ca. 0 s igjen"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(progressFigures(k.rate, k.left, k.locale).toStdString(), k.text);
}

// The rate is that of the last seconds, not of the run so far: a run
// that slows down shows its new speed. The time left follows the share
// done; neither is said before there is something to say it from.
TEST(HeadlessHost, TheRateIsOfTheLastSecondsAndTheTimeLeftOfTheShareDone)
{
    const QLocale c = QLocale::c();
    ProgressRate rate;
    rate.add(0.0, 0);
    EXPECT_EQ(rate.text(0.0, 0.0, c).toStdString(), "");
    // Ten seconds at 10 MB/s, then five at 1 MB/s.
    for (int s = 1; s <= 10; ++s)
        rate.add(s, s * 10'000'000LL);
    EXPECT_EQ(rate.text(10.0, 0.5, c).toStdString(), "  10.0 MB/s  ca. 10 s igjen");
    for (int s = 11; s <= 15; ++s)
        rate.add(s, 100'000'000LL + (s - 10) * 1'000'000LL);
    EXPECT_EQ(rate.text(15.0, 0.75, c).toStdString(), "  1.0 MB/s  ca. 5 s igjen");
}

// A run that fails, or that a signal stops, keeps in its result the bytes
// its write and read steps moved and the time it ran, where the engine
// keeps none; the JSON of the result carries them.
TEST(HeadlessHost, ARunThatFailsKeepsTheBytesItMoved)
{
    testsupport::FileLayerScope layer(/*nullData=*/true);
    QTemporaryDir dir{testsupport::scratchBase()};
    int writes = 0;
    HeadlessHost host;
    host.setTarget(dir.path(), dir.path());
    host.setConfig(TestConfig{3, 2, 4096, 4});
    // Three files of two blocks, four rounds, read back; the disk is full
    // from the 9th write on, the second file of round 2. The run goes on to
    // its end, as the window's does: four files written whole, and every
    // file of every round read back.
    testsupport::fileCalls().beforeWrite = [&] { return ++writes >= 9 ? ENOSPC : 0; };
    host.runExclusive([&] { host.runOnce(); });
    const ResultRecord& r = host.lastResult();
    ASSERT_FALSE(r.completed);
    EXPECT_GT(r.errorCode, 0);
    EXPECT_EQ(r.bytesWritten, 4 * 8192);
    EXPECT_EQ(r.bytesRead, 12 * 8192);
    EXPECT_GE(r.totalSeconds, r.writeSeconds);
    const QJsonObject j = recordToJson(r);
    EXPECT_EQ(j["bytes_written"].toDouble(), 4 * 8192.0);
    EXPECT_EQ(j["bytes_read"].toDouble(), 12 * 8192.0);
    EXPECT_EQ(j["error_code"].toInt(), r.errorCode);
}

// On a terminal the progress line carries the rate and the time left
// after the text it had.
TEST(HeadlessHost, TheProgressLineShowsTheRateAndTheTimeLeft)
{
    CoarseClock clock;
    testsupport::ClockScope scope(clock);
    testsupport::FileLayerScope layer(/*nullData=*/true);
    QTemporaryDir dir{testsupport::scratchBase()};
    // Each block takes a quarter of a second.
    testsupport::fileCalls().beforeWrite = [&] {
        clock.steady += 0.25;
        clock.coarse = clock.coarse.load() + 0.25;
        return 0;
    };
    std::FILE* progress = std::tmpfile();
    ASSERT_TRUE(progress);
    {
        HeadlessHost host;
        host.setTarget(dir.path(), dir.path());
        host.setReadBack(false);
        host.setConfig(TestConfig{4, 4, 65536, 3});
        host.setProgressStream(progress);
        host.runExclusive([&] { host.runOnce(); });
        EXPECT_TRUE(host.lastRunCompleted());
    }
    const std::string all = contents(progress);
    std::fclose(progress);
    // 256 KiB a second; after the first seconds each line has both.
    const std::regex line("\r\033\\[KRunde nr\\. 2 av 3: Skriver til fil [0-9]+ av 4\\[65536\\]  [0-9]+ %"
                          "  0[.,]3 MB/s  ca\\. [0-9]+ s igjen");
    EXPECT_TRUE(std::regex_search(all, line)) << all;
}
