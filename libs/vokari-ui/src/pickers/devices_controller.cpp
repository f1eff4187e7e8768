/*
 * Turns what users do in the language, device and voice pickers and the ear monitor panel into
 * writes on one DevicesState and into signals that ask the program to act. The program's answers
 * come back through the show_ and keep_ methods, which write the same state, and list models
 * follow that state through its change signals. The controller owns the state and the models,
 * while session, settings, venue and the rest come in as linked groups. Link the groups first and
 * call start_reacting after: it does nothing before they are complete, and the focus moves and
 * volume saving that hang on opening and closing are set up there.
 */
#include "vokari/ui/devices_controller.hpp"

#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/history_state.hpp"
#include "vokari/ui/language_pickers.hpp"
#include "vokari/ui/derived_rules.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_logic.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/window_logic.hpp"
#include "vokari/ui/window_math.hpp"
#include "label_list_model.hpp"
#include "language_row_model.hpp"
#include "window_core.hpp"

#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace vokari::ui {

namespace {
// Keyboard focus to one of the window's key scopes, while it is there.
void focus_keys(QQuickItem* keys) {
    if (keys) keys->forceActiveFocus(Qt::OtherFocusReason);
}

// `model` shows the list that `rows` reads from `state`, again each time `changed` tells of it.
template <class State>
void follow_list(LabelListModel* model, State* state, QStringList (State::*rows)() const, void (State::*changed)()) {
    // Filled once by hand, since the connection below only brings later changes.
    model->show((state->*rows)());
    // The model is the connection's context object, so Qt drops the connection when either the
    // state or the model is destroyed and the lambda cannot run on a deleted model.
    QObject::connect(state, changed, model, [model, state, rows] { model->show((state->*rows)()); });
}

// What the screens hand over as a side of the pair: one of the two.
bool side_named(LanguageSide side) { return side == LanguageSide::SourceSide || side == LanguageSide::TargetSide; }

// The meeting's routes rather than a device of the user's own.
bool route_role(DeviceRole role) { return role == DeviceRole::ListenSourceRole || role == DeviceRole::SpeakerRouteRole; }

}  // namespace

// Alone it follows its own devices' lists; its actions wait for the other groups.
DevicesController::DevicesController(QObject* parent)
    : QObject(parent),
      devices_(new DevicesState(this)),
      device_rows_(new LabelListModel(this)),
      voice_rows_(new LabelListModel(this)),
      slot_languages_(new LabelListModel(this)),
      venue_picker_languages_(new LabelListModel(this)),
      input_languages_(new LabelListModel(this)),
      output_languages_(new LabelListModel(this)),
      language_rows_(new LanguageRowModel(this)),
      route_slot_languages_(new LabelListModel(this)) {
    // The group's devices pointer is this controller's own state from the start, before the other
    // groups are linked.
    groups_.devices = devices_;
    follow_lists();
}

// The delegated constructor runs in full first, so the list models already follow devices_ when
// the groups arrive.
DevicesController::DevicesController(const DevicesGroups& groups, QObject* parent) : DevicesController(parent) {
    link_groups(groups);
}

// May be called again with other groups. The reactions made by start_reacting keep the pointers
// they were given, so the final groups must be linked before that call.
void DevicesController::link_groups(const DevicesGroups& groups) {
    groups_ = groups;
    // Whatever devices pointer the caller's groups carry is replaced, because the list models were
    // connected to devices_ and must go on reading the same state that the methods here write.
    groups_.devices = devices_;
    // Drops the connection to a shell linked earlier, so a second call does not leave two shells
    // redrawing the slot names.
    disconnect(interface_language_followed_);
    // Without a shell there is no interface language to follow, and show_route_slot_languages then
    // takes the Chinese names.
    if (groups_.shell)
        interface_language_followed_ = connect(groups_.shell, &ShellState::english_ui_changed, route_slot_languages_,
                                               [this] { show_route_slot_languages(); });
    // Redrawn at once: the newly linked shell may already be in another interface language, and
    // its signal only tells of later changes.
    show_route_slot_languages();
}

// Six lists are copied row for row through follow_list. The other two models are wired by hand:
// language_rows_ takes the state's rows through show_state, and route_slot_languages_ is computed
// from several lists at once.
void DevicesController::follow_lists() {
    DevicesState* devices = devices_;
    follow_list(device_rows_, devices, &DevicesState::device_picker_rows, &DevicesState::device_picker_rows_changed);
    follow_list(voice_rows_, devices, &DevicesState::list_overlay_rows, &DevicesState::list_overlay_rows_changed);
    follow_list(slot_languages_, devices, &DevicesState::slot_language_rows, &DevicesState::slot_language_rows_changed);
    follow_list(venue_picker_languages_, devices, &DevicesState::venue_picker_rows,
                &DevicesState::venue_picker_rows_changed);
    follow_list(input_languages_, devices, &DevicesState::slot_input_language_rows,
                &DevicesState::slot_input_language_rows_changed);
    follow_list(output_languages_, devices, &DevicesState::slot_output_language_rows,
                &DevicesState::slot_output_language_rows_changed);
    // First fill of the language rows; the connection further down repeats it on later changes.
    language_rows_->show_state(devices->language_picker_rows());
    show_route_slot_languages();
    // One slot name depends on the slot's index and on the input or output list, so a change in
    // any of the three redraws all four names. The interface language is the fourth source and is
    // connected in link_groups.
    for (auto changed : {&DevicesState::slot_language_indexes_changed, &DevicesState::slot_input_language_rows_changed,
                         &DevicesState::slot_output_language_rows_changed})
        connect(devices, changed, route_slot_languages_, [this] { show_route_slot_languages(); });
    connect(devices, &DevicesState::language_picker_rows_changed, language_rows_,
            [this, devices] { language_rows_->show_state(devices->language_picker_rows()); });
    // Whoever moves the listen source (the picker, the program, a refused choice), its notice follows.
    connect(devices, &DevicesState::listen_source_index_changed, this, &DevicesController::show_listen_capture_notice);
}

// Looks up the notice that belongs to the chosen listen source. With three notices, row 1 shows
// the second one, while row -1 (nothing chosen) or row 3 shows NoCaptureNotice.
void DevicesController::show_listen_capture_notice() {
    const int row = devices_->listen_source_index();
    devices_->set_listen_capture_notice(row >= 0 && row < listen_source_notices_.size() ? listen_source_notices_[row]
                                                                                        : CaptureNotice::NoCaptureNotice);
}

