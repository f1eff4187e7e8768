// The writer and reader tasks of a running session and the set-up helpers of the adapters.
#include <cstdio>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/core/log.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/silence_pacer.hpp"

namespace vokari::providers::runtime {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kWriteDeadline = 2s;
constexpr auto kFlagPoll = 20ms;
constexpr auto kCloseMessageLimit = 500ms;
// After a close the engine waits up to 5 s for the final usage; a reader that gave up sooner
// lost a confirmation that came in time.
constexpr auto kDrain = 6s;
constexpr auto kWriterEventLimit = 200ms;
// How long a failed write waits for the reader to end: a socket that fails to write nearly
// always ends its reading side at once too.
constexpr auto kReaderEndLimit = 2s;
constexpr std::string_view kWriteFailed = "provider write failed";
// A wait that only the session's close or the socket ends.
constexpr Clock::duration kUntilClosed = std::chrono::hours(24);

Clock::duration remaining(Clock::time_point until) {
    auto now = Clock::now();
    return until > now ? until - now : Clock::duration::zero();
}

asio::awaitable<void> sleep_for(Clock::duration d) {
    asio::steady_timer timer(co_await asio::this_coro::executor, d);
    (void)co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

std::string replace_all(std::string text, std::string_view needle, std::string_view with) {
    if (needle.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(needle, pos)) != std::string::npos) {
        text.replace(pos, needle.size(), with);
        pos += with.size();
    }
    return text;
}

// A task body never lets an exception escape.
template <class F>
asio::awaitable<void> guarded(const char* name, F body) {
    try {
        co_await body();
    } catch (const std::exception& e) {
        log::err(std::string("provider ") + name + " task failed: " + e.what());
    }
}

}  // namespace

asio::awaitable<SendResult> send_ws_message(WebSocket& ws, std::string message, Clock::duration deadline, bool binary) {
    const auto until = Clock::now() + deadline;
    const auto first_limit = remaining(until);
    auto r = co_await ws.write_for(std::move(message), binary, first_limit);
    while (!r) {
        if (Clock::now() >= until) co_return SendResult{SendOutcome::DeadlinePassed, {}};
        const auto limit = remaining(until);
        r = co_await ws.wait_write(limit);
    }
    if (*r) co_return SendResult{SendOutcome::Failed, r->message()};
    co_return SendResult{SendOutcome::Sent, {}};
}

asio::awaitable<ProviderResult<std::string>> read_text_message(WebSocket& ws) {
    for (;;) {
        WsItem item = co_await ws.read();
        switch (item.kind) {
            case WsItem::Kind::Text: co_return std::move(item.data);
            case WsItem::Kind::Binary: co_return utf8_lossy(item.data);
            case WsItem::Kind::Close: co_return Err(managed_close_failure(item.close));
            case WsItem::Kind::End: co_return Err(ProviderError::network("socket closed"));
            case WsItem::Kind::Error:
                if (item.malformed) co_return Err(read_failure(true, item.error, {}));
                co_return Err(ProviderError::network(item.error));
        }
    }
}

asio::awaitable<ProviderStatus> send_with_deadline(WebSocket& ws, std::string message, const ClosedFlag& closed,
                                                   bool binary) {
    const auto deadline = Clock::now() + kWriteDeadline;
    bool started = false;
    for (;;) {
        if (closed.is_set()) {
            // The flag counts at the next of the looks every 20 ms: a write in flight that ends
            // within that step still counts as written, so a close that lands mid-write does
            // not cost the session its closing message.
            if (started) {
                const auto look = std::min(Clock::now() + kFlagPoll, deadline);
                std::optional<boost::system::error_code> r;
                while (!r && Clock::now() < look) {
                    const auto left = remaining(look);
                    r = co_await ws.wait_write(left);
                }
                if (r && !*r && Clock::now() < deadline) co_return ProviderStatus{};
            }
            co_return Err(ProviderError::network("provider session closed"));
        }
        // One wait to the deadline: the close ends it (watch_closed_writes), so no timer of a
        // few milliseconds is set for every message only to look at the flag.
        const auto limit = remaining(deadline);
        std::optional<boost::system::error_code> r;
        if (!started) {
            r = co_await ws.write_for(std::move(message), binary, limit);
            started = true;
        } else {
            r = co_await ws.wait_write(limit);
        }
        // The deadline is looked at before the write, so a write that ends just then counts as late.
        if (Clock::now() >= deadline) {
            co_return Err(ProviderError::network(std::string(kWriteTimedOut))
                              .broken_link()
                              .coded(ErrorCode::ProviderWriteTimeout));
        }
        if (r) {
            if (*r) {
                co_return Err(ProviderError::network(std::string(kWriteFailed))
                                  .broken_link()
                                  .coded(ErrorCode::ProviderWriteFailed));
            }
            co_return ProviderStatus{};
        }
    }
}

