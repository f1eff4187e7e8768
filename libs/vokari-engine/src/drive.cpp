#include "vokari/engine/drive.hpp"

#include <algorithm>
#include <array>
#include <random>

#include "vokari/api/records.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/session.hpp"

namespace vokari::engine::drive {
namespace {

using providers::ProviderEvent;
using namespace boost::asio::experimental::awaitable_operators;

// The events of the current provider start; the loop waits on them with its other sources.
struct EventFeed {
    Receiver<ProviderEvent> rx;
};

EventFeed feed_events(providers::EventReceiver source, const WakerPtr& waker) {
    source.set_waker(waker);
    return EventFeed{std::move(source)};
}

constexpr std::string_view kPlaybackClosed = "playback worker closed";

// Queued capture goes unsent after a (re)start: at most 256 blocks, without waiting.
void discard_queued_capture(Receiver<CaptureInput>& capture) {
    for (std::size_t i = 0; i < kMaxDrainedBlocks; ++i) {
        if (!capture.try_receive()) return;
    }
}

// How a step of the loop ended.
struct Step {
    enum Kind : std::uint8_t { Go, Leave, Fail } kind = Go;
    ProviderError error;
    static Step go() { return {}; }
    static Step leave() { return {Leave, {}}; }
    static Step fail(ProviderError e) { return {Fail, std::move(e)}; }
};

// An event the provider's reader handed to the sleeping loop that the loop itself must finish:
// untouched (`full` and `step` empty), or with its speech waiting for room or its outcome.
struct KeptEvent {
    ProviderEvent event;
    std::optional<audio::TranslatedAudio> full;
    std::optional<Step> step;
};

// Before the loop's state goes, the reader stops running its event step.
struct StopServing {
    EventFeed& events;
    ~StopServing() { events.rx.serve_in_place(nullptr); }
};

// Releases what a session holds on every way out, the provider last (closed once more).
struct SessionRelease {
    DriveInputs& in;
    std::optional<CaptionForwarder>& forwarder;
    EventFeed& events;
    ~SessionRelease() {
        forwarder.reset();
        in.playback.reset();
        events.rx.reset();
        if (in.provider) {
            in.provider->close();
            in.provider.reset();
        }
    }
};

// A send refused because the session closed itself hides the real cause, which the provider's
// reader may already have queued: take that text when it is there.
ProviderError explain_closed_session(ProviderError error, EventFeed& events, BillRecord* bill) {
    if (error.code != ErrorCode::SessionAlreadyClosed) return error;
    while (auto queued = events.rx.try_receive()) {
        if (bill) bill->apply_event(*queued);
        if (const auto* e = queued->get_if<ProviderEvent::Error>()) return providers::event_failure(*e);
    }
    return error;
}

// When a block came in, as the tick counts it: its capture instant, or now when that is unknown.
// Blocks may wait in the queue for a packet's worth, so the time they are taken says less.
Clock::time_point accepted_at(const audio::CaptureBlock& block) {
    const auto now = Clock::now();
    return block.captured_at == Clock::time_point{} ? now : std::min(now, block.captured_at);
}

bool sounds_like_speech(const audio::CaptureBlock& block) {
    return std::any_of(block.samples.begin(), block.samples.end(), [](float v) { return v > kSpeechPeak || v < -kSpeechPeak; });
}

// What a service answers with; a notice alone is no answer.
bool is_answer(const ProviderEvent& event) {
    return event.is<ProviderEvent::Audio>() || event.is<ProviderEvent::Transcript>() || event.is<ProviderEvent::Usage>();
}

// Speech sent since the service last answered. The wait is counted from the moment enough of it
// went out, never from an earlier sound: a cough or a click that no service answers, then a long
// quiet, must not leave the next sentence only a moment to be answered. Sounds followed by a
// quiet as long as the limit are forgotten, so that a long session's scattered noises never add
// up to speech.
struct Unanswered {
    Clock::duration speech{};
    std::optional<Clock::time_point> last_sound;
    std::optional<Clock::time_point> owed_since;
    void sent(const audio::CaptureBlock& block, const DriveTimings& t) {
        if (!sounds_like_speech(block)) return;
        const auto now = Clock::now();
        if (!owed_since && last_sound && now - *last_sound >= t.unanswered_limit) speech = {};
        last_sound = now;
        speech += audio::audio_length(block);
        if (!owed_since && speech >= t.unanswered_speech) owed_since = now;
    }
    void answered() { *this = {}; }
    bool too_long(const DriveTimings& t) const { return owed_since && Clock::now() - *owed_since >= t.unanswered_limit; }
};

// The service left the speech sent unanswered too long: the session closes as a broken link, so
// the other direction goes on.
ProviderError give_up_unanswered(DriveInputs& in, const Unanswered& unanswered) {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *unanswered.owed_since);
    log::err("VOKARI_PROVIDER no_response direction=" + std::string(api::to_string(in.converter.direction)) +
             " waited_ms=" + std::to_string(waited.count()));
    if (in.provider) in.provider->close();
    return ProviderError::message_error(std::string(kNoResponse)).broken_link().coded(ErrorCode::ProviderNoResponse);
}

// The provider's first start, raced with the stop: Leave when the stop came first (the
// converter marked closed), else the events of the start feed the loop.
Task<Step> first_start(DriveInputs& in, EventFeed& events, const WakerPtr& waker) {
    InputConverter& conv = in.converter;
    auto [event_tx, event_rx] = providers::make_event_channel(providers::kEventChannelCapacity);
    if (in.stop.borrow()) {
        conv.closed = true;
        co_return Step::leave();
    }
    auto first = co_await (in.provider->start(in.request, std::move(event_tx)) || stop_changed(in.stop));
    if (first.index() == 1) {
        conv.closed = true;
        co_return Step::leave();
    }
    auto& started = std::get<0>(first);
    if (!started) co_return Step::fail(std::move(started).error());
    if (auto configured = conv.configure(*started); !configured) co_return Step::fail(std::move(configured).error());
    if (in.provider->wants_input_drain()) discard_queued_capture(in.capture);
    events = feed_events(std::move(event_rx), waker);
    co_return Step::go();
}

// The ended session's final usage: taken from the events until the service closes or the wait
// runs out, which the bill notes.
Task<void> settle_usage(EventFeed& events, BillRecord& bill, ProviderKind kind, const DriveTimings& timings) {
    bill.mark_ended();
    // Waiting for a report that never comes would only hold the stop up and mark the bill.
    if (!bill.finalized() && !provider_defaults(kind).reports_usage) bill.settle_without_usage();
    if (bill.finalized()) co_return;
    const auto deadline = Clock::now() + timings.usage_wait;
    for (;;) {
        auto [polled, event] = co_await events.rx.receive_until(deadline);
        if (polled == Poll::Closed) {
            bill.set_note(archive::UsageNote::StreamClosed);
            break;
        }
        if (polled == Poll::Empty) {
            bill.set_note(archive::UsageNote::ConfirmationTimeout);
            break;
        }
        bill.apply_event(*event);
        if (event->is<ProviderEvent::Error>() || event->is<ProviderEvent::Closed>()) break;
    }
}

// The captions still under way reach the window for a moment after the end, unless stopped.
Task<void> drain_captions(CaptionForwarder& forwarder, StopSignal& stop, const WakerPtr& waker, const DriveTimings& timings) {
    forwarder.sender.reset();
    if (stop.borrow()) co_return;
    forwarder.task.add_waker(waker);
    const auto deadline = Clock::now() + timings.caption_drain;
    for (;;) {
        if (stop.has_changed()) break;
        if (Clock::now() >= deadline) break;
        if (forwarder.task.is_finished()) break;
        (void)co_await waker->wait_until(deadline);
    }
}

}  // namespace