// Builds the four names shown for the route slots. With indexes {2, 5}, slot 0 takes input row 2,
// slot 1 takes output row 5, and slots 2 and 3 fall back to row 0 of the input and the output
// list.
void DevicesController::show_route_slot_languages() {
    const DevicesState& devices = *devices_;
    const QVariantList rows = devices.slot_language_indexes();
    const QStringList inputs = devices.slot_input_language_rows();
    const QStringList outputs = devices.slot_output_language_rows();
    // With no shell linked this is false, which selects the Chinese names.
    const bool english = groups_.shell && groups_.shell->english_ui();
    const LanguageSlotsShown& named = slot_interface_names_;
    QStringList names;
    for (int slot = 0; slot < 4; ++slot) {
        // A slot the indexes do not reach sits on the first row. Inputs are the even slots.
        const double row = slot < rows.size() ? std::trunc(rows[slot].toDouble()) : 0;
        // Slots 0 and 2 read the input lists, slots 1 and 3 the output lists.
        const bool input = slot % 2 == 0;
        const QStringList& list = input ? inputs : outputs;
        const QStringList& interface_names = input ? (english ? named.input_english_names : named.input_chinese_names)
                                                   : (english ? named.output_english_names : named.output_chinese_names);
        // The range is tested while the row is still a double, so a number far beyond int does not
        // reach the cast below. A row outside the list adds an empty name instead of being
        // skipped, which keeps the result at four names in slot order.
        if (row < 0 || row >= list.size()) {
            names << QString();
            continue;
        }
        const int at = static_cast<int>(row);
        // The name in the interface language wins. Where that list is too short or holds an empty
        // entry at this row, the name from the slot's own list stands in.
        names << (at < interface_names.size() && !interface_names[at].isEmpty() ? interface_names[at] : list[at]);
    }
    route_slot_languages_->show(std::move(names));
}

// The three key scopes are handed over by the window. Until one is set, or once it is set to null,
// focus_keys skips it and the picker opens without taking the keyboard.
void DevicesController::language_keys_ready(QQuickItem* keys) { language_keys_ = keys; }

void DevicesController::device_keys_ready(QQuickItem* keys) { device_keys_ = keys; }

void DevicesController::list_keys_ready(QQuickItem* keys) { list_keys_ = keys; }

// The venue controller is optional and tested before use. Without it a venue choice counts as
// refused, so the picker stays open.
void DevicesController::set_venue_controller(VenueController* venue) { venue_controller_ = venue; }

// Optional as well: without it the pickers still open, and the steps that would close the service
// or region picker are skipped.
void DevicesController::set_service_keys(ServiceKeysController* service_keys) { service_keys_ = service_keys; }

// The open flags of the three pickers are written through this one switch. It only sets the flag;
// moving the highlight and the keyboard focus is left to the reactions on the open_changed
// signals.
void DevicesController::show_picker(DevicesState& devices, Picker picker, bool open) {
    switch (picker) {
        case Picker::Language:
            return devices.set_language_picker_open(open);
        case Picker::Device:
            return devices.set_device_picker_open(open);
        case Picker::VoiceList:
            return devices.set_list_overlay_open(open);
    }
}

// Gives the keyboard to the scope of one picker. Call it after the highlighted row is set, since
// the language list scrolls to that row when it receives the keys.
void DevicesController::focus_picker_keys(Picker picker) {
    switch (picker) {
        case Picker::Language:
            focus_keys(language_keys_);
            // The language list scrolls its row into sight once it has the keys.
            emit language_keys_wanted();
            return;
        case Picker::Device:
            return focus_keys(device_keys_);
        case Picker::VoiceList:
            return focus_keys(list_keys_);
    }
}

// Does nothing until the groups are complete, so callers that also write other state, such as
// settings_page_changed, can call it without a test of their own.
void DevicesController::close_pickers(std::initializer_list<Picker> pickers) {
    if (!bound()) return;
    for (const Picker picker : pickers) show_picker(*devices_, picker, false);
}

// Sets up what follows from a picker, a drag or the service changing. It takes effect once: a call
// before the groups are complete leaves reacting_ false, so a later call can still succeed, and
// after that further calls are ignored instead of doubling the reactions.
void DevicesController::start_reacting() {
    if (reacting_ || !bound()) return;
    reacting_ = true;
    // The lambdas below copy this pointer, so a settings state linked later would not reach them.
    const SettingsState* settings = groups_.settings;
    DevicesState* devices = devices_;
    // On opening, the highlight starts at the row in use and the picker gets the keys. On closing,
    // the window is asked to take the keys back only when the settings are not showing and the
    // picker had no role.
    reactions_.follow<DevicesState, bool>(devices, &DevicesState::device_picker_open_changed, &DevicesState::device_picker_open, [=, this](bool now) {
            if (now) {
                devices->set_device_picker_highlight(devices->device_picker_selected_row());
                focus_picker_keys(Picker::Device);
                return;
            }
            if (settings->settings_visible()) return;
            // A picker opened through open_device_picker has a role and stops here. One opened
            // through open_settings_device_picker has none, so it goes on to ask for the window's
            // keys if the settings have been closed meanwhile.
            if (devices->device_picker_has_role() && devices->device_picker_role() != DeviceRole::NoDeviceRole) return;
            emit window_keys_wanted();
        });
    if (groups_.service_page)
        reactions_.follow<ServicePageState, ServiceProvider>(groups_.service_page, &ServicePageState::service_provider_changed,
                                                             &ServicePageState::service_provider, [=, this](ServiceProvider) {
                                                                 // The voice list is closed before the voices
                                                                 // controller hears of the new service, so its
                                                                 // handler runs with the list already shut.
                                                                 close_pickers({Picker::VoiceList});
                                                                 if (voices_controller_) voices_controller_->service_changed();
                                                             });
    // Opening sets the row and the focus through sync_language_picker_selection. Closing gives the
    // keys back to the window whether or not the settings are showing, unlike the device and voice
    // pickers.
    reactions_.follow<DevicesState, bool>(devices, &DevicesState::language_picker_open_changed,
                                          &DevicesState::language_picker_open, [this](bool now) {
                                              if (now)
                                                  sync_language_picker_selection();
                                              else
                                                  emit window_keys_wanted();
                                          });
    // The volume is sent to be kept when the drag ends, not at each step of it. The value is read
    // from the state at that moment.
    reactions_.follow<DevicesController, bool>(this, &DevicesController::monitor_volume_dragging_changed,
                                               &DevicesController::monitor_volume_dragging, [=, this](bool now) {
                                              if (!now) keep_monitor_volume(devices->monitor_volume());
                                          });
    // Closing the panel also keeps the volume, which covers changes made without a drag. When a
    // drag is cut short by closing the panel, the same volume can be asked for twice, so whoever
    // handles monitor_volume_requested has to accept a repeat.
    reactions_.follow<DevicesState, bool>(devices, &DevicesState::ear_monitor_panel_open_changed,
                                          &DevicesState::ear_monitor_panel_open, [=, this](bool now) {
                                              if (!now) keep_monitor_volume(devices->monitor_volume());
                                          });
    reactions_.follow<DevicesState, bool>(devices, &DevicesState::list_overlay_open_changed, &DevicesState::list_overlay_open, [=, this](bool now) {
            if (now) {
                const int rows = int(devices->list_overlay_rows().size());
                const int current = devices->list_overlay_selected();
                // Keeps the highlight inside the list: with 10 rows a selection of 12 becomes 9
                // and -1 becomes 0. For an empty list the inner minimum is -1 or less, and the
                // outer maximum makes it 0.
                devices->set_list_overlay_highlight(std::max(0, std::min(current, rows - 1)));
                focus_picker_keys(Picker::VoiceList);
                return;
            }
            if (settings->settings_visible()) return;
            // The kinds are compared by number, so the order of the VoiceContext values matters:
            // HostedPanel and those after it send the focus to the voice panel, those before it to
            // the window. Adding or moving a value can change where the focus goes.
            if (static_cast<int>(devices->list_overlay_kind()) >= static_cast<int>(VoiceContext::HostedPanel)) {
                // The request for focus is a counter, so nothing has to reset it between two
                // closings.
                devices->set_voice_panel_focus_token(saturating_increment(devices->voice_panel_focus_token()));
            } else {
                emit window_keys_wanted();
            }
        });
}

