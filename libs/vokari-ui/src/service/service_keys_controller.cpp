/*
 * Carries the choice of translation service, node, key and workspace between the screens and the
 * program. Screen calls write the page state this controller owns and emit request signals; the
 * program answers through the show_ methods. A key save has to be answered while its signal is
 * being emitted, but a workspace save may be answered later: the change of the page's workspace
 * state then wakes the waiting Save or entry. The other state groups are borrowed and may be
 * absent, so most methods test ready() first.
 */
#include "vokari/ui/service_keys_controller.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/key_check.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/window_logic.hpp"
#include "vokari/ui/window_math.hpp"
#include "label_list_model.hpp"
#include "window_core.hpp"
#include "service_row_model.hpp"

#include <cmath>

namespace vokari::ui {

namespace {
// A script's numbers may be anything: only a whole number from 0 to `last` is a row.
bool whole_number_in(double value, int last) {
    // With `last` 2, the values 0, 1 and 2 pass, while 1.5, -1, 3 and NaN fail. Callers cast to
    // int only after this test, because casting a double that is out of int's range is undefined.
    return std::isfinite(value) && std::floor(value) == value && value >= 0 && value <= last;
}
// One of the four services: a script's number may name none.
bool known_service(ServiceProvider service) {
    // The test is a plain range, so it relies on Doubao having the lowest number and Qwen the
    // highest with no gaps between. A service numbered outside that range is refused here even if
    // the rest of the window knows it.
    const int value = static_cast<int>(service);
    return value >= static_cast<int>(ServiceProvider::Doubao) && value <= static_cast<int>(ServiceProvider::Qwen);
}

}  // namespace

// Without the state groups ready() stays false and most calls do nothing. follow_states() is left
// out because it connects to groups that are not there; only the lists that can do without them
// are filled.
ServiceKeysController::ServiceKeysController(QObject* parent)
    : QObject(parent),
      service_page_(new ServicePageState(this)),
      node_rows_(new LabelListModel(this)),
      service_rows_(new ServiceRowModel(this)) {
    show_node_rows();
    service_rows_->show(window_logic::service_row_order());
}

// The groups are kept by address, not copied, so they have to outlive their use here. The page
// state, by contrast, is created as a child of this object.
ServiceKeysController::ServiceKeysController(const AccountState& account, const SessionState& session,
                                             const ShellState& shell, const VenueScreenState& venue,
                                             const SettingsState& settings, QObject* parent)
    : QObject(parent),
      account_(&account),
      session_(&session),
      service_page_(new ServicePageState(this)),
      shell_(&shell),
      venue_screen_(&venue),
      settings_(&settings),
      node_rows_(new LabelListModel(this)),
      service_rows_(new ServiceRowModel(this)) {
    service_rows_->show(window_logic::service_row_order());
    follow_states();
}

DevicesController* ServiceKeysController::devices_controller() const { return devices_controller_.data(); }
void ServiceKeysController::set_devices_controller(DevicesController* controller) { devices_controller_ = controller; }
AccountController* ServiceKeysController::account_controller() const { return account_controller_.data(); }
void ServiceKeysController::set_account_controller(AccountController* controller) { account_controller_ = controller; }

// Each view is filled once by a direct call as well as connected, since a signal tells only of
// later changes. The node names and the latency text both depend on the language, so both follow
// it.
void ServiceKeysController::follow_states() {
    show_node_rows();
    connect(shell_, &ShellState::english_ui_changed, this, &ServiceKeysController::show_node_rows);
    connect(shell_, &ShellState::english_ui_changed, this, &ServiceKeysController::show_node_latency_text);
    show_node_latency_text();
    connect(account_, &AccountState::auto_node_label_changed, this, &ServiceKeysController::show_node_rows);
    show_service_flags();
    connect(account_, &AccountState::service_selectable_rows_changed, this, &ServiceKeysController::show_service_flags);
    connect(service_page_, &ServicePageState::provider_flags_changed, this, &ServiceKeysController::show_service_flags);
    // A workspace outcome that comes later than the hand-over continues the Save, or the entry.
    connect(service_page_, &ServicePageState::workspace_save_state_changed, this, [this] {
        // While a request signal is being emitted its sender takes the outcome itself once the
        // signal returns. Acting here too would store the key and close the dialog in the middle
        // of the program's own answer.
        if (handing_over_) return;
        take_entry_outcome();
        take_workspace_outcome();
    });
}

void ServiceKeysController::show_node_rows() {
    // Both groups are tested because the constructor without groups fills these rows too; it then
    // gets an empty automatic label and the Chinese names.
    node_rows_->show(window_logic::service_node_rows(account_ ? account_->auto_node_label() : QString(),
                                                     shell_ && shell_->english_ui()));
}

void ServiceKeysController::show_service_flags() {
    // This reads the account without a test, so it may run only when the groups were given, as
    // follow_states() ensures.
    service_rows_->mark(account_->service_selectable_rows(), service_page_->provider_flags());
}

void ServiceKeysController::set_awaiting(bool awaiting) {
    if (awaiting == awaiting_workspace_) return;
    awaiting_workspace_ = awaiting;
    emit awaiting_workspace_changed();
}

const QString& ServiceKeysController::incomplete_key_message() {
    // The text is built at the first call and lives until the program ends, so the returned
    // reference stays valid. The three messages below work alike.
    static const QString text = QStringLiteral("密钥看起来不完整，请检查是否整段粘贴");
    return text;
}

const QString& ServiceKeysController::invalid_workspace_message() {
    static const QString text = QStringLiteral("请输入北京业务空间 ID 或完整 API URL");
    return text;
}

const QString& ServiceKeysController::workspace_failed_message() {
    static const QString text = QStringLiteral("业务空间保存失败，请重新保存");
    return text;
}

const QString& ServiceKeysController::key_failed_message() {
    static const QString text = QStringLiteral("密钥保存失败，请检查配置");
    return text;
}

// The page state is not tested because both constructors create it.
bool ServiceKeysController::ready() { return account_ && session_ && shell_ && venue_screen_ && settings_; }

// Reads the account untested: call it only after ready() has passed.
bool ServiceKeysController::qwen() const { return account_->key_dialog_provider() == ServiceProvider::Qwen; }

void ServiceKeysController::fail(const QString& message) { service_page_->set_api_key_dialog_message(message); }

void ServiceKeysController::open_key_dialog() {
    if (!ready()) return;
    // The field starts from the id last taken by the program, so a draft left from an earlier
    // opening is not shown again.
    service_page_->set_key_dialog_workspace_text(service_page_->workspace_id_text());
    if (account_controller_) account_controller_->key_dialog_opened();
}

void ServiceKeysController::open_key_dialog_for(bool venue) {
    if (!ready()) return;
    // The side is set before opening, so the account controller already finds it when it is told
    // of the dialog.
    service_page_->set_key_dialog_venue(venue);
    open_key_dialog();
}

void ServiceKeysController::key_dialog_off_venue() {
    if (ready()) service_page_->set_key_dialog_venue(false);
}

// Empties the key fields and puts the workspace field back, but leaves a waiting Save waiting;
// forget_typed_key() is the one that ends the wait.
void ServiceKeysController::reset_key_entry() {
    if (!ready()) return;
    service_page_->set_api_key_extra_input(QString());
    service_page_->set_api_key_input(QString());
    service_page_->set_key_dialog_workspace_text(service_page_->workspace_id_text());
}

void ServiceKeysController::drop_typed_key() {
    if (ready()) service_page_->set_api_key_input(QString());
}

void ServiceKeysController::show_personal_key_ready(bool ready_now) {
    if (ready()) service_page_->set_personal_key_ready(ready_now);
}

void ServiceKeysController::serve_service_picker(bool venue) {
    if (ready()) service_page_->set_service_picker_for_venue(venue);
}

void ServiceKeysController::highlight_shown_service() {
    if (!ready()) return;
    // The answer depends on whom the picker serves, so serve_service_picker() has to come before
    // this call when the side changes.
    const ServiceProvider shown =
        service_page_->service_picker_for_venue() ? venue_screen_->venue_service_provider() : service_page_->service_provider();
    service_page_->set_service_picker_highlight(static_cast<int>(shown));
}

void ServiceKeysController::highlight_chosen_node() {
    if (ready()) service_page_->set_node_picker_highlight(static_cast<int>(service_page_->service_node_index()));
}

void ServiceKeysController::toggle_service_picker(bool venue) {
    if (!ready()) return;
    // The side is set before the picker opens, so anything that reacts to the opening reads the
    // right one. The open flag is flipped whichever side asks: a call for the venue closes a
    // picker that is open for the meeting.
    serve_service_picker(venue);
    service_page_->set_service_picker_open(!service_page_->service_picker_open());
}

void ServiceKeysController::close_region_picker() {
    if (ready()) service_page_->set_region_picker_open(false);
}

void ServiceKeysController::toggle_region_picker() {
    if (!ready()) return;
    // The highlight returns to the node in use at each toggle, so rows stepped over earlier leave
    // no trace when the picker opens again.
    highlight_chosen_node();
    service_page_->set_region_picker_open(!service_page_->region_picker_open());
}

void ServiceKeysController::begin_key_dialog() {
    if (!ready()) return;
    // Ending the wait means that a workspace outcome still on its way can no longer store a key
    // for this new dialog.
    set_awaiting(false);
    service_page_->set_api_key_dialog_message(QString());
}

void ServiceKeysController::edit_key(const QString& text) {
    if (!ready()) return;
    // The text is kept as typed, spaces included; submit_key() and store_key() trim it when they
    // use it. The old complaint goes at the first edit, as it spoke of the former text.
    service_page_->set_api_key_input(text);
    service_page_->set_api_key_dialog_message(QString());
}

void ServiceKeysController::edit_workspace(const QString& text) {
    if (!ready()) return;
    service_page_->set_key_dialog_workspace_text(text);
    service_page_->set_api_key_dialog_message(QString());
}

// Checks the typed key, then either stores it at once or, for Qwen, has the workspace saved first
// and stores the key only after that succeeded. A second press during the wait is ignored.
void ServiceKeysController::submit_key() {
    if (!ready() || !account_->signed_in() || awaiting_workspace_) return;
    const QString typed = service_page_->api_key_input();
    const QString key = typed.trimmed();
    // An empty field is ignored without a message. A field of spaces is not empty as typed, so it
    // goes on to the length check with a count of 0.
    if (typed.isEmpty() && !qwen()) return;
    // A Qwen Save with no key only saves the workspace; any key given must be whole.
    if ((!key.isEmpty() || !qwen()) && grapheme_count(key) < minimum_key_length) return fail(incomplete_key_message());
    if (!qwen()) return store_key();
    // A stale outcome must not pass for this Save.
    service_page_->set_workspace_save_state(WorkspaceSaveState::SavePending);
    // The wait is set before the signal, because take_workspace_outcome() drops any outcome that
    // nobody waits for.
    set_awaiting(true);
    handing_over_ = true;
    // The receiver may answer at once. Its answer then rests in the page state until the flag
    // below falls and the two calls after it pick it up; if the state is still pending, both
    // return and the handler from follow_states() continues later.
    emit workspace_save_requested(service_page_->key_dialog_workspace_text().trimmed());
    handing_over_ = false;
    take_entry_outcome();
    take_workspace_outcome();
}

void ServiceKeysController::take_workspace_outcome() {
    // Called after each hand-over and at each later change of the state, so it has to do nothing
    // unless a Save waits and the save has ended.
    if (!awaiting_workspace_ || !ready() || service_page_->workspace_save_state() == WorkspaceSaveState::SavePending) return;
    // The wait ends before the outcome is used, so one outcome cannot store the key twice. After a
    // failure the typed key stays in its field and Save can be pressed again.
    set_awaiting(false);
    switch (service_page_->workspace_save_state()) {
        case WorkspaceSaveState::Invalid:
            return fail(invalid_workspace_message());
        case WorkspaceSaveState::Saved:
            // The field back to the id the application took from it.
            service_page_->set_key_dialog_workspace_text(service_page_->workspace_id_text());
            return store_key();
        // Only Saved lets the key be stored; a failed write and any other state that is neither
        // pending nor invalid end here.
        default:
            return fail(workspace_failed_message());
    }
}

void ServiceKeysController::store_key() {
    // The key is read afresh from the field, not passed in, since a Qwen Save may reach this long
    // after the press. If it is empty by now, only the workspace was saved and the dialog simply
    // closes.
    const QString key = service_page_->api_key_input().trimmed();
    if (!key.isEmpty()) {
        // The key may have been edited while the workspace was saved.
        if (grapheme_count(key) < minimum_key_length) return fail(incomplete_key_message());
        // Reset before the signal, so the answer to an earlier save cannot pass for this one, and
        // a request nobody answers counts as not saved.
        key_save_state_ = KeySaveState::KeyNotSaved;
        // The outcome is read on the next line, so the receiver has to answer during the signal;
        // an answer through a queued connection would come too late.
        emit key_save_requested(account_->key_dialog_provider(), key);
        // Only a key written to the file closes the dialog. With KeyForThisRunOnly it stays open
        // and shows the program's message, or the general one if there is none. The account is
        // tested again because the receivers have run since ready() passed.
        if (!account_ || key_save_state_ != KeySaveState::KeySavedToFile) {
            if (account_) fail(key_message_.isEmpty() ? key_failed_message() : key_message_);
            return;
        }
    }
    close_key_dialog();
}

void ServiceKeysController::close_key_dialog() {
    if (!ready()) return;
    // The account controller hears of the closing while the typed key is still in the page state;
    // the key is dropped right after.
    if (account_controller_) account_controller_->key_dialog_closed();
    forget_typed_key();
}

// Ends the wait as well as emptying both key fields, so a workspace outcome that comes after
// closing finds no Save to continue.
void ServiceKeysController::forget_typed_key() {
    if (!ready()) return;
    set_awaiting(false);
    service_page_->set_api_key_input(QString());
    service_page_->set_api_key_extra_input(QString());
}

void ServiceKeysController::open_key_guide(ServiceProvider service) {
    if (!ready()) return;
    // The old error goes before the request: a failure reported during the signal would otherwise
    // be wiped out again.
    service_page_->set_key_guide_error_text(QString());
    emit key_guide_requested(service);
}

void ServiceKeysController::forget_guide_failure() {
    if (!ready()) return;
    service_page_->set_key_guide_error_text(QString());
    service_page_->set_key_guide_address(QString());
}

void ServiceKeysController::edit_workspace_entry(const QString& text) {
    if (!ready()) return;
    service_page_->set_workspace_entry_text(text);
    // Each edit asks for a save, and the entry counts as pending before the signal so that an
    // immediate answer is taken below.
    entry_pending_ = true;
    handing_over_ = true;
    emit workspace_save_requested(text.trimmed());
    handing_over_ = false;
    take_entry_outcome();
    // A Save in the key dialog may be waiting for the same workspace state. The handler in
    // follow_states() stood back during the signal, so that Save has to be served here as well.
    take_workspace_outcome();
}

void ServiceKeysController::follow_workspace_entry() {
    if (!ready()) return;
    // The entry is followed again only if it still has text and its save is still running. Without
    // text, or with the save already ended, a leftover outcome would otherwise be taken for this
    // entry.
    entry_pending_ = !service_page_->workspace_entry_text().isEmpty() &&
                     service_page_->workspace_save_state() == WorkspaceSaveState::SavePending;
}

void ServiceKeysController::take_entry_outcome() {
    if (!entry_pending_ || !ready() || service_page_->workspace_save_state() == WorkspaceSaveState::SavePending) return;
    // Any outcome ends the pending state, but only Saved empties the field. After Invalid, for
    // example, the text stays to be corrected, and the next edit makes it pending again.
    entry_pending_ = false;
    // A saved entry shows as the id the application took from it.
    if (service_page_->workspace_save_state() != WorkspaceSaveState::Saved) return;
    service_page_->set_workspace_entry_text(QString());
    emit workspace_entry_taken();
}

void ServiceKeysController::step_node_highlight(bool down) {
    if (ready())
        service_page_->set_node_picker_highlight(window_logic::node_highlight_step(service_page_->node_picker_highlight(), down));
}

void ServiceKeysController::dismiss_node_picker() { close_region_picker(); }

void ServiceKeysController::close_service_picker() {
    if (ready()) service_page_->set_service_picker_open(false);
}

void ServiceKeysController::open_service_settings() {
    if (!ready()) return;
    // The picker is closed even when there is no settings window to open.
    close_service_picker();
    if (settings_window_) settings_window_->open_at(SettingsPage::ServicePage);
}

// Passes the request on unchecked, unlike choose_service_mode(), which demands a signed-in account
// and no running session.
void ServiceKeysController::request_service_mode(AccessMode access) { emit service_mode_requested(access); }

// Reads both groups untested, so callers check ready() first.
bool ServiceKeysController::at_rest() const { return !session_->session_active() && !venue_screen_->venue_live(); }

void ServiceKeysController::choose_service_mode(AccessMode access) {
    if (!ready() || !account_->signed_in() || !at_rest()) return;
    close_service_picker();
    // The page state keeps the old access mode until the program answers with
    // show_service_mode_outcome(), so a refused request needs no undoing.
    emit service_mode_requested(access);
}

void ServiceKeysController::configure_api_key() {
    // Goes on only when a key is really missing, no Google sign-in is under way and nothing runs.
    if (!ready() || !account_->api_key_missing() || account_->google_sign_in_pending() || !at_rest()) return;
    if (settings_window_) settings_window_->turn_to(SettingsPage::ServicePage);
    if (account_controller_)
        account_controller_->ask_for_key_or_sign_in(session_->session_mode() == SessionMode::Venue);
    if (settings_window_) settings_window_->open_at(SettingsPage::ServicePage);
}

void ServiceKeysController::select_translation_service(ServiceProvider service) {
    if (!ready() || !known_service(service)) return;
    // The selectable rows are numbered as the services are.
    const int row = static_cast<int>(service);
    const QVariantList rows = account_->service_selectable_rows();
    // A row past the end of the list counts as not selectable: row 3 in a list of three is dropped
    // before it is read.
    if (row >= rows.size() || !rows[row].toBool()) return;
    if (!at_rest() || !account_->signed_in()) return;
    if (service_page_->service_picker_for_venue()) {
        // The venue's choice is left wholly to its controller, and the meeting's service in the
        // page state stays untouched. The result is not used, so the picker closes either way.
        if (venue_controller_) (void)venue_controller_->choose_setting(VenueField::VenueServiceField, row);
    } else {
        // The choice shows before the program has agreed to it; show_service_provider_refused()
        // puts the standing service back.
        service_page_->set_service_provider(service);
        emit service_provider_requested(service);
    }
    close_service_picker();
}

void ServiceKeysController::move_service_highlight(bool forward) {
    if (!ready()) return;
    service_page_->set_service_picker_highlight(
        next_service_highlight(service_page_->service_picker_highlight(), forward, account_->service_selectable_rows()));
}

void ServiceKeysController::choose_service_node(double index) {
    // The index comes from a script as a double: 2 is the last of three rows, and anything else is
    // dropped before the cast. Nodes can be chosen only for the managed service and at rest.
    if (!ready() || !whole_number_in(index, 2) || !at_rest() || service_page_->access_mode() != AccessMode::Managed) return;
    // The picker's rows are the nodes in their order.
    const auto node = static_cast<ServiceNode>(static_cast<int>(index));
    // Written ahead of the program's answer; show_service_node_save_failed() restores the node
    // from before.
    service_page_->set_service_node_index(node);
    // The node picker closes with the choice.
    close_region_picker();
    emit service_node_requested(node);
}

// The service choice and the keys as the program read, saved or refused them.

void ServiceKeysController::show_service_choice(const ServiceChoiceShown& choice) {
    if (!ready()) return;
    // These writes go straight to the page state and emit no request, so what the program read
    // does not come back to it as a new choice.
    service_page_->set_service_provider(choice.service);
    service_page_->set_access_mode(choice.access);
    service_page_->set_service_node_index(choice.node);
    service_page_->set_workspace_id_text(choice.workspace_id);
    show_key_presence(choice.key_present);
}

void ServiceKeysController::show_stored_keys(const StoredKeysShown& keys) {
    if (!ready()) return;
    service_page_->set_workspace_id_text(keys.workspace_id);
    // The changed flags reach the service rows through the connection made in follow_states(),
    // with no call from here.
    service_page_->set_provider_flags(detail::list_to_variant(keys.provider_keys).toList());
    service_page_->set_personal_key_ready(keys.chosen_provider_key);
    service_page_->set_key_status(keys.chosen_provider_key ? KeyStatus::KeyPresent : KeyStatus::KeyMissing);
}

void ServiceKeysController::show_service_mode_outcome(AccessMode access) {
    if (ready()) service_page_->set_access_mode(access);
}

void ServiceKeysController::show_key_presence(bool present) {
    if (!ready()) return;
    // This knows only whether a key is there; whether it was written to the device or is held for
    // this run is told by show_key_saved().
    service_page_->set_key_status(present ? KeyStatus::KeyPresent : KeyStatus::KeyMissing);
    service_page_->set_personal_key_ready(present);
}

void ServiceKeysController::show_service_provider_refused(ServiceProvider standing) {
    if (ready()) service_page_->set_service_provider(standing);
}

void ServiceKeysController::show_service_provider_chosen(bool key_present) { show_key_presence(key_present); }

void ServiceKeysController::show_service_node_save_failed(ServiceNode before) {
    if (ready()) service_page_->set_service_node_index(before);
}

void ServiceKeysController::show_workspace_refused() {
    // No ready() test is needed, as the page state exists with either constructor. The change of
    // state is what wakes a waiting Save or entry; the same holds for the two methods below.
    service_page_->set_workspace_save_state(WorkspaceSaveState::Invalid);
}

void ServiceKeysController::show_workspace_saving() {
    service_page_->set_workspace_save_state(WorkspaceSaveState::SavePending);
}

void ServiceKeysController::show_workspace_save_failed() {
    service_page_->set_workspace_save_state(WorkspaceSaveState::WriteFailed);
}

void ServiceKeysController::show_workspace_saved(const QString& id, bool newest) {
    // The id first: the state ends the screens' wait, and they read the id then.
    if (ready()) service_page_->set_workspace_id_text(id);
    // The answer to an older save updates the id but leaves the state alone, so a wait for the
    // newest save goes on.
    if (newest) service_page_->set_workspace_save_state(WorkspaceSaveState::Saved);
}

void ServiceKeysController::show_key_save_refused() {
    // Only recorded here: store_key() reads it once its signal returns and then shows the message.
    key_save_state_ = KeySaveState::KeySaveFailed;
}

void ServiceKeysController::show_key_saved(const KeySavedShown& saved) {
    if (ready()) {
        const auto& keys = saved.keys_present;
        // The order is the services' numbering, because the rows look up their flag by service
        // number.
        service_page_->set_provider_flags(QVariantList{keys[0], keys[1], keys[2], keys[3]});
        // Only the meeting's service has its key row and its start readiness here.
        if (saved.meeting_service) {
            service_page_->set_personal_key_ready(saved.key_present);
            // For example, a key that is present but not written gives KeyForThisRun; without a
            // key the written flag does not matter.
            service_page_->set_key_status(!saved.key_present ? KeyStatus::KeyMissing
                                          : saved.written    ? KeyStatus::KeySavedOnDevice
                                                             : KeyStatus::KeyForThisRun);
        }
    }
    // Recorded even without the groups, and for any service, because store_key() judges its save
    // by this value.
    key_save_state_ = saved.written ? KeySaveState::KeySavedToFile : KeySaveState::KeyForThisRunOnly;
}

void ServiceKeysController::show_key_message(const QString& text) {
    if (key_message_ == text) return;
    // store_key() shows this text when a save fails, so it has to be set before the receiver of
    // key_save_requested returns.
    key_message_ = text;
    emit key_message_changed();
}

#ifdef VOKARI_TEST_SEAMS
void ServiceKeysController::answer_key_save_for_test(KeySaveState outcome, const QString& message) {
    // Stands for the program's answer: call it while key_save_requested is being emitted, since
    // store_key() resets the state just before.
    key_save_state_ = outcome;
    show_key_message(message);
}
#endif

void ServiceKeysController::show_key_guide_failed(const QString& error, const QString& address) {
    // The address goes first, so a screen that reacts to the error text already finds it.
    service_page_->set_key_guide_address(address);
    service_page_->set_key_guide_error_text(error);
}

void ServiceKeysController::show_route_region(FoundRegion region) {
    service_page_->set_region_choice(region);
}

void ServiceKeysController::route_measurement_started() {
    service_page_->set_region_measured(false);
}

void ServiceKeysController::show_route_measured(bool failed) {
    service_page_->set_region_measured(failed);
}

void ServiceKeysController::show_node_latencies(const QList<window_logic::NodeLatencyShown>& measured) {
    if (measured == node_latencies_) return;
    // The measurements are kept, not just their text, because a change of language has to build
    // the text anew from them.
    node_latencies_ = measured;
    show_node_latency_text();
}

void ServiceKeysController::show_node_latency_text() {
    // The shell may be absent here, and the text is then built as for the Chinese interface.
    service_page_->set_node_latency_text(window_logic::node_latency_text(node_latencies_, shell_ && shell_->english_ui()));
}

// setup

void ServiceKeysController::show_key_guide_refused(const QString& error) {
    if (!ready()) return;
    // The address of an earlier failure is cleared, so it cannot stand beside an error it does not
    // belong to.
    service_page_->set_key_guide_address(QString());
    service_page_->set_key_guide_error_text(error);
}

// The settings window

void ServiceKeysController::set_settings_controller(SettingsController* controller) { settings_window_ = controller; }

void ServiceKeysController::set_venue_controller(VenueController* controller) { venue_controller_ = controller; }

KeySaveState ServiceKeysController::key_save_state() const { return key_save_state_; }
WorkspaceSaveState ServiceKeysController::workspace_save_state() const {
    return service_page_->workspace_save_state();
}
ServiceNode ServiceKeysController::service_node() const { return service_page_->service_node_index(); }
AccessMode ServiceKeysController::access_mode() const { return service_page_->access_mode(); }

}  // namespace vokari::ui
