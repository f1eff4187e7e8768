#pragma once
// The rules of the window's derived states, one function per rule the interface tables name. The
// controller of the state's group calls each (generated code) with the values of the states the table
// lists as its inputs, in that order, and writes the result into the derived state's object. Most
// rules are the window's plain rules (window_logic.hpp) taken with the state objects' types.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "vokari/ui/window_logic.hpp"
#include "vokari/ui/window_types.hpp"

namespace vokari::ui {
class RuntimeTextBridge;
}

namespace vokari::ui::derived_rules {

// The venue's copy in venue mode, else the personal one; a list is handed on as it is.
template <typename T>
T by_session_mode(SessionMode mode, const T& venue, const T& personal) {
    return window_logic::venue_mode(mode) ? venue : personal;
}
// The source side's value, else the target side's.
template <typename T>
T by_picker_side(LanguageSide side, const T& source, const T& target) {
    return side == LanguageSide::SourceSide ? source : target;
}
template <typename T>
T same(const T& value) {
    return value;
}
inline bool both(bool a, bool b) { return a && b; }

// A text the application built in Chinese, in the interface language (unchanged without a bridge).
QString translated(const RuntimeTextBridge* texts, const QString& text);
// The same for a text of several lines, each a text of its own (the session line's conditions).
QString translated_lines(const RuntimeTextBridge* texts, const QString& text);

using window_logic::current_connection_failed;
using window_logic::live_connected;
using window_logic::live_connecting;
using window_logic::live_price_text;
using window_logic::microphone_off;
using window_logic::session_busy;
QString live_error_text(const RuntimeTextBridge* texts, SessionMode mode, const QString& venue_error,
                        const QString& session_error_display);
bool live_captions_present(SessionMode mode, bool venue_live, bool venue_session_active, const QVariant& venue_rows,
                           bool session_active, bool failed, const QVariant& rows);
QString toast_display_text(const RuntimeTextBridge* texts, const QString& toast, SessionMode mode,
                           const QString& archive_status);
QString voice_settings_error_display(const RuntimeTextBridge* texts, SessionMode mode, const QString& error);
QString voice_settings_notice(const RuntimeTextBridge* texts, bool session_active, const QString& error);
bool sign_in_required(bool startup_state_loaded, bool signed_in);
// The phone form's line tells of a refusal or an error, not of progress or an outcome.
bool phone_login_failed(PhoneLoginStep step);
// The phone form's words in the interface language.
QString phone_login_message_display(const RuntimeTextBridge* texts, const QString& words);

using window_logic::headphones_route_active;
using window_logic::hifi_cable_offer_visible;
using window_logic::service_ready;
bool meeting_app_setup_available(bool windows_platform, SessionMode mode);

using window_logic::chinese_language_label;
using window_logic::english_language_label;
using window_logic::headphones_capture_label;
using window_logic::microphone_role_label;
using window_logic::speaker_role_label;
QString service_name(ServiceProvider provider, bool english);
QString current_voice_label(SessionMode mode, ServiceProvider provider, int doubao_index,
                            const QStringList& doubao_options, int qwen_index, const QStringList& qwen_options,
                            int venue_index, const QStringList& venue_options, bool english);
QString source_language_label(SessionMode mode, int venue_index, const QStringList& venue_options, LanguagePair pair,
                              bool english);
QString target_language_label(SessionMode mode, int venue_index, const QStringList& venue_options, LanguagePair pair,
                              bool english);
bool venue_swap_available(int venue_language_index, int venue_target_language_index,
                          const QStringList& venue_language_options);

using window_logic::device_picker_list;
QStringList device_picker_rows(DeviceList list, bool hifi_cable_ready, bool meeting_bus_selected, bool english, const QStringList& venue_inputs,
                               const QStringList& venue_outputs, const QStringList& inputs,
                               const QStringList& outputs, const QStringList& listen_sources);
// The device picker's current row: the choice in use of the list it shows.
int device_picker_selected_row(DeviceList list, bool hifi_cable_ready, bool meeting_bus_selected, int speak_input,
                               int voice_output, int listen_source, int venue_speak_input, int venue_voice_output);


using window_logic::setup_tips_body;
using window_logic::setup_tips_title;
QString meeting_setup_picture(bool english, bool linux_platform);

ServiceProvider key_dialog_provider(bool key_dialog_venue, ServiceProvider venue_provider, ServiceProvider provider);
bool api_key_missing(bool signed_in, AccessMode access, const QVariantList& provider_flags,
                     ServiceProvider active_provider);
// The managed service is in force for a signed-in user.
bool managed_ready(bool signed_in, AccessMode access);
bool service_ready(SessionMode mode, AccessMode access, bool venue_key_ready, bool personal_key_ready);
// The chosen service's entry of the per-service key flags.
bool service_key_configured(const QVariantList& provider_flags, ServiceProvider service);
// A voice field's text: the row at `index`, the unavailable notice for a negative index.
QString chosen_voice_text(int index, const QStringList& options, bool english);

bool voice_picker_doubao(VoiceContext context, ServiceProvider provider);
// The voice picker's rows or current row: the venue's for the venue's voices, else Doubao's or Qwen's.
template <typename T>
T by_voice_list(VoiceContext context, bool doubao, const T& venue, const T& doubao_value, const T& qwen) {
    return context == VoiceContext::VenueVoices ? venue : doubao ? doubao_value : qwen;
}

QStringList slot_language_rows(LanguageSlot slot, const QStringList& input_rows, const QStringList& output_rows);

// Row `row` of a list of names; empty past its ends.
QString row_name(const QStringList& rows, int row);
// The same of the venue's list in venue mode, else of the personal one.
QString row_name_by_session_mode(SessionMode mode, const QStringList& venue_rows, int venue_row,
                                 const QStringList& rows, int row);
// A list offers a choice: two entries or more.
bool has_choice(const QStringList& rows);
// A slot's language row, truncated; 0 for a slot the indexes do not reach or a value that is no
// number, a negative row (not in its list) kept.
int slot_language_row(const QVariantList& indexes, LanguageSlot slot);
// A drop-down's row for each slot: as above, with a row not in its list on the first row.
int speak_input_language_row(const QVariantList& indexes);
int speak_output_language_row(const QVariantList& indexes);
int listen_input_language_row(const QVariantList& indexes);
int listen_output_language_row(const QVariantList& indexes);

using window_logic::auto_node_label;
using window_logic::sms_send_label;
QString service_node_label(ServiceNode node, const QString& auto_label, bool english);
QString workspace_error_text(WorkspaceSaveState state, bool english);

// The setup tour's card: offered to a signed-in user at rest on an empty meeting page, and kept
// off while anything else of the window stands over that page.
bool guide_tour_shown(bool setup_tips_open, bool signed_in, SessionMode mode, bool session_busy,
                      bool captions_present, bool wizard_open, bool settings_visible, bool hifi_guide_open,
                      bool driver_install_dialog_open, bool device_picker_open, bool list_overlay_open,
                      bool region_picker_open, bool ear_monitor_panel_open);

}  // namespace vokari::ui::derived_rules