// The test that methods make before they dereference the other groups. Methods that touch only
// devices_ can do without it, because that state exists from construction.
bool DevicesController::bound() const { return groups_.complete(); }

// Reads the session pointer unchecked, so callers test bound() first.
bool DevicesController::venue_mode() const { return groups_.session->session_mode() == SessionMode::Venue; }

// Opens the pair's language list for one side. A second call for the side already showing closes
// it; a call for the other side keeps it open and moves it there.
void DevicesController::open_language_picker(LanguageSide side) {
    if (!bound() || !side_named(side)) return;
    const SessionState* session = groups_.session;
    const VenueScreenState* venue_screen = groups_.venue;
    DevicesState* devices = devices_;
    const bool venue = venue_mode();
    // With slot languages on, languages outside the venue are set per slot through
    // open_language_picker_secondary, so the pair's list stays shut.
    if (!venue && devices->slot_languages_active()) return;
    if (session->session_busy()) return;
    // With fewer than two venue languages there is nothing to choose between for the source side.
    // The target side is not held back by this.
    if (venue && side == LanguageSide::SourceSide && venue_screen->venue_language_options().size() < 2) return;
    // Slot mode and venue mode are settled before the list opens, since
    // sync_language_picker_selection and choose_language use them to decide which list a row
    // number belongs to.
    devices->set_language_picker_slot_mode(false);
    devices->set_language_picker_venue(venue);
    if (devices->language_picker_open() && devices->language_picker_side() == side) {
        show_picker(*devices_, Picker::Language, false);
        return;
    }
    devices->set_language_picker_side(side);
    show_picker(*devices_, Picker::Language, true);
    // The list may already be open when only the side changes, so the row and the focus are set by
    // this direct call and not left to the reaction on opening.
    sync_language_picker_selection();
}

// Opens the language list for one of the four route slots, 0 to 3. A second call for the same slot
// closes it, and a call for another slot moves the open list to that slot.
void DevicesController::open_language_picker_secondary(int slot) {
    if (!bound()) return;
    const SessionState* session = groups_.session;
    const SettingsState* settings = groups_.settings;
    DevicesState* devices = devices_;
    // The slot range is part of this test, so the casts to LanguageSlot below only see 0 to 3.
    if (!devices->slot_languages_active() || session->session_busy() || venue_mode() || settings->settings_visible() ||
        slot > 3 || slot < 0) {
        return;
    }
    if (devices->language_picker_open() && devices->language_picker_slot_mode() &&
        static_cast<int>(devices->language_picker_slot()) == slot) {
        show_picker(*devices_, Picker::Language, false);
        return;
    }
    // The other overlays are closed before this one opens, so that two do not lie over each other
    // or compete for the keys.
    show_picker(*devices_, Picker::Device, false);
    show_picker(*devices_, Picker::VoiceList, false);
    if (service_keys_) service_keys_->close_region_picker();
    devices->set_language_picker_slot_mode(true);
    devices->set_language_picker_venue(false);
    // The slot list's own view scrolls its row into sight from the top once it has its rows and
    // its height: the row comes before the slot's rows.
    devices->set_language_picker_selected_row(
        derived_rules::slot_language_row(devices->slot_language_indexes(), static_cast<LanguageSlot>(slot)));
    devices->set_language_picker_slot(static_cast<LanguageSlot>(slot));
    show_picker(*devices_, Picker::Language, true);
    sync_language_picker_selection();
}

// Moves the highlight by delta in whichever list is showing. Slot and venue lists step through all
// their rows; the pair's list steps only through rows the current side may take, so it needs a
// cursor of its own.
void DevicesController::move_language_highlight(int delta) {
    if (!bound()) return;
    DevicesState* devices = devices_;
    if (devices->language_picker_slot_mode() || devices->language_picker_venue()) {
        const auto n = devices->language_picker_slot_mode() ? devices->slot_language_rows().size()
                                                            : devices->venue_picker_rows().size();
        // An empty list has no row to wrap to, so the highlight stays as it is.
        if (n < 1) return;
        devices->set_language_picker_selected_row(wrap_row(double(n), delta, devices->language_picker_selected_row()));
        return;
    }
    const QList<double> rows = selectable_language_rows(devices->language_picker_side());
    const auto n = rows.size();
    if (n == 0) return;
    // The cursor counts within the short list of permitted rows. With candidates {0, 3, 7} and a
    // new cursor of 2, the highlighted row is 7, not 2.
    const int cursor = wrap_row(double(n), delta, common_language_cursor_);
    common_language_cursor_ = cursor;
    devices->set_language_picker_selected_row(cursor >= 0 && cursor < n ? int(rows[cursor]) : 0);
}

// The numbers returned are row positions in the full list, held as doubles. That is why callers
// search them with a double and convert them back to int before highlighting.
QList<double> DevicesController::selectable_language_rows(LanguageSide side) const {
    const std::vector<LanguagePickerItem> rows = language_picker_rows();
    return side == LanguageSide::SourceSide ? languages::source_candidates(rows) : languages::target_candidates(rows);
}

