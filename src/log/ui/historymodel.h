// SPDX-License-Identifier: MIT
#pragma once
// The results history as a table model: one row per run, the newest last,
// one column per field of the field table that has a heading, the cells in
// the user's number format.
#include <QAbstractTableModel>

#include "engine/resulthistory.h"

class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    HistoryModel(const ResultHistory& history, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The history changed: rows added at the end, or (another copy of the
    // program wrote the file meanwhile, or it was read anew) all of them.
    void historyChanged();

private:
    const ResultHistory& history_;
    int rows_ = 0;  // the rows the views know of
};
