#pragma once
// The venue's additional outputs as a model: each output is its place in the list (output 2 is
// the first row). A new list of outputs touches only the outputs whose choices changed and those
// added at its end or removed from it, so each output's card stays while its output does. Each
// output's speakers are a list model of their own that stays with the output and changes in place.
#include "../in_place_rows.hpp"
#include "../label_list_model.hpp"
#include "vokari/ui/window_types.hpp"

#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vokari::ui {

class VenueOutputModel : public vokari::ui::InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The devices controller holds the venue's outputs")
    Q_PROPERTY(int count READ count NOTIFY count_changed)

public:
    // The speakers the output may play on (as texts, and as the output's own list model), the
    // chosen one's row and its language's row (-1 when its choice is not in the list).
    enum Role { DeviceOptionsRole = Qt::UserRole + 1, DeviceIndexRole, LanguageIndexRole, SpeakerOptionsRole };

    explicit VenueOutputModel(QObject* parent = nullptr) : InPlaceListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const std::vector<VenueVoiceRow>& shown() const { return rows_; }
    // The speakers of output row `row`; null past the rows.
    LabelListModel* speakers(int row) const;

    void show(std::vector<VenueVoiceRow> rows);
    // The outputs as the window's venue state holds them (a list of row maps).
    void show_state(const QVariant& rows);

signals:
    void count_changed();

private:
    std::vector<VenueVoiceRow> rows_;
    // One per row at least: a row's list is made before the row is told as inserted.
    std::vector<LabelListModel*> speakers_;
};

}  // namespace vokari::ui
