// SPDX-License-Identifier: MIT
#include "log/historytable.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/regional.h"

namespace {

// The column order matches the titles in columnTitles() one for one; kColumns is the count, 15,
// and sizes the table.
enum Column {
    kTime,
    kTarget,
    kFileSystem,
    kFiles,
    kBlocks,
    kBlockSize,
    kRounds,
    kReadBack,
    kRandom,
    kUncached,
    kRate,
    kWrite,
    kRead,
    kFileOps,
    kError,
    kColumns
};

// The filter texts are both offered in the dialog and compared with the filter it returns, so
// those texts must match exactly.
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kJsonFilter = QStringLiteral("JSON (*.json)");

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

// The flags leave out ItemIsEditable, so cells can be selected but not edited; figures are
// right-aligned and text left-aligned.
QTableWidgetItem* cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    return item;
}

QString yesNo(bool v) { return v ? QStringLiteral("Ja") : QStringLiteral("Nei"); }

// The filter is preset to CSV so the dialog opens on it; the dialog writes the filter it ended on
// back into choice.filter. A cancelled dialog gives an empty path.
HistoryTable::SaveChoice askWithDialog(QWidget* parent, const QString& caption, const QString& suggested,
                                       const QString& filters)
{
    HistoryTable::SaveChoice choice;
    choice.filter = kCsvFilter;
    choice.path = QFileDialog::getSaveFileName(parent, caption, suggested, filters, &choice.filter);
    return choice;
}

}  // namespace

// The dialog is the default asker until setSaveNameAsker replaces it.
HistoryTable::HistoryTable(QWidget* parent) : QGroupBox(QStringLiteral("Tidligere resultater"), parent),
      askSaveName_(askWithDialog)
{
    setObjectName(QStringLiteral("HistoryTable"));

    Table = new QTableWidget(0, kColumns, this);
    Table->setObjectName(QStringLiteral("HistoryGrid"));
    Table->setAccessibleName(QStringLiteral("Tidligere resultater"));
    Table->setHorizontalHeaderLabels(columnTitles());
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->setWordWrap(false);
    Table->verticalHeader()->setVisible(false);
    // One line of text a row, so that a small window still shows several runs.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setStretchLastSection(true);
    // Needed so that the copy key press on the table reaches eventFilter below.
    Table->installEventFilter(this);

    ExportButton = makeButton(this, QStringLiteral("Eksporter…"), QStringLiteral("ExportButton"));
    CopyButton = makeButton(this, QStringLiteral("Kopier"), QStringLiteral("CopyButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExportButton);
    buttons->addWidget(CopyButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table, 1);
    layout->addLayout(buttons);

    connect(ExportButton, &QPushButton::clicked, this, &HistoryTable::ExportButtonClick);
    connect(CopyButton, &QPushButton::clicked, this, &HistoryTable::CopyButtonClick);
}

const QStringList& HistoryTable::columnTitles()
{
    // Built once on the first call and shared after that.
    static const QStringList titles = {
        QStringLiteral("Tid"),         QStringLiteral("Mål"),           QStringLiteral("Filsystem"),
        QStringLiteral("Filer"),       QStringLiteral("Blokker"),       QStringLiteral("Blokk"),
        QStringLiteral("Runder"),      QStringLiteral("Les"),           QStringLiteral("Tilfeldig"),
        QStringLiteral("Uten hurtigbuffer"), QStringLiteral("KB/s"),    QStringLiteral("Skriving MB/s"),
        QStringLiteral("Lesing MB/s"), QStringLiteral("Filoperasjoner s"), QStringLiteral("Feil"),
    };
    return titles;
}

void HistoryTable::loadHistory(const QString& path)
{
    // The load result is kept in untold_ until it is shown. The save error is reset, so a failure
    // after a new load is told even when it has the same code as before.
    untold_ = history_.load(path);
    lastSaveError_ = 0;
    showAll();
}

void HistoryTable::showLoadProblem()
{
    if (!untold_.isProblem())
        return;
    const QString text = untold_.message();
    // Cleared before the message is shown, so a show event or a second call made while the message
    // is up does not tell it again.
    untold_ = {};
    platform::showMessage(text, {}, window());
}

void HistoryTable::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // The base class handles the event first; the load problem is then told only on the first show
    // with anything untold.
    showLoadProblem();
}

void HistoryTable::addRecord(const ResultRecord& record)
{
    // The row count is taken before the append, which may read rows that other runs added to the
    // file.
    const int before = Table->rowCount();
    const int code = history_.append(record);
    const QList<ResultRecord>& rows = history_.records();
    // When the history grew by exactly one, say from 5 to 6 rows, only the new row is filled in;
    // with any other count the whole table is rebuilt from the history.
    if (rows.size() == before + 1) {
        Table->setRowCount(before + 1);
        fillRow(before, rows.last());
        Table->resizeColumnsToContents();
        Table->scrollToBottom();
    } else {
        showAll();  // another copy of the program added rows meanwhile
    }

    const HistoryLoad problem = history_.takeProblem();
    if (problem.isProblem())
        platform::showMessage(problem.message(), {}, window());
    // A failure is told only when its code differs from the last save's result: codes 5, 5, 0, 5
    // are told on the first and on the last save, and a save that works (0) resets the count.
    if (code != 0 && code != lastSaveError_)
        platform::showMessage(
            QStringLiteral("Kan ikke lagre resultatfilen «%1» (feilkode %2).").arg(history_.path()).arg(code), {},
            window());
    lastSaveError_ = code;
}

void HistoryTable::fillRow(int row, const ResultRecord& r)
{
    // On screen the user's own number format; the exports use a full stop.
    const QLocale locale;
    // A record with no valid start time gets an empty time cell.
    Table->setItem(row, kTime,
                   cell(r.start.isValid() ? platform::dateTimeText(platform::toDateTime(r.start)) : QString(), false));
    QTableWidgetItem* target = cell(r.target, false);
    // The tooltip shows the whole target when the column is too narrow for it.
    target->setToolTip(r.target);
    Table->setItem(row, kTarget, target);
    Table->setItem(row, kFileSystem, cell(r.fileSystem, false));
    Table->setItem(row, kFiles, cell(locale.toString(r.config.FileCount), true));
    Table->setItem(row, kBlocks, cell(locale.toString(r.config.BlocksPerFile), true));
    Table->setItem(row, kBlockSize, cell(locale.toString(r.config.BlockBytes), true));
    Table->setItem(row, kRounds, cell(locale.toString(r.config.RepeatCount), true));
    Table->setItem(row, kReadBack, cell(yesNo(r.readBack), false));
    Table->setItem(row, kRandom, cell(yesNo(r.options.randomData), false));
    Table->setItem(row, kUncached, cell(yesNo(r.options.uncached), false));
    Table->setItem(row, kRate, cell(locale.toString(r.rateKBs), true));
    Table->setItem(row, kWrite, cell(locale.toString(r.writeMBs, 'f', 2), true));
    // Without read-back nothing was read: an empty cell, not a rate of 0.
    Table->setItem(row, kRead, cell(r.readBack ? locale.toString(r.readMBs, 'f', 2) : QString(), true));
    Table->setItem(row, kFileOps, cell(locale.toString(r.fileOpSeconds, 'f', 3), true));
    QString error;
    // Code 5 with text "X" gives "X (feilkode 5)", code 5 without text gives "Feilkode 5", and
    // code 0 shows the text alone, which may be empty.
    if (r.errorCode != 0)
        error = r.errorText.isEmpty() ? QStringLiteral("Feilkode %1").arg(r.errorCode)
                                      : QStringLiteral("%1 (feilkode %2)").arg(r.errorText).arg(r.errorCode);
    else
        error = r.errorText;
    Table->setItem(row, kError, cell(error, false));
}

void HistoryTable::showAll()
{
    const QList<ResultRecord>& rows = history_.records();
    // clearContents deletes the old items; the row count is then set to the history's size,
    // whether larger or smaller.
    Table->clearContents();
    Table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < Table->rowCount(); ++i)
        fillRow(i, rows.at(i));
    Table->resizeColumnsToContents();
    Table->scrollToBottom();
}

