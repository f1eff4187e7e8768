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
#include <QString>
#include <string>
#include <string_view>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

class AccountState;
class SettingsState;
class ShellState;
class VenueScreenState;

// The provider keys start-up found: the Qwen workspace id the window shows, which providers have
// a key (in provider order: Doubao, Gemini, OpenAI, Qwen) and whether the chosen provider has one.
struct StoredKeysShown {
    QString workspace_id;
    QList<bool> provider_keys;
    bool chosen_provider_key = false;
};

class AccountController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    // It writes the window's account, settings and interface language states; the application
    // hears its requests through its signals (MainWindow::account_controller).

public:
    // Without the states: nothing is written; the requests are only signalled.
    explicit AccountController(QObject* parent = nullptr);
    AccountController(AccountState& account, ShellState& shell, SettingsState& settings, VenueScreenState& venue,
                      QObject* parent = nullptr);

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
    Q_INVOKABLE void load_sign_in_options();
    // A fresh account sync: the balance, the plan and the usage.
    Q_INVOKABLE void sync_account();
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

    // start-up
    // What start-up found of the account: the services the picker offers (in provider order),
    // the stored keys (the key line says whether the chosen provider's is there), and a stored
    // sign-in being restored, before which no sign-in card shows.
    void show_selectable_services(const QList<bool>& selectable);
    void show_stored_keys(const vokari::ui::StoredKeysShown& keys);
    void sign_in_restore_started();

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
    // The keyboard to the service picker's key scope, and back to the window's own keys.
    void service_picker_keys_wanted();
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

    QPointer<AccountState> account_;
    QPointer<ShellState> shell_;
    QPointer<SettingsState> settings_;
    QPointer<VenueScreenState> venue_screen_;
    DeferredReactions reactions_;
    bool reacting_ = false;
    // The condition the shown notice tells; empty for any other notice.
    std::string notice_condition_;

#include "vokari/ui/account_controller_derived.inc"
};

}  // namespace vokari::ui
