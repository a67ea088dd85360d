// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <cmath>
#include <gtest/gtest.h>

#include "benchmarks/systembench.h"
#include "benchmarks/systemformat.h"
#include "benchmarks/ui/systemtab.h"
#include "support/testsupport.h"

using bench::ShortString;
using testsupport::FakeHost;

// Each case pins how width and decimals shape the text: widths 6 and 10 pad on the left but never
// cut a longer number, 2.5 and -2.5 round away from zero, width 100 leaves the text unpadded, and
// width 0 with no decimals gives a short form that in these cases keeps at most two decimals
// (0.004 gives "0", 0.005 gives "0.01").
TEST(SystemFormat, FormatNumberCases)
{
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    };
    const Case cases[] = {
        {2500.4, 6, 0, "  2500"},    {1234567, 6, 0, "1234567"},   {1.5, 10, 0, "         2"},
        {2.5, 6, 0, "     3"},       {-2.5, 6, 0, "    -3"},      {0, 6, 0, "     0"},
        {10.1, 0, 0, "10.1"},        {-2.5, 0, 0, "-2.5"},        {3.14159, 100, 2, "3.14"},
        {12.5, 0, 0, "12.5"},        {3, 0, 0, "3"},              {100, 0, 0, "100"},
        {0.004, 0, 0, "0"},          {0.005, 0, 0, "0.01"},       {1e13, 0, 0, "10000000000000"},
        {42, 100, 0, "42"},          {3888043200.0, 10, 0, "3888043200"}, {7, 3, 1, "7.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), QString::fromLatin1(c.text))
            << c.value << " " << c.width << " " << c.decimals;
}

// Text past 255 characters is dropped, and copy and erase take a 1-based index: copy(2, 10) starts
// at 'O' and returns only the 7 characters that are left.
TEST(SystemStrings, ShortStringKeepsAtMost255Characters)
{
    EXPECT_EQ(ShortString(QByteArray(300, 'x')).length(), 255);
    EXPECT_EQ(ShortString("abc").length(), 3);

    struct Case {
        int index, count;
        const char* copy;    // copy(index, count) of "NORVALDE"
        const char* erased;  // "NORVALDE" after erase(index, count)
    };
    const Case cases[] = {
        {2, 10, "ORVALDE", "N"}, {1, 3, "NOR", "VALDE"}, {8, 5, "E", "NORVALD"},
        {9, 1, "", "NORVALDE"},  {3, 0, "", "NORVALDE"}, {0, 2, "NO", "NORVALDE"},
    };
    for (const Case& c : cases) {
        const ShortString s("NORVALDE");
        EXPECT_EQ(s.copy(c.index, c.count).view(), c.copy) << c.index << "," << c.count;
        // Each case erases from its own copy so that every case starts from the whole "NORVALDE".
        ShortString e = s;
        e.erase(c.index, c.count);
        EXPECT_EQ(e.view(), c.erased) << c.index << "," << c.count;
    }
}

TEST(SystemStrings, OneRoundGivesTheListedValues)
{
    // The trace keeps the values from inside one round, so they can be checked without timing a
    // run.
    bench::StringRoundTrace t;
    bench::stringRound(QLocale(QLocale::NorwegianBokmal, QLocale::Norway), &t);
    EXPECT_EQ(t.joinedLength, 22);
    EXPECT_EQ(t.s1AfterCopy, "ORVALDE");
    EXPECT_EQ(t.s1Final, "SOFTWARE");
    EXPECT_EQ(t.s3Final, "NFTWAREqwerty");
    EXPECT_EQ(t.s3Final.size(), 13);
    EXPECT_EQ(t.position, 7);
}

TEST(SystemWholeNumbers, FirstRoundByHand)
{
    // x 2, a 0, b (0 or 8) xor 32 = 40, c 160, y 12505, z 3126, p 3128,
    // d 3126, e 6252, f 3126, r 3126 or 2 = 3126.
    EXPECT_EQ(bench::integerRounds(0), 1);
    EXPECT_EQ(bench::integerRounds(1), 3126);
    // After ten million rounds the values still fit their 32-bit fields.
    const int64_t r = bench::integerRounds(bench::kIntegerRounds);
    // Only the bits of rounds + 1 are required in the result, not its exact value.
    const int64_t x = bench::kIntegerRounds + 1;
    EXPECT_EQ(r & x, x);
}

TEST(SystemFloatingPoint, ResultIsASine)
{
    // The value is bounded to finite numbers from 0 to 1 rather than fixed.
    const long double f = bench::floatRounds(3);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_GE(f, 0);
    EXPECT_LE(f, 1);
}

// Each test gets a fake clock, set by ClockScope for the test's lifetime, and a FakeHost whose
// state st the tab writes.
class SystemTabTest : public ::testing::Test {
protected:
    void SetUp() override { clock.stepPerRead = 2.5; }  // every test takes 2500 ms
    testsupport::FakeClock clock;
    // Members are built in declaration order, so clock exists before the scope takes it and
    // outlives it.
    testsupport::ClockScope scope{clock};
    FakeHost host;
};

TEST_F(SystemTabTest, EachTestShowsItsTimeAndUnit)
{
    SystemTab tab(host);
    struct Case {
        // Pointers to member let one table name each button's handler and the EngineState field it
        // fills.
        void (SystemTab::*handler)();
        QLabel* label;
        platform::DateTime EngineState::*field;
        const char* text;
    };
    const Case cases[] = {
        {&SystemTab::BitBtn7Click, tab.eNips1, &EngineState::t1, "  2500 ms pr 10G Heltall DIPS"},
        {&SystemTab::BitBtn8Click, tab.eNips2, &EngineState::t2, "  2500 ms pr 200K Streng DIPS"},
        {&SystemTab::BitBtn9Click, tab.eNips3, &EngineState::t3, "  2500 ms pr 2,5G Flyttall DIPS"},
        {&SystemTab::BitBtn10Click, tab.eNips4, &EngineState::t4, "  2500 ms pr 500 skjerm DIPS"},
    };
    for (const Case& c : cases) {
        (tab.*c.handler)();
        EXPECT_EQ(c.label->text(), QString::fromUtf8(c.text));
        // The time is kept as platform::DateTime and compared as milliseconds after the cast.
        EXPECT_DOUBLE_EQ(static_cast<double>(host.st.*c.field), 2500.0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Single tests leave the sum label hidden with its design caption.
    EXPECT_TRUE(tab.eNipsSum->isHidden());
    EXPECT_EQ(tab.eNipsSum->text(), "Total");
}

TEST_F(SystemTabTest, TestAllShowsTheTotal)
{
    SystemTab tab(host);
    // At 0.1 s per read all four tests together come to 400 ms.
    clock.stepPerRead = 0.1;
    tab.BitBtn3Click();
    EXPECT_FALSE(tab.eNipsSum->isHidden());
    EXPECT_EQ(tab.eNipsSum->text(), "   400 ms totalt");
    // A single test afterwards leaves the total as it is.
    clock.stepPerRead = 1.0;
    tab.BitBtn7Click();
    EXPECT_EQ(tab.eNips1->text(), "  1000 ms pr 10G Heltall DIPS");
    EXPECT_EQ(tab.eNipsSum->text(), "   400 ms totalt");
    EXPECT_FALSE(tab.eNipsSum->isHidden());
}

TEST_F(SystemTabTest, IgnoredWhileAnotherTestRuns)
{
    SystemTab tab(host);
    // With busy set, both buttons return at once: the label keeps its caption and t1 stays 0.
    host.st.busy = true;
    tab.BitBtn3Click();
    tab.BitBtn7Click();
    EXPECT_EQ(tab.eNips1->text(), "Heltall");
    EXPECT_TRUE(tab.eNipsSum->isHidden());
    EXPECT_EQ(host.st.t1, 0);
}

namespace {
// Counts the Move events the window gets; returning false lets each event still reach the window.
class MoveCounter : public QObject {
public:
    int moves = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move)
            ++moves;
        return false;
    }
};
}  // namespace

TEST_F(SystemTabTest, ScreenTestPutsEverythingBack)
{
    QWidget window;
    window.resize(587, 394);
    window.move(140, 90);
    window.show();
    SystemTab tab(host, &window);
    tab.show();
    // The screen test moves the window the host names, so it must be this one.
    host.window = &window;
    // Read after show, so home is wherever the window actually ended up.
    const QPoint home = window.pos();
    MoveCounter counter;
    window.installEventFilter(&counter);

    tab.BitBtn10Click();

    EXPECT_GT(counter.moves, 100);
    EXPECT_EQ(window.pos(), home);
    EXPECT_EQ(tab.BitBtn3->size(), QSize(89, 41));
    EXPECT_EQ(tab.Label9->font().pointSize(), 12);
    EXPECT_TRUE(tab.Label9->font().bold());
    EXPECT_EQ(tab.Label9->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_EQ(tab.eNips4->text(), "  2500 ms pr 500 skjerm DIPS");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Setting LYN_SHOTS saves a picture of the tab after a full run into that folder.
    if (qEnvironmentVariableIsSet("LYN_SHOTS")) {
        tab.resize(563, 230);
        clock.stepPerRead = 0.9;
        tab.BitBtn3Click();
        tab.grab().save(qEnvironmentVariable("LYN_SHOTS") + "/system.png");
    }
}

TEST_F(SystemTabTest, DesignStateOfTheControls)
{
    SystemTab tab(host);
    // The checks pin the tab's state as built, before any button is pressed.
    EXPECT_EQ(tab.objectName(), "TabSheet3");
    EXPECT_EQ(tab.BitBtn3->size(), QSize(89, 73));
    EXPECT_EQ(tab.BitBtn3->accessibleName(), "Test alle");
    EXPECT_EQ(tab.eNips1->font().family(), "Courier New");
    EXPECT_EQ(tab.Label20->text(),
              QStringLiteral("Hver test gir en verdi på 2500, totalt 10000 på en 400 AMD K6 med et Ati Rage Fury "
                             "skjermkort. En ny PC bør ha en verdi på maksimalt 3000 (900,500,500,1100). "));
}