asio::awaitable<ProviderStatus> send_with_deadline(Sender<std::string>& queue, std::string item, const ClosedFlag& closed) {
    const auto deadline = Clock::now() + kWriteDeadline;
    for (;;) {
        if (closed.is_set()) co_return Err(ProviderError::network("provider session closed"));
        if (Clock::now() >= deadline) {
            co_return Err(ProviderError::network(std::string(kWriteTimedOut))
                              .broken_link()
                              .coded(ErrorCode::ProviderWriteTimeout));
        }
        switch (queue.try_send(item)) {
            case TrySend::Sent: co_return ProviderStatus{};
            case TrySend::Closed: co_return Err(ProviderError::network("provider write failed").broken_link());
            case TrySend::Full: break;
        }
        const auto pause = std::min<Clock::duration>(kFlagPoll, remaining(deadline));
        co_await sleep_for(pause);
    }
}

asio::awaitable<void> write_with_timeout(WebSocket& ws, std::string message, bool binary) {
    const auto until = Clock::now() + kCloseMessageLimit;
    auto r = co_await ws.write_for(std::move(message), binary, kCloseMessageLimit);
    // The close that led here may end the first wait early (watch_closed_writes).
    while (!r && Clock::now() < until) {
        const auto limit = remaining(until);
        r = co_await ws.wait_write(limit);
    }
}

void watch_closed(const WebSocket& reader, const ClosedFlag& closed) { closed.watch(reader.read_interrupter()); }

void watch_closed_writes(const WebSocket& writer, const ClosedFlag& closed) { closed.watch(writer.write_interrupter()); }

asio::awaitable<std::optional<WsItem>> reader_select(WebSocket& ws, const ClosedFlag& closed,
                                                     std::optional<Clock::time_point>& drain_deadline) {
    for (;;) {
        // An open session waits on its socket alone: the close itself ends the wait, so the
        // flag is seen as soon as it is set rather than at the next of regular looks.
        Clock::duration limit = kUntilClosed;
        if (closed.is_set()) {
            const auto now = Clock::now();
            if (!drain_deadline) drain_deadline = now + kDrain;
            if (now >= *drain_deadline) co_return std::nullopt;
            limit = *drain_deadline - now;
        }
        // One read stays in flight across these waits; it is never cancelled.
        auto item = co_await ws.read_for(limit);
        if (item) co_return item;
    }
}

asio::awaitable<Poll> receive_or_close(PcmReceiver& pcm, std::optional<PcmBuffer>& out, Clock::time_point deadline,
                                       async::Waker& waker, const ClosedFlag& closed) {
    for (;;) {
        const Poll kind = pcm.poll(out);
        if (kind != Poll::Empty || closed.is_set()) co_return kind;
        const bool woken = co_await waker.wait_until(deadline);
        if (!woken) co_return pcm.poll(out);
    }
}

asio::awaitable<bool> send_event(EventSender& events, ProviderEvent event) {
    bool delivered = co_await events.send(std::move(event));
    co_return delivered;
}

