#pragma once
// The usage records of the account page as a model, each told by its id: a new list of records
// touches only the records that came, went or changed. Every new list shows its cards collapsed,
// as it always has: the expanded flag of each row is put back, the row itself stays.
#include "../in_place_rows.hpp"
#include "vokari/ui/window_types.hpp"

#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class UsageListModel : public vokari::ui::RowsByIdModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history controller holds the usage records")

public:
    enum Role { TotalTextRole = Qt::UserRole + 1, DetailTextRole, TimeTextRole, SummaryTextRole, ExpandedRole };

    explicit UsageListModel(QObject* parent = nullptr) : RowsByIdModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    void show(std::vector<UsageRow> rows);
    std::vector<UsageRow> shown() const;

    // The card's button: its Token details shown or hidden.
    Q_INVOKABLE void toggle_expanded(int row);
    // A list of the cards made anew (the tab or the settings window shown again): every card
    // starts collapsed, as the cards of the list before it went with it.
    Q_INVOKABLE void collapse_all();

private:
    struct Record {
        UsageRow row;
        bool expanded = false;
        bool operator==(const Record&) const = default;
    };
    std::vector<Record> rows_;
};

}  // namespace vokari::ui
