// SPDX-License-Identifier: MIT
// lynmaler-run's progress on a terminal while a step does not end: the wait,
// counted in seconds, with the step's text.
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "main/headlesshost.h"
#include "support/fakefiles.h"
#include "support/testsupport.h"

namespace {

// The fake clock's coarse reading is held at a value the test moves by hand, so stalls can be
// staged exactly while other reads advance by `stepPerRead`.
struct CoarseClock : testsupport::FakeClock {
    std::atomic<double> coarse{500.0};
    double coarseSteadySeconds() const override { return coarse.load(); }
};

// What has been written to `f` so far.
std::string contents(std::FILE* f)
{
    // Flush first so bytes still in the stream's buffer are part of what is read back.
    std::fflush(f);
    std::string out;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.append(buf, n);
    // Back to the end, so later progress output is appended rather than written over the start.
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
        // Polls about 3 s in 1 ms steps; the progress text has to appear while this hook still
        // holds the write.
        for (int i = 0; i < 3000 && contents(progress).find(text) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return contents(progress).find(text) != std::string::npos;
    };
    bool two = false, three = false;
    int writes = 0;
    testsupport::fileCalls().beforeWrite = [&] {
        if (++writes == 2) {  // the target stops answering in the write of file 2
            // 2.5 s without the step ending: the line shows whole seconds, so it reads "2 s".
            clock.coarse = clock.coarse.load() + 2.5;
            two = waitFor("\r\033[KVenter på svar fra målet: 2 s (" + step + ")");
            // Now 3.5 s in total, shown as "3 s"; the same 3.5 is the longest stall checked after
            // the run.
            clock.coarse = clock.coarse.load() + 1.0;
            three = waitFor("\r\033[KVenter på svar fra målet: 3 s (" + step + ")");
        }
        return 0;
    };
    {
        HeadlessHost host;
        host.setTarget(dir.path(), dir.path());
        host.setFieldText(ConfigField::AntFiler, QStringLiteral("2"));
        host.setFieldText(ConfigField::AntBlokk, QStringLiteral("1"));
        host.setFieldText(ConfigField::Blokk, QStringLiteral("512"));
        host.setFieldText(ConfigField::Repeat, QStringLiteral("1"));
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
    // The first and last match are the same position only when "2 s" was written just once.
    EXPECT_EQ(all.find("målet: 2 s"), all.rfind("målet: 2 s"));
    // Closed only after every check, since the failure messages read the stream.
    std::fclose(progress);
}

}  // namespace
