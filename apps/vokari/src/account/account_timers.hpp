#pragma once
// What follows the account on the UI thread: its status and prices whenever the account, the
// settings record or the window states they read change, and the timers for what is due by time: its profile during a
// managed session (5 s), the follow-up refreshes after a recharge and the link's expiry (1 s), and
// the SMS code's resend cooldown, counted down each second only while it runs.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/account_sync.hpp"
#include "account/account_link.hpp"
#include "account/account_pages.hpp"
#include "account/account_status.hpp"
#include "settings/settings.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/ui/main_window.hpp"

class QTimer;

namespace vokari::ui {
class StateWatch;
}

namespace vokari::wiring {

// Under one lock: the generation and user id of the signed-in user; none when the lock is
// poisoned, a sign-out has begun, or nobody is signed in.
std::optional<std::pair<std::uint64_t, std::string>> current_user_id(const account::AccountClient& client);
// Whether the stored sign-in still needs the timer: a token save or load pending, or a stored
// refresh token while signed out. False on a poisoned lock.
bool wants_account_follow(const account::AccountClient& client);

class AccountTimers {
public:
    struct Deps {
        ui::MainWindowWeak window;
        std::shared_ptr<AccountLink> link;
        SharedSettings settings;
        std::shared_ptr<engine::Shared<bool>> personal_key_mode;
        // The account area's writer; it reads the mode this timer keeps current.
        AccountStatusWriter apply_status;
        std::shared_ptr<account::AccountSyncState> follow = std::make_shared<account::AccountSyncState>();
        std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
        // The recharge link shown for copying goes once it has expired.
        std::shared_ptr<RechargeLinkCache> recharge_link = std::make_shared<RechargeLinkCache>();
        std::function<std::int64_t()> now_ms;  // Unix milliseconds; empty: the system clock
        // The settings record's changes (the access mode lives there); empty: not followed.
        std::shared_ptr<ChangeNews> settings_changes;
        // The account's profile refresh step; empty: the tick only stamps its time.
        std::function<void(const ui::MainWindow&)> refresh_profile;
    };
    explicit AccountTimers(Deps deps);
    ~AccountTimers();
    AccountTimers(const AccountTimers&) = delete;
    AccountTimers& operator=(const AccountTimers&) = delete;

    // Runs on each change of the account or of the window states it reads; the tests call it too.
    void update_account_status();
    // One tick of each timer; the timers call them, and so do the tests.
    void poll_session_account();
    void poll_account_binding();
    // Each second too: a sign-in held in memory only is saved again as soon as the token store
    // may be tried again, and once saved, by whichever flow, the line says so no longer.
    void follow_unsaved_sign_in();
    void follow_held_renewal(const account::AccountClient& client);
    // One second of the SMS cooldown; its timer stops once the cooldown is at zero.
    void tick_sms_cooldown();
    bool sms_cooldown_running() const;

    const std::shared_ptr<account::AccountSyncState>& follow() const { return deps_->follow; }

private:
    // Runs the SMS cooldown's timer exactly while the window shows a cooldown left.
    void follow_sms_cooldown();

    std::shared_ptr<Deps> deps_;
    std::shared_ptr<std::atomic<bool>> session_refresh_running_ = std::make_shared<std::atomic<bool>>(false);
    // Whether the last look found the sign-in unsaved, and whether a save of it runs (UI thread).
    bool unsaved_seen_ = false;
    std::shared_ptr<bool> unsaved_save_running_ = std::make_shared<bool>(false);
    std::unique_ptr<QTimer> session_timer_;
    std::unique_ptr<QTimer> binding_timer_;
    std::unique_ptr<QTimer> sms_timer_;
    // Declared last: they stop before the rest goes.
    std::unique_ptr<ui::StateWatch> window_watch_;
    std::unique_ptr<ui::StateWatch> sms_watch_;
    std::shared_ptr<void> account_follow_;
    std::shared_ptr<void> settings_follow_;
};

}  // namespace vokari::wiring
