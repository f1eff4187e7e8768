#include "account/account_timers.hpp"

#include "vokari/account/client_ops.hpp"
#include "vokari/account/token_store.hpp"
#include "shell/ui_worker.hpp"
#include "session/session_texts.hpp"

#include <QString>
#include <QTimer>

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"
#include "vokari/ui/venue_controller.hpp"

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace {

using namespace std::chrono_literals;

account::Task<Result<account::Profile>> refresh_owned(account::AccountClient client,
                                                                   std::shared_ptr<void> work) {
    (void)work;  // held by the frame until the request ends
    const std::optional<account::AccountIdentity> any_account;
    auto fetched = co_await account::fetch_profile(client, any_account, false);
    co_return fetched;
}

// Held as account work, so that the exit's own save waits its turn.
account::Task<Status> save_owned(account::AccountClient client, std::shared_ptr<void> work) {
    (void)work;  // held by the frame until the save ends
    auto saved = co_await account::save_held_sign_in(client);
    co_return saved;
}

account::Task<Status> retry_renewal_owned(account::AccountClient client, std::shared_ptr<void> work) {
    (void)work;  // held by the frame until the try ends
    auto tried = co_await account::retry_held_renewal(client);
    co_return tried;
}

}  // namespace

std::optional<std::pair<std::uint64_t, std::string>> current_user_id(const account::AccountClient& client) {
    auto guard = client.state().lock();
    // A sign-out marks itself before it clears the state: from then on nobody is signed in.
    if (guard.poisoned() || guard->logged_out || !guard->profile) return std::nullopt;
    return std::pair{guard->generation, guard->profile->user.id};
}

bool wants_account_follow(const account::AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return false;
    const account::AccountSession& s = *guard;
    return s.token_store_dirty || s.token_store_unloaded || (!s.profile && s.refresh_token.has_value());
}

AccountTimers::AccountTimers(Deps deps)
    : deps_(std::make_shared<Deps>(std::move(deps))),
      session_timer_(std::make_unique<QTimer>()),
      binding_timer_(std::make_unique<QTimer>()),
      sms_timer_(std::make_unique<QTimer>()) {
    QObject::connect(session_timer_.get(), &QTimer::timeout, [this] { poll_session_account(); });
    QObject::connect(binding_timer_.get(), &QTimer::timeout, [this] { poll_account_binding(); });
    QObject::connect(sms_timer_.get(), &QTimer::timeout, [this] { tick_sms_cooldown(); });
    session_timer_->start(5000);
    binding_timer_->start(1000);
    sms_timer_->setInterval(1000);
    if (auto w = deps_->window.upgrade()) {
        // The mode is read outside sessions, the prices from the service and direction shown.
        window_watch_ = std::make_unique<ui::StateWatch>(
            *w,
            std::initializer_list<State>{State::session_active, State::venue_live, State::session_mode,
                                         State::service_provider, State::venue_service_provider,
                                         State::english_ui, State::listen_source_ready,
                                         State::speak_input_ready},
            ui::StateWatch::Delivery::NextTurn, [this] { update_account_status(); });
        // At rest the cooldown's timer does not run: a code sent starts it.
        sms_watch_ = std::make_unique<ui::StateWatch>(*w, std::initializer_list<State>{State::sms_cooldown},
                                                      ui::StateWatch::Delivery::NextTurn,
                                                      [this] { follow_sms_cooldown(); });
        follow_sms_cooldown();
    }
    const auto& changes = deps_->link->changes();
    account_follow_ = changes->follow([this] { update_account_status(); });
    if (deps_->settings_changes) settings_follow_ = deps_->settings_changes->follow([this] { update_account_status(); });
    // The state as it stands at start-up is shown once the loop turns.
    changes->announce();
}

AccountTimers::~AccountTimers() = default;

void AccountTimers::update_account_status() {
    auto w = deps_->window.upgrade();
    if (!w) return;
    const auto snapshot = deps_->link->snapshot();
    if (!w->session_controller().is_running() && snapshot && !w->venue_controller().is_live()) {
        bool personal = false;
        {
            auto s = deps_->settings->lock();
            personal = s->access_mode_user_selected && s->access_mode == AccessMode::PersonalKey;
        }
        const bool before = deps_->personal_key_mode->get();
        deps_->personal_key_mode->set(personal);
        if (personal != before && deps_->apply_status) deps_->apply_status(*w, snapshot->profile);
    }
    show_model_prices(*w, snapshot ? std::optional(snapshot->profile) : std::nullopt);
}

