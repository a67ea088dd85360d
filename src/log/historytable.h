// SPDX-License-Identifier: MIT
#pragma once
// "Tidligere resultater": the results history as a table, one row per run,
// the newest at the bottom, with "Eksporter…" (CSV or JSON) and "Kopier"
// (the selected rows, or all of them when none is selected, as
// tab-separated text on the clipboard).
#include <QGroupBox>
#include <QString>
#include <functional>

#include "engine/resulthistory.h"

class QPushButton;
class QTableWidget;

class HistoryTable : public QGroupBox {
    Q_OBJECT
public:
    explicit HistoryTable(QWidget* parent = nullptr);

    // Reads the results file and shows its rows. A file that could not be
    // used is told once: when the table is first shown, or by
    // showLoadProblem(), whichever comes first.
    void loadHistory(const QString& path);
    // Tells the user about the results file, if there is anything untold.
    void showLoadProblem();

    // Adds the row of a run and saves the history. A save that fails is
    // told once; the same failure again is not told until a save worked.
    void addRecord(const ResultRecord& record);

    const ResultHistory& history() const { return history_; }

    // Asks for the name of an export file: the chosen name (empty when the
    // user cancelled) and the filter the dialog ended on. Tests answer in
    // place of the dialog.
    struct SaveChoice {
        QString path;
        QString filter;
    };
    using SaveNameAsker = std::function<SaveChoice(QWidget* parent, const QString& caption, const QString& suggested,
                                                   const QString& filters)>;
    void setSaveNameAsker(SaveNameAsker asker) { askSaveName_ = std::move(asker); }

    // The table's column headings, left to right.
    static const QStringList& columnTitles();

    QTableWidget* Table = nullptr;
    QPushButton* ExportButton = nullptr;  // "Eksporter…"
    QPushButton* CopyButton = nullptr;    // "Kopier"

public slots:
    void ExportButtonClick();
    void CopyButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillRow(int row, const ResultRecord& record);
    void showAll();

    ResultHistory history_;
    HistoryLoad untold_;
    int lastSaveError_ = 0;
    QString lastExportPath_;
    SaveNameAsker askSaveName_;
};
