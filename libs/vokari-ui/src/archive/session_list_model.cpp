#include "session_list_model.hpp"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

namespace vokari::ui {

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
    follow(rows_, std::move(next), [](const ListedSession& row) -> const QString& { return row.id; });
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
