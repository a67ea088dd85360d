// SPDX-License-Identifier: MIT
#include "log/ui/historymodel.h"

#include <QLocale>

namespace {
// Types aligned right in the table; Code counts as a number here.
bool isNumber(FieldType t)
{
    return t == FieldType::Whole || t == FieldType::Count || t == FieldType::Real || t == FieldType::Code;
}
}  // namespace

// The views start out knowing every record the history holds now.
HistoryModel::HistoryModel(const ResultHistory& history, QObject* parent)
    : QAbstractTableModel(parent), history_(history), rows_(static_cast<int>(history.records().size()))
{
}

int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(tableColumns().size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    // rows_ can differ from the history's size until historyChanged() runs, so a row must be
    // within both.
    if (!index.isValid() || index.row() >= rows_ || index.row() >= history_.records().size()
        || index.column() >= tableColumns().size())
        return {};
    const ResultField& f = *tableColumns().at(index.column());
    const ResultRecord& r = history_.records().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // On screen the user's own number format; the exports use a full stop.
        return cellText(f, r, QLocale());
    case Qt::ToolTipRole:
        // Only text fields have a tooltip, showing the field's value as a string.
        return f.type == FieldType::Text ? QVariant(f.get(r).toString()) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumber(f.type) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= tableColumns().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return tableColumns().at(section)->heading;
}

void HistoryModel::historyChanged()
{
    const int now = static_cast<int>(history_.records().size());
    // Exactly one record more is told as one inserted row, which keeps the views' selection and
    // scroll; any other change resets the model.
    if (now == rows_ + 1) {
        beginInsertRows({}, rows_, rows_);
        rows_ = now;
        endInsertRows();
        return;
    }
    beginResetModel();
    rows_ = now;
    endResetModel();
}
