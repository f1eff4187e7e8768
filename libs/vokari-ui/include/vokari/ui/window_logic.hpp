#pragma once
// The main window's derived values as plain functions: the window's bindings call them (through
// the `WindowLogic` singleton) with the properties they read, so every rule is here once and the
// QML side only wires properties to results. Texts come as (Chinese, English) pairs chosen by
// `english`; the application's own texts are compared byte for byte in Chinese. The named values
// (SessionMode, DeviceList, EscapeTarget ...) come from the interface table.
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "vokari/ui/window_types.hpp"

namespace vokari::ui::window_logic {

inline constexpr int int_max = 2147483647;

inline QString pick(bool english, const char* zh, const char* en) {
    return english ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

// Lists as the window holds them: string lists, variant lists or list models.
int list_count(const QVariant& list);
// Row `index` of a list as text (a model's display role, else its first role); empty when absent.
QString row_text(const QVariant& list, int index);
// A voice list's row as its field shows it; a negative index is a saved voice that is gone.
QString voice_row_label(const QVariant& options, int index, bool english);
// One named field of a row (a map, a gadget or a model role); empty when absent.
QVariant row_field(const QVariant& list, int index, const QString& field);
// Entry `index` as a bool; a missing entry counts as false.
bool row_flag(const QVariant& list, int index);

// Mode rules
bool venue_mode(SessionMode mode);

// Live status
bool session_busy(SessionMode mode, bool venue_live, bool session_active, bool audio_preparing);
bool live_connecting(SessionMode mode, VenueState venue_state, SessionPhase phase, bool audio_preparing);
bool live_connected(SessionMode mode, bool venue_live, VenueState venue_state, bool session_started);
bool current_connection_failed(SessionMode mode, VenueState venue_state, SessionPhase phase);
// Whether the caption view shows the mode's rows (else an empty list).
bool live_captions_shown(SessionMode mode, bool venue_live, bool venue_session_active, bool session_active, bool failed);
QString live_price_text(SessionMode mode, bool speak_input_ready, bool listen_source_ready, const QString& price_summary,
                        bool english);
bool microphone_off(SessionMode mode, int speak_input_index);

// Start readiness and routes
bool service_ready(SessionMode mode, bool managed_service, bool venue_key_ready, bool personal_key_ready);
struct RouteFlags {
    bool venue_speak_input_ready = false;
    bool venue_voice_output_ready = false;
    bool routes_ready = false;
    bool windows_platform = false;
    bool meeting_bus_selected = false;
    bool hifi_cable_absent = false;
    bool voice_output_ready = false;
};
bool live_routes_ready(SessionMode mode, const RouteFlags& flags);
bool headphones_route_active(SessionMode mode, bool windows_platform, bool hifi_cable_ready, bool meeting_bus_selected);
bool hifi_cable_offer_visible(SessionMode mode, bool windows_platform, bool hifi_cable_absent, bool session_active);

// Live console labels
QString microphone_role_label(SessionMode mode, bool english);
QString speaker_role_label(SessionMode mode, bool venue_several_outputs, bool english);
QString service_name(ServiceProvider provider, bool english);
struct VoiceChoice {
    int doubao_index = 0;
    QVariant doubao_options;
    int qwen_index = 0;
    QVariant qwen_options;
    int venue_index = 0;
    QVariant venue_options;
};
QString current_voice_label(SessionMode mode, ServiceProvider service_provider, const VoiceChoice& voices, bool english);
struct LanguageChoice {
    int venue_index = 0;        // venue source row, or the venue target row for the target label
    QVariant venue_options;
    LanguagePair pair = LanguagePair::ChineseToEnglish;
};
QString source_language_label(SessionMode mode, const LanguageChoice& choice, bool english);
QString target_language_label(SessionMode mode, const LanguageChoice& choice, bool english);

// Device picker
DeviceList device_picker_list(bool armed, DeviceRole role, bool venue, bool input, bool output);
QString headphones_capture_label(bool english);
QStringList cable_route_rows(bool hifi_cable_ready, bool meeting_bus_selected, bool english);
struct DeviceIndexes {
    int speak_input = 0;
    int voice_output = 0;
    int listen_source = 0;
    int venue_speak_input = 0;
    int venue_voice_output = 0;
};
int device_picker_selected_row(DeviceList list, bool hifi_cable_ready, bool meeting_bus_selected,
                              const DeviceIndexes& indexes);
// A role a screen opens the device picker for: every named one but none (the settings pages open
// theirs without a role).
bool device_picker_role_named(DeviceRole role);
double device_picker_x(DeviceRole role, const QRectF& anchor);
double device_picker_y(DeviceRole role, const QRectF& anchor, double default_y);

// Interface languages, pairs and voices
QString chinese_language_label(bool english);
QString english_language_label(bool english);

// Setup tips
QString setup_tips_title(int step, bool english);
QString setup_tips_body(int step, bool english, bool windows_platform, bool meeting_bus_selected);
QUrl meeting_setup_picture(bool english, bool linux_platform);

// Window chrome
ServiceProvider key_dialog_provider(bool key_dialog_venue, ServiceProvider venue_service_provider,
                                    ServiceProvider service_provider);

// Keyboard
StartStopAction start_stop_action(SessionMode mode, bool audio_preparing, bool session_active, bool routes_ready,
                                  bool service_ready);
struct EscapeState {
    bool update_available = false;
    bool update_required = false;
    bool session_stopped_visible = false;
    bool sign_in_dialog_open = false;
    bool sign_in_required = false;
    bool postpaid_voice_confirm_visible = false;
    bool voice_training_open = false;
    bool reference_reading_active = false;
    bool voice_library_open = false;
    bool monitor_volume_dragging = false;
    bool delete_record_dialog_open = false;
    bool low_balance = false;
    bool driver_install_dialog_open = false;
    bool list_overlay_open = false;
    bool device_picker_open = false;
    bool language_picker_open = false;
    bool service_picker_open = false;
    bool settings_visible = false;
    bool hifi_guide_open = false;
    // The tour's card is on screen (its layer's condition holds, not merely its open flag).
    bool guide_tour_shown = false;
};
bool escape_enabled(const EscapeState& state);
EscapeTarget escape_target(const EscapeState& state);

// Service choices
QList<int> service_row_order();
bool api_key_missing(bool signed_in, bool managed_service, const QVariant& provider_flags,
                     ServiceProvider active_provider);

// Voice picker
bool voice_picker_doubao(int context, ServiceProvider service_provider);

// Service nodes
QString auto_node_label(FoundRegion region, bool signed_in, bool region_measured, bool english);
QString service_node_label(int node_index, const QString& auto_label, bool english);
QStringList service_node_rows(const QString& auto_label, bool english);
// One measured node: its region and its round trip in whole milliseconds.
struct NodeLatencyShown {
    FoundRegion region = FoundRegion::NoRegionFound;
    int milliseconds = 0;
    bool operator==(const NodeLatencyShown&) const = default;
};
// "上海 42 ms · 新加坡 180 ms" in the measured order; before a measurement "尚无节点延迟测量结果".
QString node_latency_text(const QList<NodeLatencyShown>& measured, bool english);
double node_picker_x(double anchor_x, double window_width);
double node_picker_y(const QRectF& anchor, double window_height);
int node_highlight_step(int highlight, bool down);

// Sign-in and workspace
QString sms_send_label(int cooldown, bool english);
QString workspace_error_text(int save_state, bool english);

// Layer rules
// A layer's scroll content is taller than its visible area (equal heights do not overflow).
bool content_overflows(double content_height, double visible_height);
// Entry `index` of a layer's laid-out positions. The layouts always provide it: a shorter list is
// a programming error and stops the program.
double laid_out_position(const QVariantList& positions, int index);

// Installation overlay
QString install_overlay_title(bool english);
QString install_overlay_body(bool english, bool windows_platform);

}  // namespace vokari::ui::window_logic
