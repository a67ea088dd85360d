// SPDX-License-Identifier: MIT
#pragma once
// "Tidligere resultater": a view of the results history, one row per run,
// the newest at the bottom, with "Eksporter…" (a file in a format of
// log/writers.h that it offers) and "Kopier"
// (the selected rows, or all of them when none is selected, as
// tab-separated text on the clipboard). The history itself is kept by
// whoever owns it (the main window), which adds each run to it and then
// tells this view.
#include <QGroupBox>
#include <QString>
#include <functional>

#include "engine/resulthistory.h"

class HistoryModel;
class QPushButton;
class QTableView;

class HistoryTable : public QGroupBox {
    Q_OBJECT
public:
    HistoryTable(ResultHistory& history, QWidget* parent = nullptr);

    // Reads the results file into the history and shows its rows. A file
    // that could not be used is told once: when the table is first shown,
    // or by showLoadProblem(), whichever comes first.
    void loadHistory(const QString& path);
    // The history has been read (perhaps on another thread) and `load` is
    // what became of the file: shows its rows, and tells what there is to
    // tell as loadHistory does.
    void showLoaded(const HistoryLoad& load);
    // Tells the user about the results file, if there is anything untold.
    void showLoadProblem();

    // The history has had a row added, and `code` is what saving it gave.
    // The table shows it at once; what there is to tell comes after the
    // run's own display, from the event loop. A save that fails is told
    // once; the same failure again is not told until a save worked. That
    // the folder could not be locked is told once.
    void showAdded(int code);
    // At the close: saves the rows that could not be saved yet; if that
    // fails again, one message says how many rows were not saved and where
    // the file is.
    void saveAtClose();

    const ResultHistory& history() const { return history_; }
    HistoryModel* model() const { return model_; }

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
    static QStringList columnTitles();

    QTableView* Table = nullptr;
    QPushButton* ExportButton = nullptr;  // "Eksporter…"
    QPushButton* CopyButton = nullptr;    // "Kopier"

public slots:
    void ExportButtonClick();
    void CopyButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAll();
    // Widens the columns that row `row`, just added, does not fit in; no
    // column is narrowed.
    void widenFor(int row);
    // The first row added while the table was out of sight whose widths are
    // still to be fitted; -1 for none.
    int unwidenedFrom_ = -1;
    // Shows `text` once the event loop runs again, after what the caller
    // shows now.
    void tellLater(const QString& text);
    void tellPending();

    ResultHistory& history_;
    HistoryModel* model_ = nullptr;
    HistoryLoad untold_;
    int lastSaveError_ = 0;
    bool lockTold_ = false;
    QStringList pending_;
    QString lastExportPath_;
    SaveNameAsker askSaveName_;
};
