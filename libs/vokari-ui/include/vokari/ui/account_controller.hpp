#pragma once
// The account and sign-in screens' actions: the landing's and the sign-in panel's fields and
// requests, the sign-in dialog's opening and cancelling, and the account page's own pages. The
// screens call it and write no account state themselves; each request signal fires after the
// states it depends on are written.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/window_types.hpp"

#include "vokari/ui/deferred_reactions.hpp"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <string>
#include <string_view>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class AccountPageState;
class AccountState;
class NavigationController;
class ServiceKeysController;
class SettingsController;
class SettingsState;
class ShellState;
class VenueScreenState;

// The signed-in account as the program read it from its profile: who it is, the sign-in methods
// bound to it, the wallet's texts, whether an own key and enough funds for a reserve are there, and
// what stands in the way of a start.
struct SignedInShown {
    QString name;
    QString detail;
    bool google_bound = false;
    bool phone_bound = false;
    QString account_id;
    QString available_balance_text;
    QString balance_text;
    QString balance_breakdown_text;
    bool personal_key_ready = false;
    bool balance_insufficient = false;
    StartBlocker start_blocker = StartBlocker::StartAllowed;
};

class AccountController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    // It writes the window's account, account page and interface language states; the service's
    // mode, its keys and the key dialog's entry are the service and key screens' controller's, which
    // it tells what the account's flows do to them. The application hears its requests through its
    // signals (MainWindow::account_controller).

