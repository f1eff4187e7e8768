/*
 * Stands between the venue screen and the program that runs it. User actions leave as request
 * signals and change no choice here; results come back through the show methods, which write them
 * into the VenueScreenState. The two list models are refilled from that state by its change
 * signals, while captions go to a feed of their own. While the venue is live, locked() holds back
 * the requests that would alter its setup, its outputs or its session.
 */
#include "vokari/ui/venue_controller.hpp"

#include "vokari/ui/venue_state.hpp"
#include "label_list_model.hpp"
#include "live/caption_list_model.hpp"
#include "venue_output_model.hpp"
#include "window_core.hpp"

#include <limits>

namespace vokari::ui {

using detail::rows_to_variant;

VenueController::VenueController(QObject* parent)
    : QObject(parent),
      venue_(new VenueScreenState(this)),
      venue_outputs_(new VenueOutputModel(this)),
      venue_target_languages_(new LabelListModel(this)),
      venue_captions_(new CaptionFeed(this, std::numeric_limits<std::size_t>::max())) {
    // Each model is filled once by hand, because the signal connected next reports only later
    // changes.
    venue_outputs_->show_state(venue_->venue_voice_rows());
    connect(venue_, &VenueScreenState::venue_voice_rows_changed, venue_outputs_,
            [this] { venue_outputs_->show_state(venue_->venue_voice_rows()); });
    venue_target_languages_->show(venue_->venue_target_language_options());
    connect(venue_, &VenueScreenState::venue_target_language_options_changed, venue_target_languages_,
            [this] { venue_target_languages_->show(venue_->venue_target_language_options()); });
}

// Follows the live flag alone, so the lock opens as soon as a show method or stop_for_retry()
// clears it, whatever the venue's state says. A request made while locked is dropped, not queued.
bool VenueController::locked() const { return venue_->venue_live(); }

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

void VenueController::export_venue_record() {
    if (!locked()) emit venue_record_export_requested();
}

void VenueController::open_venue_history() {
    if (!locked()) emit venue_history_requested();
}

void VenueController::close_venue_session() {
    if (!locked()) emit venue_session_close_requested();
}

void VenueController::venue_recharge() { emit venue_recharge_requested(); }

void VenueController::start() { emit venue_start_requested(); }

// Not held back by locked(), since a stop has to get through while the venue is live.
void VenueController::stop() { emit venue_stop_requested(); }

// Clears the live flag at once instead of waiting for the run to be shown as stopped, so the setup
// is unlocked when this returns. Directly connected receivers of the stop still see the venue
// live. The session's active flag is left alone, unlike in show_run_state().
void VenueController::stop_for_retry() {
    emit venue_stop_requested();
    venue_->set_venue_live(false);
}

// Each show writes its states in the order the program always wrote them: a reaction to one may
// read the ones before it.
void VenueController::show_run(const VenueRunShown& run) {
    VenueScreenState& v = *venue_;
    v.set_venue_state(run.state);
    v.set_venue_live(run.live);
    v.set_venue_elapsed_text(run.elapsed_text);
    v.set_venue_mic_level(run.mic_level);
    v.set_venue_error_text(run.error_text);
    v.set_venue_session_title(run.session_title);
    v.set_venue_status_message(run.status_message);
    v.set_venue_key_ready(run.key_ready);
    // Held by the controller and not by the venue's states, so the comparison that prevents
    // needless signals is made here.
    if (own_key_start_ready_ != run.own_key_start_ready) {
        own_key_start_ready_ = run.own_key_start_ready;
        emit own_key_start_ready_changed();
    }
}

void VenueController::show_run_clock(const QString& elapsed_text, double mic_level) {
    venue_->set_venue_elapsed_text(elapsed_text);
    venue_->set_venue_mic_level(mic_level);
}

// The rows live in the feed; of them the venue's states keep only the first, which says whether
// there are any.
void VenueController::apply_captions(const CaptionChanges& changes) {
    // Taken before the changes go in, as only a turn between empty and not empty is published.
    // Going from 0 to 3 rows writes one row, from 3 to 4 writes nothing, and from 4 to 0 writes an
    // empty list. The published row is not refreshed when its caption changes later, so use it
    // only to tell whether there are captions; shown_captions() has the current texts.
    const bool was_empty = venue_captions_->empty();
    (void)venue_captions_->apply(changes);
    if (venue_captions_->empty() == was_empty) return;
    const LiveRows& rows = venue_captions_->rows();
    std::vector<CaptionRow> first;
    if (!rows.rows.empty()) first.push_back({rows.rows[0].original, rows.rows[0].translation, rows.rows[0].mine});
    venue_->set_venue_caption_rows(rows_to_variant(first));
}

std::vector<VenueCaptionShown> VenueController::shown_captions() const {
    std::vector<VenueCaptionShown> out;
    const LiveRows& rows = venue_captions_->rows();
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const LiveCaption& r = rows.rows[i];
        // Times sit in a list parallel to the rows. value() gives a default one for an index
        // beyond its end, so a row without a time is still returned.
        out.push_back({{r.original, r.translation, r.mine}, rows.times.value(static_cast<qsizetype>(i)), r.language});
    }
    return out;
}

