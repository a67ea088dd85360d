// SPDX-License-Identifier: MIT
#pragma once
// The "Intervalltest" tab: the track bar, the unit, the switch and the
// window timer of the interval test, whose work is done by Interval.
#include <QTimer>
#include <QWidget>

#include "benchmarks/interval.h"
#include "benchmarks/mainhost.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

class IntervalTab : public QWidget {
    Q_OBJECT
public:
    IntervalTab(MainHost& host, QWidget* parent);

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
    IntervalUnit unit() const;
    void setTimerInterval(qint64 ms);

    Interval test_;
    qint64 interval_ = 0;
};