Task<void> stop_changed(StopSignal stop) { (void)co_await stop.changed(); }

EventStep event_action(InputConverter& c, const ProviderEvent& event) {
    const bool gemini = c.provider_kind == ProviderKind::Gemini;
    if (const auto* notice = event.get_if<ProviderEvent::Status>()) {
        if (notice->notice == ProviderEvent::Status::Notice::GoingAway) c.goaway_seen = true;
        return {};
    }
    if (const auto* error = event.get_if<ProviderEvent::Error>()) {
        if (c.closed) return {EventAction::End, {}};
        if (gemini && !c.reconnect_used) {
            c.reconnect_used = true;
            c.goaway_seen = false;
            return {EventAction::Reconnect, {}};
        }
        return {EventAction::Fail, error->text, error->link_broken, error->reason};
    }
    if (event.is<ProviderEvent::Closed>()) {
        if (c.closed) return {EventAction::End, {}};
        if (gemini && !c.reconnect_used && c.goaway_seen) {
            c.reconnect_used = true;
            c.goaway_seen = false;
            return {EventAction::Reconnect, {}};
        }
        if (gemini && c.reconnect_used) return {EventAction::Fail, "gemini reconnect ended"};
        return {EventAction::End, {}};
    }
    return {};
}

Task<DeliveryResult> send_packet(PcmBuffer bytes, std::uint32_t sample_rate, TranslationProvider& provider,
                                 StopSignal& stop) {
    if (!bytes || bytes->empty()) co_return Delivery::Delivered;
    if (stop.borrow() || stop.has_changed()) co_return Delivery::Stopped;
    PcmPacket packet{std::move(bytes), sample_rate, 1};
    if (provider.send_may_wait()) {
        auto sent = co_await (stop_changed(stop) || provider.send_audio(std::move(packet)));
        if (sent.index() == 0) co_return Delivery::Stopped;
        auto& status = std::get<1>(sent);
        if (!status) co_return Err(std::move(status).error());
        co_return Delivery::Delivered;
    }
    // A provider that takes audio without waiting needs no race with the stop (and no parallel
    // group per packet): the stop was looked at just above.
    auto status = provider.try_send_audio(std::move(packet));
    if (!status) co_return Err(std::move(status).error());
    co_return Delivery::Delivered;
}

