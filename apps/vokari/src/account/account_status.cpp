#include "account/account_status.hpp"
#include "shell/qt_text.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "vokari/account/money.hpp"
#include "account/account_link.hpp"
#include "shell/service_choice.hpp"
#include "shell/status_texts.hpp"
#include "vokari/ui/session_controller.hpp"

#include <QObject>
#include <QString>

namespace vokari::wiring {

namespace {


// The window's price properties for the price texts.
class WindowPrices final : public account::PriceWindow {
public:
    explicit WindowPrices(const ui::MainWindow& w) : w_(w) {}
    bool get_listen_source_ready() const override { return w_.get_listen_source_ready(); }
    bool get_speak_input_ready() const override { return w_.get_speak_input_ready(); }
    api::ProviderKind get_service_provider() const override {
        return actions::provider_of(w_.get_service_provider());
    }
    api::ProviderKind get_venue_service_provider() const override {
        return actions::provider_of(w_.get_venue_service_provider());
    }
    bool get_venue_mode() const override { return w_.get_session_mode() == ui::SessionMode::Venue; }
    void set_price_summary_text(std::string text) override { w_.set_price_summary_text(qs(text)); }
    void set_venue_price_summary_text(std::string text) override { w_.set_venue_price_summary_text(qs(text)); }
    void set_price_model_text(std::string text) override { w_.set_price_model_text(qs(text)); }

private:
    const ui::MainWindow& w_;
};

bool lists(const std::vector<std::string>& methods, std::string_view method) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

std::uint64_t positive(std::int64_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; }

void show_signed_out(const ui::MainWindow& w) {
    w.set_signed_in(false);
    w.set_low_balance(false);
    w.set_balance_insufficient(false);
    w.set_account_name(QStringLiteral("未登录"));
    w.set_account_detail_text(QString());
    w.set_google_bound(false);
    w.set_phone_bound(false);
    w.set_account_id(QString());
    w.set_login_method(ui::SignInMethod::AnyMethod);
    w.set_recharge_link(QString());
    w.set_usage_page_link(QString());
    // The page of a Google sign-in that waits is the sign-in's, not the account's: rewriting the
    // signed-out view (a change of language does) leaves it to copy.
    if (!w.get_google_sign_in_pending()) w.set_google_page_link(QString());
    w.set_available_balance_text(QStringLiteral("余额待查询"));
    w.set_balance_text(QStringLiteral("余额待查询"));
    w.set_balance_breakdown_text(QString());
    w.set_price_model_text(QString());
    w.set_personal_key_ready(false);
}

}  // namespace

std::optional<bool> funds_short_of_reserve(const account::Profile& profile, api::ProviderKind p) {
    if (p == api::ProviderKind::Gemini || p == api::ProviderKind::OpenAI) return std::nullopt;
    const auto price = account::rtc_price(profile, p);
    if (!price) return std::nullopt;
    const std::int64_t window_ms = profile.reserve_window_ms;
    if (window_ms < 1000 || window_ms > 600000) return std::nullopt;
    using u128 = unsigned __int128;
    const u128 need = (static_cast<u128>(window_ms) * static_cast<u128>(positive(price->micro_per_minute_per_stream)) +
                       59999) / 60000;
    const auto& wallet = profile.wallet;
    const u128 spendable =
        std::min(positive(wallet.balance_micro),
                 positive(wallet.available_micro) +
                     std::min(positive(wallet.reserved_micro), positive(profile.session_reserved_micro)));
    return spendable < need;
}

void show_model_prices(const ui::MainWindow& window, const std::optional<account::Profile>& profile) {
    WindowPrices prices(window);
    account::show_model_prices(prices, profile);
}

bool short_of_reserve(const ui::MainWindow& window, const std::optional<account::Profile>& profile) {
    const WindowPrices prices(window);
    return account::short_of_reserve(prices, profile);
}

namespace {

// Whether the update dialog is up now ("Later" closes it from the window).
bool update_dialog_up(const ui::MainWindow& w) {
    return w.get_update_available();
}

}  // namespace

void show_update_notice(const ui::MainWindow& w, std::string_view key_prefix, const account::Notice& notice,
                        bool always_required, const SessionStops& stops) {
    w.set_update_title(qs(notice.title));
    w.set_update_release_text(qs(fmt::format("{} · {}", notice.latest.version, notice.latest.build)));
    w.set_update_notes(qs(notice.message));
    w.set_update_page_url(qs(notice.download_url));
    w.set_update_required(notice.required);
    const QString key = qs(fmt::format("{}:{}", key_prefix, notice.latest.version));
    const bool busy = w.get_session_active() || w.get_venue_live();
    const bool fresh = key != w.get_update_version();
    // A required release takes over whenever it is not up, even one dismissed while it was optional;
    // one already up keeps its error line.
    const bool announce =
        notice.required ? (fresh || always_required || !update_dialog_up(w)) : (fresh && !busy);
    if (announce) {
        w.set_update_error_text(QString());
        w.set_update_version(key);
        w.set_update_available(true);
    }
    if (!notice.required) return;
    // An outdated client must not go on translating.
    if (w.get_session_active()) {
        w.session_controller().mark_stopped();
        if (stops.meeting) stops.meeting();
    }
    if (w.get_venue_live() && stops.venue) stops.venue();
}

void apply_account_status(const ui::MainWindow& w, const std::optional<account::Profile>& profile, bool personal,
                          api::ProviderKind provider, const std::array<bool, 4>& keys, const SessionStops& stops) {
    if (profile && profile->client_update) {
        show_update_notice(w, profile->user.id, *profile->client_update, false, stops);
    } else {
        w.set_update_available(false);
        w.set_update_required(false);
        w.set_update_version(QString());
        w.set_update_page_url(QString());
    }
    w.set_managed_service(!personal);
    show_model_prices(w, profile);
    if (!profile) {
        show_signed_out(w);
        return;
    }
    const account::User& user = profile->user;
    w.set_signed_in(true);
    w.set_account_name(qs(user.display_name));
    w.set_account_detail_text(qs(account_identity_text(user)));
    w.set_google_bound(lists(user.login_methods, "google"));
    w.set_phone_bound(lists(user.login_methods, "sms"));
    const QString id = qs(user.id);
    // The recharge link shown for copying belongs to the account it was issued for.
    if (w.get_account_id() != id) w.set_recharge_link(QString());
    w.set_account_id(id);

    const auto& wallet = profile->wallet;
    const std::string available = account::format_money(wallet.available_micro, wallet.currency);
    w.set_available_balance_text(qs("可用余额 " + available));
    w.set_balance_text(qs(available));
    w.set_balance_breakdown_text(qs(fmt::format("余额 {} · 已预留 {} · 待冲抵 {}",
                                                account::format_money(wallet.balance_micro, wallet.currency),
                                                account::format_money(wallet.reserved_micro, wallet.currency),
                                                account::format_money(wallet.debt_micro, wallet.currency))));
    const bool key_present = keys[static_cast<std::size_t>(provider)];
    w.set_personal_key_ready(personal && key_present);
    w.set_balance_insufficient(funds_short_of_reserve(*profile, provider).value_or(false));
}

AccountStatusWriter account_status_writer(std::shared_ptr<const AccountAreaState> state,
                                          std::shared_ptr<const SessionStops> stops) {
    return [state = std::move(state), stops = std::move(stops)](const ui::MainWindow& w,
                                                                const std::optional<account::Profile>& profile) {
        apply_account_status(w, profile, state->personal_key_mode->get(), state->selected_provider->get(),
                             state->provider_keys->get(), *stops);
    };
}

namespace {

class LinkedAccount final : public actions::AccountGate {
public:
    LinkedAccount(std::shared_ptr<AccountLink> link, AccountStatusWriter writer)
        : link_(std::move(link)), writer_(std::move(writer)) {}

    std::optional<actions::AccountSnapshot> snapshot() const override {
        return link_ ? link_->snapshot() : std::nullopt;
    }
    void status_changed(const ui::MainWindow& w) const override {
        auto now = snapshot();
        writer_(w, now ? std::optional(std::move(now->profile)) : std::nullopt);
    }

private:
    std::shared_ptr<AccountLink> link_;
    AccountStatusWriter writer_;
};

}  // namespace

std::shared_ptr<const actions::AccountGate> linked_account(std::shared_ptr<AccountLink> link,
                                                            AccountStatusWriter writer) {
    return std::make_shared<LinkedAccount>(std::move(link), std::move(writer));
}

}  // namespace vokari::wiring
