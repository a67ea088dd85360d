// SPDX-License-Identifier: MIT
#pragma once
// The "Detaljer" tab: the last run's figures taken apart (writing and
// reading in MB/s and Mbit/s, the time in file operations, beside the run's
// KB/s), the two options that keep caches and compression out of the
// figures, plain warnings where the figures may describe something other
// than the storage, and the history of every run.
#include <QList>
#include <QWidget>

#include "engine/enginestate.h"
#include "engine/resultrecord.h"

struct ResultField;
class HistoryTable;
class ResultHistory;
class QCheckBox;
class QGridLayout;
class QSpinBox;
class QLabel;
class QPushButton;

class DetailTab : public QWidget {
    Q_OBJECT
public:
    // The check boxes set `state.options` for the runs that follow; the
    // history table shows `history`.
    DetailTab(EngineState& state, ResultHistory& history, QWidget* parent);

    // Shows the figures and the warnings of the run that just ended.
    void showRun(const ResultRecord& record);

    QCheckBox* randomBox = nullptr;    // "Tilfeldige testdata (kan ikke komprimeres)"
    QCheckBox* uncachedBox = nullptr;  // "Les uten hurtigbuffer"
    QCheckBox* verifyBox = nullptr;    // "Kontroller data", not kept between starts
    QCheckBox* blockLatencyBox = nullptr;  // "Mål ventetid per blokk"
    QCheckBox* directBox = nullptr;        // "Direkte I/O (O_DIRECT)"
    QSpinBox* streamsBox = nullptr;        // "Parallelle strømmer", 1 at every start
    // The latency table: one row per kind of operation, hidden where the
    // last run timed none; the cells are named "latency_<kind>_<column>"
    // (count, p50, p90, p99, p99_9, max, ops), their accessible names
    // "<caption> <heading>", as "Opprett p99".
    // Shows the latency table in the place of "Tidligere resultater" while down.
    QPushButton* latencyButton = nullptr;  // "Ventetid"
    QPushButton* resultsButton = nullptr;  // "Resultater…": the window opens it
    QWidget* latencyTable = nullptr;
    QLabel* latencyEmpty = nullptr;  // "Ingen ventetider målt ennå."
    QLabel* writeValue = nullptr;
    QLabel* readValue = nullptr;
    QLabel* fileOpsValue = nullptr;
    QLabel* rateValue = nullptr;
    QLabel* warnings = nullptr;
    HistoryTable* history = nullptr;  // "Tidligere resultater"

private:
    EngineState& st_;
    QList<const ResultField*> shown_; // the figure fields the tab shows (those with a widget)
    QList<QLabel*> figures_;  // one per field of shown_, in its order
    QList<QLabel*> captions_; // their captions
    // Puts `text` in figure i; an empty one hides the figure and its
    // caption: a figure with nothing to say (a run of one client) takes no
    // line.
    void showFigure(qsizetype i, const QString& text);
    // "–" in each figure that has something to say of `record` (before the
    // first run, and for a failed one).
    void showDashes(const ResultRecord& record);
    // "Hele kjøringen" across its line, or up to "Klienter" where that is
    // shown beside it.
    void fitWholeRun();
    QGridLayout* figuresGrid_ = nullptr;
    int wholeRunRow_ = 0;
    qsizetype clients_ = -1;  // the index of "Klienter" among the figures
    void showLatency(const ResultRecord& record);
    // Per kind: its caption and its cells, in the order of latencyHeadings().
    QList<QList<QLabel*>> latencyCells_;
    QList<QLabel*> latencyHeadings_;
};