Task<DeliveryResult> forward_playback(std::vector<std::int16_t> samples, std::uint32_t sample_rate,
                                      Sender<audio::TranslatedAudio>& playback, StopSignal& stop) {
    audio::TranslatedAudio block{sample_rate, std::move(samples)};
    switch (playback.try_send(block)) {
        case TrySend::Sent: co_return Delivery::Delivered;
        case TrySend::Closed: co_return Err(ProviderError::message_error(std::string(kPlaybackClosed)));
        case TrySend::Full: break;
    }
    auto sent = co_await (playback.send(std::move(block)) || stop_changed(stop));
    if (sent.index() == 1) co_return Delivery::Stopped;
    if (!std::get<0>(sent)) co_return Err(ProviderError::message_error(std::string(kPlaybackClosed)));
    co_return Delivery::Delivered;
}

Task<DriveResult> drive_loop(DriveInputs& in, BillRecord* bill) {
    const Executor executor = co_await boost::asio::this_coro::executor;
    auto waker = Waker::make(executor);
    InputConverter& conv = in.converter;
    StopSignal& stop = in.stop;
    stop.add_waker(waker);
    in.capture.set_waker(waker);

    std::optional<CaptionForwarder> forwarder;
    if (in.caption_target) forwarder = spawn_caption_forwarder(executor, *in.caption_target, stop);
    EventFeed events = feed_events(std::move(in.placeholder_events), waker);
    SessionRelease release{in, forwarder, events};

    auto requested_stop = [&] {
        conv.closed = true;
        if (in.provider) in.provider->close();
    };

    if (in.provider) {
        Step started = co_await first_start(in, events, waker);
        if (started.kind == Step::Fail) co_return Err(std::move(started.error));
        if (started.kind == Step::Leave) co_return std::move(conv);
    }
    if (bill) bill->mark_connected();

    const Clock::duration period =
        conv.packet_duration ? Clock::duration(*conv.packet_duration) : provider_defaults(conv.provider_kind).packet_duration;
    Clock::time_point next_tick = Clock::now() + period;
    // A tick that comes due while audio was accepted since the previous one only clears that
    // mark, so the session sleeps through it and plays it at the next wake-up: a steady
    // stream of capture then wakes the session for its blocks alone.
    bool tick_slept_through = false;
    Clock::time_point last_accepted = Clock::time_point::min();
    bool reconnect = false;
    bool capture_open = true;
    std::minstd_rand rng(std::random_device{}());
    Unanswered unanswered;
    // The samples of the last frame of speech, when the audio worker handed their storage back.
    std::vector<std::int16_t> speech_storage;

    // The packets of a block that completed some; the blocks in between complete none and take
    // no coroutine frame.
    auto send_captured = [&](const CaptureInput& block, std::vector<PcmBuffer> packets) -> Task<Step> {
        for (auto& packet : packets) {
            if (stop.borrow()) co_return Step::go();
            if (block.gated && !token_is_valid(block.audio.gate)) co_return Step::go();
            if (!in.provider) continue;
            auto delivered = co_await send_packet(std::move(packet), conv.target_rate, *in.provider, stop);
            if (!delivered) co_return Step::fail(explain_closed_session(std::move(delivered).error(), events, bill));
            if (*delivered == Delivery::Stopped) {
                requested_stop();
                co_return Step::leave();
            }
            // Between packets, and before more queued capture, the other tasks get their turn; the
            // last packet of a drained queue goes on to the loop's other sources without a hop.
            if (&packet != &packets.back() || in.capture.size() != 0) co_await yield_once();
        }
        if (in.provider) unanswered.sent(block.audio, in.timings);
        co_return Step::go();
    };

    // An event's speech goes to the audio worker here, without a coroutine frame, while the
    // worker's queue has room; only a full queue makes the session wait (on_full_playback).
    auto on_full_playback = [&](audio::TranslatedAudio block) -> Task<Step> {
        auto delivered = co_await forward_playback(std::move(block.samples), block.rate, *in.playback, stop);
        if (!delivered) co_return Step::fail(std::move(delivered).error());
        if (*delivered == Delivery::Stopped) {
            requested_stop();
            co_return Step::leave();
        }
        co_return Step::go();
    };

    // What follows an event once its speech, if any, is with the audio worker.
    auto after_event = [&](const ProviderEvent& event) -> Step {
        if (const auto* t = event.get_if<ProviderEvent::Transcript>(); t && forwarder) {
            forwarder->forward(conv.direction, CaptionEvent{conv.direction, t->text, t->is_output, t->stage});
        }
        const EventStep step = event_action(conv, event);
        switch (step.action) {
            case EventAction::Continue: break;
            case EventAction::Reconnect: reconnect = true; break;
            case EventAction::End:
                if (in.provider) in.provider->close();
                return Step::leave();
            case EventAction::Fail:
                if (in.provider) in.provider->close();
                // A service's failure keeps the code it was raised with.
                if (const auto* failed = event.get_if<ProviderEvent::Error>()) return Step::fail(event_failure(*failed));
                ProviderError failure = ProviderError::message_error(step.text);
                failure.link_broken = step.link_broken;
                failure.reason = step.reason;
                return Step::fail(std::move(failure));
        }
        return Step::go();
    };

    // What an event does without waiting: its usage and answer, its speech to the audio worker,
    // and what follows it. Speech for a full worker queue is left in `full`, and what follows waits
    // for it (nothing is returned then).
    auto take_event = [&](const ProviderEvent& event, std::optional<audio::TranslatedAudio>& full) -> std::optional<Step> {
        if (bill) bill->apply_event(event);
        if (is_answer(event)) unanswered.answered();
        const auto* audio = event.get_if<ProviderEvent::Audio>();
        if (audio && in.playback && audio->pcm) {
            i16_from_le_bytes_into(*audio->pcm, speech_storage);
            audio::TranslatedAudio block{audio->sample_rate, std::move(speech_storage)};
            const TrySend handed = in.playback->try_send(block);
            // A block the audio worker was done with inside the send comes back with its storage,
            // which the next frame fills; a queued one took it.
            if (handed == TrySend::Sent) speech_storage = std::move(block.samples);
            if (handed == TrySend::Closed) return Step::fail(ProviderError::message_error(std::string(kPlaybackClosed)));
            if (handed == TrySend::Full) {
                full.emplace(std::move(block));
                return std::nullopt;
            }
        }
        return after_event(event);
    };

    // The rest of an event once the loop has its turn: the wait for the worker's room, then what
    // follows the event.
    auto finish_event = [&](const ProviderEvent& event, audio::TranslatedAudio full) -> Task<Step> {
        Step waited = co_await on_full_playback(std::move(full));
        if (waited.kind != Step::Go) co_return waited;
        co_return after_event(event);
    };

    // While the loop sleeps with nothing queued, the provider's reader hands it speech, captions
    // and the like inside its send (a turn of the runtime less per frame). A stop, an end or a
    // failure, and whatever cannot be done without waiting, are kept for the loop, which is woken.
    std::optional<KeptEvent> kept;
    auto event_in_place = [&](ProviderEvent& event) -> bool {
        if (stop.borrow() || stop.has_changed() || event.is<ProviderEvent::Error>() || event.is<ProviderEvent::Closed>()) {
            kept.emplace(KeptEvent{std::move(event), std::nullopt, std::nullopt});
            return false;
        }
        std::optional<audio::TranslatedAudio> full;
        std::optional<Step> step = take_event(event, full);
        if (!full && step && step->kind == Step::Go && !reconnect) return true;
        kept.emplace(KeptEvent{std::move(event), std::move(full), std::move(step)});
        return false;
    };
    const StopServing unserve{events};

    auto on_tick_packet = [&](PcmBuffer silence) -> Task<Step> {
        if (!in.provider) co_return Step::go();
        auto delivered = co_await send_packet(std::move(silence), conv.target_rate, *in.provider, stop);
        if (!delivered) co_return Step::fail(explain_closed_session(std::move(delivered).error(), events, bill));
        if (*delivered == Delivery::Stopped) {
            requested_stop();
            co_return Step::leave();
        }
        co_return Step::go();
    };

    auto on_tick = [&](Clock::time_point due, bool late) -> Task<Step> {
        auto silence = conv.tick(due);
        // A tick played late: a block taken after its time counts for the next one.
        if (late && last_accepted > due) conv.sent_since_tick = true;
        if (!silence) co_return Step::go();
        co_return co_await on_tick_packet(std::move(*silence));
    };

    auto on_reconnect = [&]() -> Task<Step> {
        reconnect = false;
        auto [event_tx, event_rx] = providers::make_event_channel(providers::kEventChannelCapacity);
        if (stop.borrow() || stop.has_changed()) {
            conv.closed = true;
            co_return Step::leave();
        }
        const auto deadline = Clock::now() + in.timings.reconnect;
        auto renewed = co_await (in.provider->reconnect(in.request, std::move(event_tx)) || stop_changed(stop) ||
                                 sleep_until(deadline));
        if (renewed.index() == 1) {
            conv.closed = true;
            co_return Step::leave();
        }
        if (renewed.index() == 2) co_return Step::fail(ProviderError::timeout("provider reconnect timed out"));
        auto& format = std::get<0>(renewed);
        if (!format) co_return Step::fail(std::move(format).error());
        if (auto configured = conv.configure(*format); !configured) co_return Step::fail(std::move(configured).error());
        discard_queued_capture(in.capture);
        events = feed_events(std::move(event_rx), waker);
        events.rx.serve_in_place(event_in_place);
        co_return Step::go();
    };

    enum Branch : std::uint8_t { StopBranch, CaptureBranch, EventBranch, TickBranch };
    std::array<Branch, 4> order{StopBranch, CaptureBranch, EventBranch, TickBranch};
    events.rx.serve_in_place(event_in_place);
    for (;;) {
        if (!events.rx.own_turn()) {
            // The reader plays an event in the loop's place on another thread: its step ends first.
            const auto wake_at = tick_slept_through ? next_tick + period : next_tick;
            (void)co_await waker->wait_until(wake_at);
            continue;
        }
        if (stop.borrow()) {
            requested_stop();
            break;
        }
        if (unanswered.too_long(in.timings)) co_return Err(give_up_unanswered(in, unanswered));
        std::optional<Step> step;
        if (kept) {
            // An event the reader handed over in the loop's place, taken before anything queued
            // after it.
            KeptEvent k = std::move(*kept);
            kept.reset();
            if (!k.full && !k.step) step = take_event(k.event, k.full);
            if (k.full) step = co_await finish_event(k.event, std::move(*k.full));
            if (!step) step = std::move(k.step);
        }
        std::shuffle(order.begin(), order.end(), rng);
        for (Branch branch : order) {
            if (step) break;
            switch (branch) {
                case StopBranch:
                    if (stop.has_changed()) {
                        requested_stop();
                        step = Step::leave();
                    }
                    break;
                case CaptureBranch: {
                    if (!capture_open) break;
                    std::optional<CaptureInput> block;
                    const Poll p = in.capture.poll(block);
                    if (p == Poll::Item) {
                        auto packets = conv.convert_block(*block);
                        if (conv.sent_since_tick) last_accepted = accepted_at(block->audio);
                        if (packets.empty()) {
                            if (in.provider) unanswered.sent(block->audio, in.timings);
                            step = Step::go();
                        } else {
                            step = co_await send_captured(*block, std::move(packets));
                        }
                    }
                    if (p == Poll::Closed) capture_open = false;
                    break;
                }
                case EventBranch: {
                    std::optional<ProviderEvent> event;
                    const Poll p = events.rx.poll(event);
                    if (p == Poll::Item) {
                        std::optional<audio::TranslatedAudio> full;
                        step = take_event(*event, full);
                        if (full) step = co_await finish_event(*event, std::move(*full));
                    }
                    if (p == Poll::Closed) {
                        if (stop.borrow()) {
                            conv.closed = true;
                            step = Step::leave();
                        } else {
                            step = Step::fail(ProviderError::message_error("翻译服务连接已中断").broken_link());
                        }
                    }
                    break;
                }
                case TickBranch: {
                    const auto now = Clock::now();
                    if (now < next_tick) break;
                    // Capture held back in its queue arrived before the tick: it is taken first,
                    // so a tick never takes queued audio for a quiet interval.
                    if (capture_open && in.capture.size() != 0) break;
                    const bool late = tick_slept_through;
                    if (tick_slept_through && next_tick + period <= now) {
                        // The tick slept through: it clears the mark of the audio before it; a
                        // block accepted after it belongs to the next tick's interval.
                        auto silence = conv.tick(next_tick);
                        if (last_accepted > next_tick) conv.sent_since_tick = true;
                        next_tick += period;
                        if (silence) {
                            // Its gate closed meanwhile: the silence it owed goes out now.
                            step = co_await on_tick_packet(std::move(*silence));
                            if (step->kind != Step::Go) break;
                            step.reset();
                        }
                    }
                    tick_slept_through = false;
                    // Ticks missed while busy are skipped, not made up.
                    Clock::time_point due = next_tick;
                    while (due + period <= now) due += period;
                    next_tick = due + period;
                    step = co_await on_tick(due, late);
                    break;
                }
            }
            if (step) break;
        }
        if (!step) {
            tick_slept_through = conv.sent_since_tick && capture_open;
            // Blocks that cannot complete a packet yet wait in their queue without waking the
            // session: it wakes once per packet, not once per block.
            if (capture_open) in.capture.wake_when_queued(conv.capture_until_next_packet());
            const auto wake_at = tick_slept_through ? next_tick + period : next_tick;
            events.rx.park();
            (void)co_await waker->wait_until(wake_at);
            continue;
        }
        if (step->kind == Step::Fail) co_return Err(std::move(step->error));
        if (step->kind == Step::Leave) break;
        if (reconnect && in.provider) {
            Step renewed = co_await on_reconnect();
            if (renewed.kind == Step::Fail) co_return Err(std::move(renewed.error));
            if (renewed.kind == Step::Leave) break;
        }
    }

    // End phase: the final usage, then the captions; the loop takes every event itself now.
    events.rx.serve_in_place(nullptr);
    if (bill) co_await settle_usage(events, *bill, conv.provider_kind, in.timings);
    if (forwarder) co_await drain_captions(*forwarder, stop, waker, in.timings);
    if (stop.borrow()) conv.closed = true;
    co_return std::move(conv);
}

