#pragma once
// What the engine needs of the application around it, behind small interfaces: the signed-in
// account with its admissions, node choice and managed routes; the client events of a start; the
// window, which receives the engine's updates; and the settings a start reads. Each comes with a
// plain implementation that serves a headless run and the tests.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/api/language_direction.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/chat.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/outcome.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::engine {

class MeetingTransport;

struct AccountIdentity {
    std::string user_id;
    std::uint64_t session_generation = 0;
    bool operator==(const AccountIdentity&) const = default;
};

// The client events' vocabulary, in the order of the numbers the service stores (0, 1, ...).
enum class ClientEventKind : std::uint8_t {
    StartRequested, TaskCreated, TranslationReady, ConnectionInterrupted, ConnectionRecovered,
    StartFailed, TranslationFailed, UnexpectedDisconnect, Stopped,
};
enum class ClientEventPhase : std::uint8_t { Admission, NodeSelection, Creation, Control, Media, Runtime, Stop };
enum class ClientEventReason : std::uint8_t {
    Timeout, Network, PeerClosed, Authentication, Permission, Provider, RtcSdk, Device, Buffer, Protocol, UserStop, Unknown,
};

// The client events of one start attempt. An event said of no direction (a venue's) has none.
class ClientEvents {
public:
    virtual ~ClientEvents() = default;
    // Once per kind and direction; no reason and ErrorCode::None where the event has none.
    virtual void record(ClientEventKind kind, ClientEventPhase phase, std::optional<ClientEventReason> reason,
                        ErrorCode code, std::optional<Direction> direction) = 0;
    virtual bool has_recorded(ClientEventKind kind, std::optional<Direction> direction) const = 0;
    // The furthest phase the attempt has reached; none before the first.
    virtual std::optional<ClientEventPhase> furthest_phase() const = 0;
    virtual void set_route(std::optional<std::string> target_node, std::string route, bool flag) = 0;
    // The moment the user started.
    virtual Clock::time_point start_instant() const = 0;
};

// Keeps what it is told, for a headless run and the tests.
class RecordingClientEvents final : public ClientEvents {
public:
    struct Event {
        ClientEventKind kind = ClientEventKind::StartRequested;
        ClientEventPhase phase = ClientEventPhase::Admission;
        std::optional<ClientEventReason> reason;
        ErrorCode code = ErrorCode::None;
        std::optional<Direction> direction;
        bool operator==(const Event&) const = default;
    };
    explicit RecordingClientEvents(Clock::time_point start = Clock::now()) : start_(start) {}

    void record(ClientEventKind kind, ClientEventPhase phase, std::optional<ClientEventReason> reason, ErrorCode code,
                std::optional<Direction> direction) override;
    bool has_recorded(ClientEventKind kind, std::optional<Direction> direction) const override;
    std::optional<ClientEventPhase> furthest_phase() const override;
    void set_route(std::optional<std::string> target_node, std::string route, bool flag) override;
    Clock::time_point start_instant() const override { return start_; }

    // What a start's steps would have reached; the attempt keeps the furthest.
    void advance_phase(ClientEventPhase phase);
    std::vector<Event> events() const;
    std::optional<std::string> route() const;

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::optional<ClientEventPhase> furthest_;
    std::optional<std::string> route_;
    Clock::time_point start_;
};

// One start, shared by its holders; each holder releases its part of the active count once.
struct StartAdmission {
    std::shared_ptr<ClientEvents> client_events;
    std::string id;
    Clock::time_point started{};
    std::atomic<std::int64_t> active{1};
};

// A managed start's node: where the relay or the RTC meeting runs.
struct NodeChoice {
    std::string node_id;
    std::string origin;  // the node's base address
    bool rtc = false;    // the meeting runs over RTC
};

// Everything a managed-service start over RTC needs besides the transport itself: one meeting
// carries every requested direction, each with its languages and its output queue.
struct ManagedPlan {
    std::array<bool, 2> requested_directions{true, true};
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues;
    std::array<providers::ProviderStartRequest, 2> requests;  // by direction
};

// The signed-in account and what hangs on it (account client, admissions, node choice). Its
// failures carry the code a caller decides by and, as their message, the words they travel to the
// window in.
class AccountServices {
public:
    virtual ~AccountServices() = default;

