/*
 * Turns a profile and the service choice into what the window's account, venue, navigation and
 * service-key controllers show. apply_account_status is the full pass: update notice, access mode,
 * prices, then the signed-out or the signed-in screen, whose balance flag and start blocker come
 * from funds_short_of_reserve and start_blocker. account_status_writer binds that pass to the
 * shared state and the stop steps, and LinkedAccount runs it again with the link's current
 * snapshot. Prices go through WindowPrices, which reads the window's choices and gathers the texts
 * before handing them over together.
 */
#include "account/account_status.hpp"
#include "shell/qt_text.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "vokari/account/admission.hpp"
#include "vokari/account/money.hpp"
#include "account/account_link.hpp"
#include "shell/service_choice.hpp"
#include "account/account_identity.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/venue_controller.hpp"

#include <QObject>
#include <QString>

namespace vokari::wiring {

namespace {


// The window's choices the price texts read, and the texts they came to.
class WindowPrices final : public account::PriceWindow {
public:
    // Keeps only a reference, so an instance must not outlive the window; both users make one on
    // the stack for a single call.
    explicit WindowPrices(const ui::MainWindow& w) : w_(w) {}
    bool get_listen_source_ready() const override { return w_.devices_controller().listen_source_ready(); }
    bool get_speak_input_ready() const override { return w_.devices_controller().speak_input_ready(); }
    api::ProviderKind get_service_provider() const override {
        return actions::provider_of(w_.account_controller().service_provider());
    }
    api::ProviderKind get_venue_service_provider() const override {
        return actions::provider_of(w_.venue_controller().chosen_service());
    }
    bool get_venue_mode() const override { return w_.session_controller().mode() == ui::SessionMode::Venue; }
    // The show_ overrides only keep their text; nothing reaches the window until show() runs.
    void show_price_summary(std::string text) override { summary_ = qs(text); }
    void show_venue_price_summary(std::string text) override { venue_summary_ = qs(text); }
    void show_price_model(std::string text) override { model_ = qs(text); }

