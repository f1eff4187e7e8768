/*
 * Shows sessions as rows told apart by session id. A whole next list comes through show, which
 * edits the rows in place, while show_detail renews one row's detail text without a new list and
 * reports whether the row's day label still fits.
 */
#include "session_list_model.hpp"

#include <algorithm>

namespace vokari::ui {

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ListedSession& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case DayLabelRole: return row.day_label;
    case SessionIdRole: return row.id;
    case DetailRole: return row.detail;
    case TitleRole: return row.title;
    case FirstOfDayRole: return row.first_of_day;
    default: return {};
    }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {{DayLabelRole, "day_label"},
            {SessionIdRole, "session_id"},
            {DetailRole, "detail"},
            {TitleRole, "title"},
            {FirstOfDayRole, "first_of_day"}};
}

void SessionListModel::show(std::vector<ListedSession> next) {
    const int before = count();
    follow(rows_, std::move(next), [](const ListedSession& row) -> const QString& { return row.id; });
    if (count() != before) emit count_changed();
}

bool SessionListModel::show_detail(const QString& id, const QString& day_label, const QString& detail) {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const ListedSession& row) { return row.id == id; });
    // A session that isn't in this list has no row to go stale, so this counts as success.
    if (it == rows_.end()) return true;
    // Checked before the detail, so a mismatch leaves the row untouched: a row under "Today" asked
    // for with "Yesterday" gives false even if the details are equal.
    if (it->day_label != day_label) return false;
    if (it->detail == detail) return true;
    it->detail = detail;
    const QModelIndex at = index(static_cast<int>(it - rows_.begin()));
    emit dataChanged(at, at, {DetailRole});
    return true;
}

}  // namespace vokari::ui
