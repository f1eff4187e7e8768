#pragma once
// The service and key screens' actions: the key dialog's entry, check and save (the Qwen
// workspace first, then the key), its guide, the service picker and the key row of the service
// page. The screens call it and write no key or service state themselves. Each request signal
// fires after the states it depends on are written, and a handler that answers at once (writing
// the save's outcome into the service page's group before it returns) is read as soon as it returns.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/window_logic.hpp"
#include "vokari/ui/window_types.hpp"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace vokari::ui {

class AccountController;
class AccountState;
class DevicesController;
class LabelListModel;
class ServiceRowModel;
class ServicePageState;
class SessionState;
class SettingsController;
class SettingsState;
class ShellState;
class VenueController;
class VenueScreenState;

// The service choice as the settings hold it at start: the service the next start uses, the mode
// (the managed service or the user's own keys), the managed service's node, the Qwen workspace id
// and whether the service has a key of the user's.
struct ServiceChoiceShown {
    ServiceProvider service{};
    AccessMode access = AccessMode::Managed;
    ServiceNode node{};
    QString workspace_id;
    bool key_present = false;
};

// The provider keys start-up found: the Qwen workspace id the window shows, which providers have
// a key (in provider order: Doubao, Gemini, OpenAI, Qwen) and whether the chosen provider has one.
struct StoredKeysShown {
    QString workspace_id;
    QList<bool> provider_keys;
    bool chosen_provider_key = false;
};

// A key the program stored: which services now have a key (in provider order), whether the key
// file took it, and whether it is the key of the meeting's service (whose key row follows it).
struct KeySavedShown {
    std::array<bool, 4> keys_present{};
    bool written = false;
    bool meeting_service = false;
    bool key_present = false;
};

class ServiceKeysController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    Q_MOC_INCLUDE("label_list_model.hpp")
    Q_MOC_INCLUDE("service_row_model.hpp")
    Q_MOC_INCLUDE("vokari/ui/account_controller.hpp")
    Q_MOC_INCLUDE("vokari/ui/devices_controller.hpp")
    // It writes the service page's states (the meeting's service, its picker and the node picker,
    // the service's mode and node, the keys, the key dialog's entry and outcomes) and asks the
    // account's controller for the dialog's layer and a sign-in;
    // the application hears its requests through its signals (MainWindow::service_keys).
    // A Save of the Qwen key dialog waits for the workspace's outcome; a second Save does nothing.
    Q_PROPERTY(bool awaiting_workspace READ awaiting_workspace NOTIFY awaiting_workspace_changed)
    // The node picker's rows: the automatic choice as the account names it, then the fixed nodes,
    // in the interface language.
    Q_PROPERTY(vokari::ui::LabelListModel* node_rows READ node_rows CONSTANT)
    // The services in the picker's and the service page's order: Qwen, Doubao, Gemini, OpenAI.
    Q_PROPERTY(vokari::ui::ServiceRowModel* service_rows READ service_rows CONSTANT)
    // The pickers' controller, which saves the venue's service, and the sign-in's, which asks for
    // a sign-in or a key; set once, by the window that holds them all.
    Q_PROPERTY(vokari::ui::DevicesController* devices_controller READ devices_controller WRITE set_devices_controller FINAL)
    Q_PROPERTY(vokari::ui::AccountController* account_controller READ account_controller WRITE set_account_controller FINAL)

