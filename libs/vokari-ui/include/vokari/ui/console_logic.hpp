#pragma once
// The rules of the live control bar and the live console: what the session button says and does in
// each phase, the hint and status lines, the row layouts and the ear-monitor card's numbers. QML
// binds to `ConsoleLogic.<rule>(inputs...)`; every input a rule reads is an argument, so a binding
// re-evaluates on each change. Texts come as (Chinese, English) pairs chosen by `english`.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "vokari/ui/window_types.hpp"

namespace vokari::ui::console_logic {

// One cell of a box layout row: its width limits and its share of spare width.
struct Cell {
    double minimum = 0;
    double preferred = 0;
    double maximum = 1e9;
    double stretch = 0;
};
struct Placed {
    double x = 0;
    double width = 0;
};
// Lays cells out left to right in `width`: each starts at its preferred width (within its limits),
// spare width goes to stretching cells below their maximum, a shortage comes from cells above
// their minimum, both by stretch factor (equal shares when no cell stretches).
std::vector<Placed> lay_out_row(double width, double padding_left, double padding_right, double spacing,
                                const std::vector<Cell>& cells);

enum class Phase { Idle, Connecting, Running };

struct SessionState {
    bool engaged = false;
    bool connecting = false;
    bool failed = false;
    bool start_ready = false;
    bool key_ready = false;
    bool venue = false;
    bool signed_in = false;
    bool managed = false;
    bool venue_key_ready = false;
    bool venue_own_key_start_ready = false;
    // What the account says stands in the way of a meeting's start.
    StartBlocker blocker = StartBlocker::StartAllowed;
    // The venue's own start refused for the balance (its top-up card shows).
    bool venue_top_up_offered = false;
};
// The start button's words for what stands in the way of a start; empty when nothing does.
QString start_blocker_text(StartBlocker blocker, bool english);
// An idle venue the balance cannot start: its button tops up instead.
bool venue_balance_short(const SessionState& s);
QString session_text(const SessionState& s, bool english);
QString session_icon(const SessionState& s);
QString session_variant(const SessionState& s);
bool session_enabled(const SessionState& s);
bool session_busy(const SessionState& s);
double session_opacity(const SessionState& s);

// The mode hint under the bar: its text, and whether it reports a problem (red). In the venue a
// run's error comes before the venue controller's status message (the output limit, a failed save).
// What a listen source that takes more than the meeting sends to the service; empty for none.
QString capture_notice_text(CaptureNotice notice, bool english);
// In the meeting, a listen source that captures more than the meeting (`capture`) is said after an
// error and before the directions.
QString mode_hint_text(bool venue, const QString& venue_notice_raw, const QString& venue_notice_shown,
                       const QString& venue_status, const QString& error_raw, const QString& error_shown,
                       bool input_ready, bool listen_ready, bool english,
                       CaptureNotice capture = CaptureNotice::NoCaptureNotice);
bool mode_hint_alert(bool venue, const QString& venue_notice_raw, const QString& venue_status, const QString& error_raw);

// The ear monitor.
QString monitor_status_text(bool enabled, int volume, bool english);
// A slider value as a whole percent: halves away from zero, saturating at the int range, NaN as 0.
int round_percent(double value);
// The set-value action's text as a number, when it is one.
std::optional<double> parse_number(const QString& text);
double ear_card_width(double window_width);
double ear_card_x(double window_width, double card_width, double anchor_x, double anchor_width);
double ear_card_y(double anchor_y, double card_height);

// The audio routes row of the setup card.
QString routes_title(bool venue, bool english);
// The row speaks of the virtual microphone's cable alone (the Hi-Fi Cable is optional: the audio
// page tells its state). `cables_unchecked`: no sound server answered the last detection, so the
// cables are neither known missing nor ready.
QString routes_status_text(bool venue, bool windows, bool cable_missing, const QString& source, const QString& target,
                           bool on_linux, bool english);
bool routes_status_secondary(bool venue, bool cable_missing, bool cables_unchecked);
bool routes_ok(bool venue, bool venue_routes_ready, bool cable_missing, bool cables_unchecked);

// The console's heading area and the meeting devices card.
QString intro_text(bool venue, bool several_outputs, bool english);
QString meeting_note_text(bool venue, bool windows, bool cable_missing, bool english);
QString meeting_mic_title(bool venue, bool windows, bool english_ui, bool english);
QString meeting_speaker_title(bool venue, bool windows, bool english_ui, bool english);
QString route_label(bool managed, const QString& node_label, bool english_ui);

// The service card's own-key rows. A workspace state other than Saved means the last Qwen
// workspace save failed, was refused or is still running.
bool set_key_button_shown(bool signed_in, bool managed, bool venue, bool personal_key_ready, bool venue_key_ready,
                          ServiceProvider venue_provider, WorkspaceSaveState workspace_state);
// The per-minute price of the pricing strip; "待定" while no price is known.
QString rate_text(const QString& price, bool english);

}  // namespace vokari::ui::console_logic

namespace vokari::ui {

// What the session button shows and allows, as one value.
struct SessionButton {
    Q_GADGET
    QML_VALUE_TYPE(sessionButton)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString variant MEMBER variant FINAL)
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)
    Q_PROPERTY(bool busy MEMBER busy FINAL)
    Q_PROPERTY(double opacity MEMBER opacity FINAL)

