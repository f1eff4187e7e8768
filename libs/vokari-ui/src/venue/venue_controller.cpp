#include "vokari/ui/venue_controller.hpp"

#include "vokari/ui/venue_state.hpp"
#include "label_list_model.hpp"
#include "venue_output_model.hpp"

namespace vokari::ui {

VenueController::VenueController(QObject* parent)
    : QObject(parent), venue_outputs_(new VenueOutputModel(this)), venue_target_languages_(new LabelListModel(this)) {}

VenueController::VenueController(VenueScreenState& venue, QObject* parent) : VenueController(parent) {
    venue_ = &venue;
    venue_outputs_->show_state(venue.venue_voice_rows());
    connect(&venue, &VenueScreenState::venue_voice_rows_changed, venue_outputs_,
            [this] { venue_outputs_->show_state(venue_->venue_voice_rows()); });
    venue_target_languages_->show(venue.venue_target_language_options());
    connect(&venue, &VenueScreenState::venue_target_language_options_changed, venue_target_languages_,
            [this] { venue_target_languages_->show(venue_->venue_target_language_options()); });
}

bool VenueController::locked() const { return venue_ && venue_->venue_live(); }

void VenueController::refresh_venue_catalog() { emit venue_catalog_refresh_requested(); }

void VenueController::set_venue_multi_output(bool on) {
    if (!locked()) emit venue_multi_output_requested(on);
}

void VenueController::add_venue_output() {
    if (!locked()) emit venue_output_add_requested();
}

void VenueController::remove_venue_output(int output) {
    if (!locked()) emit venue_output_remove_requested(output);
}

void VenueController::set_venue_output_choice(int output, VenueField field, int choice) {
    if (!locked()) emit venue_output_choice_requested(output, field, choice);
}

}  // namespace vokari::ui
