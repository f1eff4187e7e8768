#pragma once
// The window's account actions: Google and SMS sign-in, Google and phone linking, sign-out, the
// sign-in options and the profile sync. Each handler marks the window and hands the request to a
// short-lived worker; the result comes back to the UI thread and is applied only while the
// account (and, for a link, the attempt) it was started for is still current.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/account/account_sync.hpp"
#include "vokari/account/sign_in.hpp"
#include "account/account_link.hpp"
#include "shell/handler_context.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// At most one flow of a kind: the cancel sender of the one running now. Dropping it cancels
// that flow's request.
class FlowSlot {
public:
    // A fresh flow: its receiver; the previous flow of the kind is cancelled.
    account::CancelReceiver begin();
    std::optional<account::CancelSender> take();

private:
    std::mutex mutex_;
    std::optional<account::CancelSender> sender_;
};

class ChallengeSlot {
public:
    std::optional<std::string> get();
    void set(std::optional<std::string> id);

private:
    std::mutex mutex_;
    std::optional<std::string> id_;
};

// What every account handler, worker and result shares for the whole run.
struct AccountFlows {
    std::shared_ptr<wiring::AccountLink> link;
    // Raised by sign-out: every result of the old account still in flight is dropped.
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::atomic<std::uint64_t> bind_attempt{0};
    FlowSlot google_sign_in;
    FlowSlot sms_sign_in;
    FlowSlot google_bind;
    FlowSlot phone_bind;
    std::atomic<bool> google_sign_in_cancelled{false};
    std::atomic<bool> sms_sign_in_cancelled{false};
    ChallengeSlot sms_challenge;
    ChallengeSlot bind_challenge;
    std::atomic<bool> profile_refresh_busy{false};
    // An account and billing sync runs; the window shows it on the refresh button.
    std::atomic<bool> sync_busy{false};
    std::shared_ptr<engine::Shared<bool>> personal_key_mode;
    // The account poll's record (UI thread only).
    std::shared_ptr<account::AccountSyncState> follow = std::make_shared<account::AccountSyncState>();
    // The notice the last background refresh showed, its own failure (UI thread only): a later
    // successful one clears that notice and no other, so a recharge failure's reason stays.
    QString refresh_notice;
    // The failure the last account sync showed (UI thread only): the next sync may write over it
    // and clears it when it succeeds, as it does its progress line.
    QString sync_notice;

    // The account area's writer; none: signed out.
    std::function<void(const ui::MainWindow&, const std::optional<account::Profile>&)> apply_status;
    account::BrowserOpener open_browser = account::open_in_browser;
    // Optional: the client-update check and the cached recharge link.
    std::function<void(const ui::MainWindow&, const account::AccountClient&)> check_update;
    std::function<void()> clear_recharge_link;
    // The venue's stop step, which a sign-out runs; none: no venue this run.
    std::function<void()> stop_venue;
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };

    // A failed ask for the sign-in options is repeated after this, doubling up to 8 times it.
    std::chrono::milliseconds options_retry{5000};
    // An ask for the options that has no answer after this counts as failed (its answer is still
    // taken if it comes): the service's own 60 s would leave the card closed without a word.
    std::chrono::milliseconds options_limit{10000};
    // Sending a sign-in code is given up after this, with a word and the button back.
    std::chrono::milliseconds code_send_limit{20000};
    // UI thread only: the current ask for the options and its retry delay; the code send still
    // waiting (its result or its time-out takes the number on).
    std::uint64_t options_attempt = 0;
    std::uint64_t options_ask = 0;  // each request of it, so a time-out drops its late failure
    std::chrono::milliseconds options_delay{0};
    QString options_notice;  // the retry's word while it is on the line
    QString options_reason;  // why the options have not come, said or not (empty once they came)
    bool options_known = false;  // the service has answered them once
    std::uint64_t code_send_attempt = 0;
};

// The line while the sign-in options are asked for again after `failure` (none: no answer).
QString options_retrying_notice(const Error& failure);

// "+86" and the cleaned number, or the number's own "+…" form.
std::string compose_phone_number(std::string_view country_code, std::string_view number);
bool valid_phone_number(std::string_view phone);
// The trimmed six ASCII digits, or nothing.
std::optional<std::string> valid_sms_code(std::string_view field);

void sign_in_with_google(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void bind_google(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void send_sms_code(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void verify_sms_code(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void open_phone_bind(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void send_bind_sms_code(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void confirm_phone_bind(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void cancel_sign_in(AccountFlows& flows);
void cancel_google_bind(const ui::MainWindow& window, AccountFlows& flows);
void load_sign_in_options(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
// `ctx` ends a running meeting; it may be null.
void sign_out(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows, HandlerContext* ctx);
// The restoring notice's sign-out: the stored sign-in forgotten on this computer alone.
void sign_out_while_restoring(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
// The landing's "clear again": the stored sign-in that a sign-out's data folder kept, removed again.
void clear_left_sign_in(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void sync_account(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);
void refresh_account_profile(const ui::MainWindow& window, const std::shared_ptr<AccountFlows>& flows);

void register_account_handlers(const ui::MainWindow& window, std::shared_ptr<AccountFlows> flows,
                               std::shared_ptr<HandlerContext> ctx);

}  // namespace vokari::actions