Task<DriveResult> drive_session(DriveInputs inputs, std::string bill_id, UsageSink usage_sink) {
    BillRecord bill(std::move(bill_id), std::move(usage_sink), inputs.converter.direction, inputs.converter.provider_kind);
    // An aborted session still hands in the usage it collected.
    struct FinishOnExit {
        BillRecord& bill;
        ~FinishOnExit() { bill.finish(); }
    } finish_on_exit{bill};
    auto result = co_await drive_loop(inputs, &bill);
    // With its cause's code, so that the history can later say why the session failed.
    if (!result) bill.set_failure(result.error());
    bill.finish();
    co_return result;
}

namespace {
// Completes when the venue's stop is true or its sender has gone.
Task<void> wait_venue_stop(StopSignal stop) {
    for (;;) {
        if (stop.borrow()) co_return;
        const bool changed = co_await stop.changed();
        if (!changed) co_return;
    }
}
}  // namespace

Task<std::optional<DriveResult>> poll_venue_output(StopSignal venue_stop, DriveInputs inputs) {
    if (venue_stop.borrow() || venue_stop.sender_gone()) co_return std::nullopt;
    auto stop_wait = wait_venue_stop(venue_stop);
    auto session = drive_loop(inputs, nullptr);
    auto first = co_await (std::move(stop_wait) || std::move(session));
    if (first.index() == 0) co_return std::nullopt;
    co_return std::move(std::get<1>(first));
}

}  // namespace vokari::engine::drive
