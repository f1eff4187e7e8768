// The process-wide thread that frees the rings of reset playback queues, so that a reset never
// pays for freeing a large ring on a thread that must not wait.
#include <mutex>

#include "ring.hpp"
#include "thread_start.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/channel.hpp"

namespace vokari::audio::playback {
namespace {

struct RetiredRing {
    std::unique_ptr<detail::RingProducer> producer;
    std::unique_ptr<detail::RingConsumer> consumer;
};

// Created on the first retirement and kept for the rest of the process; the thread is never
// joined.
struct Retirement {
    std::optional<vokari::Sender<RetiredRing>> sender;
};

Retirement& retirement() {
    static Retirement* r = [] {
        auto* state = new Retirement;
        auto [sender, receiver] = vokari::make_channel<RetiredRing>();
        auto started = detail::start_thread("vokari-audio-retire", [receiver = std::move(receiver)]() mutable {
            // Each message's two ends are released here, which frees the ring.
            while (receiver.recv()) {
            }
        });
        if (started) {
            started->detach();
            state->sender.emplace(std::move(sender));
        }
        return state;
    }();
    return *r;
}

}  // namespace

void retire_ring(std::unique_ptr<detail::RingProducer> producer, std::unique_ptr<detail::RingConsumer> consumer) {
    Retirement& r = retirement();
    if (!r.sender) return;  // unavailable: the ends are freed here
    // A refused message is dropped at once, which frees the ring on this thread.
    r.sender->send(RetiredRing{std::move(producer), std::move(consumer)});
}

}  // namespace vokari::audio::playback
