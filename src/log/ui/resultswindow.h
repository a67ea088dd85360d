// SPDX-License-Identifier: MIT
#pragma once
// "Resultater": a window of its own for the results history, beside the
// main window. The chooser "Mål" picks a target (the last run's unless the
// user chose another); the chart shows that target's runs over time; the
// history table below is a second view of the "Tidligere resultater" model,
// so a run that ends appears in both at once. Two or more rows chosen in it
// are compared side by side under "Sammenligning".
//
// Its size is kept between starts in the settings, section "Resultater",
// keys "Bredde" and "Hoyde", written when the window is closed.
#include <QDialog>
#include <QList>

#include "engine/resulthistory.h"

class HistoryModel;
class QComboBox;
class QLabel;
class QTableView;
class QTableWidget;
class ResultChart;

class ResultsWindow : public QDialog {
    Q_OBJECT
public:
    // Shows `history` through `model`, which the caller keeps (and keeps
    // told of the history's changes) for as long as this window lives.
    ResultsWindow(const ResultHistory& history, HistoryModel* model, QWidget* parent);

    QComboBox* targetBox = nullptr;    // "Mål"
    ResultChart* chart = nullptr;      // "Diagram over tidligere resultater"
    QTableView* table = nullptr;       // "Tidligere resultater"
    QLabel* comparisonNote = nullptr;  // what the comparison shows, or how to get one
    QTableWidget* comparison = nullptr;  // "Sammenligning"

    // The rows of the table chosen, in the order the user chose them.
    const QList<int>& chosenRows() const { return chosen_; }
    // Writes the window's size to the settings.
    void saveSize() const;
    // The size of a first start.
    static QSize defaultSize() { return {820, 600}; }

    void done(int result) override;

private:
    void showTargets();
    void showChosenTarget();
    void selectionChanged();
    void showComparison();

    const ResultHistory& history_;
    HistoryModel* model_;
    QList<int> chosen_;
    // The chart follows the target of each new run until the user picks
    // another one.
    bool followLast_ = true;
};
