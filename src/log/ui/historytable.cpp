// SPDX-License-Identifier: MIT
#include "log/ui/historytable.h"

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
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "log/ui/historymodel.h"
#include "log/writers.h"
#include "platform/messages.h"

namespace {

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

// The dialog starts on the first export writer's filter and leaves `choice.filter` at the one the
// user ended on.
HistoryTable::SaveChoice askWithDialog(QWidget* parent, const QString& caption, const QString& suggested,
                                       const QString& filters)
{
    HistoryTable::SaveChoice choice;
    choice.filter = writers::exportWriters().constFirst()->filterText();
    choice.path = QFileDialog::getSaveFileName(parent, caption, suggested, filters, &choice.filter);
    return choice;
}

}  // namespace

HistoryTable::HistoryTable(ResultHistory& history, QWidget* parent)
    : QGroupBox(QStringLiteral("Tidligere resultater"), parent), history_(history), askSaveName_(askWithDialog)
{
    setObjectName(QStringLiteral("HistoryTable"));

    model_ = new HistoryModel(history_, this);
    Table = new QTableView(this);
    Table->setModel(model_);
    Table->setObjectName(QStringLiteral("HistoryGrid"));
    Table->setAccessibleName(QStringLiteral("Tidligere resultater"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table->setWordWrap(false);
    Table->verticalHeader()->setVisible(false);
    // One line of text a row, so that a small window still shows several runs.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter take the copy keys before the view does.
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

QStringList HistoryTable::columnTitles()
{
    QStringList titles;
    for (const ResultField* f : tableColumns())
        titles << f->heading;
    return titles;
}

void HistoryTable::loadHistory(const QString& path) { showLoaded(history_.load(path)); }

void HistoryTable::showLoaded(const HistoryLoad& load)
{
    untold_ = load;
    // A missed lock is told with this load's message, so showAdded() does not tell it again.
    if (untold_.lockMissed)
        lockTold_ = true;
    // A save failure after this load is told even if its code equals an earlier one.
    lastSaveError_ = 0;
    showAll();
    // While hidden, showEvent tells the problem instead.
    if (isVisible())
        showLoadProblem();
}

void HistoryTable::showLoadProblem()
{
    if (!untold_.isProblem())
        return;
    const QString text = untold_.message();
    // Cleared before the message is shown, so it is told only once.
    untold_ = {};
    platform::showMessage(text, {}, window());
}

void HistoryTable::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // Columns are fitted for each row added while the table was hidden.
    if (unwidenedFrom_ >= 0) {
        for (int row = unwidenedFrom_; row < model_->rowCount(); ++row)
            widenFor(row);
        unwidenedFrom_ = -1;
    }
    showLoadProblem();
}

void HistoryTable::showAdded(int code)
{
    const int before = model_->rowCount();
    model_->historyChanged();
    // Not exactly one row more means the model was reset: every column is fitted again and nothing
    // waits for showEvent.
    if (model_->rowCount() != before + 1) {
        unwidenedFrom_ = -1;
        Table->resizeColumnsToContents();
    } else if (Table->isVisible()) {
        widenFor(before);
    } else if (unwidenedFrom_ < 0) {
        // Out of sight (another tab): the columns are fitted when it shows.
        unwidenedFrom_ = before;
    }
    // The newest run is at the bottom.
    Table->scrollToBottom();

    HistoryLoad problem = history_.takeProblem();
    if (problem.lockMissed && lockTold_)
        problem.lockMissed = false;  // told once
    if (problem.lockMissed)
        lockTold_ = true;
    if (problem.isProblem())
        tellLater(problem.message());
    // A failure with the same code as the last save is not told again; a save that gives 0 clears
    // it, so the next failure is told.
    if (code != 0 && code != lastSaveError_)
        tellLater(QStringLiteral("Kan ikke lagre resultatfilen «%1» (feilkode %2).").arg(history_.path()).arg(code));
    lastSaveError_ = code;
}

void HistoryTable::saveAtClose()
{
    if (history_.unsavedCount() == 0)
        return;
    const int code = history_.saveUnsaved();
    const qsizetype left = history_.unsavedCount();
    // No message when the retry worked or nothing is left unsaved.
    if (code == 0 || left == 0)
        return;
    platform::showMessage(
        (left == 1 ? QStringLiteral("1 resultat ble ikke lagret")
                   : QStringLiteral("%1 resultater ble ikke lagret").arg(left))
            + QStringLiteral(" i resultatfilen «%1» (feilkode %2).").arg(history_.path()).arg(code),
        {}, window());
}

void HistoryTable::tellLater(const QString& text)
{
    pending_ << text;
    // Only the first text of a batch starts a timer; later ones join it and are shown by the same
    // tellPending().
    if (pending_.size() == 1)
        QTimer::singleShot(0, this, &HistoryTable::tellPending);
}

void HistoryTable::tellPending()
{
    // pending_ is emptied before any message is shown, so a text added meanwhile starts a new
    // batch.
    const QStringList texts = std::exchange(pending_, {});
    for (const QString& text : texts)
        platform::showMessage(text, {}, window());
}

void HistoryTable::widenFor(int row)
{
    // As resizeColumnsToContents() measures a cell: the delegate's width and
    // the grid line. Sizing every column anew from the rows there are would
    // ask up to a thousand rows for each of the columns after every run.
    const int grid = Table->showGrid() ? 1 : 0;
    // Only widens: a column already wide enough for this row keeps its width.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int wanted = Table->sizeHintForIndex(model_->index(row, c)).width() + grid;
        if (wanted > Table->columnWidth(c))
            Table->setColumnWidth(c, wanted);
    }
}

void HistoryTable::showAll()
{
    unwidenedFrom_ = -1;
    model_->historyChanged();
    Table->resizeColumnsToContents();
    Table->scrollToBottom();
}

void HistoryTable::ExportButtonClick()
{
    // The last successful export's path, or a file in the home folder the first time.
    const QString suggested =
        lastExportPath_.isEmpty() ? QDir::home().filePath(QStringLiteral("Lynmaler-resultater.csv")) : lastExportPath_;
    const QList<const writers::Writer*> offered = writers::exportWriters();
    SaveChoice choice = askSaveName_(window(), QStringLiteral("Eksporter resultater"), suggested,
                                     writers::exportFilters());
    if (choice.path.isEmpty())
        return;
    // The file type chosen decides what is written; a name without its
    // suffix (or any known one) gets it.
    const writers::Writer* format = offered.constFirst();
    // A filter that matches no writer leaves the first one.
    for (const writers::Writer* w : offered)
        if (choice.filter == w->filterText())
            format = w;
    const QString suffix = QFileInfo(choice.path).suffix();
    const bool known = std::any_of(offered.begin(), offered.end(), [&](const writers::Writer* w) {
        return suffix.compare(w->suffix, Qt::CaseInsensitive) == 0;
    });
    // A name whose suffix is not any offered writer's, or that has none, gets the chosen format's
    // suffix after it.
    if (!known)
        choice.path += u'.' + QString(format->suffix);
    const int code = writers::exportFile(choice.path, history_.records(), *format);
    if (code != 0) {
        platform::showMessage(QStringLiteral("Kan ikke lagre filen «%1» (feilkode %2).").arg(choice.path).arg(code),
                              {}, window());
        return;
    }
    // Remembered only after a successful export, as the next suggestion.
    lastExportPath_ = choice.path;
}

void HistoryTable::CopyButtonClick()
{
    const QList<ResultRecord>& all = history_.records();
    QList<int> picked;
    for (const QModelIndex& index : Table->selectionModel()->selectedRows())
        picked.append(index.row());
    // selectedRows() follows the order of selecting; sorting puts the clipboard rows in table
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
    // Tab-separated text in the user's locale, decoded from UTF-8 for the clipboard.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(writers::write(writers::tsv(), rows, QLocale())));
}

bool HistoryTable::eventFilter(QObject* watched, QEvent* event)
{
    // The copy keys copy rows, as the button does, not the current cell.
    if (watched == Table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopyButtonClick();
        // The event is consumed, so the view's own copy of the current cell does not run.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}
