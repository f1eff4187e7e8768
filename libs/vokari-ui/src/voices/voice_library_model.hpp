#pragma once
// The saved voices of the shown service as a model: each voice is told by its id, so a new list
// (a voice saved, renamed or put in use, the other service's voices) touches only the voices that
// came, went or changed, and the library keeps its rows and its scroll.
#include "../in_place_rows.hpp"
#include "vokari/ui/window_types.hpp"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class VoiceLibraryModel : public vokari::ui::RowsByIdModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The voices controller holds the saved voices")

public:
    // `id`, a word of QML's own, is the role `row_id`.
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DetailRole, StateFlagRole, CompatibleRole, InUseRole };

    explicit VoiceLibraryModel(QObject* parent = nullptr) : RowsByIdModel(parent) {}

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<VoiceLibraryRow>& shown() const { return rows_; }

    // The saved voices in stored order; true when a row came, went or changed.
    bool show(std::vector<VoiceLibraryRow> rows);

private:
    std::vector<VoiceLibraryRow> rows_;
};

}  // namespace vokari::ui
