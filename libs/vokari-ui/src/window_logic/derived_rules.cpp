/*
 * Works out values the window shows or acts on, such as labels, notices, picker rows and ready
 * flags, from plain arguments. The functions keep no state of their own, so a result changes only
 * with the arguments and with what the text bridge answers. Some convert a coded enum to the bool
 * or number that window_logic expects and pass the question on; others decide here, for example by
 * testing for the venue mode or by picking among lists. Texts that need translating go through
 * translated, which accepts a missing bridge.
 */
#include "vokari/ui/derived_rules.hpp"

#include "vokari/ui/picker_math.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"

#include <QStringList>

#include <algorithm>

namespace vokari::ui::derived_rules {

QString translated(const RuntimeTextBridge* texts, const QString& text) {
    // Without a bridge the text comes back unchanged, so callers need not test texts themselves.
    return texts ? texts->translate(text) : text;
}

QString translated_lines(const RuntimeTextBridge* texts, const QString& text) {
    if (!text.contains(QLatin1Char('\n'))) return translated(texts, text);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each line is looked up on its own, so a message joined from two known lines is translated
    // even if the pair as a whole is not known.
    for (QString& line : lines) line = translated(texts, line);
    return lines.join(QLatin1Char('\n'));
}

QString live_error_text(const RuntimeTextBridge* texts, SessionMode mode, const QString& venue_error,
                        const QString& session_error_display) {
    // Only the venue's error is translated here; the session's display text is returned as it
    // came.
    return window_logic::venue_mode(mode) ? translated(texts, venue_error) : session_error_display;
}

bool live_captions_present(SessionMode mode, bool venue_live, bool venue_session_active, const QVariant& venue_rows,
                           bool session_active, bool failed, const QVariant& rows) {
    // Both parts must hold: the mode's session state lets captions show, and that mode's own list
    // has at least one row. Venue rows do not count in a personal mode.
    return window_logic::live_captions_shown(mode, venue_live, venue_session_active, session_active, failed) &&
           window_logic::list_count(window_logic::venue_mode(mode) ? venue_rows : rows) > 0;
}

QString toast_display_text(const RuntimeTextBridge* texts, const QString& toast, SessionMode mode,
                           const QString& archive_status) {
    // A toast wins over the archive status, which appears only in Archive mode. With neither, the
    // result is empty.
    if (!toast.isEmpty()) return translated(texts, toast);
    return mode == SessionMode::Archive && !archive_status.isEmpty() ? translated(texts, archive_status) : QString();
}

QString voice_settings_error_display(const RuntimeTextBridge* texts, SessionMode mode, const QString& error) {
    return window_logic::venue_mode(mode) ? QString() : translated(texts, error);
}

QString voice_settings_notice(const RuntimeTextBridge* texts, bool session_active, const QString& error) {
    // The notice has words of its own: it never shows the error that led to it.
    const bool english = texts && texts->to_english();
    // The incoming error is compared with this exact sentence, so it must arrive untranslated and
    // the two wordings must stay the same to the last character.
    const QString stop_first = QStringLiteral("翻译中不能更改音色，请先停止翻译");
    // A running session gives this notice whatever the error says. An error that matches neither
    // sentence, an empty one included, ends at the saved-voice notice below.
    if (session_active || error == stop_first)
        return english ? QStringLiteral("Stop translation before changing voices") : stop_first;
    if (error == QStringLiteral("音色设置保存失败，请重试"))
        return english ? QStringLiteral("Couldn't save the voice setting; try again") : error;
    return english ? QStringLiteral("The saved voice is unavailable; choose another voice")
                   : QStringLiteral("已保存的音色不可用，请重新选择");
}

// Stays false until the startup state is loaded, so a user whose sign-in is not yet known is not
// asked to sign in.
bool sign_in_required(bool startup_state_loaded, bool signed_in) { return startup_state_loaded && !signed_in; }

bool phone_login_failed(PhoneLoginStep step) {
    return step == PhoneLoginStep::Refused || step == PhoneLoginStep::PhoneTaken;
}

QString phone_login_message_display(const RuntimeTextBridge* texts, const QString& words) {
    return translated(texts, words);
}

bool meeting_app_setup_available(bool windows_platform, SessionMode mode) {
    return windows_platform && !window_logic::venue_mode(mode);
}

QString service_name(ServiceProvider provider, bool english) {
    return window_logic::service_name(provider, english);
}

QString current_voice_label(SessionMode mode, ServiceProvider provider, int doubao_index,
                            const QStringList& doubao_options, int qwen_index, const QStringList& qwen_options,
                            int venue_index, const QStringList& venue_options, bool english) {
    const window_logic::VoiceChoice voices{doubao_index, doubao_options, qwen_index, qwen_options, venue_index,
                                           venue_options};
    return window_logic::current_voice_label(mode, provider, voices, english);
}

QString source_language_label(SessionMode mode, int venue_index, const QStringList& venue_options, LanguagePair pair,
                              bool english) {
    return window_logic::source_language_label(
        mode, {venue_index, venue_options, pair}, english);
}

QString target_language_label(SessionMode mode, int venue_index, const QStringList& venue_options, LanguagePair pair,
                              bool english) {
    return window_logic::target_language_label(
        mode, {venue_index, venue_options, pair}, english);
}

bool venue_swap_available(int venue_language_index, int venue_target_language_index,
                          const QStringList& venue_language_options) {
    // Both sides need a chosen row, and fewer than two languages leave nothing to swap: rows 0 and
    // 1 of two options pass, a row of -1 does not.
    return venue_language_index >= 0 && venue_target_language_index >= 0 && venue_language_options.size() >= 2;
}

QStringList device_picker_rows(DeviceList list, bool hifi_cable_ready, bool meeting_bus_selected, bool english, const QStringList& venue_inputs,
                               const QStringList& venue_outputs, const QStringList& inputs,
                               const QStringList& outputs, const QStringList& listen_sources) {
    switch (list) {
        case DeviceList::CableRoute: return window_logic::cable_route_rows(hifi_cable_ready, meeting_bus_selected, english);
        case DeviceList::VenueInputs: return venue_inputs;
        case DeviceList::VenueOutputs: return venue_outputs;
        case DeviceList::Inputs: return inputs;
        case DeviceList::Outputs: return outputs;
        // Leaves the switch for the return below, which also serves a number outside the enum.
        case DeviceList::ListenSources: break;
    }
    return listen_sources;
}

QString meeting_setup_picture(bool english, bool linux_platform) {
    return window_logic::meeting_setup_picture(english, linux_platform).toString();
}

ServiceProvider key_dialog_provider(bool key_dialog_venue, ServiceProvider venue_provider, ServiceProvider provider) {
    return window_logic::key_dialog_provider(key_dialog_venue, venue_provider, provider);
}

bool api_key_missing(bool signed_in, AccessMode access, const QVariantList& provider_flags,
                     ServiceProvider active_provider) {
    return window_logic::api_key_missing(signed_in, access == AccessMode::Managed, provider_flags, active_provider);
}

bool managed_ready(bool signed_in, AccessMode access) { return signed_in && access == AccessMode::Managed; }

bool service_ready(SessionMode mode, AccessMode access, bool venue_key_ready, bool personal_key_ready) {
    return window_logic::service_ready(mode, access == AccessMode::Managed, venue_key_ready, personal_key_ready);
}

bool service_key_configured(const QVariantList& provider_flags, ServiceProvider service) {
    // The flags are indexed by the provider's number; a provider beyond the end of the list counts
    // as not configured.
    return window_logic::row_flag(provider_flags, static_cast<int>(service));
}

QString chosen_voice_text(int index, const QStringList& options, bool english) {
    return window_logic::voice_row_label(options, index, english);
}

int device_picker_selected_row(DeviceList list, bool hifi_cable_ready, bool meeting_bus_selected, int speak_input,
                               int voice_output, int listen_source, int venue_speak_input, int venue_voice_output) {
    // The five indexes fill their struct by position and are all ints, so a swapped pair would
    // compile and select the wrong row.
    return window_logic::device_picker_selected_row(
        list, hifi_cable_ready, meeting_bus_selected,
        {speak_input, voice_output, listen_source, venue_speak_input, venue_voice_output});
}

bool voice_picker_doubao(VoiceContext context, ServiceProvider provider) {
    return window_logic::voice_picker_doubao(static_cast<int>(context), provider);
}

QStringList slot_language_rows(LanguageSlot slot, const QStringList& input_rows, const QStringList& output_rows) {
    // Even slots take the input rows and odd ones the output rows, so slot 2 reads input and slot
    // 3 output; LanguageSlot has to keep that alternation.
    return static_cast<int>(slot) % 2 == 0 ? input_rows : output_rows;
}

// QStringList::value gives an empty string for a row outside the list, -1 included, where indexing
// would be out of range.
QString row_name(const QStringList& rows, int row) { return rows.value(row); }

QString row_name_by_session_mode(SessionMode mode, const QStringList& venue_rows, int venue_row,
                                 const QStringList& rows, int row) {
    return window_logic::venue_mode(mode) ? row_name(venue_rows, venue_row) : row_name(rows, row);
}

bool has_choice(const QStringList& rows) { return rows.size() >= 2; }

int slot_language_row(const QVariantList& indexes, LanguageSlot slot) {
    return picker_math::truncate_to_int(picker_math::number_at(indexes, static_cast<int>(slot)));
}

int speak_input_language_row(const QVariantList& indexes) {
    // A negative slot row becomes row 0 here and in the three functions below, so -1 turns into 0
    // and 4 stays 4.
    return std::max(slot_language_row(indexes, LanguageSlot::SpeakInput), 0);
}
int speak_output_language_row(const QVariantList& indexes) {
    return std::max(slot_language_row(indexes, LanguageSlot::SpeakOutput), 0);
}
int listen_input_language_row(const QVariantList& indexes) {
    return std::max(slot_language_row(indexes, LanguageSlot::ListenInput), 0);
}
int listen_output_language_row(const QVariantList& indexes) {
    return std::max(slot_language_row(indexes, LanguageSlot::ListenOutput), 0);
}

QString service_node_label(ServiceNode node, const QString& auto_label, bool english) {
    return window_logic::service_node_label(static_cast<int>(node), auto_label, english);
}

QString workspace_error_text(WorkspaceSaveState state, bool english) {
    return window_logic::workspace_error_text(static_cast<int>(state), english);
}

bool guide_tour_shown(bool setup_tips_open, bool signed_in, SessionMode mode, bool session_busy,
                      bool captions_present, bool wizard_open, bool settings_visible, bool hifi_guide_open,
                      bool driver_install_dialog_open, bool device_picker_open, bool list_overlay_open,
                      bool region_picker_open, bool ear_monitor_panel_open) {
    // Any open panel or dialog in this list hides the tour; a new overlay that should hide it has
    // to be added here.
    const bool covered = wizard_open || settings_visible || hifi_guide_open || driver_install_dialog_open ||
                         device_picker_open || list_overlay_open || region_picker_open || ear_monitor_panel_open;
    // The tour also needs a signed-in user in Meeting mode with nothing running and no captions
    // present, so captions hide it even while setup_tips_open stays true.
    return setup_tips_open && signed_in && mode == SessionMode::Meeting && !session_busy &&
           !captions_present && !covered;
}

}  // namespace vokari::ui::derived_rules