    // The identity, or "请先登录 Vokari" (SignInRequired) / "账户状态不可用" (AccountStateUnavailable).
    virtual Result<AccountIdentity> signed_in_identity() = 0;
    virtual std::optional<std::string> valid_access_token() = 0;
    // Fails with "账户状态不可用" / "账号已切换，绑定已停止" (AccountSwitched).
    virtual Status ensure_identity_current(const AccountIdentity& identity) = 0;
    // The relay address "/v1/proxy/<route>/realtime" of `kind` on the chosen node.
    virtual Result<std::string> provider_proxy_url(ProviderKind kind) = 0;
    // "翻译模式无效" (TranslationModeInvalid) for a scope or mode the account does not serve.
    virtual Result<std::shared_ptr<StartAdmission>> new_start_admission(api::SessionMode scope,
                                                                       api::AccessMode mode) = 0;
    virtual Result<std::shared_ptr<StartAdmission>> acquire_start_admission(ProviderKind kind, api::SessionMode scope,
                                                                           api::NodePreference node_preference) = 0;
    // The profile and admission decision of a bound start.
    virtual Task<Status> admit_start(AccountIdentity identity, bool personal, ProviderKind kind, bool key_present) = 0;
    virtual Task<Result<NodeChoice>> select_node(ProviderKind kind, api::SessionMode scope,
                                                 api::NodePreference node_preference) = 0;
    // The managed relay transport (or the RTC meeting) for the chosen node.
    struct ManagedRequest {
        NodeChoice node;
        ProviderKind kind = ProviderKind::Doubao;
        providers::ProviderKeys keys;
        providers::ProviderSessionConfig config;
        Direction direction = kSpeak;
        api::NodePreference node_preference = api::NodePreference::Auto;
        // The RTC audio path: the meeting's plan, the start's admission (shared by the starts of
        // its directions) and the ear monitor.
        std::optional<ManagedPlan> plan;
        std::shared_ptr<StartAdmission> admission;
        std::shared_ptr<audio::SpeakMonitor> monitor;
    };
    virtual Task<Result<std::unique_ptr<MeetingTransport>>> create_managed_transport(ManagedRequest request) = 0;
    // The periodic account check of a running meeting, until `stop` asks for a stop (or its
    // sender goes) or `counter` leaves `generation`. A revoked sign-in is handed to
    // `report_failure`, which shows it and stops the meeting.
    virtual void spawn_meeting_account_check(const Executor& executor, bool personal, audio::GenerationCell counter,
                                             std::uint64_t generation, StopSignal stop,
                                             std::function<void(std::string)> report_failure) = 0;
};

// A local account that is always signed in and admits every start; its relay is `relay_origin`.
class LocalAccount : public AccountServices {
public:
    explicit LocalAccount(std::string relay_origin = {}, std::string access_token = "local-token");

    Result<AccountIdentity> signed_in_identity() override;
    std::optional<std::string> valid_access_token() override;
    Status ensure_identity_current(const AccountIdentity& identity) override;
    Result<std::string> provider_proxy_url(ProviderKind kind) override;
    Result<std::shared_ptr<StartAdmission>> new_start_admission(api::SessionMode scope, api::AccessMode mode) override;
    Result<std::shared_ptr<StartAdmission>> acquire_start_admission(ProviderKind kind, api::SessionMode scope,
                                                                   api::NodePreference node_preference) override;
    Task<Status> admit_start(AccountIdentity identity, bool personal, ProviderKind kind, bool key_present) override;
    Task<Result<NodeChoice>> select_node(ProviderKind kind, api::SessionMode scope,
                                         api::NodePreference node_preference) override;
    Task<Result<std::unique_ptr<MeetingTransport>>> create_managed_transport(ManagedRequest request) override;
    void spawn_meeting_account_check(const Executor& executor, bool personal, audio::GenerationCell counter,
                                     std::uint64_t generation, StopSignal stop,
                                     std::function<void(std::string)> report_failure) override;

    // Test controls: sign out, or switch to another session of the account.
    void sign_out();
    void switch_session();
    void refuse_starts(std::optional<Error> refusal);

private:
    mutable std::mutex mutex_;
    std::string relay_origin_;
    std::string access_token_;
    std::optional<AccountIdentity> identity_;
    std::optional<Error> refusal_;
    std::uint64_t next_admission_ = 1;
};

