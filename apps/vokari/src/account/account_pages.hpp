#pragma once
// The account's web pages in the system browser: the recharge page (a personal, time-limited
// link that the service issues, cached per user and shown for copying when the browser cannot be
// opened), the usage page, and the page of an announced client update; and the client-update
// check that runs before sign-in. Addresses that come from the service are opened only when they
// are https on the product's own hosts.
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
#include "vokari/account/client_ops.hpp"
#include "account/account_link.hpp"
#include "account/account_status.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

inline constexpr const char* kRechargeLinkExpired = "充值链接已过期，请重试";
inline constexpr const char* kRechargePageInvalid = "充值网页地址无效";
inline constexpr const char* kUpdateAddressInvalid = "升级下载地址无效";

// The last recharge link opened or shown for copying.
class RechargeLinkCache {
public:
    // The cached link when it was issued for `user_id` and has not expired at `now_ms` (an expiry
    // of 0 or less never comes).
    std::optional<account::RechargeLink> usable(std::string_view user_id, std::int64_t now_ms) const;
    void store(account::RechargeLink link);
    void clear();
    // Empties the cache once its link has expired; true when no link is left.
    bool drop_expired(std::int64_t now_ms);

private:
    mutable std::mutex mutex_;
    std::optional<account::RechargeLink> link_;
};

// Whether a link expired at `now_ms`: a positive expiry that the clock has reached.
bool link_expired(const account::RechargeLink& link, std::int64_t now_ms);

// Whether an address from the service may be opened: https, at most 2048 bytes, no control
// characters or credentials, on an official web host (port 443) or on the account service's own
// host and port.
bool openable_service_page(std::string_view url, const account::Url& service);

// Opens an address in the system browser without holding up the window; `done` runs on the UI
// thread with the failure text, or none when the browser opened.
using BrowserOpen = std::function<void(ui::MainWindowWeak window, std::string url,
                                       std::function<void(const ui::MainWindow&, std::optional<std::string>)> done)>;
// The platform's opener on a worker thread (posix_spawnp, never a shell).
BrowserOpen system_browser();

// What the page handlers share for the whole run.
struct AccountPages {
    std::shared_ptr<AccountLink> link;
    // The account view generation: raised by sign-out, so that older results are dropped.
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    // The account poll's follow record (UI thread only).
    std::shared_ptr<account::AccountSyncState> follow = std::make_shared<account::AccountSyncState>();
    std::shared_ptr<RechargeLinkCache> recharge_link = std::make_shared<RechargeLinkCache>();
    BrowserOpen open = system_browser();
    std::function<std::int64_t()> now_ms;  // Unix milliseconds; empty: the system clock
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    // What a required update ends; none: nothing runs to be stopped.
    std::shared_ptr<const SessionStops> stops = std::make_shared<SessionStops>();
    // The account's profile refresh step; empty: a recharge only marks the balance to follow.
    std::function<void(const ui::MainWindow&)> refresh_profile;
};

void open_recharge(const ui::MainWindow& window, const std::shared_ptr<AccountPages>& pages);
// Opens a recharge link at "/account/recharge" (its query kept) and caches it; when the browser
// fails, the link is shown for copying.
void open_recharge_page(const ui::MainWindow& window, const std::shared_ptr<AccountPages>& pages,
                        account::RechargeLink link);
void reopen_browser(const ui::MainWindow& window, const std::shared_ptr<AccountPages>& pages);
void open_usage_page(const ui::MainWindow& window, const std::shared_ptr<AccountPages>& pages);
// Opens again the usage page or the Google sign-in page that the browser could not open; the
// address comes back from the window, so anything but those pages is refused.
void reopen_page_link(const ui::MainWindow& window, const std::shared_ptr<AccountPages>& pages, const std::string& link);
void download_update(const ui::MainWindow& window, const std::shared_ptr<AccountPages>& pages);

// The client-update check on a worker: a required update is announced before sign-in.
void check_client_update(const ui::MainWindow& window, const AccountPages& pages, const account::AccountClient& client);

void register_account_page_handlers(const ui::MainWindow& window, std::shared_ptr<AccountPages> pages);

}  // namespace vokari::wiring
