#pragma once
// The road of translated speech from the engine to the outputs: one audio worker per running
// direction (drops stale audio, copies speak audio to the ear monitor, ends the stream with an
// in-band end marker) and one playback writer per playback queue (resamples with an AudioClock
// to the queue's output format, pushes, flushes the tail at the end marker). All of them are
// tasks on the engine's Asio runtime.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "vokari/core/async_channel.hpp"
#include "vokari/audio/clock.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"

namespace vokari::audio {

// One block of translated speech: 16-bit mono at the provider's rate.
struct TranslatedAudio {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

struct PlaybackCommand {
    enum class Kind : std::uint8_t { Samples, End };
    Kind kind = Kind::Samples;
    std::vector<std::int16_t> samples;
    std::uint64_t generation = 0;
    std::uint32_t rate = 0;

    static PlaybackCommand make_samples(std::vector<std::int16_t> samples, std::uint64_t generation, std::uint32_t rate) {
        return {Kind::Samples, std::move(samples), generation, rate};
    }
    static PlaybackCommand make_end(std::uint64_t generation) { return {Kind::End, {}, generation, 0}; }
};

namespace worker {

constexpr std::size_t kChannelCapacity = 64;

// A writer's resampler with the output format and generation it was made for.
struct ClockSlot {
    AudioClock clock;
    OutputFormat format;
    std::uint64_t generation = 0;
};

// Spawns a detached audio worker on `executor` and gives the sender of its input channel (room
// for 64). Releasing every clone of that sender ends the direction's stream.
async::Sender<TranslatedAudio> spawn_audio_worker(const boost::asio::any_io_executor& executor,
                                           async::Sender<PlaybackCommand> writer, GenerationCell counter,
                                           std::uint64_t generation, std::optional<SpeakMonitorFeed> feed);

boost::asio::awaitable<void> audio_worker(async::Receiver<TranslatedAudio> input, GenerationCell counter,
                                          std::uint64_t generation, std::optional<SpeakMonitorFeed> feed,
                                          async::Sender<PlaybackCommand> writer);

// Runs until its channel is closed and empty, with a final flush.
boost::asio::awaitable<void> playback_writer(async::Receiver<PlaybackCommand> commands, std::shared_ptr<PlaybackQueue> queue,
                                             GenerationCell counter);

// The writer's flush step for a clock taken out of its slot.
boost::asio::awaitable<void> drain_into_queue(ClockSlot slot, std::shared_ptr<PlaybackQueue> queue,
                                              GenerationCell counter);

}  // namespace worker

}  // namespace vokari::audio
