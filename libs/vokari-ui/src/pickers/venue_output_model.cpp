/*
 * Keeps two parallel lists, the output rows and a speaker list model for each, and serves both to
 * QML by role. show() is where they change, and its order keeps speakers_ at least as long as
 * rows_, which data() and speakers() rely on when they index it by row.
 */
#include "venue_output_model.hpp"

#include <cstddef>

namespace vokari::ui {

int VenueOutputModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant VenueOutputModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const VenueVoiceRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case DeviceOptionsRole: return row.device_options;
    case DeviceIndexRole: return row.device_index;
    case LanguageIndexRole: return row.language_index;
    case SpeakerOptionsRole: return QVariant::fromValue(speakers_[static_cast<std::size_t>(index.row())]);
    default: return {};
    }
}

QHash<int, QByteArray> VenueOutputModel::roleNames() const {
    return {{DeviceOptionsRole, "device_options"}, {DeviceIndexRole, "device_index"}, {LanguageIndexRole, "language_index"},
            {SpeakerOptionsRole, "speaker_options"}};
}

LabelListModel* VenueOutputModel::speakers(int row) const {
    return row >= 0 && row < count() ? speakers_[static_cast<std::size_t>(row)] : nullptr;
}

void VenueOutputModel::show(std::vector<VenueVoiceRow> rows) {
    const int before = count();
    // Each place's speakers first: a kept output's list changes in place, an added one's is ready
    // when its card asks for it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == speakers_.size()) speakers_.push_back(new LabelListModel(this));
        // Has to read the options before rows is moved from below.
        speakers_[i]->show(rows[i].device_options);
    }
    follow_places(rows_, std::move(rows));
    // Surplus models go only after their rows have gone, and deleteLater() keeps each alive until
    // control returns to the event loop, so code still using one in this call can finish.
    while (speakers_.size() > rows_.size()) {
        speakers_.back()->deleteLater();
        speakers_.pop_back();
    }
    if (count() != before) emit count_changed();
}

void VenueOutputModel::show_state(const QVariant& rows) { show(rows_from_state<VenueVoiceRow>(rows)); }

}  // namespace vokari::ui
