#pragma once
// The usage records of the account page as a model. Each new list of records rebuilds the whole
// list: its cards are made afresh, every one collapsed, even where a record stays the same.
#include "vokari/ui/window_types.hpp"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class UsageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history controller holds the usage records")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    enum Role { TotalTextRole = Qt::UserRole + 1, DetailTextRole, TimeTextRole, SummaryTextRole };

    explicit UsageListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    void show(std::vector<UsageRow> rows);
    const std::vector<UsageRow>& shown() const { return rows_; }

signals:
    void count_changed();

private:
    std::vector<UsageRow> rows_;
};

}  // namespace vokari::ui
