#pragma once
// The account client shared by every user of the product's service, its session state and the
// identity an operation captures at its start.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vokari/account/async_lock.hpp"
#include "vokari/account/http_client.hpp"
#include "vokari/account/node_state.hpp"
#include "vokari/account/records.hpp"
#include "vokari/account/url.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/core/result.hpp"

namespace vokari::account {

using Clock = std::chrono::steady_clock;
// An account operation's failure is an Error: the code a caller decides by, and as its message
// the words it is told in (the product's own sentence or the service's message; empty when the
// code alone tells it). A refusal of the service keeps the code it answered with, as the service
// spelled it, as the failure's subject. Nothing decides by the words; the window takes them
// through failure_text().

// The service's refusal: `code` is what its answer's code reads as, `said_code` the code as it
// came, `message` its message.
Error service_answer(ErrorCode code, std::string said_code, std::string message);
// The whole line: the service's code before its message ("CODE: message"), else the words.
std::string failure_text(const Error& failure);
// failure_text() as a clause of a line that says itself that the program asks again: a service
// fault is still named but its "try again later" is left out, and no full stop ends it, since the
// line's own words follow.
std::string failure_text_while_retrying(const Error& failure);
// The words alone: the product's sentence, the service's message without its code, or the
// sentence the code stands for when it came without.
std::string failure_words(const Error& failure);
// Whether failure_text(failure) already leads with the code's name: the service said the code we
// carry, the words came coded (Error::words_coded), or the code is all there is to show.
bool failure_text_coded(const Error& failure);
// The failure in failure_text()'s words, with its code, marked coded where those words are.
Error failure_in_words(const Error& failure);

inline constexpr std::string_view kStateUnavailable = "账户状态不可用";
inline constexpr std::string_view kSignInFirst = "请先登录 Vokari";
inline constexpr std::string_view kAccountSwitched = "账号已切换，绑定已停止";

// Every failure is raised with its code; the words, where given, are what the user reads.
inline Unexpected<Error> Fail(const Error& failure) { return {failure}; }
inline Unexpected<Error> Fail(ErrorCode code) { return {Error(code)}; }
inline Unexpected<Error> Fail(ErrorCode code, std::string_view text) { return {Error(code, std::string(text))}; }

// The failure as a session's failure text carries it: led by its code's name, unless it has no
// code or its words already lead with it (failure_text_coded).
std::string coded_failure_text(const Error& failure);
// The same text as an Error with the failure's code, marked words_coded.
Error coded_failure(const Error& failure);

struct AccountIdentity {
    std::string user_id;
    std::uint64_t generation = 0;
    bool operator==(const AccountIdentity&) const = default;
};

struct ProfileStamp {
    std::uint64_t generation = 0;
    Clock::time_point stored_at;
};

struct AccountSession {
    std::optional<Profile> profile;
    std::optional<ProfileStamp> profile_stamp;
    std::optional<std::string> access_token;
    std::optional<Clock::time_point> access_expires_at;
    std::optional<std::string> refresh_token;
    std::optional<std::string> refresh_idempotency_key;
    std::optional<Error> token_store_error;
    Clock::time_point token_store_error_until{};
    // Why the last renewal was not sent: the token store could not be written then.
    std::optional<Error> renewal_held;
    // Why the stored sign-in a sign-out ended is still on disk (the folder refused its removal):
    // signed out all the same, and the removal is tried again.
    std::optional<Error> sign_in_left;
    bool token_store_dirty = false;
    bool token_store_unloaded = true;
    bool logged_out = false;
    std::uint64_t generation = 0;
    bool client_events_enabled = false;
    std::shared_ptr<AsyncMutex> node_probe_lock = AsyncMutex::make();
    SessionNodeState nodes;

    // The state start-up creates: nothing loaded yet.
    static AccountSession initial() { return AccountSession{}; }
    // The state a completed sign-out leaves (the caller sets the generation).
    static AccountSession signed_out() {
        AccountSession s;
        s.token_store_unloaded = false;
        return s;
    }
};

// The account state under its lock. The window shows the signed-in user, its profile and its node
// choice, which account threads change; a guard that leaves any of them changed calls the change
// listener as it goes, still holding the lock, so the listener only hands the news on.
class SessionLock {
    using Inner = PoisonMutex<AccountSession>;

public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), inner_(std::move(other.inner_)) {}
        Guard& operator=(Guard&&) = delete;
        ~Guard();

