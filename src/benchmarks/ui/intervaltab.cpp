// SPDX-License-Identifier: MIT
#include "benchmarks/ui/intervaltab.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "benchmarks/ui/accessiblebutton.h"

// Builds the interval test tab and ties its controls to one Interval object. The track bar
// position and the checked unit give the interval. TrackBar1Change shows that interval in IntLabel
// and starts, restarts or stops FilTimer, and each timeout calls test_.tick(). The PulsKnappTest
// switch gates the timer: while it is off the interval handed to the timer is 0. PulsKnapp applies
// test_.preset() and then sets one second, and pauseCorrection doubles the track bar value when
// Interval reports a pause that was too short.
IntervalTab::IntervalTab(MainHost& host, QWidget* parent)
    : QWidget(parent), test_(host.state(), host)
{
    PulsKnappTest = new QToolButton(this);
    // The accessible toggle goes through clicked(), so PulsKnappTestClick runs for a screen reader
    // or switch device as it does for the mouse.
    makeAccessibleToggleAClick(PulsKnappTest);
    PulsKnappTest->setObjectName(QStringLiteral("PulsKnappTest"));
    PulsKnappTest->setText(QStringLiteral("Intervalltest"));
    PulsKnappTest->setAccessibleName(QStringLiteral("Intervalltest"));
    PulsKnappTest->setCheckable(true);
    PulsKnappTest->setGeometry(24, 16, 113, 41);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 60);
    TrackBar1->setTickInterval(2);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setPageStep(2);
    TrackBar1->setValue(5);
    TrackBar1->setGeometry(160, 16, 377, 33);
    TrackBar1->setAccessibleName(QStringLiteral("Intervall"));

    IntLabel = new QLabel(this);
    IntLabel->setObjectName(QStringLiteral("IntLabel"));
    IntLabel->setAlignment(Qt::AlignCenter);
    IntLabel->setGeometry(160, 52, 377, 16);
    // A screen reader reads the label's own text ("5 minutt"); what it is
    // the interval of is its description.
    IntLabel->setAccessibleDescription(QStringLiteral("Intervall"));

    auto radio = [this](const QString& text, const char* name, int y) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        r->setAccessibleName(text);
        r->move(168, y);
        r->adjustSize();
        return r;
    };
    bSekund = radio(QStringLiteral("Sekund"), "bSekund", 80);
    bMinutt = radio(QStringLiteral("Minutt"), "bMinutt", 100);
    RadioButton2 = radio(QStringLiteral("Timer"), "RadioButton2", 120);
    // The connections are made further down, so this initial check and the track bar value of 5
    // trigger no slot, and the timer stays stopped.
    bMinutt->setChecked(true);

    JusterTid = new QCheckBox(QStringLiteral("Korriger tid for pause mellom intervall"), this);
    JusterTid->setObjectName(QStringLiteral("JusterTid"));
    JusterTid->setAccessibleName(JusterTid->text());
    JusterTid->setChecked(true);
    JusterTid->move(168, 152);
    JusterTid->adjustSize();

    PulsKnapp = new QPushButton(QStringLiteral("STANDARD"), this);
    PulsKnapp->setObjectName(QStringLiteral("PulsKnapp"));
    PulsKnapp->setAccessibleName(QStringLiteral("STANDARD"));
    PulsKnapp->setGeometry(24, 80, 113, 33);

    FilTimer = new QTimer(this);
    FilTimer->setObjectName(QStringLiteral("FilTimer"));

    connect(TrackBar1, &QSlider::valueChanged, this, &IntervalTab::TrackBar1Change);
    // toggled(true) reaches only the newly checked button, so a change of unit recomputes once,
    // not once for the button that lost its check.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) { if (on) TrackBar1Change(); });
    connect(bMinutt, &QRadioButton::toggled, this, [this](bool on) { if (on) bMinuttClick(); });
    connect(bSekund, &QRadioButton::toggled, this, [this](bool on) { if (on) bSekundClick(); });
    connect(PulsKnappTest, &QToolButton::clicked, this, &IntervalTab::PulsKnappTestClick);
    connect(FilTimer, &QTimer::timeout, this, &IntervalTab::FilTimerTimer);
    connect(PulsKnapp, &QPushButton::clicked, this, &IntervalTab::PulsKnappClick);
}

IntervalUnit IntervalTab::unit() const
{
    // A unit is chosen by checking minute, then second; any other state, including RadioButton2
    // ("Timer") checked, counts as hours.
    if (bMinutt->isChecked())
        return IntervalUnit::Minute;
    if (bSekund->isChecked())
        return IntervalUnit::Second;
    return IntervalUnit::Hour;
}

qint64 IntervalTab::intervalMs() const { return Interval::intervalMs(TrackBar1->value(), unit()); }

void IntervalTab::setTimerInterval(qint64 ms)
{
    // 0 stops the timer; a new interval starts a new period; the same
    // interval again changes nothing.
    if (ms <= 0) {
        FilTimer->stop();
        interval_ = 0;
        return;
    }
    // An unchanged interval on a running timer keeps its current period, because QTimer::start on
    // an active timer would begin the period again.
    if (ms == interval_ && FilTimer->isActive())
        return;
    interval_ = ms;
    // QTimer counts in int milliseconds; 60 hours fit comfortably.
    FilTimer->start(static_cast<int>(ms));
}

void IntervalTab::TrackBar1Change()
{
    IntLabel->setText(Interval::intervalText(TrackBar1->value(), unit()));
    // With the switch off, 0 is passed, which stops the timer and resets interval_.
    setTimerInterval(PulsKnappTest->isChecked() ? intervalMs() : 0);
}

void IntervalTab::PulsKnappTestClick()
{
    // The timer is set or stopped first; only switching on tells test_, and switching off just
    // stops the timer.
    TrackBar1Change();
    if (PulsKnappTest->isChecked())
        test_.switchedOn();
}

void IntervalTab::FilTimerTimer() { test_.tick(); }

void IntervalTab::PulsKnappClick()
{
    test_.preset();
    // Each of these two calls can reach TrackBar1Change. Checking bSekund does it through toggled,
    // and setValue(1) does it through valueChanged unless the value is already 1. From 5 minutes,
    // the label first reads 5 seconds and then 1 second.
    bSekund->setChecked(true);
    TrackBar1->setValue(1);
}

void IntervalTab::pauseCorrection()
{
    // All three must hold: Interval found the pause too short, the test is switched on, and the
    // "Korriger tid" box is checked.
    if (test_.pauseTooShort() && PulsKnappTest->isChecked() && JusterTid->isChecked()) {
        TrackBar1->setValue(TrackBar1->value() * 2);  // the track bar keeps it within 0 … 60
        // setValue already runs TrackBar1Change through valueChanged when the value moves. When
        // doubling leaves it unchanged (0, or 60 held at 60), this call refreshes the label, and
        // setTimerInterval keeps the running period.
        TrackBar1Change();
    }
}
