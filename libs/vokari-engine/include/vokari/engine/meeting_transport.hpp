#pragma once
// The one interface through which the engine drives a translation direction, whether its audio
// goes to a provider session, through the managed relay or into a managed RTC meeting; and the
// transports the engine builds itself: a provider presented as a transport, the managed-service
// transport that installs its concrete transport on the first start, and the wrapper that binds
// a transport to the account signed in when the direction started.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vokari/api/session_mode.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::engine {

using providers::EventSender;
using providers::ProviderResult;
using providers::ProviderStartRequest;
using providers::TranslationProvider;

// Errors are ProviderErrors: the message kind stands for a rejection with its text, the timeout
// kind for a time-out, so that what a provider reports passes through a transport unchanged.
class MeetingTransport {
public:
    virtual ~MeetingTransport() = default;
    // Starts the direction; `events` is the caller handle through which the direction's events flow.
    virtual Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest request, EventSender events) = 0;
    // Default: stop_now(), then start_direction() again with the same arguments.
    virtual Task<ProviderResult<SessionAudioFormat>> stop_direction(ProviderStartRequest request, EventSender events);
    // Never waits; a refused chunk is released.
    virtual ProviderStatus try_send(PcmPacket packet) = 0;
    virtual Task<ProviderStatus> send(PcmPacket packet) = 0;
    // Whether send may wait for room (a queue that gives the reader time to catch up).
    virtual bool send_may_wait() const { return false; }
    // The readiness query.
    virtual bool query() = 0;
    // Never fails.
    virtual void stop_now() = 0;
};

using TransportPtr = std::unique_ptr<MeetingTransport>;

// A provider session as a transport: start and the default stop (close, then start) are the
// provider's start and reconnect.
class ProviderTransport final : public MeetingTransport {
public:
    explicit ProviderTransport(std::unique_ptr<TranslationProvider> provider) : provider_(std::move(provider)) {}
    ~ProviderTransport() override;

    Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest request, EventSender events) override;
    ProviderStatus try_send(PcmPacket packet) override { return provider_->try_send_audio(std::move(packet)); }
    Task<ProviderStatus> send(PcmPacket packet) override { return provider_->send_audio(std::move(packet)); }
    bool send_may_wait() const override { return provider_->send_may_wait(); }
    bool query() override { return true; }
    void stop_now() override { provider_->close(); }

    TranslationProvider& provider() { return *provider_; }

private:
    std::unique_ptr<TranslationProvider> provider_;
};

// The transport the engine builds for the managed service. Empty until its first start lets the
// service-node layer choose and install the concrete transport; from then on it forwards.
class ManagedMeetingTransport final : public MeetingTransport {
public:
    struct Parts {
        std::shared_ptr<AccountServices> account;
        ProviderKind kind = ProviderKind::Doubao;
        providers::ProviderKeys keys;
        providers::ProviderSessionConfig config;
        api::NodePreference node_preference = api::NodePreference::Auto;
        Direction direction = kSpeak;
        std::optional<ManagedPlan> plan;  // the RTC audio path only
        std::shared_ptr<StartAdmission> account_admission;
        std::shared_ptr<StartAdmission> command_admission;
        std::shared_ptr<audio::SpeakMonitor> monitor;
        std::uint64_t speak_generation = 0;
        std::shared_ptr<ClientEvents> client_events;
        bool rtc = false;
    };

    // The RTC audio path: takes the account's "meeting" admission (its refusal goes on as the
    // account raised it); fails with RtcStartAdmissionMissing (releasing it) when the command
    // carries none.
    static Result<TransportPtr, Error> create(Parts parts);
    // Without the RTC audio path: ManagedServiceUnconfigured when no account service is configured.
    static Result<TransportPtr, Error> create_for_scope(Parts parts, api::SessionMode scope);
    // A create failure as the start reports it: "托管翻译配置缺失", the code's name of a missing
    // admission, or the account's own text.
    static std::string failure_text(const Error& error);
    // The same failure as the start reports it, with its code.
    static providers::ProviderError start_failure(const Error& error);

    ~ManagedMeetingTransport() override;

    Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest request, EventSender events) override;
    Task<ProviderResult<SessionAudioFormat>> stop_direction(ProviderStartRequest request, EventSender events) override;
    ProviderStatus try_send(PcmPacket packet) override;
    Task<ProviderStatus> send(PcmPacket packet) override;
    bool send_may_wait() const override { return inner_ && inner_->send_may_wait(); }
    bool query() override;
    void stop_now() override;

    bool stopped() const { return stopped_; }
    bool installed() const { return inner_ != nullptr; }
    const Parts& parts() const { return parts_; }

private:
    explicit ManagedMeetingTransport(Parts parts) : parts_(std::move(parts)) {}
    void release_admission();

    Parts parts_;
    TransportPtr inner_;
    bool stopped_ = false;
    std::atomic<bool> admission_released_{false};
};

// Binds a transport to the account signed in when the direction started.
class AccountBoundTransport final : public MeetingTransport {
public:
    struct Parts {
        std::shared_ptr<AccountServices> account;
        AccountIdentity identity;
        TransportPtr inner;
        bool personal = false;
        ProviderKind kind = ProviderKind::Doubao;
        bool key_present = false;
        std::shared_ptr<ClientEvents> client_events;
        // The start deadline counted from the user's start, and how often the account is checked.
        std::chrono::steady_clock::duration start_limit = std::chrono::seconds(60);
        std::chrono::steady_clock::duration poll_period = std::chrono::milliseconds(20);
    };
    explicit AccountBoundTransport(Parts parts) : parts_(std::move(parts)) {}

    Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest request, EventSender events) override;
    Task<ProviderResult<SessionAudioFormat>> stop_direction(ProviderStartRequest request, EventSender events) override;
    ProviderStatus try_send(PcmPacket packet) override { return parts_.inner->try_send(std::move(packet)); }
    Task<ProviderStatus> send(PcmPacket packet) override { return parts_.inner->send(std::move(packet)); }
    bool send_may_wait() const override { return parts_.inner->send_may_wait(); }
    bool query() override { return parts_.inner->query(); }
    void stop_now() override;

    bool stopped() const { return stopped_; }
    MeetingTransport& inner() { return *parts_.inner; }

private:
    Task<ProviderResult<SessionAudioFormat>> account_start_check(ProviderStartRequest request, EventSender events);

    Parts parts_;
    bool stopped_ = false;
};

}  // namespace vokari::engine