public:
    // It makes the account's and the account page's state objects, which it alone writes. Without
    // the groups it reads: nothing is written; the requests are only signalled.
    explicit AccountController(QObject* parent = nullptr);
    AccountController(const ShellState& shell, const SettingsState& settings, const VenueScreenState& venue,
                      QObject* parent = nullptr);
    // The account's and the account page's states, for the controllers that read them.
    const AccountState& account() const { return *account_; }
    const AccountPageState& account_page() const { return *account_page_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set these states as the program's news would have left them.
    AccountState& account_for_test() const { return *account_; }
    AccountPageState& account_page_for_test() const { return *account_page_; }
#endif
    // The service picker's key scope, registering itself once as it is made: the keyboard goes there
    // when the picker opens.
    Q_INVOKABLE void service_picker_keys_ready(QQuickItem* keys);

    // What the user typed into the phone sign-in's fields.
    Q_INVOKABLE void edit_country_code(const QString& text);
    Q_INVOKABLE void edit_phone_number(const QString& text);
    Q_INVOKABLE void edit_sms_code(const QString& text);

    // The landing's requests: Google's clears the phone sign-in's message, the code's and the
    // check's clear the account notice, so the reply is what shows.
    Q_INVOKABLE void sign_in_with_google();
    Q_INVOKABLE void send_sms_code();
    Q_INVOKABLE void verify_sms_code();
    // The sign-in dialog's buttons and the landing's cancel: the request alone, the screen's
    // messages left as they are.
    Q_INVOKABLE void request_google_sign_in();
    Q_INVOKABLE void request_sms_code();
    Q_INVOKABLE void request_sms_check();
    Q_INVOKABLE void request_sign_in_cancel();
    // The sign-in methods the service offers, asked for again.
    void load_sign_in_options();
    // A fresh account sync: the balance, the plan and the usage.
    Q_INVOKABLE void sync_account();
    // The restoring notice's ways on while the service does not confirm the stored sign-in: ask
    // it again now, or sign out on this computer and sign in anew.
    Q_INVOKABLE void retry_restore();
    Q_INVOKABLE void sign_out_while_restoring();
    // The landing's way on after a sign-out whose stored sign-in the data folder kept: its
    // removal tried again.
    Q_INVOKABLE void clear_left_sign_in();
    // The account's profile asked for again (the window entering the venue while signed in).
    void refresh_profile();
    // The landing's demo playing or paused.
    Q_INVOKABLE void set_demo_playing(bool playing);
    // The landing's language switch: the other interface language, kept in the settings.
    Q_INVOKABLE void toggle_language();

    // The sign-in dialog for any method, with the methods the service offers asked for.
    Q_INVOKABLE void open_sign_in();
    // The panel's Cancel: the link or the sign-in in progress is cancelled, and the dialog goes.
    Q_INVOKABLE void cancel_sign_in();

    // What the program does with the sign-in dialog: opened to link `method` to the account, opened
    // for a start that needs a sign-in (the methods asked for again, the form as it is), closed
    // when a sign-in or a link ends (the form back to every method).
    void open_link_dialog(SignInMethod method);
    void ask_for_sign_in();
    void close_sign_in_dialog();

    // The dialog's open state has this one writer: the window's Escape, its reactions and a start
    // without a sign-in open it here too, for `method` (the form's methods as they are).
    void open_sign_in_dialog(SignInMethod method);
    // A start or the missing-key notice that may not proceed yet: the sign-in dialog with its
    // options loaded when signed out, else the key dialog (for the venue's service where `venue`).
    void ask_for_key_or_sign_in(bool venue);

    // The account page's links to the service page, and to the usage page (synced when signed in).
    Q_INVOKABLE void show_service_page();
    Q_INVOKABLE void open_usage_view();

    // The account page's and the sign-in card's own buttons, handed on to the program as pressed:
    // linking Google or a phone (the link's card, its code, its confirmation), the sign-out, the
    // recharge and usage web pages, the page the browser could not open (the last one, or a link
    // shown for it), and the client update's download.
    Q_INVOKABLE void bind_google();
    Q_INVOKABLE void open_phone_bind();
    Q_INVOKABLE void send_bind_sms_code();
    Q_INVOKABLE void confirm_phone_bind();
    Q_INVOKABLE void sign_out();
    Q_INVOKABLE void open_recharge();
    Q_INVOKABLE void open_usage_page();
    Q_INVOKABLE void reopen_browser();
    Q_INVOKABLE void reopen_page_link(const QString& link);
    Q_INVOKABLE void download_update();

    // What the program tells the account screens: the notice under the account's controls (a
    // reply, a refusal, what is under way), and the phone sign-in's line.
    void show_notice(const QString& text);
    void clear_notice();
    // A notice that tells a lasting condition named `key`; clear_condition_notice(key) takes it
    // away while it is still what the notice shows, leaving any notice said since.
    void show_condition_notice(std::string_view key, const QString& text);
    void clear_condition_notice(std::string_view key);
    // The phone line at `step`, in the flow's own words.
    void show_phone_message(PhoneLoginStep step, const QString& text);
    // The phone line refused by the service: `text` is the whole line, its code before its
    // message ("CODE: message"), or the program's own sentence for a failure without one;
    // `words` is what the form shows, the message alone. `step` is PhoneTaken when the service
    // said the number to link belongs to another account.
    void show_phone_refusal(const QString& text, const QString& words, PhoneLoginStep step = PhoneLoginStep::Refused);
    void clear_phone_message();

    // From here on the controller follows the account's states with its reactions: a low balance
    // starts the key dialog empty on the current workspace, and the service picker that opens
    // highlights the service in use and takes the keyboard, one that closes hands it back. The
    // states' values now are the ones they start from. Once.
    void start_reacting();
    DeferredReactions& reactions() { return reactions_; }

    // The program's once-a-second timer (not for QML).
    // A second of the SMS code's resend wait went by: the wait shown counts down to zero.
    void sms_cooldown_second_passed();

    // The account as the program tells it; each step writes every state it changes.
    // The profile read (signed in) or none (signed out: a Google page that a sign-in still waits
    // on stays); the chosen model's price texts; the sign-in methods the service offers; a stored sign-in's restore
    // ended, or failed with `notice`.
    void show_signed_in(const vokari::ui::SignedInShown& account);
    void show_signed_out();
    void show_prices(const QString& summary, const QString& model);
    void show_sign_in_options(bool google, bool sms);
    void sign_in_restore_ended();
    void show_sign_in_restore_failed(const QString& notice);
    // Google's sign-in and its linking: started (the browser waited for, as `notice` says; a link
    // also shows the account page and the link's dialog) and ended (the page shown for copying
    // goes with a sign-in, the link leaves it to its caller); the page the browser did not open,
    // shown for copying (empty: opened). A cancelled sign-in takes its page away; cancelled links
    // end Google's wait and the phone's.
    void google_sign_in_started(const QString& notice);
    void google_sign_in_ended();
    void google_link_started(const QString& notice);
    void google_link_ended();
    void show_google_page(const QString& unopened);
    void sign_in_cancelled();
    void links_cancelled();
    // The phone's sign-in and its link: a step under way (busy, its line at `step`), its answer no
    // longer awaited, the code sent (the resend wait and the line), a step given up (its line
    // says why), the typed code spent (line and code emptied), and the link's form opened on the
    // account page.
    void phone_login_started(vokari::ui::PhoneLoginStep step, const QString& text);
    void phone_login_ended();
    void show_code_sent(int resend_wait_seconds, const QString& text);
    void show_phone_login_failed(const QString& text);
    void phone_code_spent();
    void phone_link_opened();
    // The sign-out: under way (every flow's wait, the dialog and the pages shown for copying go),
    // or refused while the account is still signed in (the account page says why).
    void signing_out();
    void show_sign_out_failed(const QString& notice);
    // Signed out, with the stored copy of the sign-in still on disk (`left`) or gone: the
    // landing's notice says it, with its way on while the copy stays.
    void show_sign_in_left(bool left, const QString& notice);
    // The account sync: started (its progress line shown; an empty one leaves the line as it
    // is), ended; a profile check that failed (`own_key`: the own key's mark stays, as the key is
    // still there; the start button asks for a retry until the next profile).
    void account_sync_started(const QString& progress);
    void account_sync_ended();
    void show_profile_check_failed(const QString& notice, bool own_key);
    // Whether the start button asks for that retry, and the ask kept when the profile already
    // shown is written again (a language or key change): only a new profile ends it.
    bool profile_check_failed();
    void keep_profile_check_failed();
    // The recharge link: asked for, answered, no longer shown (its page opened, or the link
    // gone), and its page not opened (`afresh`: a new panel, brought into view).
    void recharge_link_requested();
    void recharge_link_answered();
    void withdraw_recharge_link();
    void show_recharge_page_unopened(const QString& url, const QString& notice, bool afresh);
    // The usage page the browser did not open, in a new panel (empty: opened); a page link handed
    // back and opened again, the usage page's or Google's (empty: opened).
    void show_usage_page_unopened(const QString& address);
    void show_reopened_page(bool usage_page, const QString& unopened);

    // start-up
    // What start-up found of the account: the services the picker offers (in provider order),
    // and a stored sign-in being restored, before which no sign-in card shows.
    void show_selectable_services(const QList<bool>& selectable);
    void sign_in_restore_started();

    // The settings window
    // Its controller, which alone opens, turns and closes it; set once, by the window that holds
    // them all.
    void set_settings_controller(SettingsController* controller);
    // The shell's language is the navigation's to change; the header's toggle hands it there.
    void set_navigation(NavigationController* navigation);
    // The service and key screens' controller, which alone writes the meeting's service, the
    // service and node pickers, the service's mode, its keys and the key dialog's entry, and whose
    // states these flows read; set once, by the window.
    void set_service_keys(ServiceKeysController* service_keys);

    // start-up
    // The stored account and key states are on the window: the screens that waited for them show.
    void show_start_up_states_loaded();

    // The settings window came up: the pickers and a key dialog not open there leave the venue.
    void settings_window_opened();
    // The service needs the user's own key: the key dialog comes up as for a spent balance.
    void own_key_required();
    // The key dialog was put away, or the sign-in took its place: it forgets the key typed in it.
    void key_dialog_dismissed();

    // What the service and key screens' controller did or heard; the account's states follow.
    // The key dialog came up (its entry already on the stored workspace), and closed.
    void key_dialog_opened();
    void key_dialog_closed();

    // What the program asks of the account and its service, as the controllers left them.
    bool is_signed_in() const;
    AccessMode access_mode() const;
    ServiceProvider service_provider() const;
    QString shown_notice() const;
    bool google_bind_pending() const;
    bool google_sign_in_pending() const;
    QString typed_country_code() const;
    QString typed_phone_number() const;
    QString typed_sms_code() const;
    bool phone_login_busy() const;
    bool restoring_sign_in() const;
    bool sms_sign_in_available() const;
    int sms_cooldown_seconds() const;
    bool recharge_link_pending() const;
    bool sign_in_dialog_open() const;

signals:
    // Each request's handler in the application reads the account group as the controller left it.
    void sign_in_options_requested();
    void google_sign_in_requested();
    void sms_code_requested();
    void sms_check_requested();
    void sign_in_cancel_requested();
    void google_bind_cancel_requested();
    void account_sync_requested();
    void profile_refresh_requested();
    void restore_retry_requested();
    void restore_sign_out_requested();
    void left_sign_in_clear_requested();
    // The keyboard back to the window's own keys.
    void window_keys_wanted();
    void ui_language_requested(bool english);
    void google_bind_requested();
    void phone_bind_requested();
    void bind_code_requested();
    void phone_bind_confirm_requested();
    void sign_out_requested();
    void recharge_requested();
    void usage_page_requested();
    void browser_reopen_requested();
    void page_link_reopen_requested(const QString& link);
    void update_download_requested();

private:
    void show_dialog(bool open);
    void show_phone_line(PhoneLoginStep step, const QString& text, const QString& words);
    bool ready();
    void show_account_page();

    // The window hands its QML the objects the account's screens bind to.
    friend class WindowStates;

    AccountState* account_;
    QPointer<const ShellState> shell_;
    QPointer<const SettingsState> settings_;
    QPointer<SettingsController> settings_window_;
    NavigationController* navigation_ = nullptr;
    QPointer<ServiceKeysController> service_keys_;
    QPointer<const VenueScreenState> venue_screen_;
    QPointer<QQuickItem> service_picker_keys_;
    AccountPageState* account_page_;
    DeferredReactions reactions_;
    bool reacting_ = false;
    // The condition the shown notice tells; empty for any other notice.
    std::string notice_condition_;
    // A recharge link request is outstanding: the recharge handler starts no second one.
    bool recharge_link_pending_ = false;

#include "vokari/ui/account_controller_derived.inc"
};

}  // namespace vokari::ui