void HistoryTable::ExportButtonClick()
{
    // The dialog offers the last path that was exported without an error, or else the default file
    // in the home folder.
    const QString suggested =
        lastExportPath_.isEmpty() ? QDir::home().filePath(QStringLiteral("Lynmaler-resultater.csv")) : lastExportPath_;
    SaveChoice choice = askSaveName_(window(), QStringLiteral("Eksporter resultater"), suggested,
                                     kCsvFilter + QStringLiteral(";;") + kJsonFilter);
    if (choice.path.isEmpty())
        return;
    // A name without a suffix gets the one of the file type chosen.
    if (QFileInfo(choice.path).suffix().isEmpty())
        choice.path += choice.filter == kJsonFilter ? QStringLiteral(".json") : QStringLiteral(".csv");
    const int code = ResultHistory::exportFile(choice.path, history_.records());
    if (code != 0) {
        platform::showMessage(QStringLiteral("Kan ikke lagre filen «%1» (feilkode %2).").arg(choice.path).arg(code),
                              {}, window());
        return;
    }
    // The remembered path changes only after an export that worked.
    lastExportPath_ = choice.path;
}

void HistoryTable::CopyButtonClick()
{
    const QList<ResultRecord>& all = history_.records();
    QList<int> picked;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        picked.append(index.row());
    // selectedRows() returns rows in the order they were selected; sorting puts them back in table
    // order.
    std::sort(picked.begin(), picked.end());
    QList<ResultRecord> rows;
    if (picked.isEmpty()) {
        rows = all;  // nothing selected: the whole table, as "Eksporter…" writes it
    } else {
        for (const int row : picked)
            if (row >= 0 && row < all.size())
                rows.append(all.at(row));
    }
    // The clipboard text uses the user's number format, while the exports use a full stop.
    QGuiApplication::clipboard()->setText(ResultHistory::tsvRows(rows, QLocale()));
}

bool HistoryTable::eventFilter(QObject* watched, QEvent* event)
{
    // The copy keys copy rows, as the button does, not the current cell.
    if (watched == Table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyButtonClick();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}
