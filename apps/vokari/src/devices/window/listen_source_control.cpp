#include "devices/window/listen_source_control.hpp"

#include <fmt/format.h>

#include "devices/follower_start.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/core/log.hpp"

namespace vokari::wiring {

namespace {

bool same_state(const SourceStatus& a, const SourceStatus& b) {
    return a.source == b.source && a.ready == b.ready && a.selection == b.selection && a.error == b.error;
}

std::string error_text(const std::optional<Error>& error) {
    return error ? fmt::format("Some(\"{}\")", audio::fault_text(*error)) : "None";
}

}  // namespace

void ListenSourceState::publish(const audio::GenerationCell& selection, SourceStatus next) {
    {
        std::lock_guard lock(mutex_);
        if (next.selection != selection->load() || same_state(next, status_)) return;
        next.revision = status_.revision + 1;
        log::err(fmt::format("VOKARI_SOURCE_STATE selection={} source=\"{}\" ready={} error={}", next.selection,
                             devices::listen_source_key(next.source), next.ready, error_text(next.error)));
        status_ = std::move(next);
    }
    changed.tell();
}

SourceStatus ListenSourceState::snapshot() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::function<SourceCapture(audio::GenerationCell)> ListenSourceControl::device_capture(
    std::filesystem::path audio_host, std::uint32_t own_pid, std::shared_ptr<engine::CaptureSender> sender,
    std::shared_ptr<devices::ListenSessionLink> link) {
    return [=](audio::GenerationCell selection) {
        auto control = std::make_shared<devices::ListenSourceControl>(audio_host, own_pid, std::move(selection), sender,
                                                                      link);
        SourceCapture c;
        c.apply = [control](std::uint64_t generation, const devices::ListenSource& source) {
            return control->start_source(generation, source);
        };
        c.status = [control] { return control->status(); };
        c.ended = [control] { return control->capture_ended()->load(); };
        c.watch = [control](std::function<void()> listener) { control->on_change(std::move(listener)); };
        c.owner = control;
        return c;
    };
}

Result<std::shared_ptr<ListenSourceControl>, Error> ListenSourceControl::start(
    devices::ListenSource first, std::function<SourceCapture(audio::GenerationCell)> make_capture,
    std::chrono::milliseconds wait) {
    std::shared_ptr<ListenSourceControl> control(new ListenSourceControl());
    control->requests_->queue.emplace_back(std::move(first), 0);
    auto thread = devices::start_follower(
        "vokari-source-control", "source control worker",
        [requests = control->requests_, state = control->state_, selection = control->selection_,
         make_capture = std::move(make_capture), wait](devices::ReadySignal ready) mutable {
            auto capture = make_capture(selection);
            run(requests, state, selection, std::move(capture), wait, [&ready] { ready.send(); });
        });
    if (!thread) return Err(thread.error());
    control->thread_ = std::move(thread).value();
    return control;
}

ListenSourceControl::~ListenSourceControl() {
    stop();
    devices::join_follower(thread_);
}

void ListenSourceControl::stop() {
    {
        std::lock_guard lock(requests_->mutex);
        requests_->stop = true;
    }
    requests_->wake.notify_all();
}

void ListenSourceControl::request(devices::ListenSource source) {
    const std::uint64_t generation = selection_->fetch_add(1) + 1;
    state_->publish(selection_, SourceStatus{source, std::nullopt, generation, 0, false});
    {
        std::lock_guard lock(requests_->mutex);
        requests_->queue.emplace_back(std::move(source), generation);
    }
    requests_->wake.notify_all();
}

void ListenSourceControl::run(std::shared_ptr<Requests> requests, std::shared_ptr<ListenSourceState> state,
                              audio::GenerationCell selection, SourceCapture capture, std::chrono::milliseconds wait,
                              const std::function<void()>& first_pass_done) {
    std::optional<std::pair<devices::ListenSource, std::uint64_t>> pending;
    devices::ListenSource current;
    std::uint64_t current_generation = 0;
    bool first = true;
    // Told of each change, the thread sleeps until there is something to do.
    const bool watched = static_cast<bool>(capture.watch);
    if (watched) {
        capture.watch([requests] {
            {
                std::lock_guard lock(requests->mutex);
                requests->news = true;
            }
            requests->wake.notify_all();
        });
    }
    for (;;) {
        {
            std::unique_lock lock(requests->mutex);
            if (requests->stop) break;
            // The newest waiting request supersedes the older ones.
            if (!requests->queue.empty()) {
                pending = std::move(requests->queue.back());
                requests->queue.clear();
            }
        }
        if (pending) {
            auto [source, generation] = std::move(*pending);
            pending.reset();
            if (generation == selection->load()) {
                auto started = capture.apply(generation, source);
                current = source;
                current_generation = generation;
                SourceStatus next{source, std::nullopt, generation, 0, started && *started};
                if (!started) next.error = started.error();
                state->publish(selection, std::move(next));
            }
        }
        // Reports of a capture whose selection has moved on are dropped by publish.
        if (auto status = capture.status ? capture.status() : std::nullopt) {
            state->publish(selection, SourceStatus{current, status->error, current_generation, 0, status->ready});
        } else if (capture.ended && capture.ended()) {
            // No device's fault: the window words it by its code.
            state->publish(selection, SourceStatus{current, Error(ErrorCode::ListenCaptureInterrupted, "listen capture ended"),
                                                   current_generation, 0, false});
        }
        if (first) {
            first = false;
            first_pass_done();
        }
        std::unique_lock lock(requests->mutex);
        const auto work = [&] { return requests->stop || requests->news || !requests->queue.empty(); };
        if (watched) requests->wake.wait(lock, work);
        else requests->wake.wait_for(lock, wait, work);
        requests->news = false;
    }
    capture.owner.reset();
}

}  // namespace vokari::wiring
