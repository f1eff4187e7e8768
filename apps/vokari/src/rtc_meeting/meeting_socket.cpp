/*
 * Runs a meeting's control socket in one loop that serves messages read from the service, messages
 * the client side wants sent and a heartbeat each second. Received text becomes a MeetingEvent,
 * which is either handled here (heartbeat answers, direction states) or forwarded to the meeting's
 * event channel. When the socket goes quiet or closes while recovery is enabled and the lease is
 * live, the loop connects again, resumes after the output cursor and goes on with the same nonces
 * and revisions. Any other failure is sent on as an event and ends the loop, as do the closed flag
 * and a consumer that is gone.
 */
#include "rtc_meeting/meeting_socket.hpp"

#include <algorithm>
#include <array>
#include <random>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "rtc_meeting/control_channel.hpp"
#include "rtc_meeting/control_query.hpp"
#include "rtc_meeting/socket_reader.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;
using providers::WsItem;

constexpr auto kWriteLimit = std::chrono::seconds(1);
constexpr auto kForwardLimit = std::chrono::seconds(1);
constexpr auto kHeartbeatPeriod = std::chrono::seconds(1);
// Compared only when a heartbeat is due. With the last acknowledgement at 10.2 s, the tick at 13 s
// sees 2.8 s and passes, and the tick at 14 s sees 3.8 s and fails.
constexpr auto kSilenceLimit = std::chrono::seconds(3);
// The closed flag wakes nobody, so this longest idle pause bounds how late an idle loop notices
// it.
constexpr auto kClosedCheck = std::chrono::milliseconds(20);
// Bounds all attempts and pauses together. If each attempt uses its full second, they start at 0,
// 1.6 and 3.2 s, and the third is cut to 0.8 s because 4.2 s would pass this limit.
constexpr auto kRecoveryLimit = std::chrono::seconds(4);
constexpr auto kAttemptLimit = std::chrono::seconds(1);
constexpr auto kAttachedPause = std::chrono::milliseconds(600);
constexpr int kResumeAttempts = 3;
constexpr auto kNoticeLimit = std::chrono::seconds(2);

bool is_set(const std::shared_ptr<const std::atomic<bool>>& flag) { return flag && flag->load(); }

// The service message an item carries, or the error kind it stands for.
MeetingEvent read_meeting_message(const WsItem& item) {
    switch (item.kind) {
        case WsItem::Kind::Text: {
            // Checked before parsing, so an oversized frame is refused without being deserialized.
            if (item.data.size() > kMeetingFrameLimit) return meeting_error(ErrorCode::RtcControlFrame);
            auto message = api::Server::deserialize(item.data);
            if (!message) return meeting_error(ErrorCode::RtcControlFrame);
            return std::move(*message);
        }
        case WsItem::Kind::Binary: return meeting_error(ErrorCode::RtcControlFrame);
        // These three share the code that recover() takes up again, while a malformed or binary
        // frame gets RtcControlFrame, which ends the run.
        case WsItem::Kind::Error:
        case WsItem::Kind::Close:
        case WsItem::Kind::End: break;
    }
    return meeting_error(ErrorCode::RtcControlClosed);
}

// The number the engine's DirectionState event carries: 0 retrying, 1 recovered, 2 for the
// remaining case, which marks the direction unavailable.
std::uint8_t status_state(const api::DirectionStatus& status) {
    if (std::holds_alternative<api::DirectionStatus::Retrying>(status.value)) return 0;
    if (std::holds_alternative<api::DirectionStatus::Recovered>(status.value)) return 1;
    return 2;
}

// Must match the layout tested by marked_unavailable() and MediaSteps::available(): index 0 is bit
// 1, index 1 is bit 2.
std::uint8_t direction_bit(api::Direction direction) { return std::uint8_t(1u << api::index(direction)); }

