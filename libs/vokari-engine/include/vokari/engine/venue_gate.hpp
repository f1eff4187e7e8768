#pragma once
// Venue interpretation feeds one capture to several outputs. The gate admits a captured block
// only when at least one output has been open since before the block was captured; the two
// wrappers record when an output's start last succeeded and make its stop reach the wrapped
// transport once per start.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "vokari/core/result.hpp"
#include "vokari/engine/meeting_transport.hpp"

namespace vokari::engine::venue {

class VenueInputGate {
public:
    // "venue input gate requires an output" for no outputs.
    static Result<std::shared_ptr<VenueInputGate>> create(std::size_t outputs);

    // The number of active outputs afterwards. Indexes must be below the output count.
    std::size_t open_output(std::size_t index, Clock::time_point now);
    void close_output(std::size_t index);
    // True when an output has been open since a time at or before `captured_at`.
    bool admits(Clock::time_point captured_at) const;

private:
    explicit VenueInputGate(std::size_t outputs) : active_(outputs, false) {}
    mutable std::mutex mutex_;
    std::vector<bool> active_;
    std::optional<Clock::time_point> opening_;
};

using ReadyStamp = std::shared_ptr<Shared<std::optional<Clock::time_point>>>;

class ReadyStampTransport final : public MeetingTransport {
public:
    ReadyStampTransport(TransportPtr inner, ReadyStamp stamp) : inner_(std::move(inner)), stamp_(std::move(stamp)) {}

    Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest request, EventSender events) override;
    Task<ProviderResult<SessionAudioFormat>> stop_direction(ProviderStartRequest request, EventSender events) override;
    ProviderStatus try_send(PcmPacket packet) override { return inner_->try_send(std::move(packet)); }
    Task<ProviderStatus> send(PcmPacket packet) override { return inner_->send(std::move(packet)); }
    bool send_may_wait() const override { return inner_->send_may_wait(); }
    bool query() override { return true; }
    void stop_now() override { inner_->stop_now(); }

private:
    // Clears the stamp, runs the step, and stamps its success.
    Task<ProviderResult<SessionAudioFormat>> stamped(Task<ProviderResult<SessionAudioFormat>> step);
    TransportPtr inner_;
    ReadyStamp stamp_;
};

class ReleaseOnceTransport final : public MeetingTransport {
public:
    explicit ReleaseOnceTransport(TransportPtr inner) : inner_(std::move(inner)) {}

    Task<ProviderResult<SessionAudioFormat>> start_direction(ProviderStartRequest request, EventSender events) override;
    Task<ProviderResult<SessionAudioFormat>> stop_direction(ProviderStartRequest request, EventSender events) override {
        return inner_->stop_direction(std::move(request), std::move(events));
    }
    ProviderStatus try_send(PcmPacket packet) override { return inner_->try_send(std::move(packet)); }
    Task<ProviderStatus> send(PcmPacket packet) override { return inner_->send(std::move(packet)); }
    bool send_may_wait() const override { return inner_->send_may_wait(); }
    bool query() override { return inner_->query(); }
    void stop_now() override { release_once(); }
    // The first stop after each start reaches the wrapped transport; later ones do not.
    void release_once();

private:
    TransportPtr inner_;
    std::atomic<bool> released_{false};
};

}  // namespace vokari::engine::venue
