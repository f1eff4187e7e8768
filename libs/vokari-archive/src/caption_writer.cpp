#include "vokari/archive/caption_writer.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "vokari/core/deadline_wait.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::archive {

using SteadyClock = std::chrono::steady_clock;

struct CaptionWriter::State {
    SharedHistory history;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t wakes = 0;
    std::uint64_t handled = 0;
    std::uint64_t writes = 0;
    bool stopping = false;
    bool exited = false;

    void wake() {
        std::lock_guard lock(mutex);
        ++wakes;
        changed.notify_all();
    }

    // One look at the history: writes the open session when its captions are unsaved and the
    // 2 s since the last save are over. Gives how long to wait before the next look, or nothing
    // when nothing is waiting.
    // The snapshot to write now, or how long to wait (nothing: nothing waits), with the engine's
    // batches applied first.
    static std::optional<MonoTime::duration> look(ArchiveHistory& h, std::optional<SessionSnapshot>& snapshot) {
        if (!h.captions_unsaved) return std::nullopt;
        const Session* open = h.open_session();
        if (!open) {
            h.captions_unsaved = false;
            return std::nullopt;
        }
        const MonoTime now = h.clock.mono_now();
        const MonoTime due = h.last_saved + kCaptionSaveInterval;
        if (now < due) return due - now;
        auto taken = snapshot_session(h, static_cast<std::size_t>(open - h.sessions.data()));
        if (!taken) {
            log::err("VOKARI_ARCHIVE update failed: " + taken.error().message);
            return std::nullopt;
        }
        snapshot = std::move(taken).value();
        h.captions_unsaved = false;
        // Also after a failed write: it is tried again 2 s later, not at once.
        h.last_saved = now;
        return std::nullopt;
    }

    std::optional<MonoTime::duration> flush_once() {
        std::optional<SessionSnapshot> snapshot;
        std::optional<MonoTime::duration> wait;
        std::vector<std::function<void()>> listed;
        {
            auto guard = lock_history(*history);
            listed = guard->apply_caption_inbox();
            wait = look(*guard, snapshot);
        }
        // The lists hear of a newly listed session before the disk is written.
        for (auto& notice : listed) notice();
        if (!snapshot) return wait;
        if (auto written = write_snapshot(*snapshot); !written) {
            log::err("VOKARI_ARCHIVE update failed: " + written.error().message);
            auto guard = lock_history(*history);
            if (guard->open_session_id == snapshot->id) guard->captions_unsaved = true;
            guard->unsaved = ArchiveHistory::Unsaved{snapshot->id, written.error().message};
            return MonoTime::duration(kCaptionSaveInterval);
        }
        {
            auto guard = lock_history(*history);
            if (guard->unsaved && guard->unsaved->id == snapshot->id) guard->unsaved.reset();
        }
        std::lock_guard lock(mutex);
        ++writes;
        return std::nullopt;
    }

    void run() {
        SteadyClock::time_point next_look = SteadyClock::time_point::max();
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                wait_until_deadline(changed, lock, next_look, [&] { return stopping || wakes != seen; });
                if (stopping) break;
                seen = wakes;
            }
            const auto wait = flush_once();
            next_look = wait ? SteadyClock::now() + *wait : SteadyClock::time_point::max();
            std::lock_guard lock(mutex);
            handled = seen;
            changed.notify_all();
        }
    }

    void mark_exited() {
        std::lock_guard lock(mutex);
        exited = true;
        changed.notify_all();
    }
};

CaptionWriter::CaptionWriter(std::shared_ptr<State> state, std::thread thread)
    : state_(std::move(state)), thread_(std::move(thread)) {}

std::unique_ptr<CaptionWriter> CaptionWriter::start(SharedHistory history) {
    if (!history) return nullptr;
    auto state = std::make_shared<State>();
    state->history = history;
    std::thread thread;
    try {
        thread = spawn_guarded(
            "vokari-archive-writer",
            [state] {
                state->run();
                state->mark_exited();
            },
            [state](const std::string& text) {
                log::err("VOKARI_ARCHIVE update failed: " + text);
                state->mark_exited();
            });
    } catch (const std::system_error& e) {
        log::err(std::string("VOKARI_ARCHIVE update failed: ") + e.what());
        return nullptr;
    }
    {
        // The history must not keep the writer alive: the wake holds it weakly.
        auto guard = lock_history(*history);
        guard->wake_caption_writer = [weak = std::weak_ptr<State>(state)] {
            if (auto s = weak.lock()) s->wake();
        };
        guard->caption_inbox->attach(guard->wake_caption_writer);
    }
    // Captions synced before the hand-over are looked at once.
    state->wake();
    return std::unique_ptr<CaptionWriter>(new CaptionWriter(state, std::move(thread)));
}

CaptionWriter::~CaptionWriter() { stop(SteadyClock::now() + std::chrono::seconds(5)); }

void CaptionWriter::stop(SteadyClock::time_point deadline) {
    if (!thread_.joinable()) return;
    std::vector<std::function<void()>> listed;
    if (auto guard = lock_history_until(*state_->history, deadline)) {
        (*guard)->wake_caption_writer = nullptr;
        // Those waiting are applied here; the engine's from now on wait for the close, the
        // venue's are applied by the venue itself.
        (*guard)->caption_inbox->attach({});
        listed = (*guard)->apply_caption_inbox();
    }
    for (auto& notice : listed) notice();
    bool exited = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->changed.notify_all();
        exited = wait_until_deadline(state_->changed, lock, deadline, [this] { return state_->exited; });
    }
    if (exited) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void CaptionWriter::wake() { state_->wake(); }

void CaptionWriter::wait_idle() {
    std::unique_lock lock(state_->mutex);
    const std::uint64_t target = state_->wakes;
    state_->changed.wait(lock, [&] { return state_->handled >= target || state_->exited || state_->stopping; });
}

std::uint64_t CaptionWriter::writes() const {
    std::lock_guard lock(state_->mutex);
    return state_->writes;
}

}  // namespace vokari::archive
