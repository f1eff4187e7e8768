/*
 * Shows usage records as cards, pairing each record with an expanded flag that lives only in this
 * model. A new list comes through show, which matches records by id, while toggle_expanded and
 * collapse_all change just the flag and tell just that role. The flag is left out of what shown
 * returns.
 */
#include "usage_list_model.hpp"

#include <cstddef>

namespace vokari::ui {

QVariant UsageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Record& record = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TotalTextRole: return record.row.total_text;
    case DetailTextRole: return record.row.detail_text;
    case TimeTextRole: return record.row.time_text;
    case SummaryTextRole: return record.row.summary_text;
    case ExpandedRole: return record.expanded;
    default: return {};
    }
}

QHash<int, QByteArray> UsageListModel::roleNames() const {
    return {{TotalTextRole, "total_text"},
            {DetailTextRole, "detail_text"},
            {TimeTextRole, "time_text"},
            {SummaryTextRole, "summary_text"},
            {ExpandedRole, "expanded"}};
}

void UsageListModel::show(std::vector<UsageRow> rows) {
    const int before = count();
    std::vector<Record> next;
    next.reserve(rows.size());
    // Each record enters collapsed, and the flag is part of Record's equality. An open card
    // therefore differs from its otherwise equal successor, so follow replaces it and tells the
    // row as changed, which closes the card.
    for (UsageRow& row : rows) next.push_back({std::move(row), false});
    // Records without ids share one empty id, so they start the list over.
    follow(rows_, std::move(next), [](const Record& r) -> const QString& { return r.row.id; });
    if (count() != before) emit count_changed();
}

std::vector<UsageRow> UsageListModel::shown() const {
    std::vector<UsageRow> out;
    out.reserve(rows_.size());
    for (const Record& r : rows_) out.push_back(r.row);
    return out;
}

void UsageListModel::toggle_expanded(int row) {
    // Script can pass any int, so a row outside the list is ignored.
    if (row < 0 || row >= count()) return;
    Record& record = rows_[static_cast<std::size_t>(row)];
    record.expanded = !record.expanded;
    emit dataChanged(index(row), index(row), {ExpandedRole});
}

void UsageListModel::collapse_all() {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        // With cards 1 and 3 open out of four, only those two rows are told.
        if (!rows_[r].expanded) continue;
        rows_[r].expanded = false;
        const int row = static_cast<int>(r);
        emit dataChanged(index(row), index(row), {ExpandedRole});
    }
}

}  // namespace vokari::ui
