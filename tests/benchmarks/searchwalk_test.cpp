// SPDX-License-Identifier: MIT
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "benchmarks/searchwalk.h"
#include "support/testsupport.h"

namespace {

// A clock whose coarse steady reading the test sets; each read can advance
// it by a fixed step.
class PacingClock : public testsupport::FakeClock {
public:
    mutable double coarse = 500.0;
    double coarseStep = 0.0;
    double coarseSteadySeconds() const override
    {
        const double v = coarse;
        coarse += coarseStep;
        return v;
    }
};

}  // namespace

// The walk paints the status bar by the program's clock: a clock that stands
// still gets the first entry painted and no more; one that moves a frame
// per read gets every entry and the closing empty text painted.
TEST(SearchWalkPacing, PaintsFollowTheProgramsClock)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/many");
    QDir().mkpath(folder);
    for (int i = 0; i < 50; ++i) {
        QFile f(folder + QStringLiteral("/f%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        double step;
        int repaints;
    };
    // 50 files, "." and "..", then the empty text that ends the folder.
    for (const Case c : {Case{0.0, 1}, Case{0.01, 27}, Case{1.0 / 30, 53}}) {
        PacingClock clock;
        clock.coarseStep = c.step;
        testsupport::ClockScope scope(clock);
        testsupport::FakeHost host;
        SearchRun run;
        run.host = &host;
        WalkFolder(folder, run);
        EXPECT_EQ(run.steps, 53) << c.step;
        EXPECT_EQ(host.repaints, c.repaints) << c.step;
        EXPECT_EQ(host.panels[3], QString()) << c.step;
    }
}
