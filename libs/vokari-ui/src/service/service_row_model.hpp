#pragma once
// The translation services in the order the service picker and the service page list them, as a
// model: one row per service, told by its provider, so a new order moves no row it keeps. Each
// row carries whether the service may be chosen and whether the user's own key for it is stored,
// so a picker row or a service card binds its own values and indexes no list.
#include "../in_place_rows.hpp"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

struct ServiceListRow {
    int service = -1;  // the provider's number (WindowEnums' ServiceProvider)
    bool available = false;
    bool key_configured = false;
    bool operator==(const ServiceListRow&) const = default;
};

class ServiceRowModel : public vokari::ui::RowsByIdModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The service keys controller holds the service rows")

public:
    enum Role { ServiceRole = Qt::UserRole + 1, AvailableRole, KeyConfiguredRole };

    explicit ServiceRowModel(QObject* parent = nullptr) : RowsByIdModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<ServiceListRow>& shown() const { return rows_; }

    // The services in this order, with the flags of the last lists marked.
    void show(const QList<int>& services);
    // The flags of each service from two per-service lists numbered as the services are (the
    // window's selectable rows and stored keys); a service past a list's end has the flag off.
    void mark(const QVariantList& available, const QVariantList& keys);

private:
    ServiceListRow row_of(int service) const;

    std::vector<ServiceListRow> rows_;
    QVariantList available_;
    QVariantList keys_;
};

}  // namespace vokari::ui
