/*
 * Turns a list of maps, often written from script, into model rows whose roles are named at run
 * time. The list is kept as given in source_, and read_rows derives the rows from it under the
 * current key. New rows are followed in place, while a new key or set of roles resets the model.
 */
#include "in_place_rows.hpp"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

namespace vokari::ui {

namespace {

QByteArray role_name(const QString& field) {
    return field == QStringLiteral("id") ? QByteArrayLiteral("row_id") : field.toUtf8();
}

}  // namespace

int RowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    // Undoes the numbering of roleNames: Qt::UserRole + 3 is field 2. The value is then looked up
    // by the name in roles_, so a role shown as row_id still reads the field "id".
    const int field = role - (Qt::UserRole + 1);
    if (field < 0 || field >= roles_.size()) return {};
    return rows_[static_cast<std::size_t>(index.row())].fields.value(roles_[field]);
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    QHash<int, QByteArray> out;
    for (int i = 0; i < roles_.size(); ++i) out.insert(Qt::UserRole + 1 + i, role_name(roles_[i]));
    return out;
}

void RowListModel::set_roles(const QStringList& roles) {
    if (roles == roles_) return;
    roles_ = roles;
    start_over();
    emit roles_changed();
}

void RowListModel::set_key(const QString& key) {
    if (key == key_) return;
    key_ = key;
    // The rows hold keys read under the old key_, so they are read again from source_.
    start_over();
    emit key_changed();
}

void RowListModel::set_rows(const QVariant& rows) {
    // Must be set before read_rows, which reads source_.
    source_ = rows;
    const int before = count();
    follow(rows_, read_rows(), [](const Row& row) -> const QString& { return row.key; });
    emit rows_changed();
    if (count() != before) emit count_changed();
}

QVariantMap RowListModel::get(int row) const {
    if (row < 0 || row >= count()) return {};
    return rows_[static_cast<std::size_t>(row)].fields;
}

std::vector<RowListModel::Row> RowListModel::read_rows() const {
    QVariant plain = source_;
    if (plain.canConvert<QJSValue>()) plain = plain.value<QJSValue>().toVariant();
    const QVariantList list = plain.toList();
    std::vector<Row> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& item : list) {
        QVariantMap fields = item.toMap();
        // With an empty key_ the place is the key. Putting one row before two then gives "0", "1",
        // "2" against "0", "1": rows 0 and 1 are compared with their new contents and row 2 is
        // inserted. Two rows lacking the key field share an empty key, which makes follow start
        // over.
        QString key = key_.isEmpty() ? QString::number(out.size()) : fields.value(key_).toString();
        out.push_back({std::move(key), std::move(fields)});
    }
    return out;
}

void RowListModel::start_over() {
    const int before = count();
    beginResetModel();
    rows_ = read_rows();
    endResetModel();
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