asio::awaitable<void> write_task(WriterInputs in) {
    PcmChunker chunker(in.pacing.chunk_size);
    // The engine keeps the input alive itself: the writer's own silence is for input that stopped
    // reaching it altogether, so it allows twice the engine's lateness.
    SilencePacer pacer(2 * SilencePacer::kAllowance);
    const auto chunk_length = [&](std::size_t bytes) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(in.pacing.interval) * bytes /
               std::max<std::size_t>(in.pacing.chunk_size, 1);
    };
    bool audio_seen = false;
    bool input_ended = false;
    std::optional<ProviderError> failure;
    // One waker for the whole loop: a wait allocates nothing. A close wakes it, so the closing
    // message goes out at once rather than at the next flush tick.
    auto waker = async::Waker::make(co_await asio::this_coro::executor);
    watch_closed_writes(in.websocket, in.closed);
    in.closed.wake_on_set(waker);
    in.reader_ended.wake_on_set(waker);
    in.pcm.set_waker(waker);

    auto send_chunk = [&](std::span<const std::uint8_t> chunk) -> asio::awaitable<bool> {
        std::string message = in.audio_message(chunk);
        auto status = co_await send_with_deadline(in.websocket, std::move(message), in.closed);
        if (!status) failure = std::move(status).error();
        co_return status.has_value();
    };

    for (;;) {
        if (in.closed.is_set()) break;
        std::optional<PcmBuffer> buffer;
        if (!input_ended) {
            // After audio the first quiet interval would only clear `audio_seen`: the wait spans
            // it and the next one, so a steady stream sets no timer that fires.
            const auto next_tick = Clock::now() + (audio_seen ? 2 : 1) * in.pacing.interval;
            const Poll kind = co_await receive_or_close(in.pcm, buffer, next_tick, *waker, in.closed);
            if (kind == Poll::Closed) {
                // No sender is left: only the flush timer counts from now on.
                input_ended = true;
                continue;
            }
        } else {
            const auto next_tick = Clock::now() + in.pacing.interval;
            for (;;) {
                if (in.closed.is_set()) break;
                const bool woken = co_await waker->wait_until(next_tick);
                if (!woken) break;
            }
        }
        if (buffer) {
            audio_seen = true;
            if (*buffer) {
                chunker.append(**buffer);
                while (auto chunk = chunker.next()) {
                    bool sent = co_await send_chunk(*chunk);
                    if (!sent) break;
                    pacer.sent(chunk_length(chunk->size()));
                }
            }
            if (failure) break;
            continue;
        }
        if (in.closed.is_set()) break;
        if (audio_seen) {
            audio_seen = false;
            // The input ended: the wait was one interval, the quiet one that clears the mark.
            if (input_ended) continue;
        }
        if (!pacer.owes_silence(Clock::now(), chunk_length(in.pacing.chunk_size))) continue;
        auto silence = chunker.silence();
        bool sent = co_await send_chunk(silence);
        if (!sent) break;
    }

    if (failure) {
        // A service that ends the connection may have said why in a close just before; its
        // reason reaches the reader a moment after the write failed, and it is the one to show.
        if (failure->code == ErrorCode::ProviderWriteFailed) {
            const auto until = Clock::now() + kReaderEndLimit;
            while (!in.reader_ended.is_set() && !in.closed.is_set()) {
                const bool woken = co_await waker->wait_until(until);
                if (!woken) break;
            }
        }
        // Whoever closed the session first has already acted.
        if (in.closed.set()) co_return;
        ProviderEvent event(error_event(*failure));
        bool delivered = co_await in.events.send_for(std::move(event), kWriterEventLimit);
        (void)delivered;
        co_return;
    }
    if (!in.close_message.empty()) {
        std::string close_message = std::move(in.close_message);
        co_await write_with_timeout(in.websocket, std::move(close_message));
    }
}

