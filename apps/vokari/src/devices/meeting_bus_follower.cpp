/*
 * Keeps a capture open on the meeting-bus cable and forwards its audio while that source is
 * selected. A follower thread opens the stream, publishes the status, parks, and opens again after
 * a loss or a failed attempt. The wake counter numbers the attempts: it moves on before each open
 * and before a stream is dropped, so the forwarder of an earlier attempt can be told from the
 * present one. stop ends the thread and waits for it.
 */
#include "devices/meeting_bus_follower.hpp"

#include <optional>
#include <system_error>

#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/follower_start.hpp"
#include "devices/texts.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/stream_end.hpp"
#include "vokari/core/log.hpp"

namespace vokari::devices {

namespace {

struct BusThread {
    std::shared_ptr<engine::SharedCaptureStatus> status;
    std::shared_ptr<FollowerControl> control;
    std::shared_ptr<std::atomic<std::uint64_t>> wake;
    engine::BusForwardContext source;
    audio::DeviceNews news;
};

Result<AudioStream, Error> open_attempt(const BusThread& t, std::uint64_t attempt) {
    auto cable = cable_lookup().resolve_listen_cable();
    if (!cable) return Err(std::move(cable).error());
    // Both ends of the cable must run at one rate: 48000 on one and 44100 on the other is refused
    // before any stream is opened.
    if (cable->render.rate != cable->capture.rate) {
        return Err(ErrorCode::Devices,
                   "Receive cable sample rates differ; set both ends to stereo 48 kHz or select system/app capture");
    }
    auto controller = shared_controller();
    if (!controller) return Err(std::move(controller).error());
    // This shared pointer points at the stop flag but shares ownership of the whole control, so
    // the flag stays valid for as long as the forwarder holds it.
    engine::BusForwarderState state{std::shared_ptr<std::atomic<bool>>(t.control, &t.control->stop), t.wake, attempt,
                                    t.source};
    return engine::start_bus_capture(*controller, audio::DeviceSelection::id(cable->capture.id), std::move(state));
}

// The capture stays open while the source is selected, but rests while no session reads it.
void rest_while_unread(const BusThread& t, const std::optional<AudioStream>& stream) {
    if (!t.source.sender) return;
    if (!stream || !stream->controller()) {
        // With no stream the callback is cleared, as the old one would still hold the controller
        // and id of a stream that has gone.
        t.source.sender->on_demand(nullptr);
        return;
    }
    // Captures the controller and the id by value instead of the stream, which the follower may
    // reset at any time. The input is held when nobody reads and released when reading starts.
    t.source.sender->on_demand([controller = *stream->controller(), id = stream->id()](bool reading) {
        controller.hold_input(id, !reading);
    });
}

// One pass handles a stop, then an ended stream, then a missing one. A lost stream therefore gets
// its first new attempt within the same pass.
void run(BusThread t, ReadySignal ready) {
    std::optional<AudioStream> stream;
    const auto look_again = [control = t.control] { control->parker.unpark(); };
    const std::shared_ptr<void> news = t.news ? t.news(look_again) : nullptr;
    for (;;) {
        if (t.control->stop.load()) {
            // The counter moves before the stream is reset, so its attempt number is already out
            // of date during teardown.
            t.wake->fetch_add(1);
            stream.reset();
            rest_while_unread(t, stream);
            return;
        }
        if (stream && stream->has_ended()) {
            t.wake->fetch_add(1);
            stream.reset();
            rest_while_unread(t, stream);
            engine::drive::publish_capture_status(*t.status, {audio::reconnecting("meeting bus endpoint lost; reconnecting"), 0, 0, false}, 1);
        }
        if (!stream) {
            // fetch_add returns the old value, so 1 is added to match the counter: from 4 it goes
            // to 5, and the attempt is 5.
            const std::uint64_t attempt = t.wake->fetch_add(1) + 1;
            auto opened = open_attempt(t, attempt);
            if (opened) {
                stream.emplace(std::move(opened).value());
                audio::tell_at_end(*stream, look_again);
                rest_while_unread(t, stream);
                engine::drive::publish_capture_status(*t.status, {std::nullopt, 0, 0, true}, 0);
            } else {
                // The stream stays empty after a failure, so the next pass tries again, woken by
                // device news or the follow period.
                engine::drive::publish_capture_status(*t.status, {opened.error(), 0, 0, false}, 0);
            }
        }
        // Sent after the first attempt whatever its result, so the waiting starter can read a
        // status that is already settled.
        ready.send();
        ++t.control->passes;
        if (news) t.control->parker.park();
        else t.control->parker.park_for(kFollowPeriod);
    }
}

}  // namespace

Result<MeetingBusFollower, Error> MeetingBusFollower::spawn(std::shared_ptr<std::atomic<std::uint64_t>> wake_counter,
                                                            engine::BusForwardContext source, audio::DeviceNews news) {
    MeetingBusFollower f;
    f.status_ = std::make_shared<engine::SharedCaptureStatus>();
    f.control_ = std::make_shared<FollowerControl>();
    f.wake_counter_ = std::move(wake_counter);
    // The thread shares the status, control and counter with the returned object, which can
    // therefore be moved while the thread runs.
    BusThread t{f.status_, f.control_, f.wake_counter_, std::move(source), std::move(news)};
    auto thread = start_follower("vokari-meeting-bus-follow", "meeting bus monitor",
                                 [t = std::move(t)](ReadySignal ready) mutable { run(std::move(t), std::move(ready)); });
    if (!thread) return Err(std::move(thread).error());
    f.thread_ = std::move(thread).value();
    return f;
}

engine::CaptureStatus MeetingBusFollower::status() const {
    // The status is copied out under its mutex, because the follower's thread may be publishing at
    // the same time.
    std::lock_guard lock(status_->mutex);
    return status_->status;
}

void MeetingBusFollower::stop() {
    // A moved-from follower has no control left and nothing to stop.
    if (!control_) return;
    // The current attempt is outdated first, then the loop is asked to stop, and the join comes
    // last because it waits for that loop to return.
    wake_counter_->fetch_add(1);
    control_->request_stop();
    join_follower(thread_);
}

}  // namespace vokari::devices
