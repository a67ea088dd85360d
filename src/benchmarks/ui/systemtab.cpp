// SPDX-License-Identifier: MIT
#include "benchmarks/ui/systemtab.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "benchmarks/systembench.h"
#include "benchmarks/systemformat.h"
#include "benchmarks/systemtiming.h"
#include "engine/enginestate.h"
#include "benchmarks/mainhost.h"
#include "engine/offthread.h"

namespace {
// Navy is the normal colour of the heading and of every result label. ITEST4 turns the heading red
// while it runs and sets navy again afterwards.
const QColor kNavy(0x00, 0x00, 0x80);
constexpr int kHeadingPoints = 12;  // 16 pixels at 96 dots per inch

// Only the WindowText role is changed. The rest of the widget's palette is copied back unchanged.
void setTextColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    b->setGeometry(x, y, w, h);
    return b;
}

// Result labels use bold 16-pixel Courier New in navy, at x 208 and 345 wide. Callers pass y
// values 28 apart (42, 70, 98, 126, 154), two pixels below the buttons on the left.
QLabel* resultLabel(QWidget* parent, const char* name, const QString& caption, int y)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(16);
    f.setBold(true);
    l->setFont(f);
    setTextColor(l, kNavy);
    l->setGeometry(208, y, 345, 20);
    return l;
}

// Elapsed days are turned into milliseconds. Example: 0.5 / 86,400 days × 86,400,000 = 500 ms.
double elapsedMs(const ElapsedSpan& span)
{
    return static_cast<double>(span.elapsedDays()) * 1000 * 24 * 60 * 60;
}
}  // namespace

