#include "vokari/audio/forwarders.hpp"

#include <memory>

#include "log_line.hpp"

namespace vokari::audio {
namespace {

// Queued, or dropped silently when the receiver is gone, or counted as a drop when full.
void offer(async::Sender<CaptureBlock>& sender, CaptureBlock& block, std::atomic<std::uint64_t>& dropped, const char* tag) {
    if (sender.try_send(block) != async::TrySend::Full) return;
    const std::uint64_t count = dropped.fetch_add(1, std::memory_order_relaxed) + 1;
    if (log::power_of_two(count)) detail::log_line(std::string(tag) + " capture_queue_dropped_chunks=" + std::to_string(count));
}

}  // namespace

void MicForwarder::forward(CaptureBlock block) {
    if (session_) block = gate::rebind(std::move(block), session_, generation_);
    if (!gate::is_open(block)) return;
    offer(sender_, block, dropped_, "VOKARI_MIC");
}

void VenueForwarder::forward(CaptureBlock block) {
    if (!gate::is_open(block)) return;
    offer(sender_, block, dropped_, "VOKARI_VENUE");
}

Result<AudioStream, Error> start_venue_capture(const AudioController& controller, DeviceSelection selection,
                                               async::Sender<CaptureBlock> sender) {
    auto forwarder = std::make_shared<VenueForwarder>(std::move(sender));
    return controller.request(std::move(selection), DeviceDirection::Input,
                              [forwarder](CaptureBlock block) { forwarder->forward(std::move(block)); }, nullptr,
                              nullptr);
}

}  // namespace vokari::audio
