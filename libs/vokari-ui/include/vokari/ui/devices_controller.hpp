#pragma once
// The language, device and voice pickers' actions: opening a language picker on a side or a route
// slot, committing a language, a device or a voice row, the device picker's keys, the swap chip,
// and the small toggles of the pickers and the ear monitor. The screens call these and write no
// picker state themselves.
//
// States are written before the request that follows them is signalled, so a handler reads the
// window as the controller left it. A refused action is silent and leaves everything as it was.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/window_state_groups.hpp"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <initializer_list>
#include <vector>

namespace vokari::ui {

class LabelListModel;
class LanguageRowModel;
class VenueController;
class ServiceKeysController;
class VoicesController;

// An ear monitor setting the program could not save: the saved volume back, the saved switch
// too when the change was the switch's, and why.
struct EarMonitorSaveFailed {
    int volume = 0;
    bool switch_changed = false;
    bool enabled = false;
    QString reason;
};

// The pickers whose open state only the devices controller writes.
enum class Picker { Language, Device, VoiceList };

// Whether each chosen route of the meeting is ready, as the program's record holds it.
struct RouteReadinessShown {
    bool speak_input = false;
    bool listen_source = false;
    bool voice_output = false;
    // Both directions' routes, by the program's one rule.
    bool routes = false;
};

// The meeting's device lists as the program found them: each picker's labels, the row in effect
// in each, and whether each chosen route is ready.
struct DeviceListsShown {
    QStringList microphones;
    int microphone_row = 0;
    QStringList listen_sources;
    int listen_source_row = 0;
    // Row for row beside listen_sources: what each source captures beyond the meeting.
    QList<CaptureNotice> listen_source_notices;
    QStringList outputs;
    int output_row = 0;
    // The routes' own readiness; the lists carry no word on both routes together.
    bool speak_input_ready = false;
    bool listen_source_ready = false;
    bool voice_output_ready = false;
};

// The language picker over a service's whole catalogue: its rows (each says which sides may take
// it) and the direction's rows.
struct LanguageCatalogueShown {
    std::vector<LanguagePickerItem> rows;
    int source_row = -1;
    int target_row = -1;
};

// The language pickers of the four route slots: the input and output lists and each slot's row
// (-1 for none).
struct LanguageSlotsShown {
    QStringList input_names;
    QStringList output_names;
    QList<double> indexes;
    // Row for row beside the native names: each language named in Chinese and in English, for the
    // header, which names languages in the interface language.
    QStringList input_chinese_names;
    QStringList input_english_names;
    QStringList output_chinese_names;
    QStringList output_english_names;
};

// The state groups the pickers read: the actions' groups.
struct DevicesGroups : WindowActionStates {};

// The virtual cables as a detection found them, with the listen source's choice of the meeting bus
// the cable badges are read with.
struct CablesDetectedShown {
    bool virtual_driver_missing = false;
    bool virtual_driver_ready = false;
    bool hifi_ready = false;
    bool hifi_absent = false;
    bool meeting_bus_selected = false;
    // Registered with a device missing: the install completes it.
    bool virtual_driver_incomplete = false;
};

// How an install of the virtual cable driver ended: it never started, it failed, it waits for the
// system's restart, or the cable is there.
enum class CableInstallEnd { NotStarted, Failed, RestartRequired, Installed };

// The devices as start-up opened them: the virtual microphone and the audio routes ready or not.
struct DevicesStartedShown {
    bool virtual_mic_ready = false;
    bool routes_ready = false;
};

class DevicesController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    Q_MOC_INCLUDE("label_list_model.hpp")
    Q_MOC_INCLUDE("language_row_model.hpp")
    // The rows the device picker shows, following the picker's list as its role, the devices or
    // the interface language change it.
    Q_PROPERTY(vokari::ui::LabelListModel* device_rows READ device_rows CONSTANT FINAL)
    // The voice names the voice list shows, following the list of its kind.
    Q_PROPERTY(vokari::ui::LabelListModel* voice_rows READ voice_rows CONSTANT FINAL)
    // The language picker's lists of a route slot and of the venue's side, following the slot
    // and the side it is opened on.
    Q_PROPERTY(vokari::ui::LabelListModel* slot_languages READ slot_languages CONSTANT FINAL)
    Q_PROPERTY(vokari::ui::LabelListModel* venue_picker_languages READ venue_picker_languages CONSTANT FINAL)
    // The languages a route's input and its translated voice may take, as the route drop-downs
    // list them.
    Q_PROPERTY(vokari::ui::LabelListModel* input_languages READ input_languages CONSTANT FINAL)
    Q_PROPERTY(vokari::ui::LabelListModel* output_languages READ output_languages CONSTANT FINAL)
    // The language of each of the four route slots (speak input, speak output, listen input,
    // listen output) as the live header's chips show it, in the interface language where the
    // program named it so, else by its native name; empty where a slot's row is not listed.
    Q_PROPERTY(vokari::ui::LabelListModel* route_slot_languages READ route_slot_languages CONSTANT FINAL)
    // The catalogue's languages the language picker lists, following the window's catalogue.
    Q_PROPERTY(vokari::ui::LanguageRowModel* language_rows READ language_rows CONSTANT FINAL)

public:
    // It makes the devices' state object, which it alone writes. Without the other groups it reads,
    // every action does nothing; what the program tells it is still shown.
    explicit DevicesController(QObject* parent = nullptr);
    // The controller reading the given groups; its requests are signalled.
    explicit DevicesController(const DevicesGroups& groups, QObject* parent = nullptr);
    // The other groups it reads, once they are all made; the devices' group stays its own,
    // whatever `groups` holds for it.
    void link_groups(const DevicesGroups& groups);
    // The devices' states, for the controllers that read them.
    const DevicesState& devices() const { return *devices_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set the devices' states as the program's news would have left them.
    DevicesState& devices_for_test() const { return *devices_; }
#endif
    // The venue's controller, which takes the venue's choices of these pickers; set once, by the
    // window that holds them both. Without it the venue's choices are refused.
    void set_venue_controller(VenueController* venue);
    // The service and key screens' controller, which alone opens and shuts the service and node
    // pickers these pickers give way to; set once, by the window that holds them both.
    void set_service_keys(ServiceKeysController* service_keys);
    LabelListModel* device_rows() const { return device_rows_; }
    LabelListModel* voice_rows() const { return voice_rows_; }
    LabelListModel* slot_languages() const { return slot_languages_; }
    LabelListModel* venue_picker_languages() const { return venue_picker_languages_; }
    LabelListModel* input_languages() const { return input_languages_; }
    LabelListModel* output_languages() const { return output_languages_; }
    LanguageRowModel* language_rows() const { return language_rows_; }
    LabelListModel* route_slot_languages() const { return route_slot_languages_; }

    // Opens the language picker on a side of the direction, or closes it when that side is shown
    // already. A value that names neither side does nothing.
    Q_INVOKABLE void open_language_picker(vokari::ui::LanguageSide side);
    // Opens the picker on one of the four route slots, or closes it when that slot is shown.
    Q_INVOKABLE void open_language_picker_secondary(int slot);
    // Puts the highlight on the current choice of the mode that is opening; the list then shows it.
    void sync_language_picker_selection();
    // Moves the language picker's highlight by `delta` rows, wrapping around; the lists' own views
    // keep the highlighted row in sight.
    Q_INVOKABLE void move_language_highlight(int delta);
    // Commits row `index` of the list the language picker shows; closes it unless refused.
    Q_INVOKABLE void choose_language(int index);
    Q_INVOKABLE void close_language_picker();
    // The header's swap button: the venue's languages, the catalogue's two sides, or the pair.
    Q_INVOKABLE void swap_languages();

    // The device picker of a role (the console's, the live controls' and the setup rows' chips),
    // its lists refreshed for it, or closed when that role is shown already. Not while the venue
    // runs; the listen source and the speaker route not while anything runs or starts. A value that
    // names no such role does nothing.
    Q_INVOKABLE void open_device_picker(bool input, vokari::ui::DeviceRole role);
    // The audio settings page's openings: the personal lists always, whatever the last role
    // opening left behind, so a settings choice never lands in the venue's record.
    Q_INVOKABLE void open_settings_device_picker(bool capture, bool output);
    // Commits row `index` of the device list the picker shows; closes the picker unless refused.
    Q_INVOKABLE void choose_device(int index);
    // The keys of an open device picker (a Qt key code): the arrows move the highlight, Return,
    // Enter and Space commit it, Escape closes. False for a key it does not take.
    Q_INVOKABLE bool device_key(int key);
    Q_INVOKABLE void close_device_picker();

    // Commits row `index` of the voice list: a system voice is chosen at once, a saved voice is
    // saved by id (which may ask for a postpaid voice's confirmation). Refused rows leave it open.
    Q_INVOKABLE void choose_list_row(int index);
    // The keys of the open voice list (a Qt key code; `backward` for Shift+Tab): the arrows move
    // the highlight (the list keeps it in view), Return, Enter and Space commit it, Escape closes, Tab
    // closes and hands the focus on in its direction. False for a key it does not take.
    Q_INVOKABLE bool voice_list_key(int key, bool backward);
    // The setup card's voice field: the voice list of the console (or of the venue), opened or
    // closed, the other pickers closed.
    Q_INVOKABLE void toggle_console_voice_list(bool venue);
    // The setup card's route field: the node picker, opened on the current node, or closed.
    Q_INVOKABLE void toggle_region_picker();

    Q_INVOKABLE void close_ear_monitor_panel();
    Q_INVOKABLE void set_monitor_volume_dragging(bool dragging);
    // The ear monitor's button: its panel opened over the pickers it would cover (which close),
    // or shut; the venue's bar has no ear monitor.
    Q_INVOKABLE void toggle_ear_monitor_panel();
    // A settings page's voice field: the voice list of `context` opened, or the list closed.
    Q_INVOKABLE void toggle_settings_voice_list(vokari::ui::VoiceContext context);
    // The voice library of one service, opened over a closed voice list; not while a session runs.
    Q_INVOKABLE void open_voice_library(bool qwen);
    // The speaker volume slider's value in percent, shown and handed on as a whole number.
    Q_INVOKABLE void set_speaker_volume(double slider_value);

    // From here on the controller follows its pickers' states with its reactions: a picker that
    // opens seeds its highlight and takes the keyboard, one that closes hands it back, a routes
    // panel that changes closes its menus, a change of service shuts the voice list and its
    // error, and the monitor volume is kept once the drag or the
    // panel ends. The states' values now are the ones they start from. Once.
    void start_reacting();
    DeferredReactions& reactions() { return reactions_; }

    // The pickers closed where something else decides that they go: the window's Escape, its
    // reactions to a sign-out, a mode or a page, a start. Their openings are the actions above.
    void close_pickers(std::initializer_list<Picker> pickers);
    // The settings pages' own language and source fields, handed on as chosen (the program
    // checks them): a route slot's language, a catalogue side's row, the pair of the plain list
    // (0 Chinese to English, 1 English to Chinese), the Hi-Fi Cable as the listen source.
    Q_INVOKABLE void choose_route_language(int slot, int index);
    Q_INVOKABLE void choose_direction_language(vokari::ui::LanguageSide side, int row);
    Q_INVOKABLE void choose_language_pair(int pair);
    Q_INVOKABLE void use_meeting_bus();
    // A refresh button of the meeting's device lists: the devices scanned again.
    Q_INVOKABLE void refresh_devices();
    // The ear monitor's switch, its slider moving (heard at once, not kept) and its volume kept
    // (the slider let go, or the panel closed with a value not yet kept), in percent.
    Q_INVOKABLE void switch_monitor(bool on);
    Q_INVOKABLE void preview_monitor_volume(int percent);
    Q_INVOKABLE void keep_monitor_volume(int percent);

    // The meeting's devices as the program finds and follows them (not for QML).
    // A scan's or a start's lists, rows and readiness, and the routes' readiness as the followers
    // report it.
    void show_device_lists(const DeviceListsShown& lists);
    void show_route_readiness(const RouteReadinessShown& readiness);
    // A choice the program refused, or one that changed nothing: the picker goes back to the row
    // in effect.
    void keep_speak_input(int row);
    void keep_voice_output(int row);
    void keep_listen_source(int row);
    // The program picks a listen source itself (a detected meeting bus, the headphones shortcut):
    // shown as the picker shows a choice, before it is handled.
    void pick_listen_source(int row);
    // A listen source was taken (whether it is the meeting bus goes through
    // show_meeting_bus_chosen first): once the hints follow, its readiness and the routes'.
    void show_listen_source_readiness(bool ready, bool routes_ready);
    // The capture of the listen source ended under the session.
    void show_listen_source_lost();
    // Another output was chosen: not ready until its follower says so.
    void show_voice_output_switching(bool routes_ready);
    // Which devices to choose in the meeting application, as the routes name them, and the bare
    // device names their copy buttons copy (empty where a line names no device).
    void show_meeting_app_hints(const QString& speak_input, const QString& listen_source,
                                const QString& speak_input_name, const QString& listen_source_name);
    // What each direction's playback queue holds, as its status line says it.
    void show_queue_lines(const QString& virtual_cable, const QString& voice_output);
    // Whether the speak route's virtual cable is there.
    void show_virtual_cable_found(bool found);
    // A device scan asked for, one that could not be asked for (its reason on both lines), and
    // one that ended, with or without lists.
    void show_device_refresh_started();
    void show_device_refresh_failed(const QString& reason);
    void show_device_scan_ended();
    // The refresh the user asked for is answered: whether one was waiting for it.
    bool answer_device_refresh();
    // A refresh is waiting for its answer; the catalogue timer clears it as it applies a result.
    bool audio_refresh_requested() const { return audio_refresh_requested_; }
    // The next scan's outcome goes to the refresh line (a detection asked for).
    void await_refresh_answer();
    // The program's own words on the device lines: the audio status, the refresh's answer, and the
    // virtual driver's status and detail.
    void show_audio_status(const QString& text);
    void show_audio_refresh(const QString& text);
    void show_virtual_driver_status(const QString& text);
    void show_virtual_driver_detail(const QString& text);

    // The ear monitor and the meeting's language pair as the program keeps them: the monitor as
    // saved (at start), silenced at once, switched or its volume kept once saved (an earlier
    // failure's reason goes), its volume heard while the slider moves, a save that failed; the
    // pair the meeting's direction now has.
    void show_ear_monitor(bool enabled, int volume);
    void show_ear_monitor_silenced();
    void show_ear_monitor_switched(bool on);
    void show_ear_monitor_volume_kept(int percent);
    void show_ear_monitor_volume_heard(int percent);
    void show_ear_monitor_save_failed(const vokari::ui::EarMonitorSaveFailed& failed);
    void show_meeting_language_pair(vokari::ui::LanguagePair pair);

    // start-up
    // What start-up found of the devices: the saved language pair and speaker volume, whether the
    // saved listen source is the meeting bus (before the device labels, which read it), and the
    // virtual microphone and the routes once the devices are started.
    void show_saved_choices(vokari::ui::LanguagePair pair, int speaker_volume);
    void show_meeting_bus_chosen(bool chosen);
    void show_devices_started(const vokari::ui::DevicesStartedShown& started);

    // The service's languages: over its catalogue (a pair service), or per route slot. Either
    // leaves the other's lists idle; the slots' lists close an open language picker first.
    void show_language_catalogue(const LanguageCatalogueShown& shown);
    void show_language_slots(const LanguageSlotsShown& shown);

    // setup's cable check and install, and the navigation's closing of the device panels, as
    // their controllers tell them.
    // A cable detection asked for from the setup: the refresh answers it with a fresh line.
    void refresh_for_cable_check();
    // The cable check's results (the cables are checked then), or no check at all.
    void show_cables_detected(const vokari::ui::CablesDetectedShown& cables);
    void show_cables_unchecked();
    // The audio setup before a start or of the Hi-Fi routes began: its status line starts fresh.
    void audio_setup_started();
    // The cable install offer shown or closed; the install under way (its offer closed), and
    // ended: the cable is missing after any end but an install, unless it never started.
    void show_cable_install_offer(bool shown);
    void cable_install_started();
    void cable_install_ended(vokari::ui::CableInstallEnd end);
    // The cable maker's page did not open: the system browser could not be started.
    void show_asio_bridge_unopened();
    // The settings window opened or closed, or its page changed: the panels and menus it leaves
    // without a purpose shut; Escape's closing of the ear-monitor panel with its volume drag.
    void settings_window_shown(bool shown);
    void settings_page_changed();
    void ear_monitor_escaped();
    // The voice pages' controller, which alone writes the voice choices the lists make; set once.
    void set_voices_controller(VoicesController* controller);

    // The pickers' key scopes, each registering itself once as it is made: the keyboard goes there
    // as its picker opens.
    Q_INVOKABLE void language_keys_ready(QQuickItem* keys);
    Q_INVOKABLE void device_keys_ready(QQuickItem* keys);
    Q_INVOKABLE void list_keys_ready(QQuickItem* keys);

    // What the program asks of the devices and pickers, as the controller left them.
    bool listen_source_ready() const;
    bool speak_input_ready() const;
    bool meeting_bus_selected() const;
    bool audio_refreshing() const;
    bool cable_installing() const;
    bool virtual_cable_missing() const;
    bool monitor_enabled() const;
    int monitor_volume() const;
    // The ear-monitor volume slider is being dragged: its value is kept when the drag ends.
    bool monitor_volume_dragging() const { return monitor_volume_dragging_; }
    bool driver_install_dialog_open() const;
    std::vector<LanguagePickerItem> language_picker_rows() const;
    // Where the highlight stands in the catalogue's short list of the rows the picker's side may take.
    int common_language_cursor() const { return common_language_cursor_; }
    // The catalogue's rows `side` may take, ascending: the short list the highlight walks.
    QList<double> selectable_language_rows(vokari::ui::LanguageSide side) const;

signals:
    // What the program is asked for, each after the states it follows are written: it hears them
    // through MainWindow::devices_controller().
    void meeting_language_requested(vokari::ui::LanguageSlot slot, int index);
    void direction_language_requested(vokari::ui::LanguageSide side, int row);
    // The catalogue's swap: the source side takes language row `row`, the target's.
    void direction_language_confirmed(int row);
    void direction_swap_requested(vokari::ui::LanguagePair pair);
    void system_audio_source_requested();
    void meeting_bus_source_requested();
    void speak_input_requested(int row);
    void voice_output_requested(int row);
    void listen_source_requested(int row);
    void doubao_voice_requested(int row);
    void qwen_voice_requested(int row);
    // A saved voice by id, of Doubao or of Qwen.
    void saved_voice_requested(vokari::ui::ServiceProvider service, const QString& id);
    void device_refresh_requested();
    void voice_library_requested(bool qwen);
    void speaker_volume_requested(int percent);
    void monitor_switch_requested(bool on);
    void monitor_volume_preview_requested(int percent);
    void monitor_volume_requested(int percent);
    // The keyboard went to the language picker's key scope.
    void language_keys_wanted();
    // The keyboard back to the window's own keys.
    void window_keys_wanted();
    void monitor_volume_dragging_changed();
    void audio_refresh_requested_changed();

private:
    void show_monitor_volume_dragging(bool dragging);
    void show_audio_refresh_requested(bool requested);
    // The one place a picker's open state changes.
    static void show_picker(DevicesState& devices, Picker picker, bool open);
    static void show_each_route_ready(DevicesState& devices, bool speak_input, bool listen_source, bool voice_output);
    // The keyboard to the key scope of a picker that opens.
    void focus_picker_keys(Picker picker);
    bool bound() const;
    bool venue_mode() const;

    // The window hands its QML the object the pickers bind to.
    friend class WindowStates;

    DevicesGroups groups_;
    DevicesState* devices_;
    QPointer<QQuickItem> language_keys_;
    QPointer<QQuickItem> device_keys_;
    QPointer<QQuickItem> list_keys_;
    QPointer<VenueController> venue_controller_;
    QPointer<ServiceKeysController> service_keys_;
    QPointer<VoicesController> voices_controller_;
    DeferredReactions reactions_;
    bool reacting_ = false;
    bool monitor_volume_dragging_ = false;
    bool audio_refresh_requested_ = false;
    int common_language_cursor_ = 0;
    LabelListModel* device_rows_;
    LabelListModel* voice_rows_;
    LabelListModel* slot_languages_;
    LabelListModel* venue_picker_languages_;
    LabelListModel* input_languages_;
    LabelListModel* output_languages_;
    LanguageRowModel* language_rows_;
    LabelListModel* route_slot_languages_;
    void follow_lists();
    void show_route_slot_languages();
    // The route languages' names in the interface languages, as the program last listed them.
    LanguageSlotsShown slot_interface_names_;
    QMetaObject::Connection interface_language_followed_;
    // The notice of the listen source in effect, from the rows' notices.
    void show_listen_capture_notice();
    QList<CaptureNotice> listen_source_notices_;

#include "vokari/ui/devices_controller_derived.inc"
};

}  // namespace vokari::ui
