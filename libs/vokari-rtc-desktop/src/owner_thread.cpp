/*
 * Runs the one thread that owns a bridge instance. spawn loads the bridge on that thread and waits
 * for the outcome; pump then alternates between queued commands and a regular tick, and end_pump
 * takes the instance down. Other threads reach the state through commands that submit_to places in
 * a bounded CommandQueue. The thread stops on a shutdown command or a failed tick, after which its
 * ended flag lets shared_or_start bring up a new one from the same loader.
 */
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/rtc_desktop/owner.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"

namespace vokari::rtc_desktop {
namespace detail {

using Clock = std::chrono::steady_clock;

// The owner's end of the command channel.
struct CommandQueue {
    // Guards both commands and closed.
    std::mutex mutex;
    std::condition_variable items;
    // Senders wait here while the queue is at capacity.
    std::condition_variable space;
    std::deque<std::unique_ptr<OwnerCommand>> commands;
    bool closed = false;

    // Nothing when the deadline passed first.
    std::unique_ptr<OwnerCommand> take_until(Clock::time_point deadline) {
        std::unique_lock lock(mutex);
        // The predicate is tested before the clock matters, so a deadline already in the past
        // still yields a command that is waiting.
        items.wait_until(lock, deadline, [this] { return !commands.empty(); });
        if (commands.empty()) return nullptr;
        auto command = std::move(commands.front());
        commands.pop_front();
        space.notify_one();
        return command;
    }

    // Refuses further commands and drops the queued ones unrun (outside the lock: each
    // answers its caller).
    void close() {
        std::deque<std::unique_ptr<OwnerCommand>> dropped;
        {
            std::lock_guard lock(mutex);
            closed = true;
            dropped.swap(commands);
        }
        // Every blocked sender has to wake and see closed, not just one, since no more room will
        // be made for them.
        space.notify_all();
        dropped.clear();
    }
};

}  // namespace detail

namespace {

using detail::Clock;
using detail::CommandQueue;
// The time between two ticks.
constexpr auto kBeat = std::chrono::milliseconds(10);

bool valid_shape(const VokariRtcBlock& block) {
    return block.frames == VOKARI_RTC_BLOCK_FRAMES && (block.channels == 1 || block.channels == 2) &&
           block.sample_rate == VOKARI_RTC_BLOCK_RATE;
}

// Travels through the queue like any other command, which is what lets earlier commands finish
// before the stop.
class ShutdownCommand final : public OwnerCommand {
public:
    void run(RtcBridgeState& state) override { state.stop = true; }
};

// Runs on the owner thread until stop is set. A command that ends after the deadline is followed
// by a tick, not by the next command, so a full queue cannot hold off the ticks.
void pump(RtcBridgeState& state, CommandQueue& queue) {
    auto deadline = Clock::now();
    while (true) {
        if (state.stop) return;
        if (auto command = queue.take_until(deadline)) command->run(state);
        if (state.stop) return;
        if (Clock::now() < deadline) continue;
        auto result = tick(state);
        if (!result) {
            log::err("VOKARI_RTC_OWNER_FAILURE phase=pump code=" + std::string(error_code_name(result.error().code)) +
                     " native=" + std::to_string(result.error().number.value_or(-1)));
            // Sets stop, so the check at the top of the loop ends the pump on the next round.
            state.fail();
        }
        deadline += kBeat;
        const auto now = Clock::now();
        // Time lost is not made up. With a deadline of 100 ms, the next is 110; if the tick ends
        // at 125, the deadline becomes 125 and one tick follows, not a burst for the beats missed.
        if (deadline < now) deadline = now;
    }
}

// The order matters: links are revoked while their holders still exist, and render is released
// only after destroy, because the instance was given a pointer to that RenderSlot for its pull
// callback.
void end_pump(RtcBridgeState& state) {
    state.end_links();
    state.capture.reset();
    if (state.api.handle) state.api.io(state.api.handle, 0, 0);
    state.api.destroy(state.api.handle);
    state.api.handle = nullptr;
    state.venue_hardware.reset();
    state.render.reset();
}

}  // namespace

namespace detail {

// Shared by all RtcOwner handles to one thread. The last handle to go blocks until the thread has
// finished, so it must not be dropped on the owner thread, which would be joining itself.
struct OwnerShared {
    std::shared_ptr<CommandQueue> queue;
    std::shared_ptr<std::atomic<bool>> ended;
    std::shared_ptr<const RtcBridgeLoader> loader;
    std::thread thread;