// Puts the highlight on the language now in use, then moves the focus. Slot mode is tested first,
// then venue, then catalogue, and what remains is the plain pair, so the mode flags must be right
// before this is called.
void DevicesController::sync_language_picker_selection() {
    if (!bound()) return;
    DevicesState* devices = devices_;
    const bool side0 = devices->language_picker_side() == LanguageSide::SourceSide;
    if (devices->language_picker_slot_mode()) {
        devices->set_language_picker_selected_row(
            derived_rules::slot_language_row(devices->slot_language_indexes(), devices->language_picker_slot()));
    } else if (devices->language_picker_venue()) {
        const VenueScreenState* venue_screen = groups_.venue;
        devices->set_language_picker_selected_row(
            std::max(side0 ? venue_screen->venue_language_index() : venue_screen->venue_target_language_index(), 0));
    } else if (devices->language_catalogue_mode()) {
        const int row = side0 ? devices->source_language_row() : devices->target_language_row();
        devices->set_language_picker_selected_row(row);
        // The short list starts at the side's language, at its top when that side may not take it.
        const auto at = selectable_language_rows(devices->language_picker_side()).indexOf(double(row));
        // With candidates {0, 3, 7}, row 3 gives cursor 1. Row 5 is not among them, indexOf
        // returns -1 and the cursor becomes 0, so the next arrow key starts from the top of the
        // short list.
        common_language_cursor_ = std::max(int(at), 0);
    } else {
        const int pair = static_cast<int>(devices->language_pair_index());
        // Without a catalogue the list is the two directions, and the sides sit on opposite rows:
        // pair 0 puts the source on row 0 and the target on row 1, pair 1 the other way round.
        devices->set_language_picker_selected_row(side0 ? pair : 1 - pair);
    }
    // Comes last because taking the keys makes the language list scroll to the selected row, which
    // must be set by then.
    focus_picker_keys(Picker::Language);
}

// Sends a chosen row to the slot, the venue or the pair, in the same order of modes as
// sync_language_picker_selection. A refused row returns early and leaves the list open; an
// accepted one falls through to the closing at the end.
void DevicesController::choose_language(int index) {
    if (!bound()) return;
    DevicesState* devices = devices_;
    const bool side0 = devices->language_picker_side() == LanguageSide::SourceSide;
    if (devices->language_picker_slot_mode()) {
        // Tested again although opening tests it too, because a session can start or the slots can
        // be turned off while the list is open.
        if (!devices->slot_languages_active() || groups_.session->session_active()) return;
        if (index < 0 || index >= devices->slot_language_rows().size()) return;
        // Only a request: the slot's index in the state is not touched here and changes when the
        // program shows new slots.
        emit meeting_language_requested(devices->language_picker_slot(), index);
    } else if (devices->language_picker_venue()) {
        const VenueField side = side0 ? VenueField::VenueSourceLanguageField : VenueField::VenueTargetLanguageField;
        if (!venue_controller_ || !venue_controller_->choose_setting(side, index)) return;
    } else {
        if (groups_.session->session_active()) return;
        const QVariant rows = devices->language_picker_rows();
        if (index < 0 || index >= window_logic::list_count(rows)) return;
        // A row that may not be chosen for this side holds -1 there.
        bool number = false;
        const int value = window_logic::row_field(rows, index, side0 ? QStringLiteral("source_row") : QStringLiteral("target_row"))
                              .toInt(&number);
        // Turns away a row whose field is missing or not a number as well as one that holds -1.
        if (!number || value < 0) return;
        if (devices->language_catalogue_mode()) {
            // In a catalogue the field only decides whether the row may be chosen. What is sent is
            // the position in the full list: index 4 with a target_row of 2 sends 4.
            emit direction_language_requested(devices->language_picker_side(), index);
        } else if (value != static_cast<int>(devices->language_pair_index())) {
            const auto pair = static_cast<LanguagePair>(value);
            // Written before the signal, so that its handlers already read the new pair. Choosing
            // the pair in use skips both steps and merely closes the list.
            devices->set_language_pair_index(pair);
            emit direction_swap_requested(pair);
        }
    }
    show_picker(*devices_, Picker::Language, false);
}

void DevicesController::close_language_picker() {
    if (bound()) show_picker(*devices_, Picker::Language, false);
}

// Handles the venue, the catalogue and the plain pair in turn. Only the plain pair is changed in
// the state here; the other two pass the swap on.
void DevicesController::swap_languages() {
    if (!bound()) return;
    DevicesState* devices = devices_;
    if (venue_mode()) {
        if (venue_controller_) venue_controller_->swap_languages();
        return;
    }
    // Four slots with languages of their own have no single pair to turn round.
    if (devices->slot_languages_active()) return;
    if (devices->language_catalogue_mode()) {
        // The user's side takes the other side's language; the pair index stays as it is.
        emit direction_language_confirmed(devices->target_language_row());
        return;
    }
    // Anything other than ChineseToEnglish turns into ChineseToEnglish, so the result is one of
    // the two named pairs.
    const LanguagePair pair = devices->language_pair_index() == LanguagePair::ChineseToEnglish ? LanguagePair::EnglishToChinese
                                                                                               : LanguagePair::ChineseToEnglish;
    devices->set_language_pair_index(pair);
    emit direction_swap_requested(pair);
}

// Opens the device list for a named role. Calling it again with the same role closes it, and
// another role refills the open list. The flags set here decide which branch choose_device takes
// later.
void DevicesController::open_device_picker(bool input, DeviceRole role) {
    if (!bound() || !window_logic::device_picker_role_named(role)) return;
    const VenueScreenState* venue_screen = groups_.venue;
    DevicesState* devices = devices_;
    const bool venue = venue_mode();
    if (venue && venue_screen->venue_live()) return;
    // The listen source and the speaker route stay as they are while anything runs or starts.
    if (route_role(role) && (groups_.session->session_active() || venue_screen->venue_live() || groups_.session->start_pending())) {
        return;
    }
    devices->set_device_picker_venue(venue);
    if (devices->device_picker_open() && devices->device_picker_has_role() && devices->device_picker_role() == role) {
        show_picker(*devices_, Picker::Device, false);
        return;
    }
    devices->set_device_picker_capture(input);
    // Separates the user's own outputs from the routes. With input false, a role of the user's own
    // gives true and choose_device sets the voice output; ListenSourceRole gives false and it sets
    // the listen source.
    devices->set_device_picker_output_list(!route_role(role) && !input);
    devices->set_device_picker_has_role(true);
    devices->set_device_picker_role(role);
    // The devices are looked up afresh at opening: by signal outside the venue, through the venue
    // controller inside it. With no venue controller the list opens on the rows it has.
    if (!venue)
        emit device_refresh_requested();
    else if (venue_controller_)
        venue_controller_->check_devices();
    show_picker(*devices_, Picker::Device, true);
    // Read after the flags are written, as the selected row depends on which list is meant. Done
    // here as well as in the reaction because the picker may already be open for another role.
    devices->set_device_picker_highlight(devices->device_picker_selected_row());
    focus_picker_keys(Picker::Device);
}

