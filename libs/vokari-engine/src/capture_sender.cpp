#include "vokari/engine/capture_sender.hpp"

#include "vokari/audio/error.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/quote.hpp"

namespace vokari::engine {

std::shared_ptr<CaptureSender> CaptureSender::create(std::size_t capacity) {
    return std::shared_ptr<CaptureSender>(new CaptureSender(capacity));
}

CaptureSender::CaptureSender(std::size_t capacity)
    : sender_(closed_sender<CaptureInput>(capacity)), created_at_(Clock::now()), capacity_(capacity) {}

Receiver<CaptureInput> CaptureSender::reset_channel() {
    std::lock_guard lock(mutex_);
    auto [tx, rx] = make_channel<CaptureInput>(capacity_);
    created_at_ = Clock::now();
    sender_ = std::move(tx);
    reading_ = true;
    if (demand_) demand_(true);
    return std::move(rx);
}

void CaptureSender::on_demand(std::function<void(bool reading)> listener) {
    std::lock_guard lock(mutex_);
    demand_ = std::move(listener);
    if (demand_) demand_(reading_);
}

CaptureSend CaptureSender::try_send(CaptureInput block, std::optional<Clock::time_point> captured_at,
                                    const audio::GenerationCell& current_generation,
                                    std::uint64_t expected_generation) {
    std::lock_guard lock(mutex_);
    if (current_generation && current_generation->load(std::memory_order_acquire) != expected_generation) {
        return CaptureSend::Stale;
    }
    if (captured_at && *captured_at < created_at_) return CaptureSend::Stale;
    switch (sender_.try_send(block)) {
        case TrySend::Sent: return CaptureSend::Sent;
        case TrySend::Full: return CaptureSend::Full;
        case TrySend::Closed: break;
    }
    if (reading_) {
        reading_ = false;
        if (demand_) demand_(false);
    }
    return CaptureSend::Closed;
}

namespace drive {

void forward_bus_chunk(const BusForwarderState& state, audio::CaptureBlock chunk) {
    if (state.stop && state.stop->load()) return;
    if (state.openings && state.openings->load() != state.opening) return;
    if (!audio::gate::is_open(chunk)) return;
    const auto& ctx = state.context;
    if (ctx.session && ctx.session->load() != ctx.expected_generation) return;
    if (!audio::gate::is_open(chunk)) return;
    chunk = audio::gate::rebind(std::move(chunk), ctx.session, ctx.expected_generation);
    const Clock::time_point captured_at = chunk.captured_at;
    CaptureInput block{std::move(chunk), kListen, true};
    if (!ctx.sender) return;
    if (ctx.sender->try_send(std::move(block), captured_at, ctx.session, ctx.expected_generation) == CaptureSend::Full) {
        const std::uint64_t dropped = ctx.dropped->fetch_add(1) + 1;
        if (log::power_of_two(dropped)) log::err("VOKARI_BUS capture_queue_dropped_chunks=" + std::to_string(dropped));
    }
}

void publish_capture_status(SharedCaptureStatus& shared, CaptureStatus next, std::uint64_t attempt_increment) {
    {
        std::lock_guard lock(shared.mutex);
        CaptureStatus& stored = shared.status;
        next.attempts = stored.attempts + attempt_increment;
        next.version = stored.version;
        if (attempt_increment == 0 && next.ready == stored.ready && next.error == stored.error) return;
        next.version = stored.version + 1;
        log::err(std::string("VOKARI_MEETING_BUS ready=") + (next.ready ? "true" : "false") +
                 " error=" + debug_option(audio::logged_fault(next.error)));
        stored = std::move(next);
    }
    shared.changed.tell();
}

}  // namespace drive

Result<audio::AudioStream, Error> start_bus_capture(const audio::AudioController& controller,
                                                    audio::DeviceSelection device, BusForwarderState state) {
    auto shared = std::make_shared<BusForwarderState>(std::move(state));
    return controller.request(std::move(device), audio::DeviceDirection::Input,
                              [shared](audio::CaptureBlock chunk) { drive::forward_bus_chunk(*shared, std::move(chunk)); },
                              nullptr, nullptr);
}

}  // namespace vokari::engine
