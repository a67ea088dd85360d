// SPDX-License-Identifier: MIT
#include "log/ui/resultswindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/hs_reg.h"
#include "log/ui/historymodel.h"
#include "log/ui/resultchart.h"
#include "log/runcomparison.h"
#include "platform/pathbytes.h"

namespace {

// Settings section and keys: the constructor reads them back to restore the window's size, and
// saveSize writes them.
const QString kSection = QStringLiteral("Resultater");
const QString kWidthKey = QStringLiteral("Bredde");
const QString kHeightKey = QStringLiteral("Hoyde");

// Shown under "Sammenligning" while fewer than two chosen rows name a record; kPercentText
// replaces it once a comparison is shown.
const QString kChooseText = QStringLiteral("Velg to eller flere rader i tabellen for å sammenligne dem.");
const QString kPercentText = QStringLiteral("Prosent: forskjell fra den første valgte kjøringen.");

// Used on both the history table and the comparison table: read-only, rows chosen whole, no row
// numbers, rows as high as the font plus 6 pixels, and the last column takes the remaining width.
void tableLook(QTableView* t)
{
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

ResultsWindow::ResultsWindow(const ResultHistory& history, HistoryModel* model, QWidget* parent)
    : QDialog(parent), history_(history), model_(model)
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("Resultater"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setModal(false);
    setSizeGripEnabled(true);

    auto* choose = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&Mål:"), this);
    targetBox = new QComboBox(this);
    targetBox->setObjectName(QStringLiteral("targetBox"));
    targetBox->setAccessibleName(QStringLiteral("Mål"));
    targetBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    targetBox->setMinimumContentsLength(24);
    caption->setBuddy(targetBox);
    choose->addWidget(caption);
    choose->addWidget(targetBox, 1);

    // Not collapsible, so none of the three panels can be dragged down to nothing.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("resultsSplitter"));
    split->setChildrenCollapsible(false);
    chart = new ResultChart(split);

    table = new QTableView(split);
    table->setObjectName(QStringLiteral("resultsTable"));
    table->setAccessibleName(QStringLiteral("Tidligere resultater"));
    table->setModel(model_);
    tableLook(table);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* compareBox = new QGroupBox(QStringLiteral("Sammenligning"), split);
    compareBox->setObjectName(QStringLiteral("comparisonBox"));
    comparisonNote = new QLabel(kChooseText, compareBox);
    comparisonNote->setObjectName(QStringLiteral("comparisonNote"));
    comparisonNote->setWordWrap(true);
    comparison = new QTableWidget(compareBox);
    comparison->setObjectName(QStringLiteral("comparison"));
    comparison->setAccessibleName(QStringLiteral("Sammenligning"));
    tableLook(comparison);
    comparison->setSelectionMode(QAbstractItemView::ExtendedSelection);
    comparison->hide();
    auto* compareColumn = new QVBoxLayout(compareBox);
    compareColumn->addWidget(comparisonNote);
    compareColumn->addWidget(comparison, 1);

    // The order chart, table, comparison gives the indices 0, 1 and 2 that the stretch factors
    // below refer to.
    split->addWidget(chart);
    split->addWidget(table);
    split->addWidget(compareBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);

    auto* column = new QVBoxLayout(this);
    column->addLayout(choose);
    column->addWidget(split, 1);

    // Picking the newest run's target again sets followLast_ back to true, so the chart once more
    // moves to each new run's target.
    connect(targetBox, &QComboBox::activated, this, [this] {
        followLast_ = targetBox->currentData().toString() == lastTarget(history_.records());
        showChosenTarget();
    });
    // A new run: the chooser may need a new target, or must follow the newest one; the table then
    // scrolls to the new bottom row.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        showTargets();
        table->resizeColumnsToContents();
        table->scrollToBottom();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // The rows are other ones now: nothing is chosen.
        chosen_.clear();
        showComparison();
        showTargets();
        table->resizeColumnsToContents();
    });
    // selectionChanged keeps chosen_ in the order the rows were chosen, which decides the
    // comparison's first run.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ResultsWindow::selectionChanged);