// Opens the list without a role and outside venue mode. It does not toggle: a second call
// refreshes and leaves the picker open. The highlight comes from the reaction on opening.
void DevicesController::open_settings_device_picker(bool capture, bool output) {
    if (!bound()) return;
    DevicesState* devices = devices_;
    devices->set_device_picker_venue(false);
    devices->set_device_picker_role(DeviceRole::NoDeviceRole);
    devices->set_device_picker_capture(capture);
    devices->set_device_picker_output_list(output);
    devices->set_device_picker_has_role(false);
    emit device_refresh_requested();
    show_picker(*devices_, Picker::Device, true);
    focus_picker_keys(Picker::Device);
}

// Applies the chosen row to the speaker route, the venue, the microphone, the voice output or the
// listen source, tested in that order. A refused choice returns early and the picker stays open.
void DevicesController::choose_device(int index) {
    if (!bound()) return;
    const VenueScreenState* venue_screen = groups_.venue;
    DevicesState* devices = devices_;
    const auto rows = devices->device_picker_rows().size();
    if (index < 0 || index >= rows) return;
    const bool busy = groups_.session->session_active() || venue_screen->venue_live() || groups_.session->start_pending();
    // The stored role counts only while has_role is set, since it may be left from an earlier
    // opening.
    const DeviceRole role = devices->device_picker_has_role() ? devices->device_picker_role() : DeviceRole::NoDeviceRole;
    // The listen source and the speaker route stay as they are while anything runs or starts.
    if (route_role(role) && busy) return;
    // With three rows, row 2 asks for system audio, and rows 0 and 1 ask for the meeting bus if
    // its cable is ready. If it is not, no signal is sent and the picker still closes.
    if (role == DeviceRole::SpeakerRouteRole) {
        // The headphones row is the last; the first names the meeting bus, which stays the choice
        // as it is while its cable is not ready.
        if (index == rows - 1)
            emit system_audio_source_requested();
        else if (groups_.setup->hifi_cable_ready())
            emit meeting_bus_source_requested();
    } else if (devices->device_picker_venue()) {
        const VenueField device = devices->device_picker_capture() ? VenueField::VenueInputField : VenueField::VenueOutputField;
        // The picker stays open when the venue refuses the setting or there is no venue
        // controller.
        if (!venue_controller_ || !venue_controller_->choose_setting(device, index)) return;
    } else if (devices->device_picker_capture()) {
        // Shown at once and then requested. The program can put another row back through
        // keep_speak_input; the voice output and the listen source have keep_ methods for the same
        // purpose.
        devices->set_speak_input_index(index);
        emit speak_input_requested(index);
    } else if (devices->device_picker_output_list()) {
        devices->set_voice_output_index(index);
        emit voice_output_requested(index);
    } else {
        // When this changes the index, the capture notice follows through the connection made in
        // follow_lists.
        devices->set_listen_source_index(index);
        emit listen_source_requested(index);
    }
    show_picker(*devices_, Picker::Device, false);
}

// Returns true when the key was used, so the caller can pass other keys on. Nothing is used before
// the groups are complete.
bool DevicesController::device_key(int key) {
    if (!bound()) return false;
    DevicesState* devices = devices_;
    if (key == Qt::Key_Escape) {
        show_picker(*devices_, Picker::Device, false);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const auto n = devices->device_picker_rows().size();
        // With no devices the highlight stays put, but the arrow key still counts as used.
        if (n > 0) {
            devices->set_device_picker_highlight(
                wrap_row(double(n), key == Qt::Key_Down ? 1 : -1, devices->device_picker_highlight()));
        }
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // The key counts as used even when choose_device refuses the row.
        choose_device(devices->device_picker_highlight());
    } else {
        return false;
    }
    return true;
}

void DevicesController::close_device_picker() {
    if (bound()) show_picker(*devices_, Picker::Device, false);
}

// Applies a row of the voice list: a venue voice, a system voice or a saved one. Rows outside the
// list, a running session and a refused venue setting leave the list open.
void DevicesController::choose_list_row(int index) {
    if (!bound()) return;
    const VoicesState* voices = groups_.voices;
    DevicesState* devices = devices_;
    if (index < 0 || index >= devices->list_overlay_rows().size()) return;
    if (devices->list_overlay_kind() == VoiceContext::VenueVoices) {
        if (!venue_controller_ || !venue_controller_->choose_setting(VenueField::VenueVoiceField, index)) return;
    } else {
        if (groups_.session->session_active()) return;
        const bool doubao = devices->voice_picker_doubao();
        // The system voices come first: three of Doubao's, seven of Qwen's.
        if (index < (doubao ? 3 : 7)) {
            // The voices controller is told before the request goes out, so handlers of the signal
            // find it up to date.
            if (voices_controller_) voices_controller_->system_voice_chosen(doubao, index);
            if (doubao)
                emit doubao_voice_requested(index);
            else
                emit qwen_voice_requested(index);
        } else {
            // The id is read at the same row number, with nothing taken off for the system voices,
            // so the id list must line up with the whole overlay list: row 8 reads ids[8]. A row
            // past the end of the ids sends nothing, and the list still closes.
            const QStringList ids = doubao ? voices->doubao_voice_ids() : voices->qwen_voice_ids();
            if (index < ids.size()) emit saved_voice_requested(doubao ? ServiceProvider::Doubao : ServiceProvider::Qwen, ids[index]);
        }
    }
    show_picker(*devices_, Picker::VoiceList, false);
}

// Like device_key, returns true when the key was used. Tab is handled too: it closes the list and
// passes the move on through the state.
bool DevicesController::voice_list_key(int key, bool backward) {
    if (!bound()) return false;
    DevicesState* devices = devices_;
    if (key == Qt::Key_Escape) {
        show_picker(*devices_, Picker::VoiceList, false);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const auto n = devices->list_overlay_rows().size();
        // An empty list puts the highlight at 0 and does not ask wrap_row to wrap over no rows.
        devices->set_list_overlay_highlight(n > 0 ? wrap_row(double(n), key == Qt::Key_Down ? 1 : -1, devices->list_overlay_highlight()) : 0);
    } else if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        show_picker(*devices_, Picker::VoiceList, false);
        // The direction is written before the count, so whoever reacts to the count changing reads
        // the direction of this key press.
        devices->set_tab_backward(backward);
        devices->set_list_overlay_tab_count(saturating_increment(devices->list_overlay_tab_count()));
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        choose_list_row(devices->list_overlay_highlight());
    } else {
        return false;
    }
    return true;
}

