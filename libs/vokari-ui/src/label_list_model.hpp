#pragma once
// A list of texts as a model (one role, `label`, which a delegate also reads as `modelData`),
// changed in place: the texts are told by their places, so a new list touches only the rows whose
// text changed and those that came at its end or went from it.
#include "in_place_rows.hpp"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class LabelListModel : public vokari::ui::InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A controller holds each list of texts")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    enum Role { LabelRole = Qt::UserRole + 1 };

    explicit LabelListModel(QObject* parent = nullptr) : InPlaceListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(labels_.size()); }
    const QStringList& shown() const { return labels_; }
    // The text of row `row`; empty past the rows.
    Q_INVOKABLE QString label(int row) const { return labels_.value(row); }

    void show(QStringList labels);

signals:
    void count_changed();

private:
    QStringList labels_;
};

}  // namespace vokari::ui
