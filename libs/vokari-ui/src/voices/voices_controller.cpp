#include "vokari/ui/voices_controller.hpp"

#include "vokari/ui/voice_library_focus.hpp"
#include "vokari/ui/voices_state.hpp"
#include "voice_library_model.hpp"
#include "window_core.hpp"

namespace vokari::ui {

VoicesController::VoicesController(QObject* parent)
    : QObject(parent), voices_(new VoicesState(this)), library_rows_(new VoiceLibraryModel(this)) {}


bool VoicesController::ready() { return voices_; }

QPoint VoicesController::library_tab(int zone, bool shift, int selected_row, bool confirmation_shown,
                                     bool session_active) {
    VoiceLibraryTabState s;
    s.zone = zone;
    s.shift = shift;
    s.rows = library_rows_->count();
    s.selected_row = selected_row;
    s.confirmation_shown = confirmation_shown;
    s.session_active = session_active;
    if (ready()) {
        s.doubao = voices_->voice_pages_doubao();
        s.query_busy = voices_->voice_query_running();
        s.service_key_ready = voices_->voice_library_key_ready();
        s.query_button_enabled = s.service_key_ready && !s.query_busy && !voices_->voice_query_slot_text().trimmed().isEmpty();
    }
    s.reference_enabled = !s.query_busy && !session_active;
    const auto move = voice_library_tab(s);
    return {static_cast<int>(move.kind), move.value};
}

void VoicesController::edit_display_name(const QString& text) {
    if (ready()) voices_->set_voice_form_display_name(text);
}

void VoicesController::edit_voice_name(const QString& text) {
    if (ready()) voices_->set_voice_form_voice_name(text);
}

void VoicesController::edit_reference_text(const QString& text) {
    if (ready()) voices_->set_voice_form_reference_text(text);
}

void VoicesController::edit_preview_text(const QString& text) {
    if (!ready()) return;
    voices_->set_voice_form_preview_text(text);
    preview_typed_ = true;
}

void VoicesController::edit_slot_text(const QString& text) {
    if (ready()) voices_->set_voice_query_slot_text(text);
}

void VoicesController::choose_postpaid(bool postpaid) {
    if (ready()) voices_->set_voice_query_postpaid(postpaid);
}

void VoicesController::choose_english_audio(bool english) {
    if (ready()) voices_->set_voice_form_english(english);
}

void VoicesController::toggle_retrain_confirmed() {
    if (ready()) voices_->set_voice_form_retrain_confirmed(!voices_->voice_form_retrain_confirmed());
}

void VoicesController::use_saved_voice(const QString& id, bool confirmed) { emit saved_voice_use_requested(id, confirmed); }

void VoicesController::refresh_voice_library() { emit library_refresh_requested(); }

void VoicesController::query_voice() { emit voice_query_requested(); }

void VoicesController::tell_library_closed() { emit library_closed(); }

void VoicesController::start_reference_reading() { emit reference_reading_requested(); }

void VoicesController::toggle_reference_recording() { emit reference_recording_toggle_requested(); }

void VoicesController::play_reference_audio() { emit reference_playback_requested(); }

void VoicesController::import_reference_audio(const QString& path) { emit reference_import_requested(path); }

void VoicesController::import_reference_file(const QUrl& file) {
    if (file.isLocalFile()) import_reference_audio(file.toLocalFile());
}

void VoicesController::clear_reference_audio() { emit reference_clear_requested(); }

void VoicesController::open_training_form() { emit training_form_requested(); }

void VoicesController::preview_new_voice() { emit new_voice_preview_requested(); }

void VoicesController::train_voice() { emit training_requested(); }

void VoicesController::query_training_status() { emit training_status_query_requested(); }

void VoicesController::confirm_postpaid_voice() { emit postpaid_voice_confirm_requested(); }

void VoicesController::start_reacting() {
    if (reacting_ || !ready()) return;
    reacting_ = true;
    VoicesState* pages = voices_;
    reactions_.follow<VoicesState, bool>(pages, &VoicesState::voice_training_open_changed,
                                          &VoicesState::voice_training_open, [this](bool now) {
                                              if (now) open_training_form();
                                          });
    reactions_.follow<VoicesState, bool>(pages, &VoicesState::voice_library_open_changed,
                                          &VoicesState::voice_library_open, [this, pages](bool now) {
                                              if (now) return;
                                              pages->set_reference_reading_active(false);
                                              tell_library_closed();
                                          });
    reactions_.follow<VoicesState, bool>(pages, &VoicesState::reference_reading_active_changed,
                                          &VoicesState::reference_reading_active, [this, pages](bool now) {
                                              if (now) {
                                                  start_reference_reading();
                                                  return;
                                              }
                                              pages->set_voice_training_open(false);
                                              clear_reference_audio();
                                          });
}

// The voice choices as the program made them.

void VoicesController::show_voice_lists(const VoiceListsShown& lists) {
    if (!ready()) return;
    voices_->set_qwen_voice_options(lists.qwen_labels);
    voices_->set_qwen_voice_ids(lists.qwen_ids);
    voices_->set_doubao_voice_options(lists.doubao_labels);
    voices_->set_doubao_voice_ids(lists.doubao_ids);
    voices_->set_qwen_voice_index(lists.qwen_index);
    voices_->set_doubao_voice_index(lists.doubao_index);
    voices_->set_qwen_realtime_clone_selected(lists.qwen_realtime_clone);
    voices_->set_doubao_realtime_clone_selected(lists.doubao_realtime_clone);
    // The Doubao voice pages act on saved Doubao voices and slot queries, which every build offers.
    voices_->set_qwen_voice_pages_enabled(true);
}

void VoicesController::show_voice_choice(const VoiceListsShown& lists, const QString& error) {
    if (!ready()) return;
    show_voice_lists(lists);
    voices_->set_voice_settings_error(error);
}

void VoicesController::show_voice_choice_unchanged() {
    if (ready()) voices_->set_voice_settings_error(QString());
}

void VoicesController::withdraw_voice_error(const QString& error) {
    if (ready() && voices_->voice_settings_error() == error) voices_->set_voice_settings_error(QString());
}

void VoicesController::ask_postpaid_voice_fee(const QString& voice_id, const QString& name) {
    if (!ready()) return;
    postpaid_voice_id_ = voice_id;
    voices_->set_postpaid_voice_text(name.isEmpty() ? voice_id : name);
    voices_->set_voice_settings_error(QString());
    voices_->set_postpaid_voice_confirm_visible(true);
}

void VoicesController::show_postpaid_voice_answered(const VoiceListsShown& lists, const QString& error) {
    if (!ready()) return;
    show_voice_choice(lists, error);
    voices_->set_postpaid_voice_confirm_visible(false);
}

// voices

void VoicesController::show_library(const VoiceLibraryShown& library) {
    if (!ready()) return;
    VoicesState& v = *voices_;
    v.set_voice_library_open(library.open);
    v.set_voice_pages_doubao(library.doubao);
    v.set_voice_library_key_ready(library.key_ready);
    v.set_voice_query_running(library.query_running);
    v.set_voice_query_message(library.query_message);
    v.set_voice_library_note(library.note);
    // The rows last: a view told of them reads the library's other states as they now stand.
    if (library_rows_->show(library.rows)) v.set_voice_library_revision(v.voice_library_revision() + 1);
}

void VoicesController::show_reference_audio(const ReferenceAudioShown& reference) {
    if (!ready()) return;
    VoicesState& v = *voices_;
    v.set_reference_state(reference.state);
    v.set_reference_job_pending(reference.job_pending);
    v.set_reference_capture_open(reference.capturing);
    v.set_reference_previewing(reference.previewing);
    v.set_reference_clip_held(reference.clip_held);
    v.set_reference_script_text(reference.script_text);
    v.set_reference_file_name(reference.file_name);
    v.set_reference_audio_info_text(reference.info_text);
    v.set_reference_duration_text(reference.duration_text);
    v.set_reference_level(reference.level);
}

void VoicesController::show_training(const VoiceTrainingShown& training) {
    if (!ready()) return;
    VoicesState& v = *voices_;
    v.set_voice_training_open(training.open);
    v.set_voice_creation_busy(training.busy);
    v.set_voice_creation_code(training.code);
    v.set_voice_creation_status(training.status);
    v.set_voice_creation_result(training.result);
    v.set_voice_form_display_name(training.display_name);
    v.set_voice_form_voice_name(training.voice_name);
    v.set_voice_form_reference_text(training.reference_text);
    v.set_voice_form_preview_text(training.preview_text);
    preview_typed_ = training.preview_typed;
    v.set_voice_form_english(training.english);
    v.set_voice_form_retrain_confirmed(training.retrain_confirmed);
}

void VoicesController::show_voices_unavailable(const QString& text) {
    if (ready()) voices_->set_voice_query_message(text);
}


// The voice pages as the navigation opens and shuts them.

void VoicesController::open_reference_reading() {
    if (ready()) voices_->set_reference_reading_active(true);
}

void VoicesController::open_voice_training() {
    if (ready()) voices_->set_voice_training_open(true);
}

void VoicesController::close_postpaid_voice_confirm() {
    if (ready()) voices_->set_postpaid_voice_confirm_visible(false);
}

void VoicesController::close_voice_training() {
    if (ready()) voices_->set_voice_training_open(false);
}

void VoicesController::close_reference_reading() {
    if (ready()) voices_->set_reference_reading_active(false);
}

void VoicesController::close_voice_library() {
    if (ready()) voices_->set_voice_library_open(false);
}

void VoicesController::system_voice_chosen(bool doubao, int index) {
    if (!ready()) return;
    if (doubao)
        voices_->set_doubao_voice_index(index);
    else
        voices_->set_qwen_voice_index(index);
}

void VoicesController::library_opened_for(bool qwen) {
    if (ready()) voices_->set_voice_provider_qwen(qwen);
}

void VoicesController::service_changed() {
    if (ready()) voices_->set_voice_settings_error(QString());
}

bool VoicesController::reference_reading_active() const { return voices_ && voices_->reference_reading_active(); }
QString VoicesController::typed_voice_name() const { return voices_ ? voices_->voice_form_voice_name() : QString{}; }
QString VoicesController::typed_display_name() const {
    return voices_ ? voices_->voice_form_display_name() : QString{};
}
bool VoicesController::form_english() const { return voices_ && voices_->voice_form_english(); }
QString VoicesController::typed_preview_text() const {
    return voices_ ? voices_->voice_form_preview_text() : QString{};
}
QString VoicesController::typed_reference_text() const {
    return voices_ ? voices_->voice_form_reference_text() : QString{};
}
bool VoicesController::retrain_confirmed() const { return voices_ && voices_->voice_form_retrain_confirmed(); }
bool VoicesController::query_postpaid() const { return voices_ && voices_->voice_query_postpaid(); }
QString VoicesController::typed_query_slot() const { return voices_ ? voices_->voice_query_slot_text() : QString{}; }
bool VoicesController::training_open() const { return voices_ && voices_->voice_training_open(); }
bool VoicesController::library_open() const { return voices_ && voices_->voice_library_open(); }
QString VoicesController::postpaid_voice_id() const { return postpaid_voice_id_; }

}  // namespace vokari::ui
