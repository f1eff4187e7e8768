/*
 * Checks the account when a session is about to start and again while it runs. StartPrefetch ties
 * a start to one sign-in and lets its callers share a single profile fetch. meeting_account_check
 * then repeats the check at intervals, and ends the session through StopFlag only when the account
 * is clearly refused.
 */
#include "vokari/account/start_check.hpp"

#include <cstdio>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include "vokari/core/log.hpp"

namespace vokari::account {

// The identity is read under one lock and checked under a second, so a sign-out or switch between
// the two is caught here.
Result<std::shared_ptr<StartPrefetch>> StartPrefetch::create(const AccountClient& client, Clock::time_point clicked_at) {
    auto identity = signed_in_identity(client);
    if (!identity) return Fail(identity.error());
    {
        auto guard = lock_state(client);
        if (!guard) return Fail(guard.error());
        const AccountSession& s = **guard;
        if (s.generation != identity->generation || !s.profile || s.profile->user.id != identity->user_id || s.logged_out) {
            return Fail(ErrorCode::AccountSwitched, "账户状态已变化，请重试");
        }
    }
    auto prefetch = std::make_shared<StartPrefetch>(StartPrefetch{client, std::move(*identity), clicked_at, AsyncMutex::make(), std::nullopt});
    return prefetch;
}

Task<Result<Profile>> fetch_profile_for_start(std::shared_ptr<StartPrefetch> prefetch) {
    const AccountClient& client = prefetch->client;
    if (auto current = ensure_identity_current(client, prefetch->identity); !current) co_return Fail(current.error());
    Result<Profile> result = Fail(ErrorCode::None);
    const std::optional<AccountIdentity> any_account;
    // Measured from the click: at 12 seconds the shared profile is used, while from exactly 30
    // seconds on each call fetches its own and stores nothing.
    if (client.now() - prefetch->clicked_at >= std::chrono::seconds(30)) {
        result = co_await fetch_profile(client, any_account, true);
    } else {
        auto held = co_await prefetch->cell_lock->lock();
        // The lock is held during the fetch, so a second caller waits and then reads the same
        // result. A failure is kept as well and is not tried again through this prefetch before
        // the 30 seconds are over.
        if (!prefetch->profile) prefetch->profile = co_await fetch_profile(client, any_account, true);
        result = *prefetch->profile;
    }
    if (!result) co_return result;
    // The fetch was a wait, so the account may have changed since the first check.
    if (auto current = ensure_identity_current(client, prefetch->identity); !current) co_return Fail(current.error());
    if (result->client_update && result->client_update->required) co_return Fail(ErrorCode::StartNotAdmitted, "请先升级 Vokari 客户端");
    co_return result;
}

void StopFlag::set(bool value) {
    std::lock_guard lock(mutex_);
    value_ = value;
    // Counts every call, even one that sets the same value, so each wakes the waiters.
    ++version_;
    for (auto& weak : wakers_)
        if (auto w = weak.lock()) w->notify();
}

bool StopFlag::get() const {
    std::lock_guard lock(mutex_);
    return value_;
}

std::uint64_t StopFlag::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

// seen is a version the caller read earlier; if it is already out of date, this returns without
// waiting. The waker is registered before the versions are compared, so a change in between is not
// missed.
Task<void> StopFlag::wait_change(std::uint64_t seen) const {
    auto waker = async::Waker::make(co_await boost::asio::this_coro::executor);
    {
        // Released before the loop, because version() takes the same mutex.
        std::lock_guard lock(mutex_);
        std::erase_if(wakers_, [](const auto& w) { return w.expired(); });
        wakers_.push_back(waker);
    }
    while (version() == seen) co_await waker->wait();
}

Task<void> meeting_account_check(MeetingCheck check) {
    using namespace boost::asio::experimental::awaitable_operators;
    auto ex = co_await boost::asio::this_coro::executor;
    std::uint64_t seen = check.stop->version();
    for (;;) {
        boost::asio::steady_timer timer(ex, check.period);
        // Index 0 is the timer, index 1 a change of the flag; the one that loses is cancelled.
        auto woke = co_await (timer.async_wait(boost::asio::use_awaitable) || check.stop->wait_change(seen));
        if (woke.index() == 1) {
            // The version is read before the value, so a later change still ends the next wait. A
            // change that leaves the flag unset only brings the check forward.
            seen = check.stop->version();
            if (check.stop->get()) co_return;
        }
        // Another session has taken over, so this loop must not stop it.
        if (check.session_generation->load() != check.start_generation) co_return;
        const std::optional<AccountIdentity> any_account;
        auto profile = co_await fetch_profile(check.client, any_account, false);
        const AccountCheckOutcome outcome{profile.has_value(), profile.has_value(),
                                          profile ? Error() : profile.error()};
        const auto verdict = is_authorization_failure(outcome);
        // Only a definite false matches; an empty verdict goes on to the next test, and the
        // session keeps running until a later check can decide.
        if (verdict == false) continue;
        if (!verdict) {
            log::err("VOKARI_ACCOUNT_CHECK outcome=deferred scope=meeting");
            continue;
        }
        check.stop->set(true);
        if (check.post_failure) {
            check.post_failure(check.start_generation, "账户登录校验未通过，本次会话已停止。");
        }
        co_return;
    }
}

}  // namespace vokari::account
