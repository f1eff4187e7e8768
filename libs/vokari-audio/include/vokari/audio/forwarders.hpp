#pragma once
// The sinks that carry captured 20 ms blocks to the translation side: the microphone's (bound
// to the microphone input's generation) and the venue input's. Both only try to send: a full
// channel is a drop, counted and logged at powers of two.
#include <atomic>
#include <cstdint>

#include "vokari/core/async_channel.hpp"
#include "vokari/audio/capture.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/generation.hpp"

namespace vokari::audio {

class MicForwarder {
public:
    MicForwarder(async::Sender<CaptureBlock> sender, GenerationCell session, std::uint64_t generation)
        : sender_(std::move(sender)), session_(std::move(session)), generation_(generation) {}

    void forward(CaptureBlock block);
    void operator()(CaptureBlock block) { forward(std::move(block)); }
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    async::Sender<CaptureBlock> sender_;
    GenerationCell session_;
    std::uint64_t generation_;
    // Counted on the capture thread, read from others.
    std::atomic<std::uint64_t> dropped_{0};
};

class VenueForwarder {
public:
    explicit VenueForwarder(async::Sender<CaptureBlock> sender) : sender_(std::move(sender)) {}

    void forward(CaptureBlock block);
    void operator()(CaptureBlock block) { forward(std::move(block)); }
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    async::Sender<CaptureBlock> sender_;
    std::atomic<std::uint64_t> dropped_{0};
};

// Opens the venue's input device with a VenueForwarder as its sink.
Result<AudioStream, Error> start_venue_capture(const AudioController& controller, DeviceSelection selection,
                                               async::Sender<CaptureBlock> sender);

}  // namespace vokari::audio