    // The size of the last time, within the screen.
    QSize size = defaultSize();
    {
        // Only a positive width and height replace the default size.
        const SectionScope section(kSection);
        const int w = ReadInteger(kWidthKey);
        const int h = ReadInteger(kHeightKey);
        if (w > 0 && h > 0)
            size = QSize(w, h);
    }
    // Without a parent the primary screen bounds the size; with no screen at all the size stays
    // unbounded. For example, a saved 3000×2000 on an available 1920×1040 becomes 1920×1040, then
    // grows to at least minimumSizeHint.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size.expandedTo(minimumSizeHint()));
    // The chart the most, the comparison room for a few runs.
    split->setSizes({4 * height(), 3 * height(), 3 * height()});

    showTargets();
    table->resizeColumnsToContents();
    table->scrollToBottom();
}

void ResultsWindow::saveSize() const
{
    const SectionScope section(kSection);
    WriteInteger(kWidthKey, width());
    WriteInteger(kHeightKey, height());
}

void ResultsWindow::done(int result)
{
    saveSize();
    QDialog::done(result);
}

// Keeps the chosen target unless the chart follows the newest run or the target has left the
// history. With an empty history, lastTarget is empty, indexOf gives -1, and the box is left with
// no current item, so the chart gets an empty target.
void ResultsWindow::showTargets()
{
    const QList<ResultRecord>& records = history_.records();
    const QStringList targets = historyTargets(records);
    QString chosen = targetBox->currentData().toString();
    if (followLast_ || !targets.contains(chosen))
        chosen = lastTarget(records);
    {
        // Blocked so that clearing and refilling the box emits none of its signals while it is
        // half built.
        const QSignalBlocker block(targetBox);
        targetBox->clear();
        // Each folder as its name is shown; the name itself goes with it.
        for (const QString& t : targets)
            targetBox->addItem(platform::pathText(t), t);
        targetBox->setCurrentIndex(static_cast<int>(targets.indexOf(chosen)));
    }
    showChosenTarget();
}

void ResultsWindow::showChosenTarget()
{
    chart->showTarget(history_.records(), targetBox->currentData().toString());
}

// For example, with chosen_ [5, 2] and the rows 1, 2, 5 and 7 now selected, chosen_ becomes [5, 2,
// 1, 7].
void ResultsWindow::selectionChanged()
{
    QList<int> now;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        now.append(index.row());
    std::sort(now.begin(), now.end());
    // Those no longer chosen go; those newly chosen come last, top to bottom.
    chosen_.removeIf([&now](int row) { return !now.contains(row); });
    for (const int row : now)
        if (!chosen_.contains(row))
            chosen_.append(row);
    showComparison();
}

// Rows that no longer index a record are skipped, so a stale chosen_ cannot reach past the
// history.
void ResultsWindow::showComparison()
{
    const QList<ResultRecord>& records = history_.records();
    QList<ResultRecord> runs;
    for (const int row : chosen_)
        if (row >= 0 && row < records.size())
            runs.append(records.at(row));
    // Fewer than two runs leave nothing to compare: the table is emptied and hidden, and the note
    // again says how to get a comparison.
    if (runs.size() < 2) {
        comparison->hide();
        comparison->clear();
        comparison->setRowCount(0);
        comparison->setColumnCount(0);
        comparisonNote->setText(kChooseText);
        return;
    }
    const RunComparison c = compareRuns(runs, QLocale());
    comparison->clear();
    comparison->setColumnCount(static_cast<int>(c.headings.size()));
    comparison->setRowCount(static_cast<int>(c.rows.size()));
    comparison->setHorizontalHeaderLabels(c.headings);
    // Column col is aligned by the type of the field at the same index: whole numbers, counts and
    // reals to the right, all else to the left.
    const QList<const ResultField*> fields = comparedFields(runs);
    for (int row = 0; row < c.rows.size(); ++row) {
        for (int col = 0; col < c.headings.size(); ++col) {
            auto* item = new QTableWidgetItem(c.rows.at(row).at(col));
            const FieldType t = fields.at(col)->type;
            const bool number = t == FieldType::Whole || t == FieldType::Count || t == FieldType::Real;
            item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
            comparison->setItem(row, col, item);
        }
    }
    comparison->resizeColumnsToContents();
    comparisonNote->setText(kPercentText);
    comparison->show();
}