void AccountTimers::poll_session_account() {
    auto w = deps_->window.upgrade();
    if (!w) return;
    if (!w->session_controller().is_running() || w->service_keys().access_mode() != ui::AccessMode::Managed) return;
    auto client = deps_->link->client();
    if (!client) return;
    // A slow refresh never overlaps the next one.
    if (session_refresh_running_->exchange(true)) return;
    start_worker<Result<account::Profile>>(
        deps_->window, refresh_owned(*client, deps_->link->begin_work()),
        [](std::string text) { return Result<account::Profile>(account::Fail(ErrorCode::AccountWorkerFailed, text)); },
        [deps = deps_, running = session_refresh_running_](const ui::MainWindow& sw,
                                                           Result<account::Profile> outcome) {
            running->store(false);
            // Only a managed session still running shows the balance it spends; errors stay quiet.
            if (!outcome || !sw.session_controller().is_running() || sw.service_keys().access_mode() != ui::AccessMode::Managed) return;
            if (deps->apply_status) {
                deps->apply_status(sw, profile_to_show(*deps->link, *outcome));
            }
        });
}

void AccountTimers::follow_unsaved_sign_in() {
    auto w = deps_->window.upgrade();
    auto client = deps_->link->client();
    if (!w || !client) return;
    if (!account::unsaved_sign_in_reason(*client) && account::renewal_held_reason(*client)) {
        follow_held_renewal(*client);
        return;
    }
    if (!account::unsaved_sign_in_reason(*client)) {
        if (!unsaved_seen_) return;
        unsaved_seen_ = false;
        show_account_saved_state(*w, *client, std::nullopt);
        return;
    }
    unsaved_seen_ = true;
    if (*unsaved_save_running_ || deps_->link->busy() || account::token_store_failure_remembered(*client)) return;
    *unsaved_save_running_ = true;
    account::AccountClient held = *client;
    std::shared_ptr<void> work = deps_->link->begin_work();
    start_worker<Status>(
        deps_->window, save_owned(held, work),
        [](std::string text) { return Status(account::Fail(ErrorCode::AccountWorkerFailed, text)); },
        [running = unsaved_save_running_, held](const ui::MainWindow& sw, const Status&) {
            *running = false;
            // Saved: the line and the account's word about the data folder go now. Not saved:
            // the reason may have changed (a full disk made read-only).
            show_account_saved_state(sw, held, std::nullopt);
        });
}

// Renewals held back for a folder that could not be written: its store is tried again once the
// remembered failure is over, and a success renews at once (the start-up restore renews by itself).
void AccountTimers::follow_held_renewal(const account::AccountClient& client) {
    unsaved_seen_ = true;
    if (*unsaved_save_running_ || deps_->link->busy() || account::token_store_failure_remembered(client)) return;
    *unsaved_save_running_ = true;
    start_worker<Status>(
        deps_->window, retry_renewal_owned(client, deps_->link->begin_work()),
        [](std::string text) { return Status(account::Fail(ErrorCode::AccountWorkerFailed, text)); },
        [deps = deps_, running = unsaved_save_running_, client](const ui::MainWindow& sw, const Status& tried) {
            *running = false;
            show_account_saved_state(sw, client, std::nullopt);
            if (tried && !sw.account_controller().restoring_sign_in() && deps->refresh_profile) deps->refresh_profile(sw);
        });
}

void AccountTimers::follow_sms_cooldown() {
    auto w = deps_->window.upgrade();
    if (!w || w->account_controller().sms_cooldown_seconds() <= 0) {
        sms_timer_->stop();
    } else if (!sms_timer_->isActive()) {
        sms_timer_->start();
    }
}

void AccountTimers::tick_sms_cooldown() {
    auto w = deps_->window.upgrade();
    if (!w) return;
    w->account_controller().sms_cooldown_second_passed();
    follow_sms_cooldown();
}

bool AccountTimers::sms_cooldown_running() const { return sms_timer_->isActive(); }

void AccountTimers::poll_account_binding() {
    auto w = deps_->window.upgrade();
    if (!w) return;
    follow_unsaved_sign_in();
    // The link shown for copying goes once the cached one has expired or is gone.
    if (deps_->recharge_link) {
        const std::int64_t now_ms = deps_->now_ms ? deps_->now_ms() : app::unix_time_ms();
        if (deps_->recharge_link->drop_expired(now_ms)) w->account_controller().withdraw_recharge_link();
    }
    auto client = deps_->link->client();
    if (!client || !(w->account_controller().is_signed_in() || wants_account_follow(*client))) return;
    // The start-up restore asks again by itself and says why it waits; a refresh of its own here
    // would put its bare failure on the landing meanwhile.
    if (w->account_controller().restoring_sign_in()) return;
    const auto snapshot = deps_->link->snapshot();
    const std::string user = snapshot ? snapshot->user_id : std::string();
    const auto now = deps_->now();
    if (!account::poll_wants_refresh(*deps_->follow, user, w->session_controller().is_running(), now)) return;
    // Stamped here as well, so that a missing refresh step cannot make every tick ask.
    deps_->follow->last_refresh = now;
    if (deps_->refresh_profile) deps_->refresh_profile(*w);
}

}  // namespace vokari::wiring
