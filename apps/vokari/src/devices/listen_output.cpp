/*
 * Keeps the listen queue playing on the device that the stored preference resolves to. A follower
 * thread repeats one pass: copy the preference, resolve it, reopen the stream if something
 * differs, publish the outcome and park. ListenOutputControl shares the preference, the state and
 * the stop control with that thread; set_preference changes the string and wakes it. Callers read
 * the result from ListenOutputState, whose revision grows with each real change.
 */
#include "devices/listen_output.hpp"

#include <atomic>

#include "devices/follower_start.hpp"
#include "devices/texts.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/stream_end.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/quote.hpp"
#include "vokari/runtime_text/runtime_text.hpp"

namespace vokari::devices {

namespace {

// Atomic because it is set from outside while the follower's thread reads it in publish.
std::atomic<bool> output_lines_english{false};

struct OutputThread {
    std::shared_ptr<ListenOutputState> state;
    std::shared_ptr<std::mutex> preference_mutex;
    std::shared_ptr<std::string> preference;
    std::shared_ptr<FollowerControl> control;
    std::shared_ptr<audio::PlaybackQueue> queue;
    std::shared_ptr<audio::SpeakMonitor> monitor;
    OutputOpeners openers;
    std::chrono::milliseconds period;
};

// The open stream with the preference and device id it was opened for, which the next pass
// compares with what it resolves.
struct Attached {
    std::string preference;
    std::string device_id;
    AudioStream stream;
};

void output_follow(OutputThread t, ReadySignal ready) {
    std::optional<Attached> attached;
    const auto wake = [control = t.control] { control->parker.unpark(); };
    // The handle is held for as long as the loop runs. When it is null nothing announces device
    // changes, and the loop falls back to a timed wait.
    const std::shared_ptr<void> news = t.openers.news ? t.openers.news(wake) : nullptr;
    for (;;) {
        if (t.control->stop.load()) break;
        std::string preference;
        {
            // Copied under the lock so that resolving and opening, which can be slow, do not block
            // set_preference.
            std::lock_guard lock(*t.preference_mutex);
            preference = *t.preference;
        }
        auto device = t.openers.resolve(preference);
        // The preference alone is not enough: "default" can stay the same while the resolved id
        // moves from one device to another. An ended stream also forces a reopen.
        const bool unchanged = device && attached && attached->preference == preference &&
                               attached->device_id == device->id && !attached->stream.has_ended();
        if (!unchanged) {
            // Teardown order matters: the monitor is marked as not running and the queue is
            // detached before the stream is destroyed, so neither still counts on an output that
            // is gone.
            if (t.monitor) t.monitor->set_running(false);
            if (attached) {
                t.queue->detach_output();
                attached.reset();
            }
            OutputStatus record;
            record.preference = preference;
            if (!device) {
                record.error = device.error();
            } else {
                auto opened = t.openers.open(device->id, t.queue, t.monitor);
                if (!opened) {
                    record.error = opened.error();
                } else {
                    record.device_id = device->id;
                    record.label = device->name;
                    record.sample_rate = opened->rate;
                    record.ready = true;
                    attached.emplace(Attached{preference, device->id, std::move(opened->stream)});
                    // The end of the stream wakes the loop, whose next pass finds has_ended true
                    // and opens the output again.
                    audio::tell_at_end(attached->stream, wake);
                }
            }
            // A device that stays missing brings the loop here on each pass; publish drops the
            // repeated record.
            t.state->publish(std::move(record));
        }
        // Sent after publishing, so that whoever waits for the first pass finds a status, be it
        // ready or an error.
        ready.send();
        ++t.control->passes;
        // With news the thread sleeps until it is woken by a device change, a new preference, the
        // stream's end or a stop; without news it also wakes after each period.
        if (news) t.control->parker.park();
        else t.control->parker.park_for(t.period);
    }
}

}  // namespace

void set_output_lines_english(bool english) { output_lines_english = english; }

OutputStatus ListenOutputState::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void ListenOutputState::publish(OutputStatus record) {
    {
        std::lock_guard lock(mutex_);
        // The held revision is copied in first so that the comparison covers the other fields
        // alone. With revision 4 held, an equal record is dropped and a different one becomes 5.
        record.revision = status_.revision;
        if (record == status_) return;
        record.revision += 1;
        log::err(std::string("VOKARI_OUTPUT_STATE ready=") + (record.ready ? "true" : "false") +
                 " device=" + debug_quote(runtime_text::translate_runtime_text(record.label, output_lines_english)) + " rate=" + std::to_string(record.sample_rate) +
                 " error=" + debug_option(audio::logged_message(record.error)));
        status_ = std::move(record);
    }
    // Told after the lock is released, because a listener that calls status() would otherwise
    // block on the same mutex.
    changed.tell();
}

namespace audio_devices {
Result<void, Error> validate_listen_output_preference(const std::string& preference) {
    // The size test refuses a bare "uid:" of 4 characters, which names no device.
    if (preference == "default" || (preference.size() > 4 && preference.starts_with("uid:"))) return {};
    return Err(ErrorCode::Devices, "invalid listen output preference");
}
}  // namespace audio_devices

Result<std::shared_ptr<ListenOutputControl>, Error> ListenOutputControl::start(
    std::string preference, std::shared_ptr<audio::PlaybackQueue> queue, std::shared_ptr<audio::SpeakMonitor> monitor,
    OutputOpeners openers, std::chrono::milliseconds period) {
    auto valid = audio_devices::validate_listen_output_preference(preference);
    if (!valid) return Err(std::move(valid).error());
    std::shared_ptr<ListenOutputControl> c(new ListenOutputControl());
    c->state_ = std::make_shared<ListenOutputState>();
    c->preference_mutex_ = std::make_shared<std::mutex>();
    c->preference_ = std::make_shared<std::string>(std::move(preference));
    c->control_ = std::make_shared<FollowerControl>();
    // The thread gets shared ownership of the state, mutex, preference and control, so none of it
    // depends on the lifetime of this object.
    OutputThread t{c->state_, c->preference_mutex_, c->preference_, c->control_, std::move(queue), std::move(monitor),
                   std::move(openers), period};
    auto thread = start_follower("vokari-output-follow", "output monitor",
                                 [t = std::move(t)](ReadySignal ready) mutable { output_follow(std::move(t), std::move(ready)); });
    if (!thread) return Err(std::move(thread).error());
    c->thread_ = std::move(thread).value();
    return c;
}

ListenOutputControl::~ListenOutputControl() {
    // The stop request must precede the join, or the join would wait for a loop that never ends.
    if (control_) control_->request_stop();
    join_follower(thread_);
}

Result<void, Error> ListenOutputControl::set_preference(std::string preference) {
    // An invalid value returns here, leaving the stored preference and the playing output as they
    // were.
    auto valid = audio_devices::validate_listen_output_preference(preference);
    if (!valid) return valid;
    {
        std::lock_guard lock(*preference_mutex_);
        *preference_ = std::move(preference);
    }
    // Success means the preference was accepted, not that the device opened; the follower applies
    // it in its next pass and reports through status().
    control_->parker.unpark();
    return {};
}

}  // namespace vokari::devices
