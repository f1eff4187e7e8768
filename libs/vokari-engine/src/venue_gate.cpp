/*
 * Admits captured audio by when the venue's outputs opened, and wraps a transport in two ways: one
 * stamps the time its latest start or stop succeeded, the other stops the inner transport at most
 * once per start. The gate's output flags and opening time change together under one mutex.
 */
#include "vokari/engine/venue_gate.hpp"

#include <algorithm>

namespace vokari::engine::venue {

Result<std::shared_ptr<VenueInputGate>> VenueInputGate::create(std::size_t outputs) {
    if (outputs == 0) return Err(ErrorCode::VenueNoOutputs, "venue input gate requires an output");
    return std::shared_ptr<VenueInputGate>(new VenueInputGate(outputs));
}

std::size_t VenueInputGate::open_output(std::size_t index, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    active_.at(index) = true;
    const auto count = static_cast<std::size_t>(std::count(active_.begin(), active_.end(), true));
    // Only the first output to open sets the time: with opens at 10 s and 12 s it stays 10 s, so
    // audio captured at 11 s is admitted.
    if (!opening_) opening_ = now;
    return count;
}

void VenueInputGate::close_output(std::size_t index) {
    std::lock_guard lock(mutex_);
    active_.at(index) = false;
    // Once the last output closes nothing is admitted, and the next open sets a new time.
    if (std::none_of(active_.begin(), active_.end(), [](bool a) { return a; })) opening_.reset();
}

bool VenueInputGate::admits(Clock::time_point captured_at) const {
    std::lock_guard lock(mutex_);
    return opening_ && captured_at >= *opening_;
}

Task<ProviderResult<SessionAudioFormat>> ReadyStampTransport::stamped(Task<ProviderResult<SessionAudioFormat>> step) {
    // Emptied before the wait, so a failed step leaves no earlier success's time behind.
    stamp_->set(std::nullopt);
    auto result = co_await std::move(step);
    if (result) stamp_->set(Clock::now());
    co_return result;
}

Task<ProviderResult<SessionAudioFormat>> ReadyStampTransport::start_direction(ProviderStartRequest request,
                                                                              EventSender events) {
    return stamped(inner_->start_direction(std::move(request), std::move(events)));
}

Task<ProviderResult<SessionAudioFormat>> ReadyStampTransport::stop_direction(ProviderStartRequest request,
                                                                             EventSender events) {
    return stamped(inner_->stop_direction(std::move(request), std::move(events)));
}

Task<ProviderResult<SessionAudioFormat>> ReleaseOnceTransport::start_direction(ProviderStartRequest request,
                                                                               EventSender events) {
    released_.store(false);
    return inner_->start_direction(std::move(request), std::move(events));
}

void ReleaseOnceTransport::release_once() {
    // The exchange lets one of several concurrent callers through; the others do nothing until a
    // start clears the flag.
    if (!released_.exchange(true)) inner_->stop_now();
}

}  // namespace vokari::engine::venue
