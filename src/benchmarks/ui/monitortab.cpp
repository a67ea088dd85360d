// SPDX-License-Identifier: MIT
#include "benchmarks/ui/monitortab.h"

#include <QButtonGroup>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QToolButton>

#include "benchmarks/ui/accessiblebutton.h"
#include "benchmarks/ui/monitorgraph.h"
#include "engine/enginestate.h"

// Builds the Monitor tab around one shared MonitorState. MonitorGraphBox paints that state through
// TegnGraf and keeps an accessible description built by monitorGraphText. MonitorTab holds the
// eight exclusive series buttons with their colour squares, the height field, and a QMainWindow
// used as a dock site for the graph box. A series button writes CurrentSeries and refreshes the
// description, but the curves change only at the next paint. Enter in the height field, seen by
// the event filter, and repaintNow paint at once. A paint writes the scale top back into the
// height field when TegnGraf returns a different text.
MonitorGraphBox::MonitorGraphBox(MonitorState& state, QLineEdit* grafH, QWidget* parent)
    : QWidget(parent), state_(state), grafH_(grafH)
{
    setObjectName(QStringLiteral("mg"));
    setAccessibleName(QStringLiteral("Monitor"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // TegnGraf fills the whole box with black, so Qt is told not to clear it before each paint.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 40);
    // The description is set before the first paint, so a screen reader has text even while the
    // graph is hidden.
    describe();
}

void MonitorGraphBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The field's current text is the typed scale top. TegnGraf returns the best sample when that
    // is higher: typed 10000 and a best of 12500 make the field show 12500.
    const QString text = TegnGraf(p, width(), height(), state_, grafH_->text());
    // Only a different text is written, since QLineEdit::setText moves the cursor and clears the
    // field's undo history.
    if (text != grafH_->text())
        grafH_->setText(text);
    describe();
}

void MonitorGraphBox::describe()
{
    const QString text = monitorGraphText(state_);
    // Setting only a changed text keeps every paint from reporting a description change that did
    // not happen.
    if (text != accessibleDescription())
        setAccessibleDescription(text);
}

MonitorTab::MonitorTab(MonitorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("Monitorside"));

    // Right panel: series buttons, color squares, height field.
    auto* panel11 = new QWidget(this);
    panel11->setObjectName(QStringLiteral("Panel11"));
    panel11->setFixedWidth(58);
    auto* grid = new QGridLayout(panel11);
    grid->setContentsMargins(4, 6, 4, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);

    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // Index i pairs button i with the colour square of series i; the names are object names only.
    static const char* const shapeNames[8] = {"Shape1", "Shape2", "Shape3", "Shape7",
                                              "Shape8", "Shape5", "Shape9", "Shape4"};
    // Button i calls SpeedButton(i+2)Click, which selects series i (0 to 7).
    void (MonitorTab::*const handlers[8])() = {
        &MonitorTab::SpeedButton2Click, &MonitorTab::SpeedButton3Click, &MonitorTab::SpeedButton4Click,
        &MonitorTab::SpeedButton5Click, &MonitorTab::SpeedButton6Click, &MonitorTab::SpeedButton7Click,
        &MonitorTab::SpeedButton8Click, &MonitorTab::SpeedButton9Click};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QToolButton(panel11);
        makeAccessibleToggleAClick(b);
        const QString caption = QString::number(i + 1);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 2));
        b->setText(caption);
        // The caption is the series' number; a screen reader says which series.
        b->setAccessibleName(QStringLiteral("Serie ") + caption);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFixedSize(25, 22);
        // The exclusive group keeps exactly one series button checked; the id equals the series
        // index.
        group_->addButton(b, i);
        // clicked(), not toggled(), so only a user or accessible click selects a series;
        // setChecked from code does not.
        connect(b, &QToolButton::clicked, this, handlers[i]);
        buttons_[i] = b;
        grid->addWidget(b, i, 0);

        auto* shape = new QFrame(panel11);
        shape->setObjectName(QString::fromLatin1(shapeNames[i]));
        shape->setFixedSize(17, 17);
        shape->setFrameShape(QFrame::Box);
        shape->setLineWidth(1);
        QPalette pal = shape->palette();
        pal.setColor(QPalette::Window, monitorSeriesColor(i));
        pal.setColor(QPalette::WindowText, Qt::black);
        shape->setPalette(pal);
        shape->setAutoFillBackground(true);
        grid->addWidget(shape, i, 1, Qt::AlignVCenter);
    }
    // This check does not call chooseSeries, so CurrentSeries keeps whatever value the state
    // already holds.
    buttons_[0]->setChecked(true);

    auto* label = new QLabel(QStringLiteral("Høyde:"), panel11);
    GrafH = new QLineEdit(panel11);
    GrafH->setObjectName(QStringLiteral("GrafH"));
    GrafH->setAccessibleName(QStringLiteral("Høyde:"));
    GrafH->setFixedWidth(50);
    // The filter sees each key before the field does; eventFilter returns the base result, so the
    // field still receives the key.
    GrafH->installEventFilter(this);
    label->setBuddy(GrafH);
    // Row 8 stays empty as an 8-pixel gap, and the stretch on row 11 keeps the panel's content at
    // the top.
    grid->setRowMinimumHeight(8, 8);
    grid->addWidget(label, 9, 0, 1, 2);
    grid->addWidget(GrafH, 10, 0, 1, 2);
    grid->setRowStretch(11, 1);

    // Client area: the dock site with the paint box.
    Panel13 = new QMainWindow(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    // Qt::Widget makes the QMainWindow an embedded child instead of a top-level window.
    Panel13->setWindowFlags(Qt::Widget);
    Panel13->setDockOptions(QMainWindow::AnimatedDocks);
    dock_ = new QDockWidget(QStringLiteral("Monitor"), Panel13);
    dock_->setObjectName(QStringLiteral("mgDock"));
    // There is no close feature, so the graph can be moved or floated but never closed.
    dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    mg = new MonitorGraphBox(state_, GrafH, dock_);
    dock_->setWidget(mg);
    Panel13->addDockWidget(Qt::LeftDockWidgetArea, dock_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Panel13, 1);
    row->addWidget(panel11);
}

void MonitorTab::repaintNow()
{
    // repaint() paints before returning when the box is visible.
    mg->repaint();
    // A hidden graph does not paint; its text alternative is kept up to date all the same.
    mg->describe();
}

void MonitorTab::GrafHKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        repaintNow();
}

bool MonitorTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in GrafH are looked at; everything else passes straight to the base filter.
    if (watched == GrafH && event->type() == QEvent::KeyPress)
        GrafHKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void MonitorTab::SpeedButton2Click() { chooseSeries(0); }
void MonitorTab::SpeedButton3Click() { chooseSeries(1); }
void MonitorTab::SpeedButton4Click() { chooseSeries(2); }
void MonitorTab::SpeedButton5Click() { chooseSeries(3); }
void MonitorTab::SpeedButton6Click() { chooseSeries(4); }
void MonitorTab::SpeedButton7Click() { chooseSeries(5); }
void MonitorTab::SpeedButton8Click() { chooseSeries(6); }
void MonitorTab::SpeedButton9Click() { chooseSeries(7); }

void MonitorTab::chooseSeries(int series)
{
    // No range check is made here; TegnGraf and monitorGraphText clamp CurrentSeries to 0…7 when
    // reading it.
    state_.CurrentSeries = series;
    mg->describe();
}
