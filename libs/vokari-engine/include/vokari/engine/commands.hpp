#pragma once
// The commands that start and stop meeting directions, and the session command state through
// which the window sends them: per-direction generation counters, the command epoch, the
// current start admission, archive context and requested directions.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vokari/api/language_direction.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::engine {

struct StartRequest {
    api::LanguageDirection setting;
    Direction direction = kSpeak;
    ProviderKind kind = ProviderKind::Doubao;
};

struct DirectionCommand {
    Direction direction = kSpeak;
    std::optional<StartRequest> start;  // none: a stop
    std::optional<std::string> archive_context;
    Clock::time_point instant{};
    std::uint64_t generation = 0;
    std::shared_ptr<StartAdmission> admission;
    std::array<bool, 2> requested_directions{true, true};
};

// The window's side of the engine commands.
class SessionCommands {
public:
    SessionCommands(std::array<audio::GenerationCell, 2> counters,
                    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues,
                    std::shared_ptr<audio::SpeakMonitor> monitor);

    // The engine loop's ends; taken once.
    Receiver<DirectionCommand> take_commands();
    WatchReceiver<std::uint64_t> epoch() const { return epoch_.subscribe(); }
    const std::array<audio::GenerationCell, 2>& counters() const { return counters_; }

    void set_archive_context(std::optional<std::string> id);
    void set_admission(std::shared_ptr<StartAdmission> admission);
    void set_directions(std::array<bool, 2> directions);

    // Takes the next generation from the one the caller saw; nothing when another start took it
    // first or the engine cannot take the command.
    std::optional<std::uint64_t> start(StartRequest request, std::uint64_t seen_generation);
    // The same, telling why a start did not go out: another took the generation first, the
    // engine's queue is full (the generation is taken: try again under it), or the engine is gone.
    enum class StartSent : std::uint8_t { Sent, Superseded, Full, Closed };
    struct StartAttempt {
        StartSent outcome = StartSent::Superseded;
        std::uint64_t generation = 0;  // the generation now held by the direction
    };
    StartAttempt try_start(StartRequest request, std::uint64_t seen_generation);
    // Advances the direction's generation and sends a stop.
    std::uint64_t stop(Direction direction);
    // Stops the meeting: both generations advance before either stop is sent, so that the engine
    // never ends one direction alone (which, for a meeting the two share, breaks the other's link
    // while its own stop is still to come). The generations now held, speak then listen.
    std::array<std::uint64_t, 2> stop_both();

private:
    DirectionCommand command(Direction direction, std::uint64_t generation);
    TrySend send(Direction direction, DirectionCommand command);

    std::array<audio::GenerationCell, 2> counters_;
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues_;
    std::shared_ptr<audio::SpeakMonitor> monitor_;
    WatchSender<std::uint64_t> epoch_{0};
    Sender<DirectionCommand> sender_;
    std::optional<Receiver<DirectionCommand>> receiver_;
    std::mutex directions_mutex_;  // "meeting directions"
    std::array<bool, 2> directions_{true, true};
    std::mutex admission_mutex_;  // "meeting start admission"
    std::shared_ptr<StartAdmission> admission_;
    std::mutex archive_mutex_;  // "meeting archive context"
    std::optional<std::string> archive_context_;
};

}  // namespace vokari::engine
