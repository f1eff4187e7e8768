/*
 * Turns start and stop requests into commands stamped with a generation and passes them over one
 * channel. A request first moves its direction's counter, then builds a command with the new
 * number and the current settings, then empties playback and sends. The counter decides which
 * request is current, so work holding an older number is stale before the command is even read.
 * The shared settings sit behind one mutex apiece.
 */
#include "vokari/engine/commands.hpp"

namespace vokari::engine {

SessionCommands::SessionCommands(std::array<audio::GenerationCell, 2> counters,
                                 std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues,
                                 std::shared_ptr<audio::SpeakMonitor> monitor)
    : counters_(std::move(counters)), queues_(std::move(queues)), monitor_(std::move(monitor)) {
    auto [tx, rx] = make_channel<DirectionCommand>(0);
    sender_ = std::move(tx);
    receiver_ = std::move(rx);
}

// Call it once: the receiver is moved out and receiver_ is left empty, with nothing for a second
// call to dereference.
Receiver<DirectionCommand> SessionCommands::take_commands() {
    Receiver<DirectionCommand> rx = std::move(*receiver_);
    receiver_.reset();
    return rx;
}

void SessionCommands::set_archive_context(std::optional<std::string> id) {
    std::lock_guard lock(archive_mutex_);
    archive_context_ = std::move(id);
}

void SessionCommands::set_admission(std::shared_ptr<StartAdmission> admission) {
    std::lock_guard lock(admission_mutex_);
    admission_ = std::move(admission);
}

void SessionCommands::set_directions(std::array<bool, 2> directions) {
    std::lock_guard lock(directions_mutex_);
    directions_ = directions;
}

// The three settings are copied under separate locks, so a setter running meanwhile may change one
// and not another. Later changes do not reach a command already built.
DirectionCommand SessionCommands::command(Direction direction, std::uint64_t generation) {
    DirectionCommand c;
    c.direction = direction;
    c.generation = generation;
    c.instant = Clock::now();
    {
        std::lock_guard lock(archive_mutex_);
        c.archive_context = archive_context_;
    }
    {
        std::lock_guard lock(admission_mutex_);
        c.admission = admission_;
    }
    {
        std::lock_guard lock(directions_mutex_);
        c.requested_directions = directions_;
    }
    return c;
}

TrySend SessionCommands::send(Direction direction, DirectionCommand command) {
    if (auto& queue = queues_[index(direction)]) queue->clear();
    if (direction == kSpeak && monitor_) monitor_->queue()->clear();
    epoch_.modify([](std::uint64_t& e) { ++e; });
    return sender_.try_send(command);
}

// The compare-and-swap lets one caller win. With seen_generation 7 and the counter at 7, the
// command carries 8; if the counter is already 8, the result is Superseded with 8, and playback is
// left alone.
SessionCommands::StartAttempt SessionCommands::try_start(StartRequest request, std::uint64_t seen_generation) {
    const Direction d = request.direction;
    std::uint64_t expected = seen_generation;
    if (!counters_[index(d)]->compare_exchange_strong(expected, seen_generation + 1)) {
        return {StartSent::Superseded, expected};
    }
    DirectionCommand c = command(d, seen_generation + 1);
    c.start = std::move(request);
    switch (send(d, std::move(c))) {
        case TrySend::Sent: return {StartSent::Sent, seen_generation + 1};
        // The counter has already moved, so the number is spent even when nothing was queued.
        case TrySend::Full: return {StartSent::Full, seen_generation + 1};
        case TrySend::Closed: break;
    }
    return {StartSent::Closed, seen_generation + 1};
}

std::optional<std::uint64_t> SessionCommands::start(StartRequest request, std::uint64_t seen_generation) {
    const auto attempt = try_start(std::move(request), seen_generation);
    if (attempt.outcome != StartSent::Sent) return std::nullopt;
    return attempt.generation;
}

std::uint64_t SessionCommands::stop(Direction direction) {
    const std::uint64_t g = counters_[index(direction)]->fetch_add(1) + 1;
    (void)send(direction, command(direction, g));
    return g;
}

std::array<std::uint64_t, 2> SessionCommands::stop_both() {
    std::array<std::uint64_t, 2> held{};
    // Both counters move before either command goes out, so neither direction stays current while
    // the other is stopped. Counters at 3 and 5 return 4 and 6.
    for (const Direction d : api::kBothDirections) held[index(d)] = counters_[index(d)]->fetch_add(1) + 1;
    for (const Direction d : api::kBothDirections) (void)send(d, command(d, held[index(d)]));
    return held;
}

}  // namespace vokari::engine
