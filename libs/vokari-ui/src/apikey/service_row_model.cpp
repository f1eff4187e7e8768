#include "service_row_model.hpp"

#include <cstddef>

namespace vokari::ui {

QVariant ServiceRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != ServiceRole) return {};
    return rows_[static_cast<std::size_t>(index.row())];
}

QHash<int, QByteArray> ServiceRowModel::roleNames() const { return {{ServiceRole, "service"}}; }

void ServiceRowModel::show(const QList<int>& services) {
    const int before = count();
    follow(rows_, std::vector<int>(services.begin(), services.end()), [](int service) { return QString::number(service); });
    if (count() != before) emit count_changed();
}

}  // namespace vokari::ui
