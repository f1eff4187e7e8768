#pragma once
// What a direction's session task drives as its provider: the direction's account-bound
// transport. When the transport has started the direction, the link records it, logs the ready
// phase and tells the engine loop that the direction is live.
#include <cstdint>
#include <memory>
#include <optional>

#include "vokari/engine/direction.hpp"
#include "vokari/engine/meeting_transport.hpp"

namespace vokari::engine {

struct LiveEvent {
    std::uint64_t generation = 0;
    Direction direction = kSpeak;
};

// A transport's report on its direction.
struct StatusReport {
    std::uint64_t generation = 0;
    StatusKind kind = StatusKind::Retrying;
    std::uint8_t attempt = 0;
    std::uint8_t total = 0;
};
using StatusWatch = std::shared_ptr<WatchSender<std::optional<StatusReport>>>;

class DirectionLink final : public providers::TranslationProvider {
public:
    struct Parts {
        TransportPtr transport;
        Sender<LiveEvent> live;
        StatusWatch status;
        std::shared_ptr<ClientEvents> client_events;
        std::uint64_t generation = 0;
        Direction direction = kSpeak;
        Clock::time_point started{};  // the user's start, for the ready line
        std::shared_ptr<StartAdmission> admission;  // held for the session
    };
    explicit DirectionLink(Parts parts) : parts_(std::move(parts)) {}
    ~DirectionLink() override;

    Task<ProviderResult<SessionAudioFormat>> start(ProviderStartRequest request, EventSender events) override;
    Task<ProviderResult<SessionAudioFormat>> reconnect(ProviderStartRequest request, EventSender events) override;
    providers::ProviderStatus try_send_audio(PcmPacket packet) override;
    Task<providers::ProviderStatus> send_audio(PcmPacket packet) override;
    bool send_may_wait() const override { return parts_.transport->send_may_wait(); }
    void close() override;

private:
    void announce_ready();
    Parts parts_;
};

}  // namespace vokari::engine
