#include "session_list_model.hpp"

#include <QHash>
#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace vokari::ui {

namespace {

// Each session's place in `rows`, or nothing when a session comes twice.
std::optional<QHash<QString, int>> places(const std::vector<ListedSession>& rows) {
    QHash<QString, int> out;
    out.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (out.contains(rows[i].id)) return std::nullopt;
        out.insert(rows[i].id, static_cast<int>(i));
    }
    return out;
}

}  // namespace

std::vector<ListedSession> listed_sessions(const QVariant& rows) {
    QVariant plain = rows;
    if (plain.canConvert<QJSValue>()) plain = plain.value<QJSValue>().toVariant();
    std::vector<ListedSession> out;
    const QVariantList list = plain.toList();
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& item : list) {
        const QVariantMap row = item.toMap();
        out.push_back({row.value(QStringLiteral("day_label")).toString(), row.value(QStringLiteral("id")).toString(),
                       row.value(QStringLiteral("detail")).toString(), row.value(QStringLiteral("title")).toString(),
                       row.value(QStringLiteral("first_of_day")).toBool()});
    }
    return out;
}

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

void SessionListModel::set_rows(const QVariant& rows) {
    source_ = rows;
    show(listed_sessions(rows));
    emit rows_changed();
}

void SessionListModel::show(std::vector<ListedSession> next) {
    const int before = count();
    const auto old_places = places(rows_);
    const auto next_places = places(next);
    bool in_order = old_places && next_places;
    if (in_order) {
        int last = -1;
        for (const ListedSession& row : rows_) {
            const auto it = next_places->constFind(row.id);
            if (it == next_places->cend()) continue;
            if (*it < last) {
                in_order = false;
                break;
            }
            last = *it;
        }
    }
    if (!in_order) {
        beginResetModel();
        rows_ = std::move(next);
        ++resets_;
        endResetModel();
        if (count() != before) emit count_changed();
        return;
    }

    std::size_t i = 0;  // place in the rows shown, as they are edited
    std::size_t j = 0;  // place in the next rows
    while (i < rows_.size() || j < next.size()) {
        if (i < rows_.size() && !next_places->contains(rows_[i].id)) {
            std::size_t end = i + 1;
            while (end < rows_.size() && !next_places->contains(rows_[end].id)) ++end;
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(end - 1));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_.begin() + static_cast<std::ptrdiff_t>(end));
            endRemoveRows();
            continue;
        }
        if (j < next.size() && !old_places->contains(next[j].id)) {
            std::size_t end = j + 1;
            while (end < next.size() && !old_places->contains(next[end].id)) ++end;
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(i + (end - j) - 1));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), next.begin() + static_cast<std::ptrdiff_t>(j),
                         next.begin() + static_cast<std::ptrdiff_t>(end));
            endInsertRows();
            i += end - j;
            j = end;
            continue;
        }
        // The same session in both: its texts or its day caption may have changed.
        if (!(rows_[i] == next[j])) {
            rows_[i] = std::move(next[j]);
            emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
        }
        ++i;
        ++j;
    }
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