    ~OwnerShared() {
        // Commands queued before this one run first; then the pump ends and the instance goes.
        auto shutdown = std::make_unique<ShutdownCommand>();
        {
            std::unique_lock lock(queue->mutex);
            // A closed queue ends the wait at once, so a thread that has already stopped does not
            // hold up the destructor.
            queue->space.wait(lock, [this] { return queue->closed || queue->commands.size() < kCommandCapacity; });
            if (!queue->closed) queue->commands.push_back(std::move(shutdown));
        }
        queue->items.notify_one();
        if (thread.joinable()) thread.join();
    }
};

}  // namespace detail

BridgeResult<RtcBridgeApi> RtcBridgeLoader::operator()(RenderSlot& render) const {
    return load_bridge(bridge_, sdk_, app_id_, &pull_callback, &render);
}

// Blocks the caller while the queue is full. Calling it from the owner thread could wait forever,
// since only that thread makes room.
void RtcOwner::submit_to(const std::shared_ptr<detail::OwnerShared>& shared, std::unique_ptr<OwnerCommand> command) {
    auto& queue = *shared->queue;
    {
        std::unique_lock lock(queue.mutex);
        queue.space.wait(lock, [&] { return queue.closed || queue.commands.size() < kCommandCapacity; });
        if (!queue.closed) {
            queue.commands.push_back(std::move(command));
        }
    }
    queue.items.notify_one();
    // Does nothing for a queued command, which was moved away. A refused one is destroyed here,
    // after the lock is released, and its caller is answered then.
    command.reset();
}

Result<RtcOwner, Error> RtcOwner::start(const std::filesystem::path& bridge, const std::filesystem::path& sdk,
                                              const std::string& app_id) {
    return spawn(std::make_shared<const RtcBridgeLoader>(bridge, sdk, app_id));
}

Result<RtcOwner, Error> RtcOwner::spawn(std::shared_ptr<const RtcBridgeLoader> loader) {
    auto shared = std::make_shared<detail::OwnerShared>();
    shared->queue = std::make_shared<CommandQueue>();
    shared->ended = std::make_shared<std::atomic<bool>>(false);
    shared->loader = loader;
    auto started = std::make_shared<std::promise<std::optional<Error>>>();
    auto future = started->get_future();

    auto queue = shared->queue;
    auto ended = shared->ended;
    auto body = [queue, ended, loader, started]() mutable {
        // Declared first and so destroyed last: by the time the owner counts as ended, the state
        // and render slot of this thread are gone.
        struct EndMark {
            std::shared_ptr<CommandQueue> queue;
            std::shared_ptr<std::atomic<bool>> ended;
            ~EndMark() {
                // Set before the queue closes, so a caller whose command is dropped already finds
                // ended() true.
                ended->store(true);
                queue->close();
            }
        } end_mark{queue, ended};
        // Exists before the bridge is created, since the library receives its address during
        // create.
        auto render = std::make_shared<RenderSlot>();
        auto api = (*loader)(*render);
        if (!api) {
            started->set_value(api.error());
            started.reset();
            return;
        }
        RtcBridgeState state;
        state.api = std::move(*api);
        state.render = render;
        // Also when a command throws: no holder may wait on a stream of a gone owner.
        struct LinkEnd {
            RtcBridgeState& state;
            ~LinkEnd() { state.end_links(); }
        } link_end{state};
        started->set_value(std::nullopt);
        started.reset();
        pump(state, *queue);
        end_pump(state);
    };
    try {
        shared->thread = spawn_guarded("vokari-rtc-audio", body, [](const std::string& what) {
            log::err("VOKARI_RTC_OWNER_FAILURE phase=thread code=RTC_THREAD_PANIC native=-1 detail=" + what);
        });
    } catch (...) {
        shared->ended->store(true);
        // No thread will drain this queue; closing it keeps the destructor from queueing a
        // shutdown.
        shared->queue->closed = true;
        return Err(Error(ErrorCode::RtcThreadStart));
    }
    std::optional<Error> outcome;
    try {
        outcome = future.get();
    } catch (...) {
        // The thread ended without reporting: it is not waited for.
        shared->thread.detach();
        return Err(Error(ErrorCode::RtcThreadClosed));
    }
    if (outcome) {
        // The thread has reported its error and is returning, so this wait is short and leaves
        // nothing running.
        shared->thread.join();
        return Err(std::move(*outcome));
    }
    return RtcOwner(std::move(shared));
}

// Gives another handle to the running thread, or starts a new thread with a new instance once the
// old one has ended. Slots joined on the old instance are not carried over.
Result<RtcOwner, Error> RtcOwner::shared_or_start() const {
    if (!ended()) return RtcOwner(shared_);
    return spawn(shared_->loader);
}

bool RtcOwner::ended() const { return shared_->ended->load(); }

const std::shared_ptr<const RtcBridgeLoader>& RtcOwner::loader() const { return shared_->loader; }

// Tells holders of the streams that they are over. It can run several times in one shutdown, from
// fail, end_pump and the guard in spawn, so each member is tested for presence.
void RtcBridgeState::end_links() {
    if (capture) capture->link->revoke(false);
    if (render) {
        auto guard = render->lock();
        if (!guard.poisoned() && guard->has_value()) (*guard)->link->revoke(false);
    }
    if (venue_hardware) {
        if (venue_hardware->capture) venue_hardware->capture->link->revoke(false);
        if (venue_hardware->render) venue_hardware->render->link->revoke(false);
    }
}

// Links are revoked before capture is reset, because the link is reached through it. The instance
// itself is destroyed later, by end_pump.
void RtcBridgeState::fail() {
    failed = true;
    end_links();
    capture.reset();
    if (api.handle) api.io(api.handle, 0, 0);
    stop = true;
}

// Moves waiting blocks of one peer into its queue. A serial of 0 means not joined; a slot with a
// stored error is left alone until that error is cleared.
BridgeResult<void> poll_slot(RtcBridgeState& state, std::uint32_t slot) {
    if (state.serials[slot] == 0 || state.slot_errors[slot]) return {};
    auto& queue = state.queues[slot];
    // The limit keeps one busy source from holding up the other slots and the commands.
    for (std::size_t n = 0; n < kPollsPerSource; ++n) {
        VokariRtcBlock block{};
        // Source 0 is the one tick polls for capture, so peers are shifted by one: slot 2 is
        // polled as source 3.
        const std::int32_t r = state.api.poll(state.api.handle, slot + 1, &block);
        if (r == 0) return {};
        if (r != 1) return Err(bridge_failure(ErrorCode::RtcPoll, r));
        if (!valid_shape(block)) return Err(bridge_failure(ErrorCode::RtcPoll, 1));
        // When full, the oldest block goes, so a slow reader loses old audio and keeps the newest.
        if (queue.size() >= kSlotQueueBlocks) {
            queue.pop_front();
            auto& drops = state.drop_counts[slot];
            // Stops at the maximum instead of wrapping to 0.
            if (drops != std::numeric_limits<std::uint64_t>::max()) ++drops;
            if (log::power_of_two(drops)) {
                log::err("VOKARI_RTC_QUALITY direction=" + std::to_string(slot) +
                         " dropped_handoff_blocks=" + std::to_string(drops));
            }
        }
        queue.push_back(block);
    }
    return {};
}

// Drains capture, then every slot, then lets the library do its own work. An error returned here
// ends the whole owner, whereas a failing slot is recorded and affects only itself.
BridgeResult<void> tick(RtcBridgeState& state) {
    for (std::size_t n = 0; n < kPollsPerSource; ++n) {
        VokariRtcBlock block{};
        const std::int32_t r = state.api.poll(state.api.handle, 0, &block);
        if (r == 0) break;
        if (r != 1) return Err(bridge_failure(ErrorCode::RtcPoll, r));
        if (!valid_shape(block)) return Err(bridge_failure(ErrorCode::RtcPoll, 1));
        // With no capture open the blocks are still polled, and dropped.
        if (!state.capture) continue;
        float samples[VOKARI_RTC_BLOCK_FRAMES];
        for (std::size_t i = 0; i < VOKARI_RTC_BLOCK_FRAMES; ++i) samples[i] = block.pcm[i] * (1.0f / 32768.0f);
        state.capture->writer.write_block(samples, VOKARI_RTC_BLOCK_FRAMES);
    }
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        auto drained = poll_slot(state, slot);
        if (!drained) {
            const auto& e = drained.error();
            // The stored error makes poll_slot skip this slot from the next tick on, so the
            // failure is logged once and not every 10 ms.
            state.slot_errors[slot] = e;
            state.queues[slot].clear();
            log::err("VOKARI_RTC_PEER_FAILURE direction=" + std::to_string(slot) +
                     " code=" + std::string(error_code_name(e.code)) +
                     " native=" + std::to_string(e.number.value_or(-1)));
        }
    }
    const std::int32_t r = state.api.tick(state.api.handle);
    if (r != 0) return Err(bridge_failure(ErrorCode::RtcTick, r));
    return {};
}

}  // namespace vokari::rtc_desktop
