#pragma once
// The "Intervalltest" tab: a block transfer run at a fixed interval from a
// window timer, each rate shifted into the current series of the monitor
// graph as a moving window of 32 samples.
#include <QTimer>
#include <QWidget>

#include "engine/enginestate.h"
#include "engine/transferrun.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

class IntervalView {
public:
    virtual ~IntervalView() = default;
    // One block transfer run, unless a test is already running; true when it ran.
    virtual bool runIfIdle() = 0;
    virtual void showMonitorTab() = 0;
    virtual QString targetText() const = 0;
    virtual void appendLog(const QString& line) = 0;
    virtual void setFieldText(ConfigField f, const QString& text) = 0;
    virtual void repaintGraph() = 0;
};

class IntervalTab : public QWidget {
    Q_OBJECT
public:
    IntervalTab(EngineState& state, IntervalView& view, QWidget* parent);

    QToolButton* PulsKnappTest = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* IntLabel = nullptr;
    QRadioButton* bSekund = nullptr;
    QRadioButton* bMinutt = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* JusterTid = nullptr;
    QPushButton* PulsKnapp = nullptr;
    QTimer* FilTimer = nullptr;

    // Interval in milliseconds for the track bar position and unit.
    qint64 intervalMs() const;
    // The timer's interval as set, 0 when stopped.
    qint64 timerInterval() const { return interval_; }

    // Called by every block transfer run at its start, after InnTid is set.
    void pauseCorrection();

public slots:
    void TrackBar1Change();
    void bMinuttClick() { TrackBar1Change(); }
    void bSekundClick() { TrackBar1Change(); }
    void PulsKnappTestClick();
    void FilTimerTimer();
    void PulsKnappClick();

private:
    void setTimerInterval(qint64 ms);

    EngineState& st_;
    IntervalView& view_;
    qint64 interval_ = 0;
};