asio::awaitable<void> read_task(ReaderInputs in) {
    struct MarkEnded {
        ClosedFlag ended;
        ~MarkEnded() { (void)ended.set(); }
    } mark_ended{in.ended};
    watch_closed(in.websocket, in.closed);
    std::optional<Clock::time_point> drain;
    auto clean = [&](std::string text) {
        // The user's own key never reaches a log line or the window, whatever the service.
        text = replace_all(std::move(text), in.context.credential, "<redacted>");
        if (in.context.redact) text = in.context.redact(std::move(text));
        return text;
    };
    for (;;) {
        auto item = co_await reader_select(in.websocket, in.closed, drain);
        if (!item || item->kind == WsItem::Kind::End) co_return;
        std::string text;
        switch (item->kind) {
            case WsItem::Kind::Error: {
                ProviderEvent event(error_event(read_failure(item->malformed, item->error, "socket read failed")));
                bool delivered = co_await send_event(in.events, std::move(event));
                (void)delivered;
                co_return;
            }
            case WsItem::Kind::Close: {
                if (in.closed.is_set()) co_return;
                ProviderEvent event(error_event(close_failure(item->close, clean)));
                bool delivered = co_await send_event(in.events, std::move(event));
                (void)delivered;
                co_return;
            }
            case WsItem::Kind::Text: text = std::move(item->data); break;
            case WsItem::Kind::Binary: text = utf8_lossy(item->data); break;
            case WsItem::Kind::End: co_return;
        }
        // One message may carry several outcomes (speech with its caption, a caption with the end
        // of the turn): each is handed on in order, and an ending one ends the reader there.
        std::vector<ServerMessage> messages = in.parser ? in.parser(text) : std::vector<ServerMessage>{};
        for (auto& message : messages) {
            if (in.context.observe) in.context.observe(text, message);
            bool end = false;
            std::optional<ProviderEvent> event;
            std::visit(
                [&](auto& m) {
                    using M = std::decay_t<decltype(m)>;
                    if constexpr (std::is_same_v<M, ServerMessage::Ignore>) {
                    } else if constexpr (std::is_same_v<M, ServerMessage::Audio>) {
                        event = ProviderEvent::Audio{
                            std::make_shared<const std::vector<std::uint8_t>>(std::move(m.pcm)), in.audio_sample_rate, 1};
                    } else if constexpr (std::is_same_v<M, ServerMessage::Finished>) {
                        event = ProviderEvent::Closed{};
                        end = true;
                    } else if constexpr (std::is_same_v<M, ServerMessage::Error>) {
                        event = error_event(service_error_failure(clean(std::move(m.text))));
                        end = true;
                    } else {
                        event = ProviderEvent(std::move(m));
                    }
                },
                message.value);
            // An event the engine no longer takes is dropped; the reader carries on.
            if (event && !handed_at_once(in.events, *event)) {
                bool delivered = co_await send_event(in.events, std::move(*event));
                (void)delivered;
            }
            if (end) co_return;
        }
    }
}

PcmSender spawn_session_tasks(WebSocket websocket, EventSender events, ClosedFlag closed, std::string close_message,
                              AudioMessageBuilder audio_message, MessageParser parser, ReaderContext reader) {
    auto [pcm_tx, pcm_rx] = make_pcm_channel(closed);
    Pacing pacing = pacing_for(close_message);
    auto [writer_ws, reader_ws] = std::move(websocket).split();
    auto ex = writer_ws.executor();
    ClosedFlag reader_ended;
    WriterInputs w{std::move(writer_ws), std::move(pcm_rx), closed, events, std::move(close_message),
                   std::move(audio_message), pacing, reader_ended};
    ReaderInputs r{std::move(reader_ws), closed, std::move(events), std::move(parser), std::move(reader), 24000,
                   reader_ended};
    asio::co_spawn(ex, guarded("writer", [w = std::move(w)]() mutable { return write_task(std::move(w)); }), asio::detached);
    asio::co_spawn(ex, guarded("reader", [r = std::move(r)]() mutable { return read_task(std::move(r)); }), asio::detached);
    return std::move(pcm_tx);
}

}  // namespace vokari::providers::runtime
