/*
 * Builds the interval tab's controls at fixed positions and wires them up. The track bar position
 * and the checked unit button give the interval, which the label shows and which the window timer
 * runs at, but only while the test button is checked. Each timer tick asks the view for one run
 * and shifts the engine's last rate into the current monitor series. Runs call pauseCorrection at
 * their start, and it doubles the position when the pause since the last run was short. The engine
 * state and the view are held by reference, so both must outlive the tab.
 */
#include "benchmarks/intervaltab.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "benchmarks/accessiblebutton.h"

namespace {
constexpr double kMinPauseSeconds = 2.0;
constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kHourMs = 60000 * 60;
}  // namespace

IntervalTab::IntervalTab(EngineState& state, IntervalView& view, QWidget* parent)
    : QWidget(parent), st_(state), view_(view)
{
    PulsKnappTest = new QToolButton(this);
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
    // Checked before the signals are connected below, so no handler runs while the tab is built.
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
    // toggled fires for the button turned off as well as for the one turned on; acting only on the
    // latter recomputes once per unit change.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) { if (on) TrackBar1Change(); });
    connect(bMinutt, &QRadioButton::toggled, this, [this](bool on) { if (on) bMinuttClick(); });
    connect(bSekund, &QRadioButton::toggled, this, [this](bool on) { if (on) bSekundClick(); });
    connect(PulsKnappTest, &QToolButton::clicked, this, &IntervalTab::PulsKnappTestClick);
    connect(FilTimer, &QTimer::timeout, this, &IntervalTab::FilTimerTimer);
    connect(PulsKnapp, &QPushButton::clicked, this, &IntervalTab::PulsKnappClick);
}

// When neither Minutt nor Sekund is checked, the position counts in hours.
qint64 IntervalTab::intervalMs() const
{
    const qint64 pos = TrackBar1->value();
    if (bMinutt->isChecked())
        return pos * kMinuteMs;
    if (bSekund->isChecked())
        return pos * kSecondMs;
    return pos * kHourMs;
}

void IntervalTab::setTimerInterval(qint64 ms)
{
    // 0 stops the timer; a new interval starts a new period; the same
    // interval again changes nothing.
    if (ms <= 0) {
        FilTimer->stop();
        interval_ = 0;
        return;
    }
    // Restarting a running timer would begin its period anew. A repeat of the same interval
    // therefore leaves the ticks on their schedule, as when pauseCorrection calls TrackBar1Change
    // after a setValue that already did.
    if (ms == interval_ && FilTimer->isActive())
        return;
    interval_ = ms;
    // QTimer counts in int milliseconds; 60 hours fit comfortably.
    FilTimer->start(static_cast<int>(ms));
}

void IntervalTab::TrackBar1Change()
{
    const QString unit = bMinutt->isChecked()   ? QStringLiteral(" minutt")
                         : bSekund->isChecked() ? QStringLiteral(" sekund")
                                                : QStringLiteral(" timer");
    IntLabel->setText(QString::number(TrackBar1->value()) + unit);
    // Position 5 with Minutt checked shows "5 minutt" and, with the test on, ticks every 300000
    // ms; position 0, or the test off, stops the timer.
    setTimerInterval(PulsKnappTest->isChecked() ? intervalMs() : 0);
}

void IntervalTab::PulsKnappTestClick()
{
    // Runs first, so unchecking stops the timer and checking starts it at the interval as it
    // stands.
    TrackBar1Change();
    if (PulsKnappTest->isChecked()) {
        view_.showMonitorTab();
        view_.appendLog(QStringLiteral("Starter puls-test på ") + view_.targetText());
    }
}

void IntervalTab::FilTimerTimer()
{
    // A tick that falls due while a test runs is skipped: no run, no sample.
    if (!view_.runIfIdle())
        return;
    MonitorState& g = st_.graph;
    auto& series = g.SeriesSamples[static_cast<std::size_t>(g.CurrentSeries)];
    for (std::size_t i = 1; i < series.size(); ++i)
        series[i - 1] = series[i];
    series.back() = st_.LastRate;
    g.SeriesLastIndex[static_cast<std::size_t>(g.CurrentSeries)] = MonitorState::kSamples - 1;
    view_.repaintGraph();
}

void IntervalTab::PulsKnappClick()
{
    st_.LastTestId = kTestIntervalPreset;
    // Checking Sekund recomputes with the old position, and setValue(1) recomputes again to "1
    // sekund", 1000 ms, if the position changes; the field writes may raise the fields' change
    // handlers.
    bSekund->setChecked(true);
    view_.setFieldText(ConfigField::AntFiler, QStringLiteral("1"));
    view_.setFieldText(ConfigField::AntBlokk, QStringLiteral("256"));
    view_.setFieldText(ConfigField::Blokk, QStringLiteral("4096"));
    view_.setFieldText(ConfigField::Repeat, QStringLiteral("1"));
    TrackBar1->setValue(1);
}

void IntervalTab::pauseCorrection()
{
    // Time of day only: a pause across midnight is negative and so counts as short.
    const long double pause = (st_.InnTid - st_.UtTid) * 60 * 24 * 60;
    // Position 40 doubles to 80, which the slider holds at 60; position 0 stays 0 and so keeps the
    // timer stopped. The explicit TrackBar1Change also covers a position that setValue leaves
    // unchanged, since that emits no valueChanged.
    if (pause < kMinPauseSeconds && PulsKnappTest->isChecked() && JusterTid->isChecked()) {
        TrackBar1->setValue(TrackBar1->value() * 2);  // the track bar keeps it within 0 … 60
        TrackBar1Change();
    }
}
