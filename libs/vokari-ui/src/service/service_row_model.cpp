/*
 * Builds the service rows anew from the kept order and flags at each change and hands them to
 * `follow` with the service number as identity.
 */
#include "service_row_model.hpp"

#include <cstddef>

namespace vokari::ui {

namespace {
// Service 3 in a list of three, or a negative number, reads as off.
bool flag_at(const QVariantList& flags, int service) {
    return service >= 0 && service < flags.size() && flags.at(service).toBool();
}
QString id_of(const ServiceListRow& row) { return QString::number(row.service); }
}  // namespace

QVariant ServiceRowModel::data(const QModelIndex& index, int role) const {
    // Guards the unchecked access to the rows below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ServiceListRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case ServiceRole: return row.service;
    case AvailableRole: return row.available;
    case KeyConfiguredRole: return row.key_configured;
    default: return {};
    }
}

QHash<int, QByteArray> ServiceRowModel::roleNames() const {
    return {{ServiceRole, "service"}, {AvailableRole, "available"}, {KeyConfiguredRole, "key_configured"}};
}

void ServiceRowModel::show(const QList<int>& services) {
    const int before = count();
    std::vector<ServiceListRow> next;
    for (int service : services) next.push_back(row_of(service));
    // Flags from the last mark() are used, so a new order loses none.
    follow(rows_, std::move(next), id_of);
    if (count() != before) emit count_changed();
}

void ServiceRowModel::mark(const QVariantList& available, const QVariantList& keys) {
    // Both lists are stored first because row_of() reads them. Order and number of rows stay, so
    // no count signal is needed.
    available_ = available;
    keys_ = keys;
    std::vector<ServiceListRow> next;
    for (const ServiceListRow& row : rows_) next.push_back(row_of(row.service));
    follow(rows_, std::move(next), id_of);
}

ServiceListRow ServiceRowModel::row_of(int service) const {
    return {service, flag_at(available_, service), flag_at(keys_, service)};
}

}  // namespace vokari::ui