public:
    // It makes the service page's state object, which it alone writes. Without the other groups it
    // reads: the rows are listed, nothing is written; the requests are only signalled.
    explicit ServiceKeysController(QObject* parent = nullptr);
    ServiceKeysController(const AccountState& account, const SessionState& session, const ShellState& shell,
                          const VenueScreenState& venue, const SettingsState& settings, QObject* parent = nullptr);
    // The service page's states, for the controllers that read them.
    const ServicePageState& service_page() const { return *service_page_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set the service page's states as the program's news would have left them.
    ServicePageState& service_page_for_test() const { return *service_page_; }
#endif
    bool awaiting_workspace() const { return awaiting_workspace_; }
    LabelListModel* node_rows() const { return node_rows_; }
    ServiceRowModel* service_rows() const { return service_rows_; }
    DevicesController* devices_controller() const;
    void set_devices_controller(DevicesController* controller);
    AccountController* account_controller() const;
    void set_account_controller(AccountController* controller);

    // The key row's button: the dialog for the chosen service, with the stored workspace.
    Q_INVOKABLE void open_key_dialog();
    // The dialog came up: no message of an earlier one, no Save of it still waiting.
    Q_INVOKABLE void begin_key_dialog();
    // What the user typed into the key field, or the workspace field; either clears the message.
    Q_INVOKABLE void edit_key(const QString& text);
    Q_INVOKABLE void edit_workspace(const QString& text);
    // Save (or Return in the key field): checks the trimmed key, saves the Qwen workspace first,
    // then the key, and closes the dialog once the key was stored; else the dialog stays with its
    // message.
    Q_INVOKABLE void submit_key();
    // Cancel or a click outside: the dialog goes and the typed key with it.
    Q_INVOKABLE void close_key_dialog();
    // The dialog went however it closed: the typed key leaves the window's state, and a
    // workspace outcome still to come continues nothing.
    Q_INVOKABLE void forget_typed_key();
    // The web guide to the keys of `service`; the dialog's or the card's earlier failure goes.
    Q_INVOKABLE void open_key_guide(vokari::ui::ServiceProvider service);
    // The guide card's failure (its text and the address not opened) goes.
    Q_INVOKABLE void forget_guide_failure();

    // The service page's workspace field: every edit is kept in the window and handed over at
    // once; once saved, the entry goes and the field shows the stored id again
    // (workspace_entry_taken).
    Q_INVOKABLE void edit_workspace_entry(const QString& text);
    // A field made afresh while an earlier field's entry is still being saved takes its outcome.
    Q_INVOKABLE void follow_workspace_entry();

    // The managed service's node picker: the highlight one row down or up (kept on the rows), and
    // the picker closed without a choice.
    Q_INVOKABLE void step_node_highlight(bool down);
    Q_INVOKABLE void dismiss_node_picker();

    // The service picker: closes it; or opens the service page of the settings in its place.
    Q_INVOKABLE void close_service_picker();
    Q_INVOKABLE void open_service_settings();

    // The account page's billing switch, handed on as chosen: the program refuses a change while
    // one may not be made.
    Q_INVOKABLE void request_service_mode(vokari::ui::AccessMode access);
    // The console's billing switch: the managed service or the user's own keys, signed in and at
    // rest only; the service picker closes first.
    Q_INVOKABLE void choose_service_mode(vokari::ui::AccessMode access);
    // The missing-key notice: the settings window on its service page, the key dialog above it.
    Q_INVOKABLE void configure_api_key();
    // Chooses `service` for the meeting, or for the venue when its picker is open. A script's
    // number may name none of the four services: such a one chooses nothing.
    Q_INVOKABLE void select_translation_service(vokari::ui::ServiceProvider service);
    // Moves the service picker's highlight to the next or previous entry that may be chosen.
    Q_INVOKABLE void move_service_highlight(bool forward);
    // Commits node row `index` (0 automatic, 1 Shanghai, 2 Singapore) of the managed service; a
    // number that is not a whole row number does nothing.
    Q_INVOKABLE void choose_service_node(double index);

    // The message the dialog shows after a failed check or save (stored in Chinese, shown in the
    // interface language by the dialog).
    static const QString& incomplete_key_message();
    static const QString& invalid_workspace_message();
    static const QString& workspace_failed_message();
    static const QString& key_failed_message();

    // The service choice and the keys as the program read, saved or refused them; the keys
    // start-up found (the key line says whether the chosen provider's is there).
    void show_service_choice(const vokari::ui::ServiceChoiceShown& choice);
    void show_stored_keys(const vokari::ui::StoredKeysShown& keys);
    // The mode after a change was asked for: the one saved, or the one that stands after a
    // refusal or a failed save.
    void show_service_mode_outcome(AccessMode access);
    // The meeting's service that stands after a refusal; a chosen one, with whether it has a key.
    void show_service_provider_refused(vokari::ui::ServiceProvider standing);
    void show_service_provider_chosen(bool key_present);
    // A node whose save failed gives way to the one it replaced.
    void show_service_node_save_failed(vokari::ui::ServiceNode before);
    // The Qwen workspace id: refused as no id, being saved, not saved, or saved (the id shown
    // first; the wait ends only for the newest entry, whose outcome this is).
    void show_workspace_refused();
    void show_workspace_saving();
    void show_workspace_save_failed();
    void show_workspace_saved(const QString& id, bool newest);
    // A key refused because the key file could not be read, and a key stored.
    void show_key_save_refused();
    void show_key_saved(const vokari::ui::KeySavedShown& saved);
    // The key dialog's line: what became of the key entered.
    void show_key_message(const QString& text);
    QString key_message() const { return key_message_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' stand-in for the key save's handler: its outcome and the dialog's line.
    void answer_key_save_for_test(vokari::ui::KeySaveState outcome, const QString& message);
#endif
    // The web guide that did not open: why, and its address to copy into a browser.
    void show_key_guide_failed(const QString& error, const QString& address);
    // The managed service's route: the region the stored choice names (none when signed out or
    // nothing is stored), a measurement begun, and one ended (failed: none is to be had).
    void show_route_region(vokari::ui::FoundRegion region);
    void route_measurement_started();
    void show_route_measured(bool failed);
    // The account's latest measurements of the nodes (none: nothing measured for this scope).
    void show_node_latencies(const QList<vokari::ui::window_logic::NodeLatencyShown>& measured);

    // What the account's flows do to the service's states.
    // The key dialog asked for by a start or the missing-key notice, for the venue's service where
    // `venue`; a dialog that is no longer the venue's (the session went to another mode, or the
    // settings window came up without one open); the dialog come up again (its entry empty, on the
    // stored workspace); the key typed into it put away with the dialog.
    void open_key_dialog_for(bool venue);
    void key_dialog_off_venue();
    void reset_key_entry();
    void drop_typed_key();
    // Whether the chosen service's own key may start a session, as the account's profile told it
    // (none when signed out).
    void show_personal_key_ready(bool ready);
    // The service and node pickers as they open: whom the service picker serves (the venue's
    // service or the meeting's), its highlight on the service it would change, and the node
    // picker's on the chosen node.
    void serve_service_picker(bool venue);
    void highlight_shown_service();
    void highlight_chosen_node();
    // The service picker from the console, for the venue's service or the meeting's, and the node
    // list: opened (the node list on the chosen node), or closed when it was open. Another overlay
    // or screen that comes up over the node list closes it.
    void toggle_service_picker(bool venue);
    void toggle_region_picker();
    void close_region_picker();

    // setup
    // The key guide's address was refused before it reached the browser: no address to copy,
    // only why.
    void show_key_guide_refused(const QString& error);

    // The settings window
    // Its controller, which alone opens, turns and closes it; set once, by the window that holds
    // them all.
    void set_settings_controller(SettingsController* controller);

    // The venue's controller, which takes the venue's service choice; set once, by the window.
    void set_venue_controller(VenueController* controller);

    // What the program asks of the service and key screens, as the controller left them.
    KeySaveState key_save_state() const;
    WorkspaceSaveState workspace_save_state() const;
    ServiceNode service_node() const;
    AccessMode access_mode() const;

signals:
    void awaiting_workspace_changed();
    // The dialog's key for `service`, trimmed: the handler stores it and writes the save's
    // outcome (key_save_state) before it returns.
    void key_save_requested(vokari::ui::ServiceProvider service, const QString& key);
    // The Qwen workspace id as typed: the handler normalises it and writes workspace_save_state
    // (0 saved, 1 invalid, 2 the settings could not be saved).
    void workspace_save_requested(const QString& text);
    // The web guide to the keys of `service`: its own part for Doubao and Qwen, the guide's top
    // for the others.
    void key_guide_requested(vokari::ui::ServiceProvider service);
    void workspace_entry_taken();
    // The service's mode (true the managed service, false the user's own keys), the meeting's
    // service and the managed service's node (0 automatic, 1 Shanghai,
    // 2 Singapore): the program stores them, or puts the window back where it refuses.
    void service_mode_requested(vokari::ui::AccessMode access);
    void service_provider_requested(vokari::ui::ServiceProvider provider);
    void service_node_requested(vokari::ui::ServiceNode node);
    void key_message_changed();

private:
    bool ready();
    // Nothing runs: no meeting, no live venue.
    bool at_rest() const;
    // The node rows follow the account and the interface language; a workspace outcome, the Save.
    void follow_states();
    void set_awaiting(bool awaiting);
    bool qwen() const;
    void fail(const QString& message);
    // The key row of the meeting's service, for a key that is there or not.
    void show_key_presence(bool present);
    void take_workspace_outcome();
    void store_key();
    void take_entry_outcome();
    void show_node_rows();
    // The service rows' flags, from the selectable services and the stored keys.
    void show_service_flags();

    // The window hands its QML the object the service page binds to.
    friend class WindowStates;

    QPointer<const AccountState> account_;
    QPointer<const SessionState> session_;
    ServicePageState* const service_page_;
    QPointer<const ShellState> shell_;
    QPointer<const VenueScreenState> venue_screen_;
    QPointer<const SettingsState> settings_;
    QPointer<SettingsController> settings_window_;
    QPointer<DevicesController> devices_controller_;
    QPointer<AccountController> account_controller_;
    QPointer<VenueController> venue_controller_;
    LabelListModel* node_rows_;
    QList<window_logic::NodeLatencyShown> node_latencies_;
    void show_node_latency_text();
    ServiceRowModel* service_rows_;
    bool awaiting_workspace_ = false;
    bool handing_over_ = false;
    // The service page's entry was handed over and its outcome has not come yet.
    bool entry_pending_ = false;
    // The last key save's outcome and the key dialog's line about it: the dialog closes on a key
    // saved to the key file, else shows the line.
    KeySaveState key_save_state_ = KeySaveState::KeyNotSaved;
    QString key_message_;

#include "vokari/ui/service_keys_controller_derived.inc"
};

}  // namespace vokari::ui
