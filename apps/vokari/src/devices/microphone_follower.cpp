/*
 * Runs the microphone selection on one thread and keeps the visible state in a mutex-guarded cell.
 * send_command records a choice at once, raises the shared request counter and queues a command;
 * the thread then opens the stream and publishes how that went. The counter decides what counts:
 * the loop opens nothing for an outdated id, and publish drops a record whose id differs from it.
 * Device news and the stream's end arrive as wake-up commands on the same channel, so the thread
 * has a single place to wait.
 */
#include "devices/microphone_follower.hpp"

#include "devices/follower_start.hpp"
#include "devices/texts.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/stream_end.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/quote.hpp"

namespace vokari::devices {

namespace {

void log_state(const MicrophoneState& s) {
    log::err("VOKARI_MIC_STATE selected=" + debug_option(s.selection) + " ready=" + (s.ready ? "true" : "false") +
             " error=" + debug_option(audio::logged_message(s.error)));
}

struct MicThread {
    vokari::Receiver<MicrophoneCommand> commands;
    std::shared_ptr<MicrophoneStateCell> state;
    std::shared_ptr<FollowerControl> control;
    audio::GenerationCell latest;
    async::Sender<audio::CaptureBlock> engine;
    MicrophoneOpener opener;
    std::chrono::milliseconds period;
    vokari::Sender<MicrophoneCommand> own;
    audio::DeviceNews news;
};

void follow_microphone(MicThread t, ReadySignal ready) {
    std::optional<std::string> selection;
    std::uint64_t request_id = 0;
    std::optional<AudioStream> stream;
    // A burst of news queues one wake-up.
    auto queued = std::make_shared<std::atomic<bool>>(false);
    // The first call flips the flag and sends; further calls do nothing until take clears it. It
    // is cleared before the pass looks at the stream, so news that comes during that pass queues
    // another one.
    const auto look_again = [own = t.own, queued] {
        if (!queued->exchange(true)) (void)own.send(MicrophoneCommand{std::nullopt, 0, true});
    };
    // The handle is held until the loop ends. A null one makes the loop poll by `period` instead
    // of waiting without limit.
    const std::shared_ptr<void> news = t.news ? t.news(look_again) : nullptr;
    auto take = [&](MicrophoneCommand c) {
        if (c.look_again) {
            queued->store(false);
            return;
        }
        // The old stream closes before the new selection is opened, so the two do not overlap.
        stream.reset();
        selection = std::move(c.selection);
        request_id = c.request_id;
    };
    for (;;) {
        if (t.control->stop.load()) break;
        // Empties the queue before acting: if ids 3, 4 and 5 wait here, each replaces the one
        // before and only 5 is opened.
        for (auto c = t.commands.try_recv(); c; c = t.commands.try_recv()) take(std::move(c).value());
        // An ended stream is dropped and counted as a loss, then the same pass goes on to open the
        // selection again.
        if (stream && stream->has_ended()) {
            stream.reset();
            t.state->publish(*t.latest,
                             {selection, audio::reconnecting("selected microphone interrupted; reconnecting"), request_id, 0, 0, false},
                             true);
        }
        // A differing id means that a newer command is on its way, so opening now would be wasted.
        // At the start both are 0, and the empty record published then equals the default state,
        // so publish drops it as unchanged.
        if (!stream && request_id == t.latest->load()) {
            if (!selection) {
                t.state->publish(*t.latest, {std::nullopt, std::nullopt, request_id, 0, 0, false}, false);
            } else {
                auto opened = t.opener(*selection, MicrophoneCaptureConsumer{t.engine, t.latest, request_id});
                if (t.latest->load() != request_id) {
                    // Outdated while it opened: closed here, never published.
                } else if (opened) {
                    stream.emplace(std::move(opened).value());
                    // Without this hook, a stream that ends during an unlimited wait would go
                    // unnoticed until some other command came.
                    audio::tell_at_end(*stream, look_again);
                    t.state->publish(*t.latest, {selection, std::nullopt, request_id, 0, 0, true}, false);
                } else {
                    // `stream` stays empty, so the next pass with the same request tries again.
                    t.state->publish(*t.latest, {selection, opened.error(), request_id, 0, 0, false}, false);
                }
            }
        }
        ready.send();
        ++t.control->passes;
        // A period that runs out also gives an error, but not ChannelClosed, so the loop simply
        // makes another pass.
        auto next = news ? t.commands.recv_until(std::chrono::steady_clock::time_point::max()) : t.commands.recv_for(t.period);
        if (next) {
            take(std::move(next).value());
        } else if (next.error().code == ErrorCode::ChannelClosed) {
            break;
        }
    }
}

}  // namespace

MicrophoneState MicrophoneStateCell::snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// The id is checked and the record stored under one lock, the same one send_command holds while it
// raises the counter, so a new selection cannot slip in between. Both counts come from the stored
// state, which is why callers pass zeros: a loss at revision 4 with one earlier loss gives
// revision 5 and lost_count 2.
void MicrophoneStateCell::publish(const std::atomic<std::uint64_t>& latest, MicrophoneState record, bool lost) {
    {
        std::lock_guard lock(mutex_);
        if (record.request_id != latest.load()) return;
        record.lost_count = state_.lost_count + (lost ? 1 : 0);
        record.revision = state_.revision;
        // Retries that fail with the same error stop here, without a new revision, log line or
        // listener call.
        if (!lost && record.request_id == state_.request_id && record.ready == state_.ready &&
            record.selection == state_.selection && record.error == state_.error) {
            return;
        }
        record.revision += 1;
        log_state(record);
        state_ = std::move(record);
    }
    changed.tell();
}

Result<std::shared_ptr<MicrophoneFollower>, Error> MicrophoneFollower::spawn(async::Sender<audio::CaptureBlock> engine,
                                                                             MicrophoneOpener opener,
                                                                             std::chrono::milliseconds period,
                                                                             audio::DeviceNews news) {
    std::shared_ptr<MicrophoneFollower> f(new MicrophoneFollower());
    f->state_ = std::make_shared<MicrophoneStateCell>();
    f->control_ = std::make_shared<FollowerControl>();
    f->latest_ = audio::make_generation_cell(0);
    auto [tx, rx] = vokari::make_channel<MicrophoneCommand>();
    MicThread t{std::move(rx), f->state_, f->control_, f->latest_, std::move(engine), std::move(opener), period, tx,
                std::move(news)};
    f->commands_.emplace(std::move(tx));
    auto thread = start_follower("vokari-microphone-follow", "microphone monitor",
                                 [t = std::make_shared<MicThread>(std::move(t))](ReadySignal ready) {
                                     // The thread data is moved out of the shared holder, so this
                                     // function can run just once.
                                     follow_microphone(std::move(*t), std::move(ready));
                                 });
    if (!thread) return Err(std::move(thread).error());
    f->thread_ = std::move(thread).value();
    return f;
}

MicrophoneFollower::~MicrophoneFollower() {
    // Raising the counter first makes an open still in progress come back outdated, so its result
    // is not published. The stop flag is set before the wake-up is sent, so the pass that follows
    // sees it.
    if (latest_) latest_->fetch_add(1);
    if (control_) control_->request_stop();
    // The thread holds a sender of its own for its news, so closing ours does not end its wait:
    // a wake-up does.
    if (commands_) (void)commands_->send(MicrophoneCommand{std::nullopt, 0, true});
    commands_.reset();
    join_follower(thread_);
}

Result<std::uint64_t, Error> MicrophoneFollower::send_command(std::optional<std::string> selection) {
    std::lock_guard lock(state_->mutex_);
    MicrophoneState& s = state_->state_;
    // Choosing what is already chosen keeps the request and its stream; asking for no microphone
    // before any choice returns id 0.
    if (selection == s.selection) return s.request_id;
    // From here on results of the older request are refused: if 4 is still opening, this one
    // becomes 5 and the outcome of 4 is discarded. `ready` stays false until the thread publishes
    // for the new id.
    const std::uint64_t id = latest_->fetch_add(1) + 1;
    s.selection = selection;
    s.error.reset();
    s.request_id = id;
    s.revision += 1;
    s.ready = false;
    log::err("VOKARI_MIC_SELECT selection=" + std::to_string(id) + " selected=" + debug_option(selection));
    state_->changed.tell();
    if (!commands_ || !commands_->send(MicrophoneCommand{std::move(selection), id})) {
        return Err(ErrorCode::Devices, "microphone monitor closed");
    }
    control_->parker.unpark();
    return id;
}

}  // namespace vokari::devices