// Opens or closes the voice list on the main screen. If it is already open, for either kind, the
// call closes it and does not switch it to the other.
void DevicesController::toggle_console_voice_list(bool venue) {
    if (!bound()) return;
    const SessionState* session = groups_.session;
    DevicesState* devices = devices_;
    if (session->session_busy()) return;
    if (service_keys_) service_keys_->close_service_picker();
    show_picker(*devices_, Picker::Language, false);
    show_picker(*devices_, Picker::Device, false);
    // The kind is set before the open flag, because the reaction to that flag reads the kind to
    // decide where the focus goes.
    devices_->set_list_overlay_kind(venue ? VoiceContext::VenueVoices : VoiceContext::HostedPanel);
    show_picker(*devices_, Picker::VoiceList, !devices->list_overlay_open());
}

void DevicesController::toggle_region_picker() {
    if (!bound()) return;
    if (service_keys_) service_keys_->toggle_region_picker();
}

void DevicesController::close_ear_monitor_panel() {
    if (bound()) devices_->set_ear_monitor_panel_open(false);
}

// The entry for the screens, which waits for the groups. Code in this class that has to end a drag
// calls show_monitor_volume_dragging directly.
void DevicesController::set_monitor_volume_dragging(bool dragging) {
    if (bound()) show_monitor_volume_dragging(dragging);
}

// Signals only on a real change, so ending a drag that was not under way does not ask for the
// volume to be kept.
void DevicesController::show_monitor_volume_dragging(bool dragging) {
    if (monitor_volume_dragging_ == dragging) return;
    monitor_volume_dragging_ = dragging;
    emit monitor_volume_dragging_changed();
}

// Not available in the venue. The other overlays close first, also when this call is about to
// close the panel.
void DevicesController::toggle_ear_monitor_panel() {
    if (!bound() || venue_mode()) return;
    DevicesState* devices = devices_;
    show_picker(*devices_, Picker::Language, false);
    if (service_keys_) service_keys_->close_service_picker();
    show_picker(*devices_, Picker::Device, false);
    show_picker(*devices_, Picker::VoiceList, false);
    // When this closes the panel, the reaction set up in start_reacting asks for the current
    // volume to be kept.
    devices->set_ear_monitor_panel_open(!devices->ear_monitor_panel_open());
}

// As on the main screen, the kind goes in before the open flag, and an open list closes whatever
// kind it had.
void DevicesController::toggle_settings_voice_list(VoiceContext context) {
    if (!bound()) return;
    devices_->set_list_overlay_kind(context);
    show_picker(*devices_, Picker::VoiceList, !devices_->list_overlay_open());
}

void DevicesController::open_voice_library(bool qwen) {
    if (!bound() || groups_.session->session_active()) return;
    show_picker(*devices_, Picker::VoiceList, false);
    // The voices controller learns which service the library is for before the request to show it
    // goes out.
    if (voices_controller_) voices_controller_->library_opened_for(qwen);
    emit voice_library_requested(qwen);
}

// Takes plain numbers from the screen and checks the slot before casting it. The range test relies
// on SpeakInput and ListenOutput being the first and last of the four values. The index is passed
// on unchecked.
void DevicesController::choose_route_language(int slot, int index) {
    // The route panel's four slots, in their order.
    if (slot >= static_cast<int>(LanguageSlot::SpeakInput) && slot <= static_cast<int>(LanguageSlot::ListenOutput))
        emit meeting_language_requested(static_cast<LanguageSlot>(slot), index);
}

void DevicesController::choose_direction_language(LanguageSide side, int row) {
    if (side_named(side)) emit direction_language_requested(side, row);
}

// Numbers that match neither direction are ignored. The state is left alone here; the program
// shows the accepted pair through show_meeting_language_pair.
void DevicesController::choose_language_pair(int pair) {
    if (pair == static_cast<int>(LanguagePair::ChineseToEnglish) || pair == static_cast<int>(LanguagePair::EnglishToChinese))
        emit direction_swap_requested(static_cast<LanguagePair>(pair));
}

// This and the one-line requests after it only send a signal. They read no group and write no
// state, so they work before the groups are linked.
void DevicesController::use_meeting_bus() { emit meeting_bus_source_requested(); }

void DevicesController::refresh_devices() { emit device_refresh_requested(); }

void DevicesController::switch_monitor(bool on) { emit monitor_switch_requested(on); }

void DevicesController::preview_monitor_volume(int percent) { emit monitor_volume_preview_requested(percent); }

// Also called by the reactions to the end of a drag and to the closing of the ear monitor panel.
void DevicesController::keep_monitor_volume(int percent) { emit monitor_volume_requested(percent); }

// The slider's value is turned into a percentage once, so the number shown and the number
// requested are the same.
void DevicesController::set_speaker_volume(double slider_value) {
    if (!bound()) return;
    const int percent = settings_logic::volume_from_slider(slider_value);
    devices_->set_speaker_volume(percent);
    emit speaker_volume_requested(percent);
}

// The ear monitor and the meeting's language pair as the program keeps them.

void DevicesController::show_ear_monitor(bool enabled, int volume) {
    if (!bound()) return;
    devices_->set_monitor_enabled(enabled);
    devices_->set_monitor_volume(volume);
}

// Only the switch goes off; the volume and any error text stay as they are.
void DevicesController::show_ear_monitor_silenced() {
    if (bound()) devices_->set_monitor_enabled(false);
}

// Clears the error text first, so the reason for an earlier failed save does not stand beside a
// switch that has worked.
void DevicesController::show_ear_monitor_switched(bool on) {
    if (!bound()) return;
    devices_->set_monitor_error_text(QString());
    devices_->set_monitor_enabled(on);
}

void DevicesController::show_ear_monitor_volume_kept(int percent) {
    if (!bound()) return;
    devices_->set_monitor_error_text(QString());
    devices_->set_monitor_volume(percent);
}

// Unlike show_ear_monitor_volume_kept, this leaves the error text in place, because a volume being
// heard has not yet been saved.
void DevicesController::show_ear_monitor_volume_heard(int percent) {
    if (bound()) devices_->set_monitor_volume(percent);
}

