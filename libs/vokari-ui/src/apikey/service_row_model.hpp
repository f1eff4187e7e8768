#pragma once
// The translation services in the order the service picker and the service page list them, as a
// model: one row per service, told by its provider, so a new order moves no row it keeps.
#include "../in_place_rows.hpp"

#include <QList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class ServiceRowModel : public vokari::ui::RowsByIdModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The service keys controller holds the service rows")

public:
    // service: the provider's number (WindowEnums' ServiceProvider).
    enum Role { ServiceRole = Qt::UserRole + 1 };

    explicit ServiceRowModel(QObject* parent = nullptr) : RowsByIdModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<int>& shown() const { return rows_; }

    void show(const QList<int>& services);

private:
    std::vector<int> rows_;
};

}  // namespace vokari::ui
