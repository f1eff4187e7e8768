#include "vokari/ui/account_controller.hpp"

#include "vokari/ui/account_page_state.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_state.hpp"
#include "window_core.hpp"


namespace vokari::ui {

AccountController::AccountController(QObject* parent)
    : QObject(parent), account_(new AccountState(this)), account_page_(new AccountPageState(this)) {}

AccountController::AccountController(const ShellState& shell, const SettingsState& settings,
                                     const VenueScreenState& venue, QObject* parent)
    : AccountController(parent) {
    shell_ = &shell;
    settings_ = &settings;
    venue_screen_ = &venue;
}

bool AccountController::ready() { return shell_ && settings_ && venue_screen_; }

void AccountController::edit_country_code(const QString& text) {
    if (ready()) account_->set_phone_country_code(text);
}

void AccountController::edit_phone_number(const QString& text) {
    if (ready()) account_->set_phone_number(text);
}

void AccountController::edit_sms_code(const QString& text) {
    if (ready()) account_->set_sms_code(text);
}

void AccountController::sign_in_with_google() {
    if (!ready()) return;
    clear_phone_message();
    emit google_sign_in_requested();
}

void AccountController::send_sms_code() {
    if (!ready()) return;
    clear_notice();
    emit sms_code_requested();
}

void AccountController::verify_sms_code() {
    if (!ready()) return;
    clear_notice();
    emit sms_check_requested();
}

void AccountController::request_google_sign_in() { emit google_sign_in_requested(); }

void AccountController::request_sms_code() { emit sms_code_requested(); }

void AccountController::request_sms_check() { emit sms_check_requested(); }

void AccountController::request_sign_in_cancel() { emit sign_in_cancel_requested(); }

void AccountController::load_sign_in_options() { emit sign_in_options_requested(); }

void AccountController::sync_account() { emit account_sync_requested(); }

void AccountController::retry_restore() {
    if (ready() && account_->restoring_sign_in()) emit restore_retry_requested();
}

void AccountController::sign_out_while_restoring() {
    if (ready() && account_->restoring_sign_in()) emit restore_sign_out_requested();
}

void AccountController::clear_left_sign_in() {
    if (ready() && account_->sign_in_left_on_disk()) emit left_sign_in_clear_requested();
}

void AccountController::set_demo_playing(bool playing) {
    if (ready()) account_->set_landing_demo_playing(playing);
}

void AccountController::toggle_language() {
    if (!ready() || !navigation_) return;
    navigation_->language_toggled();
    emit ui_language_requested(shell_->english_ui());
}

void AccountController::open_sign_in() {
    if (!ready()) return;
    open_sign_in_dialog(SignInMethod::AnyMethod);
    emit sign_in_options_requested();
}

void AccountController::open_link_dialog(SignInMethod method) {
    open_sign_in_dialog(method);
}

void AccountController::ask_for_sign_in() {
    if (!ready()) return;
    show_dialog(true);
    emit sign_in_options_requested();
}

void AccountController::close_sign_in_dialog() {
    if (!ready()) return;
    show_dialog(false);
    account_->set_login_method(SignInMethod::AnyMethod);
}

void AccountController::open_sign_in_dialog(SignInMethod method) {
    if (!ready()) return;
    account_->set_login_method(method);
    show_dialog(true);
}

void AccountController::ask_for_key_or_sign_in(bool venue) {
    if (!ready()) return;
    if (!account_->signed_in()) return open_sign_in();
    if (service_keys_) service_keys_->open_key_dialog_for(venue);
}

void AccountController::show_dialog(bool open) { account_->set_sign_in_dialog_open(open); }

void AccountController::cancel_sign_in() {
    if (!ready()) return;
    if (account_->login_method() != SignInMethod::AnyMethod)
        emit google_bind_cancel_requested();
    else
        emit sign_in_cancel_requested();
    close_sign_in_dialog();
}

void AccountController::show_service_page() {
    if (ready() && settings_window_) settings_window_->turn_to(SettingsPage::ServicePage);
}

void AccountController::open_usage_view() {
    if (!ready()) return;
    if (settings_window_) settings_window_->open_at(SettingsPage::ApiUsagePage);
    if (account_->signed_in()) emit account_sync_requested();
}

void AccountController::show_notice(const QString& text) {
    if (!ready()) return;
    notice_condition_.clear();
    account_->set_account_notice(text);
}

void AccountController::clear_notice() { show_notice(QString()); }

void AccountController::show_condition_notice(std::string_view key, const QString& text) {
    if (!ready()) return;
    account_->set_account_notice(text);
    notice_condition_ = key;
}

void AccountController::clear_condition_notice(std::string_view key) {
    if (!notice_condition_.empty() && notice_condition_ == key) clear_notice();
}

void AccountController::show_phone_message(PhoneLoginStep step, const QString& text) {
    show_phone_line(step, text, text);
}

void AccountController::show_phone_refusal(const QString& text, const QString& words, PhoneLoginStep step) {
    show_phone_line(step, text, words);
}

void AccountController::clear_phone_message() { show_phone_line(PhoneLoginStep::NoLine, QString(), QString()); }

void AccountController::show_phone_line(PhoneLoginStep step, const QString& text, const QString& words) {
    if (!ready()) return;
    // The words and the step first: the line's readers find them in place when it changes.
    account_->set_phone_login_words(words);
    account_->set_phone_login_step(text.isEmpty() ? PhoneLoginStep::NoLine : step);
    account_->set_phone_login_message(text);
}

void AccountController::bind_google() { emit google_bind_requested(); }

void AccountController::open_phone_bind() { emit phone_bind_requested(); }

void AccountController::send_bind_sms_code() { emit bind_code_requested(); }

void AccountController::confirm_phone_bind() { emit phone_bind_confirm_requested(); }

void AccountController::sign_out() { emit sign_out_requested(); }

void AccountController::open_recharge() { emit recharge_requested(); }

void AccountController::open_usage_page() { emit usage_page_requested(); }

void AccountController::reopen_browser() { emit browser_reopen_requested(); }

void AccountController::reopen_page_link(const QString& link) { emit page_link_reopen_requested(link); }

void AccountController::download_update() { emit update_download_requested(); }

void AccountController::refresh_profile() { emit profile_refresh_requested(); }

void AccountController::start_reacting() {
    if (reacting_ || !ready()) return;
    reacting_ = true;
    AccountState* account = account_;
    const SettingsState* settings = settings_;
    // The key dialog that comes up starts empty, on the stored workspace.
    reactions_.follow<AccountState, bool>(account, &AccountState::low_balance_changed, &AccountState::low_balance,
                                          [this](bool now) {
                                              if (now && service_keys_) service_keys_->reset_key_entry();
                                          });
    // The service picker is the service page's: without its controller there is none to follow.
    if (!service_keys_) return;
    reactions_.follow<ServicePageState, bool>(&service_keys_->service_page(), &ServicePageState::service_picker_open_changed,
                                              &ServicePageState::service_picker_open, [this, settings](bool now) {
                                                  if (now) {
                                                      if (service_keys_) service_keys_->highlight_shown_service();
                                                      if (service_picker_keys_) service_picker_keys_->forceActiveFocus();
                                                  } else if (!settings->settings_visible()) {
                                                      emit window_keys_wanted();
                                                  }
                                              });
}

// The account as the program tells it.

void AccountController::show_account_page() {
    if (settings_window_) settings_window_->open_at(SettingsPage::AccountPage);
}

void AccountController::show_signed_in(const SignedInShown& shown) {
    if (!ready()) return;
    account_->set_signed_in(true);
    // A new sign-in's store replaces what an earlier sign-out left.
    account_->set_sign_in_left_on_disk(false);
    account_->set_account_name(shown.name);
    account_->set_account_detail_text(shown.detail);
    account_->set_google_bound(shown.google_bound);
    account_->set_phone_bound(shown.phone_bound);
    // The recharge link shown for copying belongs to the account it was issued for.
    if (account_->account_id() != shown.account_id) withdraw_recharge_link();
    account_->set_account_id(shown.account_id);
    account_->set_available_balance_text(shown.available_balance_text);
    account_->set_balance_text(shown.balance_text);
    account_->set_balance_breakdown_text(shown.balance_breakdown_text);
    if (service_keys_) service_keys_->show_personal_key_ready(shown.personal_key_ready);
    account_page_->set_balance_insufficient(shown.balance_insufficient);
    account_->set_start_blocker(shown.start_blocker);
}

void AccountController::show_signed_out() {
    if (!ready()) return;
    account_->set_signed_in(false);
    account_->set_low_balance(false);
    account_page_->set_balance_insufficient(false);
    account_->set_start_blocker(StartBlocker::SignInToStart);
    account_->set_account_name(QStringLiteral("未登录"));
    account_->set_account_detail_text(QString());
    account_->set_google_bound(false);
    account_->set_phone_bound(false);
    account_->set_account_id(QString());
    account_->set_login_method(SignInMethod::AnyMethod);
    withdraw_recharge_link();
    account_page_->set_usage_page_link(QString());
    // The page of a Google sign-in that waits is the sign-in's, not the account's: rewriting the
    // signed-out view (a change of language does) leaves it to copy.
    if (!account_->google_sign_in_pending()) show_google_page(QString());
    account_->set_available_balance_text(QStringLiteral("余额待查询"));
    account_->set_balance_text(QStringLiteral("余额待查询"));
    account_->set_balance_breakdown_text(QString());
    account_->set_price_model_text(QString());
    if (service_keys_) service_keys_->show_personal_key_ready(false);
}

void AccountController::show_prices(const QString& summary, const QString& model) {
    if (!ready()) return;
    account_->set_price_summary_text(summary);
    account_->set_price_model_text(model);
}

void AccountController::show_sign_in_options(bool google, bool sms) {
    if (!ready()) return;
    account_->set_google_sign_in_available(google);
    account_->set_sms_sign_in_available(sms);
}

void AccountController::sign_in_restore_ended() {
    if (ready()) account_->set_restoring_sign_in(false);
}

void AccountController::show_sign_in_restore_failed(const QString& notice) {
    if (!ready()) return;
    account_->set_restoring_sign_in(false);
    show_notice(notice);
}

void AccountController::google_sign_in_started(const QString& notice) {
    if (!ready()) return;
    account_->set_google_sign_in_pending(true);
    show_notice(notice);
    show_google_page(QString());
}

void AccountController::google_sign_in_ended() {
    if (!ready()) return;
    account_->set_google_sign_in_pending(false);
    show_google_page(QString());
}

void AccountController::google_link_started(const QString& notice) {
    if (!ready()) return;
    account_->set_google_bind_pending(true);
    show_account_page();
    open_link_dialog(SignInMethod::LinkGoogle);
    show_notice(notice);
    show_google_page(QString());
}

void AccountController::google_link_ended() {
    if (ready()) account_->set_google_bind_pending(false);
}

void AccountController::show_google_page(const QString& unopened) {
    if (ready()) account_page_->set_google_page_link(unopened);
}

void AccountController::sign_in_cancelled() { show_google_page(QString()); }

void AccountController::links_cancelled() {
    if (!ready()) return;
    google_link_ended();
    phone_login_ended();
    show_google_page(QString());
}

void AccountController::phone_login_started(PhoneLoginStep step, const QString& text) {
    if (!ready()) return;
    account_->set_phone_login_busy(true);
    show_phone_message(step, text);
}

void AccountController::phone_login_ended() {
    if (ready()) account_->set_phone_login_busy(false);
}

void AccountController::show_code_sent(int resend_wait_seconds, const QString& text) {
    if (!ready()) return;
    phone_login_ended();
    account_->set_sms_cooldown(resend_wait_seconds);
    show_phone_message(PhoneLoginStep::CodeSent, text);
}

void AccountController::show_phone_login_failed(const QString& text) {
    if (!ready()) return;
    phone_login_ended();
    show_phone_message(PhoneLoginStep::Refused, text);
}

void AccountController::phone_code_spent() {
    if (!ready()) return;
    clear_phone_message();
    // The typed code is spent; it has no business staying on the form.
    account_->set_sms_code(QString());
}

void AccountController::phone_link_opened() {
    if (!ready()) return;
    show_account_page();
    account_->set_sms_code(QString());
    clear_phone_message();
    open_link_dialog(SignInMethod::LinkPhone);
}

void AccountController::signing_out() {
    if (!ready()) return;
    google_link_ended();
    phone_login_ended();
    close_sign_in_dialog();
    withdraw_recharge_link();
    account_page_->set_usage_page_link(QString());
    show_google_page(QString());
}

void AccountController::show_sign_out_failed(const QString& notice) {
    if (!ready()) return;
    show_account_page();
    show_notice(notice);
}

void AccountController::show_sign_in_left(bool left, const QString& notice) {
    if (!ready()) return;
    account_->set_sign_in_left_on_disk(left);
    show_notice(notice);
}

void AccountController::account_sync_started(const QString& progress) {
    if (!ready()) return;
    account_page_->set_account_syncing(true);
    if (!progress.isEmpty()) show_notice(progress);
}

void AccountController::account_sync_ended() {
    if (ready()) account_page_->set_account_syncing(false);
}

void AccountController::show_profile_check_failed(const QString& notice, bool own_key) {
    if (!ready()) return;
    if (own_key) account_->set_low_balance(false);
    account_->set_start_blocker(StartBlocker::AccountCheckFailed);
    show_notice(notice);
}

bool AccountController::profile_check_failed() {
    return ready() && account_->start_blocker() == StartBlocker::AccountCheckFailed;
}

void AccountController::keep_profile_check_failed() {
    if (ready() && account_->signed_in()) account_->set_start_blocker(StartBlocker::AccountCheckFailed);
}

void AccountController::recharge_link_requested() {
    if (ready()) recharge_link_pending_ = true;
}

void AccountController::recharge_link_answered() {
    if (ready()) recharge_link_pending_ = false;
}

void AccountController::withdraw_recharge_link() {
    if (ready()) account_page_->set_recharge_link(QString());
}

void AccountController::show_recharge_page_unopened(const QString& url, const QString& notice, bool afresh) {
    if (!ready()) return;
    if (afresh) withdraw_recharge_link();
    account_page_->set_recharge_link(url);
    // The reason stays at the page's foot, as account notices do, until another notice replaces it.
    show_notice(notice);
}

void AccountController::show_usage_page_unopened(const QString& address) {
    if (!ready()) return;
    // A panel made afresh, so that it comes into view.
    account_page_->set_usage_page_link(QString());
    if (!address.isEmpty()) account_page_->set_usage_page_link(address);
}

void AccountController::show_reopened_page(bool usage_page, const QString& unopened) {
    if (!ready()) return;
    if (usage_page)
        account_page_->set_usage_page_link(unopened);
    else
        show_google_page(unopened);
}

// The program's once-a-second timer.

void AccountController::sms_cooldown_second_passed() {
    if (account_->sms_cooldown() > 0) account_->set_sms_cooldown(account_->sms_cooldown() - 1);
}

// start-up

void AccountController::show_selectable_services(const QList<bool>& selectable) {
    if (ready()) account_->set_service_selectable(detail::list_to_variant(selectable).toList());
}

void AccountController::sign_in_restore_started() {
    if (ready()) account_->set_restoring_sign_in(true);
}

// The settings window

void AccountController::set_settings_controller(SettingsController* controller) { settings_window_ = controller; }

void AccountController::service_picker_keys_ready(QQuickItem* keys) { service_picker_keys_ = keys; }

void AccountController::set_navigation(NavigationController* navigation) { navigation_ = navigation; }

void AccountController::set_service_keys(ServiceKeysController* service_keys) { service_keys_ = service_keys; }

// start-up

void AccountController::show_start_up_states_loaded() {
    if (ready()) account_->set_startup_state_loaded(true);
}

void AccountController::settings_window_opened() {
    if (!ready()) return;
    if (!service_keys_) return;
    if (!account_->low_balance()) service_keys_->key_dialog_off_venue();
    service_keys_->serve_service_picker(false);
}

void AccountController::own_key_required() {
    if (!ready()) return;
    account_->set_low_balance(true);
}

void AccountController::key_dialog_dismissed() {
    if (!ready()) return;
    account_->set_low_balance(false);
    if (service_keys_) service_keys_->drop_typed_key();
}

// What the service and key screens' controller did or heard.

void AccountController::key_dialog_opened() {
    if (ready()) account_->set_low_balance(true);
}

void AccountController::key_dialog_closed() {
    if (ready()) account_->set_low_balance(false);
}

// the program's queries

bool AccountController::is_signed_in() const { return account_->signed_in(); }

// Without the service keys' page the mode reads as it starts: the managed service.
AccessMode AccountController::access_mode() const {
    return service_keys_ ? service_keys_->service_page().access_mode() : AccessMode::Managed;
}

ServiceProvider AccountController::service_provider() const {
    return service_keys_ ? service_keys_->service_page().service_provider() : ServiceProvider{};
}

QString AccountController::shown_notice() const { return account_ ? account_->account_notice() : QString{}; }
bool AccountController::google_bind_pending() const { return account_->google_bind_pending(); }
bool AccountController::google_sign_in_pending() const { return account_->google_sign_in_pending(); }
QString AccountController::typed_country_code() const { return account_ ? account_->phone_country_code() : QString{}; }
QString AccountController::typed_phone_number() const { return account_ ? account_->phone_number() : QString{}; }
QString AccountController::typed_sms_code() const { return account_ ? account_->sms_code() : QString{}; }
bool AccountController::phone_login_busy() const { return account_->phone_login_busy(); }
bool AccountController::restoring_sign_in() const { return account_->restoring_sign_in(); }
bool AccountController::sms_sign_in_available() const { return account_->sms_sign_in_available(); }
int AccountController::sms_cooldown_seconds() const { return account_ ? account_->sms_cooldown() : 0; }
bool AccountController::recharge_link_pending() const { return recharge_link_pending_; }
bool AccountController::sign_in_dialog_open() const { return account_->sign_in_dialog_open(); }

}  // namespace vokari::ui