// Works on its own copy of the headers and replaces an existing authorization value in place, so
// that a resume carries the token current now and not a second header beside the old one.
providers::HeaderList with_bearer(providers::HeaderList headers, const std::string& token) {
    auto found = std::find_if(headers.begin(), headers.end(), [](const auto& header) {
        const auto& name = header.first;
        // The length is compared first because std::equal takes its length from the name alone and
        // would read past the end of the literal for a longer one.
        return name.size() == 13 && std::equal(name.begin(), name.end(), "authorization", [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    });
    if (found != headers.end()) {
        found->second = bearer_value(token);
    } else {
        headers.emplace_back("authorization", bearer_value(token));
    }
    return headers;
}

// TryAgain lets resume_meeting_socket() make another attempt while time and attempts remain;
// Failed ends the recovery at once.
enum class AttemptEnd : std::uint8_t { Resumed, TryAgain, Failed };

// The socket comes back even from an attempt that did not resume, so that the caller can shut it
// down; it is empty when no connection was made.
struct Attempt {
    AttemptEnd end = AttemptEnd::Failed;
    providers::WebSocket socket;
};

// Asked again after the waits of an attempt, since the meeting may be stopped or its lease may run
// out during any of them.
bool may_go_on(const ResumeInputs& in) { return !is_set(in.closed) && link_live(in.link); }

Task<Attempt> resume_attempt(const ResumeInputs& in, Instant attempt_deadline) {
    using namespace asio::experimental::awaitable_operators;
    std::string token;
    {
        // The guard's scope ends before the first co_await, so the token's lock is not held while
        // the coroutine is suspended.
        auto guard = in.bearer_token->lock();
        if (guard.poisoned()) co_return Attempt{};
        token = *guard;
    }
    auto headers = with_bearer(in.headers, token);
    asio::steady_timer limit(co_await asio::this_coro::executor, attempt_deadline);
    // Whichever finishes first cancels the other; index 0 is the connection, so any other index
    // means that the attempt's time ran out.
    auto raced = co_await (providers::runtime::connect_websocket(in.url, std::move(headers), kMeetingSocketLimit) ||
                           limit.async_wait(asio::use_awaitable));
    if (raced.index() != 0) co_return Attempt{AttemptEnd::TryAgain, {}};
    if (!std::get<0>(raced)) {
        const bool refused = definite_refusal(std::get<0>(raced).error());
        co_return Attempt{refused ? AttemptEnd::Failed : AttemptEnd::TryAgain, {}};
    }
    auto upgraded = std::move(*std::get<0>(raced));
    Attempt attempt{AttemptEnd::Failed, std::move(upgraded.websocket)};
    // The attempt is still marked Failed here: an upgrade that does not offer meeting recovery is
    // not tried again.
    if (!upgraded.meeting_recovery || !may_go_on(in)) co_return attempt;
    api::ResumeRequest resume;
    resume.identity = in.identity;
    resume.resume_after = in.output_cursor ? in.output_cursor->load() : 0;
    auto text = resume.serialize();
    if (!text) co_return attempt;
    auto written = co_await attempt.socket.write_for(std::move(*text), false, kWriteLimit);
    // An empty result means the write timed out, a set one holds the write's error; either ends
    // the recovery.
    if (!written || *written) co_return attempt;
    const auto now = SteadyClock::now();
    // Connecting and writing share the deadline with the answer, so the read below gets only what
    // is left, which must be more than zero.
    if (now >= attempt_deadline) {
        attempt.end = AttemptEnd::TryAgain;
        co_return attempt;
    }
    const auto remaining = attempt_deadline - now;
    auto item = co_await attempt.socket.read_for(remaining);
    if (!item) {
        attempt.end = AttemptEnd::TryAgain;
        co_return attempt;
    }
    // The first item must already be the answer. Active resumes, RtcMediaAlreadyAttached is worth
    // another attempt after the pause, and everything else leaves the attempt Failed.
    auto reply = read_meeting_message(*item);
    if (!reply) co_return attempt;
    if (std::holds_alternative<api::Server::Active>(reply->value)) {
        if (may_go_on(in)) attempt.end = AttemptEnd::Resumed;
        co_return attempt;
    }
    if (const auto* error = std::get_if<api::Server::Error>(&reply->value))
        if (find_error_code(error->code) == ErrorCode::RtcMediaAlreadyAttached) attempt.end = AttemptEnd::TryAgain;
    co_return attempt;
}

// The loop's state, which outlives each single socket: recover() replaces the writer and items but
// keeps the nonces, the revisions and the started heartbeats. It refers to the inputs, so they
// must outlive it.
struct SocketTask {
    MeetingSocketInputs& in;
    providers::WebSocket writer;
    ItemReceiver items;
    async::WakerPtr waker;
    bool client_open = true;
    bool heartbeats_started = false;
    std::uint64_t last_nonce = 0;
    std::uint64_t highest_acknowledged = 0;
    Instant last_acknowledged = in.now();
    Instant next_tick = in.now();
    StatusRevisions revisions{0, 0};
    std::minstd_rand order{std::random_device{}()};
    bool ended = false;  // a consumer stopped taking messages

    // False until the first Active message, so a meeting still being prepared is not failed for
    // silence.
    bool heartbeat_watch() const { return in.recovery_enabled && heartbeats_started; }

    // Hands a message on; false when the consumer is gone or took nothing for 1 s.
    Task<bool> forward(api::Server message) {
        // Never waits for room: a full channel drops this message and the loop goes on, and only a
        // closed channel counts as a gone consumer.
        if (std::holds_alternative<api::Server::OutputBuffer>(message.value)) {
            MeetingEvent event = std::move(message);
            co_return in.meeting_events.try_send(event) != async::TrySend::Closed;
        }
        MeetingEvent event = std::move(message);
        co_return co_await in.meeting_events.send_for(std::move(event), kForwardLimit);
    }

    // A returned error goes to recover() or ends the run. A gone consumer is no error: it sets
    // `ended` and returns none.
    Task<std::optional<Error>> handle_message(api::Server message) {
        if (const auto* beat = std::get_if<api::Server::Heartbeat>(&message.value)) {
            // Only nonces already sent may come back. With last_nonce 5, a 0 or a 6 fails, while a
            // 3 arriving after 4 is accepted but does not renew the acknowledgement time.
            if (!in.recovery_enabled || beat->nonce == 0 || beat->nonce > last_nonce)
                co_return Error(ErrorCode::RtcHeartbeatScope);
            if (beat->nonce > highest_acknowledged) {
                highest_acknowledged = beat->nonce;
                last_acknowledged = in.now();
            }
            co_return std::nullopt;
        }
        if (const auto* status = std::get_if<api::Server::DirectionStatus>(&message.value)) {
            if (!in.status_sink) co_return Error(ErrorCode::RtcStatusUnnegotiated);
            co_return apply_direction_status(*in.status_sink, *status, revisions);
        }
        // The silence is counted from here; otherwise the whole wait for the first Active would
        // count against the limit. The message itself is still forwarded.
        if (std::holds_alternative<api::Server::Active>(message.value) && !heartbeats_started) {
            heartbeats_started = true;
            last_acknowledged = in.now();
        }
        const bool forwarded = co_await forward(std::move(message));
        if (!forwarded) ended = true;
        co_return std::nullopt;
    }

    Task<std::optional<Error>> heartbeat() {
        if (in.now() - last_acknowledged >= kSilenceLimit) co_return Error(ErrorCode::RtcControlTimeout);
        last_nonce = api::next_heartbeat_nonce(last_nonce);
        api::ClientMessage beat{api::ClientMessage::Heartbeat{last_nonce}};
        co_return co_await send_client_message(writer, beat);
    }

    // Polls the three sources in a fresh random order; none when nothing was ready.
    Task<std::optional<std::optional<Error>>> next_step() {
        // A step serves one source and returns, so in a fixed order a source that is always ready
        // would hold back the ones after it. The outer optional tells whether a step was made, the
        // inner one holds its failure.
        std::array<int, 3> sources{0, 1, 2};
        std::shuffle(sources.begin(), sources.end(), order);
        for (int source : sources) {
            if (source == 0) {
                std::optional<WsItem> item;
                const auto polled = items.poll(item);
                if (polled == async::Poll::Empty) continue;
                if (polled == async::Poll::Closed) {
                    co_return std::optional<Error>(Error(ErrorCode::RtcControlClosed));
                }
                auto message = read_meeting_message(*item);
                if (!message) co_return std::optional<Error>(std::move(message).error());
                co_return co_await handle_message(std::move(*message));
            }
            if (source == 1) {
                if (!client_open) continue;
                std::optional<api::ClientMessage> message;
                const auto polled = in.client_messages.poll(message);
                if (polled == async::Poll::Empty) continue;
                if (polled == async::Poll::Closed) {
                    // The end of the client's messages only retires this source; reading and
                    // heartbeats go on.
                    client_open = false;
                    co_return std::optional<Error>{};
                }
                co_return co_await send_client_message(writer, *message);
            }
            if (!heartbeat_watch() || in.now() < next_tick) continue;
            // Counted from the due time, not from now, so lateness does not add up: a tick due at
            // 10.0 s and served at 10.3 s is followed by one due at 11.0 s.
            next_tick += kHeartbeatPeriod;
            co_return co_await heartbeat();
        }
        co_return std::nullopt;
    }

    ResumeInputs resume_inputs() const {
        return {in.url, in.headers, in.identity, in.closed, in.link, in.bearer_token, in.output_cursor};
    }

    // True when the run goes on over a new socket: only a socket that went quiet or closed is
    // taken up again, decided by the failure's code.
    Task<bool> recover(const Error& failure) {
        // The timeout code covers both missing heartbeat answers and a write that took over a
        // second. An encoding or write error ends the run.
        const bool recoverable = failure.code == ErrorCode::RtcControlTimeout || failure.code == ErrorCode::RtcControlClosed;
        if (!in.recovery_enabled || !recoverable || !link_live(in.link)) co_return false;
        // The old reader's queue goes before the new connection is made, so nothing it read can be
        // taken for a message of the resumed socket.
        writer.shutdown();
        items.reset();
        const ResumeInputs resume = resume_inputs();
        const Instant recovery_deadline = SteadyClock::now() + kRecoveryLimit;
        auto resumed = co_await resume_meeting_socket(resume, recovery_deadline);
        if (!resumed) co_return false;
        items = co_await start_reader(*resumed, writer);
        // The new queue does not know the waker yet; without it, arrivals would wait for the idle
        // pause to end.
        items.set_waker(waker);
        // After a silence the old time is already 3 s back and would fail the very next heartbeat.
        last_acknowledged = in.now();
        log::err("VOKARI_RTC_MEETING_CONTROL state=recovered");
        co_return true;
    }

    Task<void> run() {
        // One waker serves both queues, so a message from either side ends the idle pause early.
        waker = async::Waker::make(co_await asio::this_coro::executor);
        items = co_await start_reader(in.socket, writer);
        items.set_waker(waker);
        in.client_messages.set_waker(waker);
        for (;;) {
            if (is_set(in.closed)) break;
            auto step = co_await next_step();
            if (ended) break;
            if (!step) {
                // The next tick is on the heartbeats' clock: the pause until it is waited in real time.
                SteadyClock::duration pause = kClosedCheck;
                // Sleeps no longer than to the next heartbeat: due in 7 ms waits 7 ms, due in 400
                // ms waits 20 ms, and overdue does not wait.
                if (heartbeat_watch()) pause = std::clamp<SteadyClock::duration>(next_tick - in.now(), {}, pause);
                const Instant wake = SteadyClock::now() + pause;
                (void)co_await waker->wait_until(wake);
                continue;
            }
            // After a successful step the loop polls again without a pause, so queued messages are
            // worked off one by one with the closed flag checked between them.
            if (!*step) continue;
            const Error failed = std::move(**step);
            if (co_await recover(failed)) continue;
            MeetingEvent failure = Err(failed);
            (void)co_await in.meeting_events.send_for(std::move(failure), kForwardLimit);
            break;
        }
        if (writer) writer.shutdown();
        items.reset();
        in.client_messages.reset();
        in.meeting_events.reset();
    }
};

}  // namespace

// A missing link or a poisoned lock counts as a dead lease, so recovery is refused when the
// lease's state cannot be read.
bool link_live(const ControlLink& link) {
    if (!link) return false;
    auto guard = link->lock();
    return !guard.poisoned() && lease_live(*guard, SteadyClock::now());
}

// The inputs are taken by value and live in this coroutine's frame, which keeps the task's
// reference to them valid for the whole run.
Task<void> recover_meeting_control(MeetingSocketInputs inputs) {
    SocketTask task{inputs};
    co_await task.run();
}

Task<std::optional<providers::WebSocket>> resume_meeting_socket(const ResumeInputs& in, Instant deadline) {
    for (int attempt = 1; attempt <= kResumeAttempts; ++attempt) {
        if (!may_go_on(in) || SteadyClock::now() >= deadline) co_return std::nullopt;
        const Instant attempt_deadline = std::min(SteadyClock::now() + kAttemptLimit, deadline);
        auto outcome = co_await resume_attempt(in, attempt_deadline);
        if (outcome.end == AttemptEnd::Resumed) co_return std::move(outcome.socket);
        // A connection that did not resume is closed before the pause, so attempts do not leave
        // sockets open behind them.
        if (outcome.socket) outcome.socket.shutdown();
        if (outcome.end == AttemptEnd::Failed || attempt == kResumeAttempts) co_return std::nullopt;
        const Instant resume_at = SteadyClock::now() + kAttachedPause;
        // Gives up now if the pause would use up the remaining time, since no attempt could follow
        // it.
        if (resume_at >= deadline) co_return std::nullopt;
        co_await pause_until(resume_at);
    }
    co_return std::nullopt;
}

Task<std::optional<Error>> send_client_message(providers::WebSocket& socket, const api::ClientMessage& message) {
    auto text = message.serialize();
    if (!text) co_return Error(ErrorCode::RtcControlEncoding);
    auto written = co_await socket.write_for(std::move(*text), false, kWriteLimit);
    // Of the three failures only this one is recoverable for the loop; the message itself is not
    // sent again after a resume.
    if (!written) co_return Error(ErrorCode::RtcControlTimeout);
    if (*written) co_return Error(ErrorCode::RtcControlWrite);
    co_return std::nullopt;
}

std::optional<Error> apply_direction_status(const DirectionStatusSink& sink, const api::Server::DirectionStatus& message,
                                                   StatusRevisions& last_revisions) {
    auto entry = std::find_if(sink.senders.begin(), sink.senders.end(),
                              [&](const auto& sender) { return sender.first == message.direction; });
    // Revision 0 is refused because the table starts at 0 for "none seen yet".
    if (entry == sink.senders.end() || message.revision == 0) return Error(ErrorCode::RtcStatusScope);
    const std::uint8_t state = status_state(message.status);
    std::uint8_t attempt = 0;
    std::uint8_t total = 0;
    if (const auto* retrying = std::get_if<api::DirectionStatus::Retrying>(&message.status.value)) {
        attempt = retrying->attempt;
        total = retrying->total;
        if (attempt < 1 || total != 3 || attempt > total) return Error(ErrorCode::RtcStatusScope);
    }
    auto& last = last_revisions[api::index(message.direction)];
    // Repeated or late states are dropped without an error: after revision 4, another 4 or a 3
    // changes nothing and a 5 is applied. The scope checks above still apply to them.
    if (message.revision <= last) return std::nullopt;
    last = message.revision;
    const std::uint8_t bit = direction_bit(message.direction);
    const bool already_unavailable = sink.unavailable && (sink.unavailable->load() & bit) != 0;
    // Unavailable is final for a direction: a later retrying or recovered state uses up its
    // revision but reaches neither the flags nor the engine.
    if (already_unavailable && state != 2) return std::nullopt;
    // Set before the event is sent, so whoever receives the event already finds the direction
    // marked.
    if (state == 2 && sink.unavailable) sink.unavailable->fetch_or(bit);
    // State 2 is excluded here, so a state other than 0 can only be 1, recovered.
    if (sink.start_attempt && state != 2) record_connection_event(*sink.start_attempt, state != 0, message.direction);
    (void)entry->second.try_send(providers::ProviderEvent{providers::ProviderEvent::DirectionState{state, attempt, total}});
    return std::nullopt;
}

void record_connection_event(const ClientEvents& start_attempt, bool recovered, api::Direction direction) {
    // An attempt without any recorded phase is reported under Admission.
    const auto phase = start_attempt.furthest_phase().value_or(ClientEventPhase::Admission);
    if (recovered) {
        start_attempt.record(ClientEventKind::ConnectionRecovered, phase, kNoReason, std::nullopt, direction);
    } else {
        start_attempt.record(ClientEventKind::ConnectionInterrupted, phase, kReasonUnknown, std::nullopt, direction);
    }
}

// Holds its own copy of the sender while it waits up to 2 s for room; the sender is released
// afterwards whether or not the notice was taken.
Task<void> notify_direction_unavailable(providers::EventSender events, api::Direction direction) {
    const ErrorCode code = direction == api::Direction::Listen ? ErrorCode::RtcListenUnavailable : ErrorCode::RtcSpeakUnavailable;
    // The notice's words are its code's name alone.
    providers::ProviderEvent notice{providers::ProviderEvent::Error{std::string(error_code_name(code)),
                                                                    true, {}, code, false, true}};
    (void)co_await events.send_for(std::move(notice), kNoticeLimit);
    events.reset();
}

}  // namespace vokari::account::rtc