public:
    QString text;
    QString icon;
    QString variant;
    bool enabled = false;
    bool busy = false;
    double opacity = 1.0;
    bool operator==(const SessionButton&) const = default;
};

namespace console_logic {
// The session button in one phase, its text in the interface language.
SessionButton session_button(const SessionState& s, bool english);
}  // namespace console_logic

class ConsoleLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ConsoleLogic(QObject* parent = nullptr) : QObject(parent) {}

    // cells: a list of [minimum, preferred, maximum, stretch]; a maximum below 0 means none.
    // Returns [x0, width0, x1, width1, ...].
    Q_INVOKABLE QVariantList lay_out_row(double width, double padding_left, double padding_right, double spacing,
                                         const QVariantList& cells) const;

    // The session button while no window states are there to make it from.
    Q_INVOKABLE vokari::ui::SessionButton resting_session_button(bool english) const {
        return console_logic::session_button({}, english);
    }

    Q_INVOKABLE QString mode_hint_text(bool venue, const QString& venue_notice_raw, const QString& venue_notice_shown,
                                       const QString& venue_status, const QString& error_raw,
                                       const QString& error_shown, bool input_ready, bool listen_ready,
                                       bool english, int capture = 0) const {
        return console_logic::mode_hint_text(venue, venue_notice_raw, venue_notice_shown, venue_status, error_raw,
                                             error_shown, input_ready, listen_ready, english,
                                             static_cast<CaptureNotice>(capture));
    }
    Q_INVOKABLE QString capture_notice_text(int notice, bool english) const {
        return console_logic::capture_notice_text(static_cast<CaptureNotice>(notice), english);
    }
    Q_INVOKABLE bool mode_hint_alert(bool venue, const QString& venue_notice_raw, const QString& venue_status,
                                     const QString& error_raw) const {
        return console_logic::mode_hint_alert(venue, venue_notice_raw, venue_status, error_raw);
    }

    Q_INVOKABLE QString monitor_status_text(bool enabled, int volume, bool english) const {
        return console_logic::monitor_status_text(enabled, volume, english);
    }
    Q_INVOKABLE int round_percent(double value) const { return console_logic::round_percent(value); }
    // The number in `text`, or undefined.
    Q_INVOKABLE QVariant parse_number(const QString& text) const;
    Q_INVOKABLE double ear_card_width(double window_width) const { return console_logic::ear_card_width(window_width); }
    Q_INVOKABLE double ear_card_x(double window_width, double card_width, double anchor_x, double anchor_width) const {
        return console_logic::ear_card_x(window_width, card_width, anchor_x, anchor_width);
    }
    Q_INVOKABLE double ear_card_y(double anchor_y, double card_height) const {
        return console_logic::ear_card_y(anchor_y, card_height);
    }

    Q_INVOKABLE QString routes_title(bool venue, bool english) const { return console_logic::routes_title(venue, english); }
    Q_INVOKABLE QString routes_status_text(bool venue, bool windows, bool cable_missing, const QString& source,
                                           const QString& target, bool on_linux, bool english) const {
        return console_logic::routes_status_text(venue, windows, cable_missing, source, target, on_linux, english);
    }
    Q_INVOKABLE bool routes_status_secondary(bool venue, bool cable_missing, bool cables_unchecked) const {
        return console_logic::routes_status_secondary(venue, cable_missing, cables_unchecked);
    }
    Q_INVOKABLE bool routes_ok(bool venue, bool venue_routes_ready, bool cable_missing, bool cables_unchecked) const {
        return console_logic::routes_ok(venue, venue_routes_ready, cable_missing, cables_unchecked);
    }
    Q_INVOKABLE QString intro_text(bool venue, bool several_outputs, bool english) const {
        return console_logic::intro_text(venue, several_outputs, english);
    }
    Q_INVOKABLE QString meeting_note_text(bool venue, bool windows, bool cable_missing, bool english) const {
        return console_logic::meeting_note_text(venue, windows, cable_missing, english);
    }
    Q_INVOKABLE QString meeting_mic_title(bool venue, bool windows, bool english_ui, bool english) const {
        return console_logic::meeting_mic_title(venue, windows, english_ui, english);
    }
    Q_INVOKABLE QString meeting_speaker_title(bool venue, bool windows, bool english_ui, bool english) const {
        return console_logic::meeting_speaker_title(venue, windows, english_ui, english);
    }
    Q_INVOKABLE QString route_label(vokari::ui::AccessMode access, const QString& node_label, bool english_ui) const {
        return console_logic::route_label(access == AccessMode::Managed, node_label, english_ui);
    }
    Q_INVOKABLE bool set_key_button_shown(bool signed_in, vokari::ui::AccessMode access, bool venue,
                                          bool personal_key_ready, bool venue_key_ready,
                                          vokari::ui::ServiceProvider venue_provider,
                                          vokari::ui::WorkspaceSaveState workspace_state) const {
        return console_logic::set_key_button_shown(signed_in, access == AccessMode::Managed, venue, personal_key_ready,
                                                   venue_key_ready, venue_provider, workspace_state);
    }
    Q_INVOKABLE QString rate_text(const QString& price, bool english) const {
        return console_logic::rate_text(price, english);
    }
};

}  // namespace vokari::ui
