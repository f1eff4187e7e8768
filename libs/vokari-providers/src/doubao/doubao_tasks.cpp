// GCC 12 reports a false maybe-uninitialized inside Boost's channel when it inlines a receive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "doubao_tasks.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/providers/doubao/doubao_protocol.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/silence_pacer.hpp"

namespace vokari::providers::doubao {

namespace asio = boost::asio;
namespace wire = vokari::doubao_wire;
using namespace std::chrono_literals;

namespace {

// The playing time of one frame of kFrameBytes, and also the step in which write_task waits.
constexpr auto kTick = 80ms;
// Bounds the hand-over of FinishSession to the frame queue, which may be full while the socket is
// slow; after that write_task leaves without it.
constexpr auto kFinishHandOver = 500ms;
// Bounds the delivery of a write error, so that an engine that takes no events cannot hold the
// socket writer.
constexpr auto kWriteErrorDelivery = 200ms;

std::string as_frame(const wire::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string audio_frame(std::span<const std::uint8_t> pcm) { return wire::encode_audio_message(pcm); }

// The tasks are spawned with asio::detached, which drops an exception without a trace, so it is
// logged here; no event reaches the engine. The body is taken by value and so lives in this
// coroutine's frame as long as the task runs.
template <class F>
asio::awaitable<void> guarded(const char* name, F body) {
    try {
        co_await body();
    } catch (const std::exception& e) {
        log::err(fmt::format("doubao {} task failed: {}", name, e.what()));
    }
}

}  // namespace

// Every value handed to an awaited call is built in a named local first: GCC 12 mishandles
// non-trivial temporaries inside a co_await expression.
asio::awaitable<void> write_task(PcmReceiver pcm, FrameSender frames, ClosedFlag closed) {
    runtime::PcmChunker chunker(kFrameBytes);
    // The engine keeps the input alive itself: this silence is for input that stopped reaching
    // the writer altogether.
    SilencePacer pacer(2 * SilencePacer::kAllowance);
    // Half a frame of bytes gives 40 ms. Going to nanoseconds before the division keeps short
    // chunks from being rounded to whole milliseconds.
    const auto frame_length = [](std::size_t bytes) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(kTick) * bytes / kFrameBytes;
    };
    // Set by each received packet and cleared by the first wait that runs out without one.
    bool audio_since_tick = false;
    bool input_ended = false;
    // One waker for the whole loop, which the input and the close both wake.
    auto waker = async::Waker::make(co_await asio::this_coro::executor);
    // Both are registered before the first look at the flag, so a close from here on either shows
    // in is_set() or wakes the wait.
    closed.wake_on_set(waker);
    pcm.set_waker(waker);
    for (;;) {
        // Audio still in the chunker is left unsent. The finish frame also serves as a wake-up:
        // socket_write_task may be waiting for a frame, and it looks at the flag only after it has
        // received one.
        if (closed.is_set()) {
            std::string finish = as_frame(wire::encode_finish_session());
            (void)co_await frames.send_for(std::move(finish), kFinishHandOver);
            co_return;
        }
        std::optional<PcmBuffer> packet;
        // Input that has ended does not end the session: the loop goes on in ticks, so that
        // silence can still be sent until the close.
        if (input_ended) {
            const auto next_tick = std::chrono::steady_clock::now() + kTick;
            for (;;) {
                if (closed.is_set()) break;
                // A wake alone does not end the wait: unless the flag is set, the loop waits again
                // for the same tick, so stray wakes cannot speed up the silence.
                const bool woken = co_await waker->wait_until(next_tick);
                if (!woken) break;
            }
        } else {
            // After audio the first quiet tick would only clear the mark: the wait spans it and
            // the next one, so a steady stream sets no timer that fires.
            const auto next_tick = std::chrono::steady_clock::now() + (audio_since_tick ? 2 : 1) * kTick;
            // Comes back with a packet, with Closed, or with neither once next_tick has passed:
            // 160 ms ahead after audio, 80 ms otherwise.
            const Poll kind = co_await runtime::receive_or_close(pcm, packet, next_tick, *waker, closed);
            if (kind == Poll::Closed) {
                // Only the timer counts from now on.
                input_ended = true;
                continue;
            }
        }
        // A close that came during the wait is seen before anything else is handed on, so that
        // the service still gets its FinishSession (and sends the final usage).
        if (closed.is_set()) continue;
        if (packet) {
            audio_since_tick = true;
            // A packet can hold a null buffer; it counts as activity but has no bytes to append.
            if (!*packet) continue;
            chunker.append(**packet);
            // One packet may complete several frames or none; what is left over waits in the
            // chunker for the next packet. If a frame cannot be handed on, the task ends, and its
            // frame sender goes with it.
            while (auto chunk = chunker.next()) {
                pacer.sent(frame_length(chunk->size()));
                std::string frame = audio_frame(*chunk);
                if (!co_await runtime::send_with_deadline(frames, std::move(frame), closed)) co_return;
            }
            continue;
        }
        // Reached only when a wait ran out. With open input and the last packet at 0 ms, the wait
        // ends at 160 ms, which stands for two quiet ticks: the first clears the mark, the second
        // may already send silence.
        if (audio_since_tick) {
            audio_since_tick = false;
            // The input ended: the wait was one tick, the quiet one that clears the mark.
            if (input_ended) continue;
        }
        // The pacer is asked about one frame, 80 ms, and each pass that gets here has waited at
        // least a tick, so silence goes out at most one frame per tick.
        if (!pacer.owes_silence(std::chrono::steady_clock::now(), frame_length(kFrameBytes))) continue;
        std::string silence = audio_frame(chunker.silence());
        if (!co_await runtime::send_with_deadline(frames, std::move(silence), closed)) co_return;
    }
}

asio::awaitable<void> socket_write_task(FrameReceiver frames, WebSocket ws, ClosedFlag closed, EventSender events) {
    runtime::watch_closed_writes(ws, closed);
    // One waker for the whole loop: a receive that waits allocates nothing.
    auto waker = async::Waker::make(co_await asio::this_coro::executor);
    for (;;) {
        auto frame = co_await frames.receive(waker);
        // write_task holds the sending end, so its return shows here as an empty receive and ends
        // this task too.
        if (!frame) co_return;
        // After a close the received frame is dropped, whatever it holds, and a fresh
        // FinishSession is written in its place. As the task then returns, frames still queued are
        // not sent and the service gets one FinishSession, not two.
        if (closed.is_set()) {
            std::string finish = as_frame(wire::encode_finish_session());
            co_await runtime::write_with_timeout(ws, std::move(finish), true);
            co_return;
        }
        auto written = co_await runtime::send_with_deadline(ws, std::move(*frame), closed, true);
        if (written) continue;
        // The flag is set before the error is reported, so the other tasks, which share it, stop
        // as well. When set() answers true, the task ends without an error event.
        if (closed.set()) co_return;
        ProviderEvent error = error_event(written.error());
        (void)co_await events.send_for(std::move(error), kWriteErrorDelivery);
        co_return;
    }
}

namespace {

// What one service message gives the engine, and whether the reader ends after it.
struct Outcome {
    // None when the message has nothing for the engine.
    std::optional<ProviderEvent> event;
    // read_task hands on the event first and ends afterwards, so a final Closed or Error is not
    // lost.
    bool end = false;
};

// Works on one message without waiting. The odd-chunk count and the carried byte belong to
// read_task and must last across messages, as one sample may be split between two of them.
Outcome read_message(wire::ByteView message, std::uint64_t& odd_chunks, wire::AudioByteCarry& carry,
                     const std::string& secret) {
    auto code = wire::find_event_code(message);
    if (!code) return {};
    switch (*code) {
        case wire::kUsageReport: {
            auto counters = wire::parse_translation_response(message);
            // An unreadable usage report costs only the numbers: the engine gets a notice and the
            // session goes on.
            if (!counters) return {ProviderEvent::Status{ProviderEvent::Status::Notice::UsageUnavailable}};
            TokenUsage u;
            u.input_tokens = counters->input_tokens;
            u.output_tokens = counters->output_tokens;
            u.total_tokens = counters->total_tokens;
            u.input_text_tokens = counters->input_text_tokens;
            u.input_audio_tokens = counters->input_audio_tokens;
            u.input_image_tokens = counters->input_image_tokens;
            u.output_text_tokens = counters->output_text_tokens;
            u.output_audio_tokens = counters->output_audio_tokens;
            return {ProviderEvent::Usage{u, "", false}};
        }
        case wire::kSessionFinished:
            // A byte still pending here is half a sample that got no partner; it is counted in the
            // log but not played.
            if (platform::env_var("VOKARI_AUDIO_DIAGNOSTICS")) {
                log::err(fmt::format("VOKARI_DOUBAO_TTS odd_chunks={} trailing_byte={}", odd_chunks,
                                     carry.pending ? "true" : "false"));
            }
            return {ProviderEvent::Closed{}, true};
        case wire::kSessionFailed: {
            std::string text = session_failed_text(message, secret);
            return {ProviderEvent::Error{text, false, text, ErrorCode::ProviderRefused}, true};
        }
        case wire::kSourceSubtitle:
        case wire::kSourceSubtitleEnd:
        case wire::kTranslationSubtitle:
        case wire::kTranslationSubtitleEnd: {
            auto sub = wire::read_subtitle_event(message);
            if (!sub) return {};
            // The stage is converted by number, so the wire's stages and TranscriptStage must keep
            // the same values in the same order.
            auto stage = static_cast<TranscriptStage>(static_cast<std::uint8_t>(sub->stage));
            return {ProviderEvent::Transcript{std::move(sub->text), sub->side == wire::Side::Translation, stage}};
        }
        case wire::kSpeechAudio: {
            const wire::ByteView chunk = wire::audio_view(message);
            // Samples take two bytes, so an odd chunk leaves a byte for the next one: chunks of 3
            // and 5 bytes give 2 and then 6 bytes of audio, and count as two odd chunks.
            if (chunk.size() % 2 == 1) ++odd_chunks;
            wire::Bytes out = wire::carry_odd_byte(carry, chunk);
            // A lone byte with nothing carried before it completes no sample, so no empty audio
            // event is sent.
            if (out.empty()) return {};
            return {ProviderEvent::Audio{make_pcm(std::move(out)), 16000, 1}};
        }
        default: return {};
    }
}

}  // namespace

asio::awaitable<void> read_task(WebSocket ws, EventSender events, ClosedFlag closed, std::string secret) {
    runtime::watch_closed(ws, closed);
    // Not set in this function: it stands outside the loop so that each reader_select call finds
    // what the one before left in it.
    std::optional<std::chrono::steady_clock::time_point> drain;
    std::uint64_t odd_chunks = 0;
    wire::AudioByteCarry carry;
    for (;;) {
        auto item = co_await runtime::reader_select(ws, closed, drain);
        // Either way the reader ends without an event of its own.
        if (!item || item->kind == WsItem::Kind::End) co_return;
        Outcome outcome;
        switch (item->kind) {
            case WsItem::Kind::Error:
                outcome = {error_event(read_failure(item->malformed, item->error, "doubao read failed")), true};
                break;
            // The reason in a close frame is text from the service, so it passes through the
            // redaction before it gets into an event.
            case WsItem::Kind::Close:
                outcome = {error_event(runtime::close_failure(item->close, [&secret](std::string t) {
                               return translate::redact_service_text(t, secret);
                           })),
                           true};
                break;
            case WsItem::Kind::Binary:
                outcome = read_message(wire::view_of(item->data), odd_chunks, carry, secret);
                break;
            // Text items are skipped here, while await_session_started looks into them during
            // setup.
            default: break;
        }
        // The quick way needs no wait. When it fails, the same event is moved into the awaited
        // send, so handed_at_once must leave it whole if it does not deliver it.
        if (outcome.event && !runtime::handed_at_once(events, *outcome.event)) {
            (void)co_await runtime::send_event(events, std::move(*outcome.event));
        }
        if (outcome.end) co_return;
    }
}

PcmSender spawn_send_task(const asio::any_io_executor& executor, FrameSender frames, ClosedFlag closed) {
    auto [tx, rx] = make_pcm_channel(closed);
    // The lambda moves its captures into the task, so it can be called only once; guarded does
    // just that.
    asio::co_spawn(executor,
                   guarded("audio writer", [rx = std::move(rx), frames = std::move(frames), closed]() mutable {
                       return write_task(std::move(rx), std::move(frames), std::move(closed));
                   }),
                   asio::detached);
    // A name from a structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(tx);
}

// Splits the socket and starts three tasks on its strand, so no two of them run at the same
// moment. Audio goes from the returned sender through write_task and the frame queue to
// socket_write_task; what the service sends goes through read_task to the events. All three share
// the closed flag.
PcmSender spawn_session(WebSocket ws, EventSender events, ClosedFlag closed, std::string secret) {
    auto [frames_tx, frames_rx] = make_channel<std::string>(kFrameQueueCapacity);
    auto [writer_ws, reader_ws] = std::move(ws).split();
    // Taken before writer_ws is moved into its task below, as the moved-from handle no longer has
    // a connection.
    auto ex = writer_ws.executor();
    PcmSender pcm = spawn_send_task(ex, std::move(frames_tx), closed);
    // Gets a copy of the event sender, because the reader started after it needs one too.
    asio::co_spawn(ex,
                   guarded("socket writer",
                           [rx = std::move(frames_rx), w = std::move(writer_ws), closed, events]() mutable {
                               return socket_write_task(std::move(rx), std::move(w), std::move(closed), std::move(events));
                           }),
                   asio::detached);
    asio::co_spawn(ex,
                   guarded("reader",
                           [r = std::move(reader_ws), events = std::move(events), closed, secret = std::move(secret)]() mutable {
                               return read_task(std::move(r), std::move(events), std::move(closed), std::move(secret));
                           }),
                   asio::detached);
    return pcm;
}

}  // namespace vokari::providers::doubao