// Shows the values the failure carries along with its reason. The switch is written only if the
// failed save was about it, so a failed volume save leaves it alone.
void DevicesController::show_ear_monitor_save_failed(const EarMonitorSaveFailed& failed) {
    if (!bound()) return;
    devices_->set_monitor_volume(failed.volume);
    if (failed.switch_changed) devices_->set_monitor_enabled(failed.enabled);
    devices_->set_monitor_error_text(failed.reason);
}

// Writes the state without sending direction_swap_requested, so the program's answer does not come
// back to it as a new request.
void DevicesController::show_meeting_language_pair(LanguagePair pair) {
    if (bound()) devices_->set_language_pair_index(pair);
}

// The meeting's devices as the program finds and follows them. Each writes the devices group's
// states in the order the program always wrote them: a reaction to one may read the ones before.

void DevicesController::show_each_route_ready(DevicesState& devices, bool speak_input, bool listen_source,
                                              bool voice_output) {
    devices.set_speak_input_ready(speak_input);
    devices.set_listen_source_ready(listen_source);
    devices.set_voice_output_ready(voice_output);
}

// Lists go in before the rows that point into them, so a row number is not read against the old
// list. No bound() test is needed, as only this controller's own state is written.
void DevicesController::show_device_lists(const DeviceListsShown& lists) {
    DevicesState* devices = devices_;
    devices->set_speak_input_devices(lists.microphones);
    devices->set_listen_sources(lists.listen_sources);
    // Must be in place before the listen source's row is set, because a change of that row looks
    // its notice up in this list.
    listen_source_notices_ = lists.listen_source_notices;
    devices->set_voice_output_devices(lists.outputs);
    devices->set_speak_input_index(lists.microphone_row);
    devices->set_listen_source_index(lists.listen_source_row);
    // Called by hand for the case where the row number stays the same but the notices are new: row
    // 1 before and after sends no index change, yet may name another device.
    show_listen_capture_notice();
    devices->set_voice_output_index(lists.output_row);
    show_each_route_ready(*devices, lists.speak_input_ready, lists.listen_source_ready, lists.voice_output_ready);
}

void DevicesController::show_route_readiness(const RouteReadinessShown& readiness) {
    DevicesState* devices = devices_;
    show_each_route_ready(*devices, readiness.speak_input, readiness.listen_source, readiness.voice_output);
    // The combined flag comes after the single ones, so a reaction to it finds each route's own
    // readiness already up to date.
    devices->set_routes_ready(readiness.routes);
}

void DevicesController::keep_speak_input(int row) {
    devices_->set_speak_input_index(row);
}

void DevicesController::keep_voice_output(int row) {
    devices_->set_voice_output_index(row);
}

// Also brings the capture notice along, through the connection on the index made in follow_lists.
void DevicesController::keep_listen_source(int row) {
    devices_->set_listen_source_index(row);
}

void DevicesController::pick_listen_source(int row) { keep_listen_source(row); }

void DevicesController::show_listen_source_readiness(bool ready, bool routes_ready) {
    DevicesState* devices = devices_;
    devices->set_listen_source_ready(ready);
    devices->set_routes_ready(routes_ready);
}

// Touches only this route's flag; the combined routes_ready flag keeps its value until the program
// sends a new one.
void DevicesController::show_listen_source_lost() {
    devices_->set_listen_source_ready(false);
}

// The output counts as not ready for the length of the switch, while the caller decides what that
// means for the routes together.
void DevicesController::show_voice_output_switching(bool routes_ready) {
    DevicesState* devices = devices_;
    devices->set_voice_output_ready(false);
    devices->set_routes_ready(routes_ready);
}

void DevicesController::show_meeting_app_hints(const QString& speak_input, const QString& listen_source,
                                               const QString& speak_input_name, const QString& listen_source_name) {
    DevicesState* devices = devices_;
    devices->set_speak_input_label(speak_input);
    devices->set_listen_source_label(listen_source);
    devices->set_meeting_microphone_copy_name(speak_input_name);
    devices->set_meeting_speaker_copy_name(listen_source_name);
}

void DevicesController::show_queue_lines(const QString& virtual_cable, const QString& voice_output) {
    DevicesState* devices = devices_;
    devices->set_virtual_cable_status_text(virtual_cable);
    devices->set_voice_output_status_text(voice_output);
}

// The state keeps the opposite sense: found true is stored as missing false.
void DevicesController::show_virtual_cable_found(bool found) {
    devices_->set_virtual_cable_missing(!found);
}

// Empties the status line so that a message from an earlier attempt does not stand beside the
// running one. The refresh text is left alone.
void DevicesController::show_device_refresh_started() {
    DevicesState* devices = devices_;
    devices->set_audio_refreshing(true);
    devices->set_audio_status_text(QString());
}

void DevicesController::show_device_refresh_failed(const QString& reason) {
    DevicesState* devices = devices_;
    // No scan runs, so none answers the request that asked for one: both lines say why.
    devices->set_audio_refreshing(false);
    // Withdraws the waiting request, so a later answer_device_refresh returns false and does not
    // report on it again.
    show_audio_refresh_requested(false);
    devices->set_audio_refresh_text(reason);
    devices->set_audio_status_text(reason);
}

// Only the running mark is cleared. A request still waiting for its answer stays until
// answer_device_refresh takes it.
void DevicesController::show_device_scan_ended() {
    devices_->set_audio_refreshing(false);
}

// Takes the waiting request and clears it in one step. After await_refresh_answer the first call
// returns true and the next returns false, so one request gets one answer.
bool DevicesController::answer_device_refresh() {
    if (!audio_refresh_requested_) return false;
    show_audio_refresh_requested(false);
    return true;
}

void DevicesController::await_refresh_answer() { show_audio_refresh_requested(true); }

// One flag and not a count: a second request before the answer changes nothing and sends no
// signal, and both are settled by the same answer.
void DevicesController::show_audio_refresh_requested(bool requested) {
    if (audio_refresh_requested_ == requested) return;
    audio_refresh_requested_ = requested;
    emit audio_refresh_requested_changed();
}

void DevicesController::show_audio_status(const QString& text) { devices_->set_audio_status_text(text); }
void DevicesController::show_audio_refresh(const QString& text) { devices_->set_audio_refresh_text(text); }
void DevicesController::show_virtual_driver_status(const QString& text) { devices_->set_virtual_driver_status_text(text); }
void DevicesController::show_virtual_driver_detail(const QString& text) { devices_->set_virtual_driver_detail_text(text); }

// start-up

