/*
 * Opens the account's web pages and the update download in the system browser, and puts the
 * address or a notice in the window when that fails. A recharge takes its link from the cache, or
 * from a worker request when the cache has none for this user, and open_recharge_page then
 * rewrites, checks, caches and opens it. Results of workers and of the browser come back on the UI
 * thread, and those of a recharge are dropped when the view generation captured at the start has
 * moved on. Account requests hold the link's work mark until their coroutine frame ends.
 */
#include "account/account_pages.hpp"
#include "shell/qt_text.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "account/account_link.hpp"
#include "account/account_status.hpp"
#include "shell/ui_worker.hpp"
#include "session/session_texts.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/api/version.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/platform/browser.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/navigation_controller.hpp"

#include <QString>

namespace vokari::wiring {

namespace {

using account::AccountClient;
using account::RechargeLink;

constexpr const char* kServiceUnavailable = "Vokari 服务不可用";
constexpr const char* kBrowserUnavailable = "无法打开系统浏览器";
// In bytes, not characters; an address of exactly 2048 still passes.
constexpr std::size_t kMaxPageAddress = 2048;


// Wall-clock time, because link expiries are Unix milliseconds. The follow marker takes
// `pages.now` instead, which is a steady clock; the two must not be mixed.
std::int64_t now_ms(const AccountPages& pages) { return pages.now_ms ? pages.now_ms() : app::unix_time_ms(); }

// Empty while signed out, so a user id taken before a request can be compared directly with the
// one found when its answer arrives.
std::string signed_in_user(const AccountPages& pages) {
    auto snapshot = pages.link->snapshot();
    return snapshot ? snapshot->user_id : std::string();
}

// The frame owns its copy of the client and the link's work mark until the request ends.
account::Task<Result<RechargeLink>> recharge_link_job(AccountClient client, std::shared_ptr<void> work) {
    (void)work;
    auto made = co_await account::create_recharge_link(client);
    co_return made;
}

account::Task<Result<std::optional<account::Notice>>> update_check_job(AccountClient client,
                                                                          std::shared_ptr<void> work) {
    (void)work;
    auto checked = co_await account::fetch_client_update(client);
    co_return checked;
}

// The link at the recharge page of its own origin, without a fragment; none when it is no
// absolute address.
std::optional<std::string> recharge_page_address(std::string_view url) {
    auto parsed = account::parse_url(url);
    if (!parsed || !parsed->special()) return std::nullopt;
    // The query stays, since only the fragment and path are replaced: "/pay?t=1#top" becomes
    // "/account/recharge?t=1". Scheme and host are not judged here; the caller passes the result
    // to openable_service_page.
    parsed->fragment.reset();
    parsed->path = "/account/recharge";
    return parsed->serialize();
}

// None until a client is attached to the link, so callers must be ready for no service at all,
// also early in the run.
std::optional<account::Url> service_base(const AccountPages& pages) {
    auto client = pages.link->client();
    if (!client) return std::nullopt;
    return client->base();
}

// The usage page of the account service, or the official web site's when there is none or the
// service's own page may not be opened (not https, for one).
std::string usage_page_address(const AccountPages& pages) {
    if (auto base = service_base(pages)) {
        auto page = account::join_path(*base, "/account/usage");
        // Held to the same rule as a recharge page. A service reached over plain http therefore
        // fails here and the web site's usage page is taken instead.
        if (page && openable_service_page(page->serialize(), *base)) return page->serialize();
    }
    return std::string(api::official_service_origin("sg-1").value_or("")) + "/account/usage";
}

}  // namespace

bool link_expired(const RechargeLink& link, std::int64_t now_ms) {
    // With an expiry of 5000, a link is good at 4999 and expired at 5000. The first test keeps an
    // expiry of 0 from counting as long past.
    return link.expires_at_ms > 0 && now_ms >= link.expires_at_ms;
}

// Hands out a copy made under the lock, so a later store() or clear() does not touch what the
// caller holds. A link refused here for its age or its user stays in the cache until one of the
// other methods removes it.
std::optional<RechargeLink> RechargeLinkCache::usable(std::string_view user_id, std::int64_t now_ms) const {
    const std::lock_guard lock(mutex_);
    if (!link_ || link_->user_id != user_id || link_expired(*link_, now_ms)) return std::nullopt;
    return link_;
}

// There is one slot: a new link replaces the old one, whichever user that was issued for.
void RechargeLinkCache::store(RechargeLink link) {
    const std::lock_guard lock(mutex_);
    link_ = std::move(link);
}

void RechargeLinkCache::clear() {
    const std::lock_guard lock(mutex_);
    link_.reset();
}

bool RechargeLinkCache::drop_expired(std::int64_t now_ms) {
    const std::lock_guard lock(mutex_);
    if (link_ && link_expired(*link_, now_ms)) link_.reset();
    // Also true when the cache was empty to begin with. Read under the same lock as the reset, so
    // the answer matches the state it leaves.
    return !link_;
}

bool openable_service_page(std::string_view url, const account::Url& service) {
    if (url.size() > kMaxPageAddress) return false;
    const auto scalars = utf8::decode(url);
    // The raw text is checked before parsing, so bad UTF-8 or a control character refuses the
    // address whatever the parser would make of it. The null test must come first, as the scan
    // dereferences `scalars`.
    if (!scalars || std::any_of(scalars->begin(), scalars->end(), utf8::is_control)) return false;
    auto parsed = account::parse_url(url);
    if (!parsed || parsed->scheme != "https" || !parsed->username.empty() || !parsed->password.empty()) return false;
    // Ports are compared with defaults filled in: a service on https without a port matches a page
    // on 443, while a service on 8443 matches only a page on 8443. A service that is not https
    // gets no match of its own, which leaves the official hosts below.
    if (parsed->host == service.host && parsed->port_or_default() == service.port_or_default() &&
        service.scheme == "https") {
        return true;
    }
    const auto [cn, sg] = api::official_web_hosts();
    return (parsed->host == cn || parsed->host == sg) && parsed->port_or_default() == 443;
}

BrowserOpen system_browser() {
    return [](ui::MainWindowWeak window, std::string url,
              std::function<void(const ui::MainWindow&, std::optional<std::string>)> done) {
        // The opener is waited for on a worker, so the window never stalls on it.
        start_plain_worker([window = std::move(window), url = std::move(url), done = std::move(done)] {
            std::optional<std::string> failed;
            if (!platform::open_in_browser(url)) failed = kBrowserUnavailable;
            (void)ui::post_to_ui([window, failed, done] {
                // The window is upgraded here on the UI thread, not on the worker, because it may
                // have closed while the opener ran; the outcome is then dropped. An empty `done`
                // is allowed.
                if (auto w = window.upgrade(); w && done) done(*w, failed);
            });
        });
    };
}

void open_recharge_page(const ui::MainWindow& w, const std::shared_ptr<AccountPages>& pages, RechargeLink link) {
    auto address = recharge_page_address(link.url);
    const auto base = service_base(*pages);
    // The rewritten address is what gets checked, so the check covers exactly the text that is
    // opened. Without a client there is no service to check against, and the link is refused too.
    if (!address || !base || !openable_service_page(*address, *base)) {
        w.account_controller().show_notice(QString::fromUtf8(kRechargePageInvalid));
        return;
    }
    // From here the cache, the browser and the copy panel share the rewritten address.
    // reopen_browser relies on this: it opens the cached address without rewriting it.
    link.url = *address;
    // Cached before the browser answers: a second click reuses it instead of asking again.
    pages->recharge_link->store(link);
    const auto generation = pages->generation->load();
    pages->open(w.as_weak(), link.url,
                [pages, generation, url = link.url](const ui::MainWindow& sw, std::optional<std::string> failed) {
                    // Signed out meanwhile: the link is no longer anybody's to show.
                    if (pages->generation->load() != generation) return;
                    // No failure text means the browser opened, so a panel left by an earlier
                    // failed try is taken away.
                    if (!failed) {
                        sw.account_controller().withdraw_recharge_link();
                        return;
                    }
                    // Shown afresh, also when a panel with this link is there already: the page
                    // brings a new panel into view for the user who clicked.
                    sw.account_controller().show_recharge_page_unopened(
                        qs(url), qs(fmt::format("{}；可复制链接或重试打开", *failed)), true);
                });
}

void open_recharge(const ui::MainWindow& w, const std::shared_ptr<AccountPages>& pages) {
    auto client = pages->link->client();
    if (!client) {
        w.account_controller().show_notice(QString::fromUtf8(kServiceUnavailable));
        return;
    }
    // Captured before the request: the answer is compared with this id, not with whoever is signed
    // in by then.
    const std::string user = signed_in_user(*pages);
    // The balance is followed closely while the user may be paying.
    account::set_pending_marker(*pages->follow, user, pages->now());
    // Marker and refresh stand before the early returns below, so a click served from the cache,
    // or one that finds a request pending, renews them as well.
    if (pages->refresh_profile) pages->refresh_profile(w);
    if (auto cached = pages->recharge_link->usable(user, now_ms(*pages))) {
        open_recharge_page(w, pages, std::move(*cached));
        return;
    }
    // A second click while the link is requested would open the page twice.
    if (w.account_controller().recharge_link_pending()) return;
    // Whatever is still cached was just refused by usable(), being expired or another user's.
    pages->recharge_link->clear();
    w.account_controller().recharge_link_requested();
    const auto generation = pages->generation->load();
    // begin_work() is evaluated before the worker starts, so the link already counts as busy when
    // this call is made. The second function turns a worker's failure text into a failed result,
    // which then takes the same path as a refusal by the service.
    start_worker<Result<RechargeLink>>(
        w.as_weak(), recharge_link_job(*client, pages->link->begin_work()),
        [](std::string text) { return Result<RechargeLink>(account::Fail(ErrorCode::AccountWorkerFailed, text)); },
        [pages, generation, user](const ui::MainWindow& sw, Result<RechargeLink> made) {
            // Comes before every return below; an answer that is dropped must still end the
            // pending state, or later clicks would stop at the pending check.
            sw.account_controller().recharge_link_answered();
            // The generation catches a sign-out, the user id a different account signed in since.
            // Either way the answer is dropped without a notice, as it belongs to an account no
            // longer shown.
            if (pages->generation->load() != generation || signed_in_user(*pages) != user) return;
            if (!made) {
                sw.account_controller().show_notice(qs(account::failure_text(made.error())));
                return;
            }
            // A link issued for someone else gets the same notice as an expired one, and neither
            // reaches the cache.
            if (made->user_id != user || link_expired(*made, now_ms(*pages))) {
                sw.account_controller().show_notice(QString::fromUtf8(kRechargeLinkExpired));
                return;
            }
            open_recharge_page(sw, pages, std::move(*made));
        });
}

void reopen_browser(const ui::MainWindow& w, const std::shared_ptr<AccountPages>& pages) {
    if (!pages->link->client()) {
        w.account_controller().show_notice(QString::fromUtf8(kServiceUnavailable));
        return;
    }
    auto cached = pages->recharge_link->usable(signed_in_user(*pages), now_ms(*pages));
    const auto base = service_base(*pages);
    // The cached address is checked again against the service as it is now. A missing, expired or
    // refused link leads to a fresh request instead of a notice.
    if (!cached || !base || !openable_service_page(cached->url, *base)) {
        // Must come before open_recharge: a link that is still in date but not openable would
        // otherwise be found by usable() there and taken again.
        pages->recharge_link->clear();
        w.account_controller().withdraw_recharge_link();
        open_recharge(w, pages);
        return;
    }
    const auto generation = pages->generation->load();
    pages->open(w.as_weak(), cached->url,
                [pages, generation, url = cached->url](const ui::MainWindow& sw, std::optional<std::string> failed) {
                    if (pages->generation->load() != generation) return;
                    if (!failed) {
                        sw.account_controller().withdraw_recharge_link();
                        sw.account_controller().show_notice(QStringLiteral("已重新打开浏览器"));
                        return;
                    }
                    // The last argument is false, where open_recharge_page passes true to have the
                    // panel shown afresh.
                    sw.account_controller().show_recharge_page_unopened(
                        qs(url), qs(fmt::format("{}；可复制链接后手动打开", *failed)), false);
                });
}

// No generation check is needed: the address is built from a host and a fixed path and carries
// nothing of the signed-in user, so a late answer may still be shown after a sign-out.
void open_usage_page(const ui::MainWindow& w, const std::shared_ptr<AccountPages>& pages) {
    const std::string address = usage_page_address(*pages);
    pages->open(w.as_weak(), address, [address](const ui::MainWindow& sw, std::optional<std::string> failed) {
        // Not opened: the address is shown for copying, with the browser's failure beside it.
        sw.account_controller().show_usage_page_unopened(failed ? qs(address) : QString());
    });
}

namespace {

bool reopenable_page(std::string_view link, const std::optional<account::Url>& service) {
    const auto scalars = utf8::decode(link);
    // Stands ahead of the split below, so length and control characters are checked with a service
    // and without one. `!scalars` must precede the scan that dereferences it.
    if (link.size() > kMaxPageAddress || !scalars || std::any_of(scalars->begin(), scalars->end(), utf8::is_control)) {
        return false;
    }
    // With a service, its sign-in addresses are accepted besides its pages. Without one, the code
    // below repeats the rules of openable_service_page for the official hosts alone, since that
    // function needs a service to compare with.
    if (service) return openable_service_page(link, *service) || account::is_openable_service_address(link, *service);
    auto parsed = account::parse_url(link);
    const auto [cn, sg] = api::official_web_hosts();
    return parsed && parsed->scheme == "https" && parsed->username.empty() && parsed->password.empty() &&
           (parsed->host == cn || parsed->host == sg) && parsed->port_or_default() == 443;
}

}  // namespace

void reopen_page_link(const ui::MainWindow& w, const std::shared_ptr<AccountPages>& pages, const std::string& link) {
    // Compared as whole text with the address built anew; the result tells the window which of its
    // two page notices the outcome belongs to.
    const bool usage = link == usage_page_address(*pages);
    auto show = [usage](const ui::MainWindow& sw, const QString& shown) {
        sw.account_controller().show_reopened_page(usage, shown);
    };
    // The window hands the address back: only a page of the service, of the official sites or
    // Google's sign-in is ever opened from it.
    if (!reopenable_page(link, service_base(*pages))) {
        // An empty text is also what a successful opening passes, so a refused address is not
        // offered for copying again.
        show(w, QString());
        return;
    }
    // `link` is captured as a copy: the handler below passes a temporary string, which is gone
    // before the browser answers.
    pages->open(w.as_weak(), link, [show, link](const ui::MainWindow& sw, std::optional<std::string> failed) {
        show(sw, failed ? qs(link) : QString());
    });
}

void download_update(const ui::MainWindow& w, const std::shared_ptr<AccountPages>& pages) {
    const std::string address = w.navigation().update_page_url().toStdString();
    // The address is read back from the window at the click, so it is checked here, right before
    // use; a refused one never reaches the browser.
    if (!api::is_official_download_url(address)) {
        w.navigation().show_update_download_failed(QString::fromUtf8(kUpdateAddressInvalid));
        return;
    }
    pages->open(w.as_weak(), address, [](const ui::MainWindow& sw, std::optional<std::string> failed) {
        if (failed) {
            sw.navigation().show_update_download_failed(qs(*failed));
            return;
        }
        // An optional update is dismissed once its page is open; a required one stays.
        sw.navigation().update_page_opened();
    });
}

void check_client_update(const ui::MainWindow& w, const AccountPages& pages, const AccountClient& client) {
    using Checked = Result<std::optional<account::Notice>>;
    // Job and callback take copies of the client and of the `stops` pointer, so neither depends on
    // `pages` or `client`, which are plain references, outliving this call.
    start_worker<Checked>(
        w.as_weak(), update_check_job(client, pages.link->begin_work()),
        [](std::string text) { return Checked(account::Fail(ErrorCode::AccountWorkerFailed, text)); },
        [stops = pages.stops](const ui::MainWindow& sw, Checked checked) {
            // Only a required update is worth a word before sign-in; the profile carries the rest.
            if (!checked || !*checked || !(*checked)->required) return;
            show_update_notice(sw, "before-login", **checked, true, *stops);
        });
}

void register_account_page_handlers(const ui::MainWindow& window, std::shared_ptr<AccountPages> pages) {
    const ui::MainWindowWeak weak = window.as_weak();
    // Turns a function of window and pages into a slot without arguments. The slot holds the
    // window weakly, so it does not keep it alive and does nothing once it is gone, while `pages`
    // is shared and lives as long as a connection does.
    auto with = [weak, pages](void (*body)(const ui::MainWindow&, const std::shared_ptr<AccountPages>&)) {
        return [weak, pages, body] {
            if (auto w = weak.upgrade()) body(*w, pages);
        };
    };
    // The account page's web pages and the update's download come from the account controller.
    const ui::AccountController* account = &window.account_controller();
    // As the context object of the connections, it bounds their life: Qt disconnects them when the
    // receiver is destroyed.
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::AccountPages);
    QObject::connect(account, &ui::AccountController::recharge_requested, receiver, with(open_recharge));
    QObject::connect(account, &ui::AccountController::browser_reopen_requested, receiver, with(reopen_browser));
    QObject::connect(account, &ui::AccountController::usage_page_requested, receiver, with(open_usage_page));
    // Connected by hand because this signal carries the address, which `with` has no place for.
    QObject::connect(account, &ui::AccountController::page_link_reopen_requested, receiver,
                     [weak, pages](const QString& link) {
                         if (auto w = weak.upgrade()) reopen_page_link(*w, pages, link.toStdString());
                     });
    QObject::connect(account, &ui::AccountController::update_download_requested, receiver, with(download_update));
}

}  // namespace vokari::wiring
