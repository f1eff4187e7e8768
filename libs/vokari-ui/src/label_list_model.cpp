/*
 * Gives a flat list of texts to views, and reports a new count only after the rows have been
 * changed.
 */
#include "label_list_model.hpp"

namespace vokari::ui {

int LabelListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant LabelListModel::data(const QModelIndex& index, int role) const {
    // Past this check the row is within labels_, so the lookup below needs no bound of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != LabelRole && role != Qt::DisplayRole) return {};
    return labels_[index.row()];
}

QHash<int, QByteArray> LabelListModel::roleNames() const { return {{LabelRole, "label"}}; }

void LabelListModel::show(QStringList labels) {
    const int before = count();
    follow_places(labels_, std::move(labels));
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