        bool poisoned() const noexcept { return inner_.poisoned(); }
        void clear_poison() noexcept { inner_.clear_poison(); }
        void poison() noexcept { inner_.poison(); }
        AccountSession& operator*() noexcept { return *inner_; }
        const AccountSession& operator*() const noexcept { return *inner_; }
        AccountSession* operator->() noexcept { return &*inner_; }
        const AccountSession* operator->() const noexcept { return &*inner_; }

    private:
        friend class SessionLock;
        Guard(SessionLock* owner, Inner::Guard inner) : owner_(owner), inner_(std::move(inner)) {}
        SessionLock* owner_;
        Inner::Guard inner_;
    };

    explicit SessionLock(AccountSession initial) : mutex_(std::move(initial)) {}
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    Guard lock() { return Guard(this, mutex_.lock()); }
    bool is_poisoned() const noexcept { return mutex_.is_poisoned(); }
    void clear_poison() noexcept { mutex_.clear_poison(); }

    // One listener at a time; empty: none. It must not take this lock.
    void set_change_listener(std::function<void()> listener);
    // Calls the listener for a change made outside the lock that alters what is shown.
    void announce_change();

private:
    // What the window shows of the state, to tell a change from a mere look.
    struct Shown {
        bool logged_out = false;
        std::uint64_t generation = 0;
        std::optional<Profile> profile;
        std::optional<LastAutoNode> last_auto_node;
        const void* start_admission = nullptr;
        bool operator==(const Shown&) const = default;
    };
    static Shown shown_of(const AccountSession& s);
    void released(const AccountSession& s) noexcept;

    Inner mutex_;
    // Both under mutex_.
    std::function<void()> listener_;
    std::optional<Shown> shown_;
};

// What the program sees of the signed-in account; none while signed out.
struct SessionSnapshot {
    std::string user_id;
    std::string display_name;
};

struct AccountClientOptions {
    std::string base_url;
    HttpClientOptions http;  // default headers are the client-identity headers unless given
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

class AccountClient {
public:
    // Fails with "服务地址无效" when the base is not an absolute http(s) address.
    static Result<AccountClient> create(AccountClientOptions options);

    const Url& base() const { return base_; }
    const HttpClient& http() const { return shared_->http; }
    SessionLock& state() const { return shared_->state; }
    // Shares the client's lifetime; the event uploader keeps it weakly.
    std::shared_ptr<SessionLock> shared_state() const { return {shared_, &shared_->state}; }
    AsyncMutex& auth_lock() const { return *shared_->auth_lock; }
    AsyncMutex& profile_lock() const { return *shared_->profile_lock; }
    Clock::time_point now() const { return shared_->now(); }
    const std::function<Clock::time_point()>& clock() const { return shared_->now; }

    std::optional<SessionSnapshot> session_snapshot() const;

private:
    struct Shared {
        explicit Shared(HttpClientOptions o) : http(std::move(o)) {}
        HttpClient http;
        mutable SessionLock state{AccountSession::initial()};
        std::shared_ptr<AsyncMutex> auth_lock = AsyncMutex::make();
        std::shared_ptr<AsyncMutex> profile_lock = AsyncMutex::make();
        std::function<Clock::time_point()> now;
    };
    AccountClient(Url base, std::shared_ptr<Shared> shared) : base_(std::move(base)), shared_(std::move(shared)) {}
    Url base_;
    std::shared_ptr<Shared> shared_;
};

// The guard, or "账户状态不可用" when a holder failed while holding it.
Result<SessionLock::Guard> map_poisoned_lock(SessionLock::Guard guard);
inline Result<SessionLock::Guard> lock_state(const AccountClient& client) {
    return map_poisoned_lock(client.state().lock());
}

Result<AccountIdentity> signed_in_identity(const AccountClient& client);
std::optional<std::string> valid_access_token(const AccountClient& client);
Status ensure_identity_current(const AccountClient& client, const AccountIdentity& identity);
Status invalidate_access_token(const AccountClient& client, std::string_view rejected_token);

// The outcome of a periodic account check: passed / failed with the user text.
struct AccountCheckOutcome {
    bool completed = false;
    bool allowed = false;
    Error error;
};
// yes: stop; no: go on; none: deferred.
std::optional<bool> is_authorization_failure(const AccountCheckOutcome& outcome);
// A sign-in the service no longer honours, told by the code the answer carried.
bool is_authorization_failure(const Error& failure);
// What the window says for a failed account request: a refused sign-in reads as the lost sign-in
// it is, never as the service's code.
std::string account_failure_notice(const Error& failure);

}  // namespace vokari::account
