#pragma once
// The window's derived rules as seen from QML: `WindowLogic.<rule>(inputs...)`. A binding that
// calls one of these lists every property the rule reads as an argument, so it re-evaluates on
// each change of them; lists pass through as they are (string lists or models).
#include "vokari/ui/window_math.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/window_logic.hpp"

#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class WindowLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WindowLogic(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE int list_count(const QVariant& list) const { return window_logic::list_count(list); }
    Q_INVOKABLE QString row_text(const QVariant& list, int index) const { return window_logic::row_text(list, index); }

    Q_INVOKABLE bool venue_mode(int mode) const { return window_logic::venue_mode(static_cast<SessionMode>(mode)); }

    Q_INVOKABLE bool session_busy(int mode, bool venue_live, bool session_active, bool audio_preparing) const {
        return window_logic::session_busy(static_cast<SessionMode>(mode), venue_live, session_active, audio_preparing);
    }
    Q_INVOKABLE bool live_connecting(int mode, int venue_state, int phase, bool audio_preparing) const {
        return window_logic::live_connecting(static_cast<SessionMode>(mode), static_cast<VenueState>(venue_state), static_cast<SessionPhase>(phase), audio_preparing);
    }
    Q_INVOKABLE bool live_connected(int mode, bool venue_live, int venue_state, bool session_started) const {
        return window_logic::live_connected(static_cast<SessionMode>(mode), venue_live, static_cast<VenueState>(venue_state), session_started);
    }
    Q_INVOKABLE bool current_connection_failed(int mode, int venue_state, int phase) const {
        return window_logic::current_connection_failed(static_cast<SessionMode>(mode), static_cast<VenueState>(venue_state), static_cast<SessionPhase>(phase));
    }
    Q_INVOKABLE QString live_price_text(int mode, bool speak_ready, bool listen_ready, const QString& summary,
                                        bool english) const {
        return window_logic::live_price_text(static_cast<SessionMode>(mode), speak_ready, listen_ready, summary, english);
    }
    Q_INVOKABLE bool microphone_off(int mode, int speak_input_index) const {
        return window_logic::microphone_off(static_cast<SessionMode>(mode), speak_input_index);
    }

    Q_INVOKABLE bool service_ready(int mode, bool managed, bool venue_qwen, bool key_ready) const {
        return window_logic::service_ready(static_cast<SessionMode>(mode), managed, venue_qwen, key_ready);
    }
    // Flags in the order of window_logic::RouteFlags.
    Q_INVOKABLE bool live_routes_ready(int mode, bool venue_speak_ready, bool venue_output_ready, bool routes_ready,
                                       bool windows, bool bus, bool cable_absent, bool output_ready) const {
        return window_logic::live_routes_ready(
            static_cast<SessionMode>(mode), {venue_speak_ready, venue_output_ready, routes_ready, windows, bus, cable_absent,
                                              output_ready});
    }
    Q_INVOKABLE bool headphones_route_active(int mode, bool windows, bool cable_ready, bool bus) const {
        return window_logic::headphones_route_active(static_cast<SessionMode>(mode), windows, cable_ready, bus);
    }
    Q_INVOKABLE bool hifi_cable_offer_visible(int mode, bool windows, bool cable_absent, bool session_active) const {
        return window_logic::hifi_cable_offer_visible(static_cast<SessionMode>(mode), windows, cable_absent, session_active);
    }

    Q_INVOKABLE QString microphone_role_label(int mode, bool en) const {
        return window_logic::microphone_role_label(static_cast<SessionMode>(mode), en);
    }
    Q_INVOKABLE QString speaker_role_label(int mode, bool several_outputs, bool en) const {
        return window_logic::speaker_role_label(static_cast<SessionMode>(mode), several_outputs, en);
    }
    Q_INVOKABLE QString service_name(int provider, bool en) const { return window_logic::service_name(provider, en); }
    // voices: {doubao_index, doubao_options, qwen_index, qwen_options, venue_index, venue_options}
    Q_INVOKABLE QString current_voice_label(int mode, int provider, const QVariantMap& voices, bool en) const;
    // choice: {venue_index, venue_options, custom_pair, picker_rows, picker_row, pair_index}
    Q_INVOKABLE QString source_language_label(int mode, const QVariantMap& choice) const;
    Q_INVOKABLE QString target_language_label(int mode, const QVariantMap& choice, bool en) const;

    Q_INVOKABLE int device_picker_list(bool armed, int role, bool venue, bool input, bool output) const {
        return static_cast<int>(window_logic::device_picker_list(armed, role, venue, input, output));
    }
    Q_INVOKABLE QString headphones_capture_label(bool en) const { return window_logic::headphones_capture_label(en); }
    Q_INVOKABLE int device_picker_selected_row(int list, bool cable_ready, bool bus, int speak, int output, int listen,
                                              int venue_speak, int venue_output) const {
        return window_logic::device_picker_selected_row(static_cast<DeviceList>(list), cable_ready, bus,
                                                       {speak, output, listen, venue_speak, venue_output});
    }
    Q_INVOKABLE double device_picker_x(int role, const QRectF& anchor) const {
        return window_logic::device_picker_x(role, anchor);
    }
    Q_INVOKABLE double device_picker_y(int role, const QRectF& anchor, double default_y) const {
        return window_logic::device_picker_y(role, anchor, default_y);
    }

    Q_INVOKABLE QString chinese_language_label(bool en) const { return window_logic::chinese_language_label(en); }
    Q_INVOKABLE QString english_language_label(bool en) const { return window_logic::english_language_label(en); }

    Q_INVOKABLE QString setup_tips_title(int step, bool en) const { return window_logic::setup_tips_title(step, en); }
    Q_INVOKABLE QString setup_tips_body(int step, bool en, bool windows, bool bus) const {
        return window_logic::setup_tips_body(step, en, windows, bus);
    }
    Q_INVOKABLE QUrl meeting_setup_picture(bool en, bool windows, bool on_linux = false) const {
        return window_logic::meeting_setup_picture(en, windows, on_linux);
    }

    Q_INVOKABLE double centred_offset(double outer, double inner) const {
        return window_logic::centred_offset(outer, inner);
    }
    Q_INVOKABLE double rect_centre_x(const QRectF& rect) const { return window_logic::rect_centre_x(rect); }
    Q_INVOKABLE double rect_centre_y(const QRectF& rect) const { return window_logic::rect_centre_y(rect); }
    Q_INVOKABLE int key_dialog_provider(bool venue, int venue_provider, int provider) const {
        return window_logic::key_dialog_provider(venue, venue_provider, provider);
    }

    Q_INVOKABLE int saturating_increment(int value) const { return vokari::ui::saturating_increment(value); }

    // A list of variants: compiled QML reads a returned list of ints as a number.
    Q_INVOKABLE QVariantList service_row_order() const {
        QVariantList order;
        for (int i : window_logic::service_row_order()) order.append(i);
        return order;
    }
    Q_INVOKABLE bool api_key_missing(bool signed_in, bool managed, const QVariant& flags, int provider) const {
        return window_logic::api_key_missing(signed_in, managed, flags, provider);
    }

    Q_INVOKABLE bool voice_picker_doubao(int context, int provider) const {
        return window_logic::voice_picker_doubao(context, provider);
    }
    Q_INVOKABLE int voice_picker_anchor_slot(int context) const {
        return window_logic::voice_picker_anchor_slot(context);
    }

    Q_INVOKABLE bool route_dropdown_open(bool routes_open, bool picker_open, bool secondary,
                                         const QVariant& menu_flags) const {
        return window_logic::route_dropdown_open(routes_open, picker_open, secondary, menu_flags);
    }

    Q_INVOKABLE QString auto_node_label(int region, bool signed_in, bool measured, bool en) const {
        return window_logic::auto_node_label(static_cast<FoundRegion>(region), signed_in, measured, en);
    }
    Q_INVOKABLE QString service_node_label(int index, const QString& auto_label, bool en) const {
        return window_logic::service_node_label(index, auto_label, en);
    }
    Q_INVOKABLE QStringList service_node_rows(const QString& auto_label, bool en) const {
        return window_logic::service_node_rows(auto_label, en);
    }
    Q_INVOKABLE double node_picker_x(double anchor_x, double window_width) const {
        return window_logic::node_picker_x(anchor_x, window_width);
    }
    Q_INVOKABLE double node_picker_y(const QRectF& anchor, double window_height) const {
        return window_logic::node_picker_y(anchor, window_height);
    }
    Q_INVOKABLE QString sms_send_label(int cooldown, bool en) const { return window_logic::sms_send_label(cooldown, en); }
    Q_INVOKABLE QString workspace_error_text(int state, bool en) const {
        return window_logic::workspace_error_text(state, en);
    }

    Q_INVOKABLE bool content_overflows(double content, double visible) const {
        return window_logic::content_overflows(content, visible);
    }
    Q_INVOKABLE double laid_out_position(const QVariantList& positions, int index) const {
        return window_logic::laid_out_position(positions, index);
    }

    Q_INVOKABLE QString install_overlay_title(bool en) const { return window_logic::install_overlay_title(en); }
    Q_INVOKABLE QString install_overlay_body(bool en, bool windows) const {
        return window_logic::install_overlay_body(en, windows);
    }
};

}  // namespace vokari::ui
