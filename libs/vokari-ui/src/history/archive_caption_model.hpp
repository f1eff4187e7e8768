#pragma once
// The captions of the record open in History as a model. A record's captions have no ids of their
// own: a caption is its place in the record. The same record shown again touches only the rows
// that changed, came at its end or went from it; another record starts the list over.
#include "../in_place_rows.hpp"
#include "vokari/ui/window_types.hpp"

#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class ArchiveCaptionModel : public vokari::ui::InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history controller holds the open record's captions")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    enum Role {
        OriginalRole = Qt::UserRole + 1,
        SourceLanguageRole,
        TargetLanguageRole,
        TimeRole,
        TranslationRole,
        MineRole,
        VenueRole,
    };

    explicit ArchiveCaptionModel(QObject* parent = nullptr) : InPlaceListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const std::vector<ArchiveCaptionRow>& shown() const { return rows_; }

    // The rows of the record shown from now on, changed in place.
    void show(std::vector<ArchiveCaptionRow> rows);
    // Another record: no row of the last one stays.
    void start_over(std::vector<ArchiveCaptionRow> rows = {});

signals:
    void count_changed();

private:
    std::vector<ArchiveCaptionRow> rows_;
};

}  // namespace vokari::ui