// ---- the window -----------------------------------------------------------------------------

// What a transport last reported of its direction.
enum class StatusKind : std::uint8_t { Retrying, Recovered, Unavailable };

// A direction's status as the loop keeps it; no kind until a transport reports one.
struct DirectionStatusRecord {
    Clock::time_point since{};
    std::uint64_t generation = 0;
    bool live = false;
    std::optional<StatusKind> kind;
    std::uint8_t attempt = 0;
    std::uint8_t total = 0;
    bool operator==(const DirectionStatusRecord&) const = default;
};

// A direction's generation counter with the value an update was made under; the window drops
// the update when the counter has moved on.
struct GenerationStamp {
    audio::GenerationCell counter;
    std::uint64_t value = 0;
    bool current() const { return audio::holds(counter, value); }
};

struct RefreshUpdate {
    std::array<DirectionStatusRecord, 2> records;
    std::array<GenerationStamp, 2> stamps;
};
// What one caption changed in the session's rows; the window keeps the last 200 of them.
struct CaptionsUpdate {
    chat::RowChanges changes;
    std::uint64_t transcript = 0;  // which transcript the rows are of, counted across the process
    std::string preview;  // at most five characters of the first row with text
    Direction direction = kSpeak;
    GenerationStamp stamp;
};
struct MicLevelUpdate {
    std::string text;
    float level = 0.0f;
    GenerationStamp stamp;
};
struct FailureUpdate {
    std::array<GenerationStamp, 2> stamps;
    Direction direction = kSpeak;  // the failed direction
    bool rtc_unavailable = false;
    // What the window decides on, carried from where the failure happened: its code and the
    // words after it, secrets redacted.
    ErrorCode code = ErrorCode::None;
    std::string detail;
    // A session's end: the other direction's own failure, when it had already ended by one, so
    // that each direction is named.
    struct Earlier {
        ErrorCode code = ErrorCode::None;
        std::string detail;
    };
    std::optional<Earlier> other_failure;
};

// Receives the engine's updates; each call stands for one closure posted to the UI thread, which
// drops itself when a generation it carries is no longer current.
class EngineUi {
public:
    virtual ~EngineUi() = default;
    virtual void refresh(RefreshUpdate update) = 0;
    virtual void usage_saved(archive::SharedHistory history) = 0;
    // The open session's first caption is archived: the session lists show it from now on.
    virtual void session_listed(archive::SharedHistory history) = 0;
    virtual void direction_live(Direction direction, GenerationStamp stamp) = 0;
    virtual void captions(CaptionsUpdate update) = 0;
    virtual void microphone_level(MicLevelUpdate update) = 0;
    // Shows "部分翻译不可用，另一方向继续运行" and stops the failed direction on the window.
    virtual void partial_failure(FailureUpdate update) = 0;
    virtual void total_failure(FailureUpdate update, archive::SharedHistory history) = 0;
    // Shows "访问校验失败" with the text while the generation is current.
    virtual void access_check_failure(Direction direction, GenerationStamp stamp, std::string text) = 0;
};

// ---- settings -------------------------------------------------------------------------------

// What a start reads from the settings.
class EngineSettings {
public:
    virtual ~EngineSettings() = default;
    // The session's provider configuration, or why the chosen voice cannot be used (its message is
    // the text to show).
    virtual Result<providers::ProviderSessionConfig> resolve_session_voice(
        ProviderKind kind, const providers::ProviderKeys& keys) = 0;
    virtual api::NodePreference translation_node() = 0;
};

// Fixed settings: default voices, automatic node, and optional endpoint overrides per provider.
class FixedSettings final : public EngineSettings {
public:
    Result<providers::ProviderSessionConfig> resolve_session_voice(
        ProviderKind kind, const providers::ProviderKeys& keys) override;
    api::NodePreference translation_node() override { return node; }

    std::array<std::optional<std::string>, 4> endpoint_overrides;
    api::NodePreference node = api::NodePreference::Auto;
};

// A value shared with the UI handlers, each read and write under its own lock.
template <class T>
class Shared {
public:
    explicit Shared(T value = T{}) : value_(std::move(value)) {}
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace vokari::engine