// Writes each list before its index, so that the index refers to the rows already in place.
void VenueController::show_choices(const VenueChoicesShown& c) {
    VenueScreenState& v = *venue_;
    v.set_venue_service_provider(c.service_provider);
    v.set_venue_speak_input_devices(c.input.options);
    v.set_venue_speak_input_index(c.input.index);
    v.set_venue_speak_input_label(c.input_label);
    v.set_venue_speak_input_ready(c.input_ready);
    v.set_venue_voice_output_devices(c.output.options);
    v.set_venue_voice_output_index(c.output.index);
    v.set_venue_listen_source_label(c.output_label);
    v.set_venue_voice_output_ready(c.output_ready);
    v.set_venue_language_options(c.source_language.options);
    v.set_venue_language_index(c.source_language.index);
    // The index is written again after the list: a reaction to the list may have moved it.
    v.set_venue_target_language_options(c.target_language.options);
    v.set_venue_target_language_index(c.target_language.index);
    // A reaction to the index may in turn have replaced the list. It is then restored, and the
    // index is written after it once more to have the last word.
    if (v.venue_target_language_options() != c.target_language.options)
        v.set_venue_target_language_options(c.target_language.options);
    v.set_venue_target_language_index(c.target_language.index);
    v.set_venue_voice_options(c.voice.options);
    v.set_venue_voice_index(c.voice.index);
    v.set_venue_several_outputs(c.several_outputs);
    v.set_venue_voice_rows(rows_to_variant(c.output_rows));
    v.set_venue_shared_speaker_text(c.shared_speaker_text);
    v.set_venue_routes_ready(c.routes_ready);
}

void VenueController::show_session_opened(const QString& speak_language_code, const QString& listen_language_code) {
    venue_->set_venue_session_active(true);
    // The run that starts is the one a later offer will be about; a start needed no top-up.
    show_record_offered(false);
    show_top_up_offered(false);
    // Goes through apply_captions() and not straight to the feed, so that the published first row
    // follows if this empties the feed.
    apply_captions(CaptionChanges{{}, 0, 0});
    venue_->set_venue_speak_language_code(speak_language_code);
    venue_->set_venue_listen_language_code(listen_language_code);
}

void VenueController::show_session_closed() {
    venue_->set_venue_session_active(false);
}

// Writes live before the state, the reverse of show_run(), so a reaction to the state already
// finds locked() up to date. Ending the run also ends the session, but going live does not open
// one: that is left to show_session_opened().
void VenueController::show_run_state(VenueState state, bool live) {
    venue_->set_venue_live(live);
    venue_->set_venue_state(state);
    if (!live) venue_->set_venue_session_active(false);
}

void VenueController::show_error(const QString& text) {
    venue_->set_venue_error_text(text);
}

void VenueController::show_record_offered(bool offered) {
    venue_->set_venue_record_offered(offered);
    // The error belongs to the offer and goes when the offer is withdrawn. Making an offer leaves
    // an error in place.
    if (!offered) venue_->set_venue_record_error_text(QString());
}

void VenueController::show_record_error(const QString& text) { venue_->set_venue_record_error_text(text); }

void VenueController::show_top_up_offered(bool offered) { venue_->set_venue_top_up_offered(offered); }

// The account's prices.

void VenueController::show_venue_prices(const QString& summary) {
    venue_->set_venue_price_summary_text(summary);
}

// The venue's choices in the pickers it shares with the meeting.

bool VenueController::choose_setting(VenueField field, int row) {
    // True means that the request was sent, not that the choice was taken over; false means that
    // nothing was emitted.
    if (locked()) return false;
    const bool source = field == VenueField::VenueSourceLanguageField;
    // Only the two language fields are checked against their lists here. With five languages, rows
    // 0 to 4 pass while -1 and 5 are refused. For other fields the row goes out as given, so the
    // receiver has to check it.
    if (source || field == VenueField::VenueTargetLanguageField) {
        const QStringList rows = source ? venue_->venue_language_options() : venue_->venue_target_language_options();
        if (row < 0 || row >= rows.size()) return false;
    }
    emit venue_setting_requested(field, row);
    return true;
}

void VenueController::swap_languages() { emit venue_language_swap_requested(); }

void VenueController::check_devices() { emit venue_devices_check_requested(); }

bool VenueController::is_live() const { return locked(); }

ServiceProvider VenueController::chosen_service() const {
    return venue_ ? venue_->venue_service_provider() : ServiceProvider{};
}

}  // namespace vokari::ui