    // The texts to the account's and the venue's screens.
    void show() const {
        w_.account_controller().show_prices(summary_, model_);
        w_.venue_controller().show_venue_prices(venue_summary_);
    }

private:
    const ui::MainWindow& w_;
    QString summary_;
    QString venue_summary_;
    QString model_;
};

// An exact, case-sensitive match; an empty list gives false.
bool lists(const std::vector<std::string>& methods, std::string_view method) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// Negative amounts count as nothing. A bare cast would turn -1 into 18446744073709551615 and make
// an overdrawn wallet look full.
std::uint64_t positive(std::int64_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; }

}  // namespace

// Compares the cost of one reserve window with what the wallet can spend. The result has three
// states: true for short, false for enough, and none where no comparison is made, so callers must
// not read none as enough.
std::optional<bool> funds_short_of_reserve(const account::Profile& profile, api::ProviderKind p) {
    if (p == api::ProviderKind::Gemini || p == api::ProviderKind::OpenAI) return std::nullopt;
    const auto price = account::rtc_price(profile, p);
    if (!price) return std::nullopt;
    const std::int64_t window_ms = profile.reserve_window_ms;
    if (window_ms < 1000 || window_ms > 600000) return std::nullopt;
    using u128 = unsigned __int128;
    // Price times window, rounded up to a whole micro unit: at 100001 per minute and a 90000 ms
    // window the exact cost is 150001.5, and adding 59999 before the division gives 150002. The
    // 128-bit type keeps the product from overflowing.
    const u128 need = (static_cast<u128>(window_ms) * static_cast<u128>(positive(price->micro_per_minute_per_stream)) +
                       59999) / 60000;
    const auto& wallet = profile.wallet;
    // Money this session has already reserved counts as spendable again, but never more than the
    // wallet's whole reservation, and the sum never exceeds the balance. With balance 500,
    // available 300, reserved 200 and session reserve 150, the result is min(500, 300 + 150) =
    // 450.
    const u128 spendable =
        std::min(positive(wallet.balance_micro),
                 positive(wallet.available_micro) +
                     std::min(positive(wallet.reserved_micro), positive(profile.session_reserved_micro)));
    // Strictly less: funds that equal the need exactly are enough.
    return spendable < need;
}

ui::StartBlocker start_blocker(const account::Profile& profile, bool personal, bool key_present,
                               api::ProviderKind provider) {
    using account::Admission;
    // There is no default label, so a compiler that checks enum switches can point out an
    // Admission value added later without a blocker of its own.
    switch (account::admission_decision(&profile, personal, key_present, provider)) {
        case Admission::Allowed: return ui::StartBlocker::StartAllowed;
        case Admission::UpdateRequired: return ui::StartBlocker::UpdateClientFirst;
        case Admission::SignIn: return ui::StartBlocker::SignInToStart;
        case Admission::PriceUnavailable: return ui::StartBlocker::ServiceNotOpen;
        case Admission::InsufficientBalance: return ui::StartBlocker::TopUpToStart;
        case Admission::OwnKeyRequired: return ui::StartBlocker::PersonalKeyToStart;
    }
    return ui::StartBlocker::StartAllowed;
}

void show_model_prices(const ui::MainWindow& window, const std::optional<account::Profile>& profile) {
    WindowPrices prices(window);
    // Fills prices through its show_ overrides, so it must come before prices.show().
    account::show_model_prices(prices, profile);
    prices.show();
}

bool short_of_reserve(const ui::MainWindow& window, const std::optional<account::Profile>& profile) {
    // Const, because this question needs only the getters; no price text is gathered or shown.
    const WindowPrices prices(window);
    return account::short_of_reserve(prices, profile);
}

void show_update_notice(const ui::MainWindow& w, std::string_view key_prefix, const account::Notice& notice,
                        bool always_required, const SessionStops& stops) {
    // The key carries the version, so prefix "u1" with version "2.0" gives "u1:2.0", and a later
    // version or another prefix counts as a new notice.
    w.navigation().show_update_notice(ui::UpdateNoticeShown{
        .title = qs(notice.title),
        .release_text = qs(fmt::format("{} · {}", notice.latest.version, notice.latest.build)),
        .notes = qs(notice.message),
        .page_url = qs(notice.download_url),
        .required = notice.required,
        .key = qs(fmt::format("{}:{}", key_prefix, notice.latest.version)),
        .always_required = always_required,
    });
    // An optional notice ends here and leaves a running session or venue alone.
    if (!notice.required) return;
    // An outdated client must not go on translating.
    if (w.session_controller().is_running()) {
        // The window is marked stopped before the stop step runs, and also when no such step is
        // set.
        w.session_controller().mark_stopped();
        if (stops.meeting) stops.meeting();
    }
    // Tested apart from the meeting, so a live venue is ended whether or not a session was
    // running.
    if (w.venue_controller().is_live() && stops.venue) stops.venue();
}

void apply_account_status(const ui::MainWindow& w, const std::optional<account::Profile>& profile, bool personal,
                          api::ProviderKind provider, const std::array<bool, 4>& keys, const SessionStops& stops) {
    if (profile && profile->client_update) {
        // This pass is repeated on many occasions; false keeps a required notice whose key is
        // already shown from being announced each time.
        show_update_notice(w, profile->user.id, *profile->client_update, false, stops);
    } else {
        w.navigation().withdraw_update_notice();
    }
    w.service_keys().show_service_mode_outcome(personal ? ui::AccessMode::PersonalKey : ui::AccessMode::Managed);
    // Comes before the signed-out return, so the price texts are refreshed without a profile too.
    show_model_prices(w, profile);
    if (!profile) {
        w.account_controller().show_signed_out();
        return;
    }
    const account::User& user = profile->user;
    const auto& wallet = profile->wallet;
    const std::string available = account::format_money(wallet.available_micro, wallet.currency);
    // The provider's numeric value is the index and operator[] does not check it, so the enum's
    // values must stay within 0 to 3 and in the order of the key array.
    const bool key_present = keys[static_cast<std::size_t>(provider)];
    // An unknown shortfall is shown as no shortfall: value_or(false) raises the balance warning
    // only when the comparison was really made. A stored key counts as ready only in personal-key
    // mode.
    w.account_controller().show_signed_in(ui::SignedInShown{
        .name = qs(user.display_name),
        .detail = qs(account_identity_text(user)),
        .google_bound = lists(user.login_methods, "google"),
        .phone_bound = lists(user.login_methods, "sms"),
        .account_id = qs(user.id),
        .available_balance_text = qs("可用余额 " + available),
        .balance_text = qs(available),
        .balance_breakdown_text = qs(fmt::format("余额 {} · 已预留 {} · 待冲抵 {}",
                                                 account::format_money(wallet.balance_micro, wallet.currency),
                                                 account::format_money(wallet.reserved_micro, wallet.currency),
                                                 account::format_money(wallet.debt_micro, wallet.currency))),
        .personal_key_ready = personal && key_present,
        .balance_insufficient = funds_short_of_reserve(*profile, provider).value_or(false),
        .start_blocker = start_blocker(*profile, personal, key_present, provider),
    });
}

AccountStatusWriter account_status_writer(std::shared_ptr<const AccountAreaState> state,
                                          std::shared_ptr<const SessionStops> stops) {
    // The lambda shares ownership of both objects, so it may outlive the code that made it. Both
    // pointers must be non-null; single steps inside stops may be empty.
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
        // Without a link the account counts as signed out.
        return link_ ? link_->snapshot() : std::nullopt;
    }
    void status_changed(const ui::MainWindow& w) const override {
        // Takes a fresh snapshot and passes it through the same writer as the other account
        // updates. The failed-check flag is read before the write and set again after it, so
        // rewriting the old profile cannot lose it.
        auto now = snapshot();
        // The profile already shown, written again: a check that failed since still asks for a retry.
        const bool check_failed = w.account_controller().profile_check_failed();
        // The profile is moved out of the local snapshot, which is not used afterwards.
        writer_(w, now ? std::optional(std::move(now->profile)) : std::nullopt);
        if (check_failed) w.account_controller().keep_profile_check_failed();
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
