#pragma once
// The engine loop's own state, touched only by the loop's task.
#include <array>
#include <optional>
#include <random>
#include <string>

#include "vokari/audio/worker.hpp"
#include "vokari/engine/companions.hpp"
#include "vokari/engine/direction_link.hpp"
#include "vokari/engine/engine_loop.hpp"

namespace vokari::engine::detail {

using DirectionHandle = JoinHandle<drive::DriveResult>;

struct RelayedCaption {
    std::uint64_t generation = 0;
    CaptionEvent caption;
};

inline constexpr std::size_t kCaptionRelayCapacity = 64;
inline constexpr std::size_t kLoopCaptionCapacity = 128;
inline constexpr std::size_t kMicForwardCapacity = 128;

// A finished task that ran no session.
DirectionHandle spawn_placeholder(const Executor& executor, Direction direction);
// Waits for a replaced session up to the limit, then aborts it. Only the wind-down waits for
// it, so that no session is left running when the runtime goes.
JoinHandle<Unit> spawn_retirement(const Executor& executor, DirectionHandle handle, Clock::duration limit);
// One session's caption relay: stamps its generation and drops what turned stale.
Sender<CaptionEvent> spawn_engine_worker_task(const Executor& executor, Sender<RelayedCaption> captions,
                                              audio::GenerationCell counter, std::uint64_t generation);
// Both results, or nothing when the limit passed first.
Task<bool> join_directions_within(DirectionHandle speak, DirectionHandle listen, Clock::duration limit);
Task<void> poll_direction_pair(DirectionHandle speak, DirectionHandle listen);

class EngineLoop {
public:
    EngineLoop(EngineInputs inputs, Executor executor);
    Task<void> run();

private:
    struct DirectionState {
        DirectionHandle task;
        std::optional<StopSender> stop;
        StopSignal initial_stop;  // the loop's own end of the first stop signal
        StatusWatch status;
        WatchReceiver<std::optional<StatusReport>> status_rx;
        DirectionStatusRecord record;
        std::uint64_t seen = 0;
        Sender<audio::PlaybackCommand> playback;
        // The failure that ended the direction while the other went on, with the generation it
        // took; said again when the other ends the session.
        struct Ended {
            std::uint64_t generation = 0;
            ErrorCode code = ErrorCode::None;
            std::string detail;
        };
        std::optional<Ended> ended;
    };

    GenerationStamp stamp(Direction d) const;
    std::uint64_t current(Direction d) const { return in_.counters[index(d)]->load(); }

    // Branches of the main loop.
    void on_status(Direction d);
    void on_refresh();
    void hold_back_microphone();
    // When the level window closes, if it has audio.
    Clock::time_point level_due() const;
    void on_usage(UsageRecord record);
    void reconcile();
    void on_notice(DirectionNotice notice);
    void on_live(LiveEvent event);
    void on_caption(RelayedCaption event);
    void on_microphone(audio::CaptureBlock block);
    void on_command(DirectionCommand command);

    void stop_direction(Direction d, bool clear_queue);
    void close_speak_input();
    void close_listen_input();
    void store_status(DirectionStatusRecord& record, StatusKind kind, std::uint8_t attempt, std::uint8_t total);
    void total_failure(const DirectionNotice& notice);
    void partial_failure(const DirectionNotice& notice);
    // Whether the direction's session of that generation has gone live.
    bool live(Direction d, std::uint64_t generation) const;
    // A start refused in one direction while the other's start has no outcome yet: the refused
    // direction stops, and the session ends once the other's start has its outcome too, so that
    // every direction refused is named, however their answers raced.
    void hold_refusal(const DirectionNotice& notice);
    void settle_held_refusal();
    // The other direction's failure notice, when it is already queued for its running generation;
    // the notices taken before it are kept in `passed`, in order.
    std::optional<DirectionNotice> queued_notice_of(Direction d, std::vector<DirectionNotice>& passed);
    Task<void> wind_down();

    // The direction start.
    void start_direction(const DirectionCommand& command);
    void start_failed(const DirectionCommand& command, const providers::ProviderError& error, bool redact);

    EngineInputs in_;
    Executor executor_;
    WakerPtr waker_;
    std::array<DirectionState, 2> dirs_;
    std::optional<audio::SpeakMonitorFeed> monitor_feed_;
    Sender<DirectionNotice> notice_tx_;
    Receiver<DirectionNotice> notice_rx_;
    Sender<LiveEvent> live_tx_;
    Receiver<LiveEvent> live_rx_;
    Sender<RelayedCaption> caption_tx_;
    Receiver<RelayedCaption> caption_rx_;
    Sender<UsageRecord> usage_tx_;
    Receiver<UsageRecord> usage_rx_;
    Receiver<audio::CaptureBlock> mic_rx_;
    Sender<CaptureInput> mic_forward_;
    PendingUsageMap pending_;
    std::optional<DirectionNotice> held_refusal_;
    std::vector<JoinHandle<Unit>> retirements_;
    chat::ChatTranscript transcript_;
    std::optional<std::string> transcript_id_;
    std::uint64_t transcript_serial_ = 0;
    MicLevelState level_;
    std::uint64_t dropped_mic_chunks_ = 0;
    Clock::time_point speak_start_;
    std::minstd_rand rng_;
};

}  // namespace vokari::engine::detail
