#pragma once
// What a list model told its views while a test changed it: the rows inserted, removed and
// changed, counted over every signal, and the resets.
#include <QAbstractItemModel>
#include <QModelIndex>
#include <QSignalSpy>

struct ModelChanges {
    explicit ModelChanges(const QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset) {}

    int inserted_rows() const { return rows_told(inserted); }
    int removed_rows() const { return rows_told(removed); }
    int changed_rows() const {
        int n = 0;
        for (const auto& args : changed)
            n += args.at(1).value<QModelIndex>().row() - args.at(0).value<QModelIndex>().row() + 1;
        return n;
    }
    int resets() const { return static_cast<int>(reset.count()); }

    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy changed;
    QSignalSpy reset;

private:
    static int rows_told(const QSignalSpy& spy) {
        int n = 0;
        for (const auto& args : spy) n += args.at(2).toInt() - args.at(1).toInt() + 1;
        return n;
    }
};
