#pragma once
// The account side of a translation start: the profile that the start click fetches ahead, shared
// with the start itself while the click is recent, and the meeting's periodic account check.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "vokari/account/client_ops.hpp"

namespace vokari::account {

struct StartPrefetch {
    AccountClient client;
    AccountIdentity identity;
    Clock::time_point clicked_at;
    // One fetch result, filled by the first caller while later ones wait.
    std::shared_ptr<AsyncMutex> cell_lock = AsyncMutex::make();
    std::optional<Result<Profile>> profile;

    // Fails with the identity's text, or "账户状态已变化，请重试" when the session moved on.
    static Result<std::shared_ptr<StartPrefetch>> create(const AccountClient& client, Clock::time_point clicked_at);
};

Task<Result<Profile>> fetch_profile_for_start(std::shared_ptr<StartPrefetch> prefetch);

// A boolean that the engine loop and the meeting check share; every change wakes the waiters.
class StopFlag {
public:
    void set(bool value);
    bool get() const;
    std::uint64_t version() const;
    // Completes once the version differs from `seen`.
    Task<void> wait_change(std::uint64_t seen) const;

private:
    mutable std::mutex mutex_;
    bool value_ = false;
    std::uint64_t version_ = 0;
    mutable std::vector<std::weak_ptr<async::Waker>> wakers_;
};

struct MeetingCheck {
    AccountClient client;
    std::shared_ptr<StopFlag> stop;
    std::shared_ptr<std::atomic<std::uint64_t>> session_generation;
    std::uint64_t start_generation = 0;
    // Shows "访问校验失败" with the detail, if that session generation is still current.
    std::function<void(std::uint64_t generation, std::string detail)> post_failure;
    std::chrono::steady_clock::duration period = std::chrono::seconds(60);
};

// Re-fetches the profile every period while the meeting runs; stops the meeting on an
// authorization failure, logs and retries on any other failure.
Task<void> meeting_account_check(MeetingCheck check);

}  // namespace vokari::account