void DevicesController::show_saved_choices(LanguagePair pair, int speaker_volume) {
    if (!bound()) return;
    devices_->set_language_pair_index(pair);
    devices_->set_speaker_volume(speaker_volume);
}

void DevicesController::show_meeting_bus_chosen(bool chosen) {
    if (bound()) devices_->set_meeting_bus_selected(chosen);
}

void DevicesController::show_devices_started(const DevicesStartedShown& started) {
    if (!bound()) return;
    // Readiness is stored as its opposite, so a ready virtual microphone gives missing false.
    devices_->set_virtual_cable_missing(!started.virtual_mic_ready);
    devices_->set_routes_ready(started.routes_ready);
}

void DevicesController::show_language_catalogue(const LanguageCatalogueShown& shown) {
    if (!bound()) return;
    DevicesState* devices = devices_;
    // Slots go off before the catalogue goes on, so that reactions in between do not find both
    // modes on.
    devices->set_slot_languages_active(false);
    devices->set_language_catalogue_mode(true);
    devices->set_source_language_row(shown.source_row);
    devices->set_target_language_row(shown.target_row);
    // The typed rows are stored as a variant, and the change signal passes them to language_rows_.
    // language_picker_rows() turns them back into typed rows.
    devices->set_language_picker_rows(detail::rows_to_variant(shown.rows));
}

void DevicesController::show_language_slots(const LanguageSlotsShown& shown) {
    if (!bound()) return;
    DevicesState* devices = devices_;
    devices->set_language_catalogue_mode(false);
    // An open list would still be showing the rows of the mode being left.
    close_pickers({Picker::Language});
    // Marks no row until a slot's picker opens and sets its own.
    devices->set_language_picker_selected_row(-1);
    // Before the lists: a list or index left unchanged tells the chips nothing.
    slot_interface_names_ = shown;
    devices->set_slot_input_language_rows(shown.input_names);
    devices->set_slot_output_language_rows(shown.output_names);
    devices->set_slot_language_indexes(detail::list_to_variant(shown.indexes).toList());
    show_route_slot_languages();
    // Last: the slots' pickers read their lists as they turn on.
    devices->set_slot_languages_active(true);
}


// setup's cable check and install, and the navigation's closing of the device panels.

void DevicesController::set_voices_controller(VoicesController* controller) { voices_controller_ = controller; }

// Starts a device refresh whose result is owed to the user, as the cable check needs one.
void DevicesController::refresh_for_cable_check() {
    DevicesState* devices = devices_;
    // The request is marked before the signal goes out. A handler may fail straight away and call
    // show_device_refresh_failed, and marking it afterwards would leave the request waiting with
    // no scan to answer it.
    await_refresh_answer();
    devices->set_audio_refresh_text(QString());
    refresh_devices();
}

void DevicesController::show_cables_detected(const CablesDetectedShown& cables) {
    DevicesState* devices = devices_;
    devices->set_cables_unchecked(false);
    devices->set_virtual_driver_missing(cables.virtual_driver_missing);
    devices->set_virtual_driver_incomplete(cables.virtual_driver_incomplete);
    devices->set_meeting_bus_selected(cables.meeting_bus_selected);
}

// The findings of the last check stay in the state; only the mark that they are out of date is
// set.
void DevicesController::show_cables_unchecked() {
    devices_->set_cables_unchecked(true);
}

void DevicesController::audio_setup_started() {
    devices_->set_audio_status_text(QString());
}

void DevicesController::show_cable_install_offer(bool shown) {
    devices_->set_driver_install_dialog_open(shown);
}

void DevicesController::cable_install_started() {
    DevicesState* devices = devices_;
    devices->set_cable_installing(true);
    devices->set_driver_install_dialog_open(false);
}

// NotStarted leaves the cable mark as it was, since nothing was installed or tried. Installed sets
// missing to false, and any other end sets it to true.
void DevicesController::cable_install_ended(CableInstallEnd end) {
    DevicesState* devices = devices_;
    devices->set_cable_installing(false);
    if (end != CableInstallEnd::NotStarted) devices->set_virtual_cable_missing(end != CableInstallEnd::Installed);
}

void DevicesController::show_asio_bridge_unopened() {
    // Shown in the interface language by the guide.
    devices_->set_audio_status_text(QStringLiteral("无法打开系统浏览器"));
}

// Runs on both showing and hiding the settings window. Either way a volume drag ends and the ear
// monitor panel closes; after that each direction clears what belongs to the side being left.
void DevicesController::settings_window_shown(bool shown) {
    DevicesState* devices = devices_;
    // Ended before the panel closes, so the reactions see the drag finish first.
    show_monitor_volume_dragging(false);
    devices->set_ear_monitor_panel_open(false);
    if (shown) {
        devices->set_device_picker_venue(false);
        close_pickers({Picker::Language});
    } else {
        close_pickers({Picker::VoiceList});
        // The next opening of the settings starts counting Tab presses from zero.
        devices->set_list_overlay_tab_count(0);
    }
}

void DevicesController::settings_page_changed() {
    // Closed before the kind changes, so anything reacting to the closing still reads the kind the
    // list was open as.
    close_pickers({Picker::VoiceList});
    devices_->set_list_overlay_kind(VoiceContext::InSettings);
}

// Ends the drag and closes the panel without discarding the volume: the reactions ask for the
// current value to be kept.
void DevicesController::ear_monitor_escaped() {
    DevicesState* devices = devices_;
    show_monitor_volume_dragging(false);
    devices->set_ear_monitor_panel_open(false);
}

// This and the getters below read the controller's own state, so they can be called before the
// groups are linked.
bool DevicesController::listen_source_ready() const {
    return devices_->listen_source_ready();
}
bool DevicesController::speak_input_ready() const { return devices_->speak_input_ready(); }
bool DevicesController::meeting_bus_selected() const {
    return devices_->meeting_bus_selected();
}
bool DevicesController::audio_refreshing() const { return devices_->audio_refreshing(); }
bool DevicesController::cable_installing() const { return devices_->cable_installing(); }
bool DevicesController::virtual_cable_missing() const {
    return devices_->virtual_cable_missing();
}
bool DevicesController::monitor_enabled() const { return devices_->monitor_enabled(); }
int DevicesController::monitor_volume() const { return devices_->monitor_volume(); }
bool DevicesController::driver_install_dialog_open() const {
    return devices_->driver_install_dialog_open();
}
// Converts the stored variant on each call and returns a separate vector, so changes to the result
// do not reach the state.
std::vector<LanguagePickerItem> DevicesController::language_picker_rows() const {
    return detail::value_from<std::vector<LanguagePickerItem>>(devices_->language_picker_rows());
}

}  // namespace vokari::ui