SystemTab::SystemTab(MainHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("TabSheet3"));

    // The heading starts at kHeadingPoints. ITEST4 changes its size every round and sets
    // kHeadingPoints again at the end.
    Label9 = new QLabel(QStringLiteral("Systemtest"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    QFont hf = font();
    hf.setPointSize(kHeadingPoints);
    hf.setBold(true);
    hf.setUnderline(true);
    Label9->setFont(hf);
    setTextColor(Label9, kNavy);
    Label9->move(16, 8);
    Label9->adjustSize();

    BitBtn3 = button(this, "BitBtn3", QStringLiteral("Test alle"), 16, 40, 89, 73);
    BitBtn7 = button(this, "BitBtn7", QStringLiteral("Test heltall"), 112, 40, 89, 25);
    BitBtn8 = button(this, "BitBtn8", QStringLiteral("Test strenger"), 112, 68, 89, 25);
    BitBtn9 = button(this, "BitBtn9", QStringLiteral("Test flytetall"), 112, 96, 89, 25);
    BitBtn10 = button(this, "BitBtn10", QStringLiteral("Test skjerm"), 112, 124, 89, 25);

    eNips1 = resultLabel(this, "eNips1", QStringLiteral("Heltall"), 42);
    eNips2 = resultLabel(this, "eNips2", QStringLiteral("Strenger"), 70);
    eNips3 = resultLabel(this, "eNips3", QStringLiteral("Flyttall"), 98);
    eNips4 = resultLabel(this, "eNips4", QStringLiteral("Skjerm"), 126);
    eNipsSum = resultLabel(this, "eNipsSum", QStringLiteral("Total"), 154);
    // The total stays hidden until "Test alle" has run all four tests. The single-test buttons
    // never show or update it.
    eNipsSum->hide();

    Label20 = new QLabel(QStringLiteral("Hver test gir en verdi på 2500, totalt 10000 på en 400 AMD K6 med et Ati Rage Fury "
                                        "skjermkort. En ny PC bør ha en verdi på maksimalt 3000 (900,500,500,1100). "),
                         this);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setWordWrap(true);
    Label20->setGeometry(16, 184, 537, 30);

    connect(BitBtn3, &QPushButton::clicked, this, &SystemTab::BitBtn3Click);
    connect(BitBtn7, &QPushButton::clicked, this, &SystemTab::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &SystemTab::BitBtn8Click);
    connect(BitBtn9, &QPushButton::clicked, this, &SystemTab::BitBtn9Click);
    connect(BitBtn10, &QPushButton::clicked, this, &SystemTab::BitBtn10Click);
}

// repaint paints the label at once instead of waiting for the event loop. This lets each result
// appear before the next test in "Test alle" starts.
void SystemTab::showResult(QLabel* label, double ms, const char* unit)
{
    label->setText(FormatNumber(ms, 6, 0) + QString::fromUtf8(unit));
    label->repaint();
}

void SystemTab::ITEST1()
{
    BusyCursor cursor;
    const ElapsedSpan span;
    // The rounds touch no widget: the window stays alive meanwhile.
    int64_t r = 0;
    // r is written inside runOffThread and read only after that call returns.
    runOffThread([&r] { r = bench::integerRounds(bench::kIntegerRounds); });
    eNips1->setText(QString::number(r));
    // The span also covers the setText before it, so the figure is slightly more than the rounds
    // alone.
    const double ms = elapsedMs(span);
    host_.state().t1 = ms;
    showResult(eNips1, ms, " ms pr 10G Heltall DIPS");
}

void SystemTab::ITEST2()
{
    BusyCursor cursor;
    const ElapsedSpan span;
    // The string rounds' result is thrown away; only their duration is stored in t2.
    runOffThread([] { bench::stringRounds(bench::kStringRounds); });
    const double ms = elapsedMs(span);
    host_.state().t2 = ms;
    showResult(eNips2, ms, " ms pr 200K Streng DIPS");
}

void SystemTab::ITEST3()
{
    BusyCursor cursor;
    const ElapsedSpan span;
    runOffThread([] { bench::floatRounds(bench::kFloatRounds); });
    const double ms = elapsedMs(span);
    host_.state().t3 = ms;
    showResult(eNips3, ms, " ms pr 2,5G Flyttall DIPS");
}

void SystemTab::ITEST4()
{
    // The window may be null. Its position is saved first so it can be moved back after the test.
    QWidget* win = host_.mainWindow();
    const QPoint home = win ? win->pos() : QPoint();
    BusyCursor cursor;
    const ElapsedSpan span;
    setTextColor(Label9, Qt::red);
    // pointSize returns -1 when the application font is set in pixels. In that case 12 points is
    // used.
    const int defaultPoints = QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : kHeadingPoints;
    // k starts at 1 and is raised before each use, so the first round works with 2.
    int k = 1;
    for (int round = 0; round < bench::kScreenRounds; ++round) {
        k = k + 1;
        QFont f = Label9->font();
        // Size 0 means the default size, as for a font height of 0.
        const int points = k & 31;
        f.setPointSize(points > 0 ? points : defaultPoints);
        Label9->setFont(f);
        Label9->adjustSize();
        Label9->repaint();

        // k & 63 keeps the button's sides between 0 and 63 pixels. Height and width are changed in
        // two separate calls.
        BitBtn3->resize(BitBtn3->width(), k & 63);
        BitBtn3->resize(k & 63, BitBtn3->height());
        BitBtn3->repaint();

        if (win) {
            // The window is moved horizontally, then vertically, to k & 511. That keeps it within
            // 511 pixels of the screen origin.
            win->move(k & 511, win->y());
            win->move(win->x(), k & 511);
            win->repaint();
        }
    }
    // Time is read before anything is restored, so the restore steps are not part of t4.
    const double ms = elapsedMs(span);
    host_.state().t4 = ms;
    showResult(eNips4, ms, " ms pr 500 skjerm DIPS");

    BitBtn3->resize(BitBtn3->width(), 41);
    BitBtn3->resize(89, BitBtn3->height());
    QFont f = Label9->font();
    f.setPointSize(kHeadingPoints);
    Label9->setFont(f);
    setTextColor(Label9, kNavy);
    Label9->adjustSize();
    cursor.restore();
    if (win) {
        win->move(win->x(), home.y());
        win->move(home.x(), win->y());
    }
}

void SystemTab::BitBtn3Click()
{
    // The four tests run in order under a single exclusive run. The sum is read from state, where
    // each test has just stored its value.
    host_.runExclusive([this] {
        ITEST1();
        ITEST2();
        ITEST3();
        ITEST4();
        const EngineState& st = host_.state();
        eNipsSum->setText(FormatNumber(static_cast<double>(st.t1 + st.t2 + st.t3 + st.t4), 6, 0) +
                          QStringLiteral(" ms totalt"));
        eNipsSum->show();
    });
}

// Each single test takes its own exclusive run. A total still shown from an earlier "Test alle" is
// not updated.
void SystemTab::BitBtn7Click() { host_.runExclusive([this] { ITEST1(); }); }
void SystemTab::BitBtn8Click() { host_.runExclusive([this] { ITEST2(); }); }
void SystemTab::BitBtn9Click() { host_.runExclusive([this] { ITEST3(); }); }
void SystemTab::BitBtn10Click() { host_.runExclusive([this] { ITEST4(); }); }
