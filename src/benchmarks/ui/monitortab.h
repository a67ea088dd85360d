// SPDX-License-Identifier: MIT
#pragma once
// The "Monitor" tab: the throughput graph of the sweeps and the interval
// test, the series buttons "1" to "8" with their color squares and the
// height field "Høyde:". The graph lives in a dock widget of its own so
// that the user can float it off the tab and dock it back.
#include <QWidget>

class QButtonGroup;
class QDockWidget;
class QLineEdit;
class QMainWindow;
class QToolButton;
struct MonitorState;

// The paint box `mg`: black, paints the graph from the shared state.
class MonitorGraphBox : public QWidget {
    Q_OBJECT
public:
    MonitorGraphBox(MonitorState& state, QLineEdit* grafH, QWidget* parent);
    QSize sizeHint() const override { return {400, 250}; }
    // Brings the text alternative up to date with the samples.
    void describe();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MonitorState& state_;
    QLineEdit* grafH_;
};

class MonitorTab : public QWidget {
    Q_OBJECT
public:
    MonitorTab(MonitorState& state, QWidget* parent);

    // Paints the graph now, not at the next turn of the event loop; the
    // sweeps and the interval ticks call it after writing their samples.
    void repaintNow();

    // Key pressed in the height field: Enter repaints at once.
    void GrafHKeyDown(int key);

    QToolButton* seriesButton(int series) const { return buttons_[series]; }
    QLineEdit* grafH() const { return GrafH; }
    MonitorGraphBox* graphBox() const { return mg; }
    QDockWidget* graphDock() const { return dock_; }

public slots:
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton9Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets CurrentSeries; the graph shows it at its next repaint.
    void chooseSeries(int series);

    MonitorState& state_;
    QToolButton* buttons_[8] = {};
    QButtonGroup* group_ = nullptr;
    QLineEdit* GrafH = nullptr;
    QMainWindow* Panel13 = nullptr;
    QDockWidget* dock_ = nullptr;
    MonitorGraphBox* mg = nullptr;
};
