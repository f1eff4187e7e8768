#include "usage_list_model.hpp"

namespace vokari::ui {

int UsageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant UsageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const UsageRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TotalTextRole: return row.total_text;
    case DetailTextRole: return row.detail_text;
    case TimeTextRole: return row.time_text;
    case SummaryTextRole: return row.summary_text;
    default: return {};
    }
}

QHash<int, QByteArray> UsageListModel::roleNames() const {
    return {{TotalTextRole, "total_text"},
            {DetailTextRole, "detail_text"},
            {TimeTextRole, "time_text"},
            {SummaryTextRole, "summary_text"}};
}

void UsageListModel::show(std::vector<UsageRow> rows) {
    const int before = count();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
