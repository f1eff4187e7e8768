/*
 * Drives a run's control websocket from the first sync request to the closing of the socket, as
 * one coroutine loop. A reader feeds received frames into a queue, and the loop waits on that
 * queue, on stop commands and on the lease deadline together. A failure ends the inner loop with a
 * code; a stop already queued is then served, and otherwise recovery may supply a new connection,
 * ticket and sync request for another round. The lease is shared through the link, so it is used
 * only under the link's lock, and the lock is not held across a suspension.
 */
#include "rtc_meeting/control_channel.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "rtc_meeting/control_recovery.hpp"
#include "rtc_meeting/socket_reader.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;
using providers::WsItem;

constexpr auto kControlWriteLimit = std::chrono::seconds(1);
constexpr std::uint32_t kPlainRateLimit = 16;
constexpr std::uint32_t kCursorRateLimit = 256;
constexpr std::size_t kStopFrameLimit = 131072;

// The channel's own breaks, which a new connection can mend; what the service refused cannot.
bool recoverable(ErrorCode code) {
    switch (code) {
        case ErrorCode::ControlEof:
        case ErrorCode::ControlClosed:
        case ErrorCode::ControlSendFailed:
        case ErrorCode::ControlSendTimeout:
        case ErrorCode::ControlReceiveFailed:
        case ErrorCode::ControlEpochMismatch: return true;
        default: return false;
    }
}

// Returns nothing on success. Callers pass the result of serialize() unopened, so encoding and
// write failures come back through one code. The write result has two layers: a missing outer
// value is reported as a timeout, a filled inner one as a failed send.
Task<std::optional<ErrorCode>> send_text(providers::WebSocket& writer, Result<std::string> text) {
    if (!text) co_return ErrorCode::ControlEncoding;
    auto written = co_await writer.write_for(std::move(*text), false, kControlWriteLimit);
    if (!written) co_return ErrorCode::ControlSendTimeout;
    if (*written) co_return ErrorCode::ControlSendFailed;
    co_return std::nullopt;
}

// Sends the stop, then reads frames until one settles it. Frames of other kinds, a challenge for
// example, are skipped without an answer, so the lease is not renewed meanwhile. The loop has no
// time limit of its own and relies on serve_stop to end it at the handover's deadline.
Task<StopReply> stop_exchange(providers::WebSocket& writer, ItemReceiver& items, const api::ControlOperationRequest& request) {
    auto text = request.serialize();
    auto sent = co_await send_text(writer, std::move(text));
    if (sent) co_return Err(*sent);
    const auto* stop = std::get_if<api::ControlOperation::Stop>(&request.operation.value);
    if (!stop) co_return Err(ErrorCode::ControlStopScope);
    for (;;) {
        auto item = co_await items.receive();
        if (!item || item->kind == WsItem::Kind::End) co_return Err(ErrorCode::ControlEof);
        if (item->kind == WsItem::Kind::Error) co_return Err(ErrorCode::ControlReceiveFailed);
        // Checked before parsing, so an oversized text is not decoded. A close frame also ends
        // here, as an unconfirmed stop.
        if (item->kind != WsItem::Kind::Text || item->data.size() > kStopFrameLimit)
            co_return Err(ErrorCode::ControlStopUnconfirmed);
        auto frame = api::ServerFrame::deserialize(item->data);
        if (!frame) co_return Err(ErrorCode::ControlFrame);
        if (std::holds_alternative<api::ServerFrame::Error>(frame->value)) co_return Err(ErrorCode::ControlRemoteEnded);
        if (const auto* stopped = std::get_if<api::ServerFrame::Stopped>(&frame->value)) {
            // A "stopped" that does not confirm this run and this stop id ends the exchange; the
            // loop does not wait for a better one.
            if (!stopped->status.confirms(request.scope.identity.run, stop->stop_id))
                co_return Err(ErrorCode::ControlStopScope);
            co_return stopped->status;
        }
    }
}

// The working state of one run_control call. The inputs are held by reference and must outlive it.
// The writer and the item queue belong to the same connection and are replaced together after a
// recovery, while the recovery count carries over.
struct Channel {
    ControlChannelInputs& in;
    providers::WebSocket writer;
    ItemReceiver items;
    Instant window_start{};
    std::uint32_t frames_in_window = 0;
    std::uint32_t recoveries = 0;
    bool stop_served = false;

    // Either cursor in the sync request raises the limit from 16 to 256 messages a second.
    // Recovery replaces that request, so the limit can differ from one connection to the next.
    std::uint32_t rate_limit() const {
        return (in.sync.input_after_sequence || in.sync.output_after_sequence) ? kCursorRateLimit : kPlainRateLimit;
    }

    // Counts one message in a window that opens with the first message arriving a second or more
    // after the last window began. At a limit of 16, the sixteenth message in a window passes and
    // the seventeenth returns false.
    bool count_message(Instant now) {
        if (now - window_start >= std::chrono::seconds(1)) {
            window_start = now;
            frames_in_window = 1;
        } else {
            ++frames_in_window;
        }
        return frames_in_window <= rate_limit();
    }

    // A lease call under the link's lock; none when the lock is poisoned.
    template <class F>
    auto with_lease(F&& call) -> std::optional<decltype(call(std::declval<engine::rtc::ClientLease&>()))> {
        // The guard lives until the callback has returned, so callbacks must stay synchronous and
        // hand back values rather than references into the lease.
        auto guard = in.link->lock();
        if (guard.poisoned()) return std::nullopt;
        return call(*guard);
    }

    // Handles one frame; an empty result keeps the channel going, and a code ends it. Lease
    // results have two layers: a missing outer value means the lock was poisoned, and a failed
    // inner one means the lease did not accept the frame.
    Task<std::optional<ErrorCode>> handle_frame(const api::ServerFrame& frame) {
        const auto now = SteadyClock::now();
        const auto id = in.lease_id;
        const auto ticket = in.ticket_number;
        if (std::holds_alternative<api::ServerFrame::OutputEvents>(frame.value))
            co_return ErrorCode::ControlUnexpectedOutput;
        if (std::holds_alternative<api::ServerFrame::InputSubmissions>(frame.value))
            co_return ErrorCode::ControlUnexpectedReceipt;
        if (std::holds_alternative<api::ServerFrame::Bound>(frame.value)) {
            auto code = with_lease([&](auto& lease) { return lease.renew(now, id, ticket, frame); });
            if (!code) co_return ErrorCode::ControlState;
            if (!*code) co_return ErrorCode::ControlBound;
            // After a recovery this takes the published state back from renewed to bound until the
            // next renewal.
            in.state->store(kControlBound);
            co_return std::nullopt;
        }
        if (std::holds_alternative<api::ServerFrame::Challenge>(frame.value)) {
            auto renewal = with_lease([&](auto& lease) { return lease.admit_request_id(now, id, ticket, frame); });
            if (!renewal) co_return ErrorCode::ControlState;
            if (!*renewal) co_return ErrorCode::ControlChallenge;
            // The lock is already released here, so a slow send does not block other users of the
            // lease.
            auto text = (*renewal)->serialize();
            co_return co_await send_text(writer, std::move(text));
        }
        if (std::holds_alternative<api::ServerFrame::Renewed>(frame.value)) {
            auto code = with_lease([&](auto& lease) { return lease.extend_for_request(now, id, ticket, frame); });
            if (!code) co_return ErrorCode::ControlState;
            if (!*code) co_return ErrorCode::ControlRenew;
            // Stored after the lease was extended, so whoever sees this state and then locks the
            // link finds the renewal applied.
            in.state->store(kControlRenewed);
            co_return std::nullopt;
        }
        if (const auto* error = std::get_if<api::ServerFrame::Error>(&frame.value))
            co_return find_error_code(error->channel_error_kind()).value_or(ErrorCode::ControlRemoteEnded);
        co_return ErrorCode::ControlRemoteEnded;
    }

    // Begins a round on the current connection. The rate window is reset so that messages from an
    // earlier connection do not count against this one.
    Task<std::optional<ErrorCode>> start() {
        window_start = SteadyClock::now();
        frames_in_window = 0;
        auto text = in.sync.serialize();
        auto sent = co_await send_text(writer, std::move(text));
        co_return sent;
    }

    // Runs iterations until the loop ends: none after a served stop, else the error kind.
    Task<std::optional<ErrorCode>> iterate() {
        auto waker = async::Waker::make(co_await asio::this_coro::executor);
        // Both queues share one waker, so a stop or a frame ends the same wait.
        in.commands.set_waker(waker);
        items.set_waker(waker);
        for (;;) {
            // Read again on each turn, because a renewal handled in the previous one may have
            // moved it.
            auto deadline = with_lease([](auto& lease) { return lease.deadline(); });
            if (!deadline) co_return ErrorCode::ControlState;
            std::optional<StopHandover> handover;
            // Looked at before the frames, so a stop does not wait behind a backlog.
            if (in.commands.poll(handover) == async::Poll::Item) {
                co_await serve_stop(std::move(*handover), writer, items);
                stop_served = true;
                co_return std::nullopt;
            }
            std::optional<WsItem> item;
            const auto polled = items.poll(item);
            if (polled == async::Poll::Empty) {
                // Expiry is tested only when no frame is waiting, so a renewal that has already
                // arrived reaches the lease first.
                if (SteadyClock::now() >= *deadline) co_return ErrorCode::ControlExpired;
                co_await waker->wait_until(*deadline);
                continue;
            }
            if (polled == async::Poll::Closed || item->kind == WsItem::Kind::End) co_return ErrorCode::ControlEof;
            if (item->kind == WsItem::Kind::Error) co_return ErrorCode::ControlReceiveFailed;
            // Counted before the kind is examined, so close and binary frames use up the limit
            // too.
            if (!count_message(SteadyClock::now())) co_return ErrorCode::ControlRateLimit;
            if (item->kind == WsItem::Kind::Close) co_return ErrorCode::ControlClosed;
            if (item->kind != WsItem::Kind::Text) co_return ErrorCode::ControlFrame;
            auto frame = api::ServerFrame::deserialize(item->data);
            if (!frame) co_return ErrorCode::ControlFrame;
            auto failed = co_await handle_frame(*frame);
            if (failed) co_return failed;
        }
    }

    // After a failure: whether to take the run back, and with which deadline.
    std::optional<std::uint64_t> known_epoch;

    // Gives the lease deadline as the time limit for a recovery, or nothing when none may be
    // tried. The caller raises the count after each approval, so counts 0, 1 and 2 pass and a
    // fourth attempt in a row is refused, unless observe_watermark reports true and sets the count
    // back to zero.
    std::optional<Instant> recovery_deadline(ErrorCode failure) {
        const bool allowed = in.recovery_allowed && recoverable(failure);
        auto deadline = with_lease([&](auto& lease) -> std::optional<Instant> {
            const auto now = SteadyClock::now();
            if (!lease_live(lease, now)) return std::nullopt;
            if (lease.observe_watermark(now)) recoveries = 0;
            known_epoch = lease.bound_epoch();
            return lease.deadline();
        });
        if (!allowed || !deadline || !*deadline || recoveries > 2) return std::nullopt;
        return *deadline;
    }

    Task<void> finish() {
        // The ticket is released before the end is published, and the end before the socket is
        // closed, so those watching the state need not wait for the close. A poisoned lock skips
        // the release but not the rest.
        with_lease([&](auto& lease) { return lease.release_ticket(SteadyClock::now(), in.lease_id, in.ticket_number); });
        in.state->store(kControlEnded);
        if (writer) {
            (void)co_await writer.close_without_frame();
            writer.shutdown();
        }
    }
};

}  // namespace

Task<void> serve_stop(StopHandover handover, providers::WebSocket& writer, async::Receiver<providers::WsItem>& items) {
    using namespace asio::experimental::awaitable_operators;
    // The exchange and the timer race, and the first to finish cancels the other. Index 0 is the
    // exchange's own outcome, good or bad; otherwise the deadline won.
    asio::steady_timer timer(co_await asio::this_coro::executor, handover.deadline);
    auto raced = co_await (stop_exchange(writer, items, handover.request) || timer.async_wait(asio::use_awaitable));
    StopReply outcome = raced.index() == 0 ? std::move(std::get<0>(raced)) : StopReply(Err(ErrorCode::ControlStopTimeout));
    (void)handover.reply.try_send(std::move(outcome));
}

Task<void> run_control(ControlChannelInputs in) {
    // The channel refers to this coroutine's own parameter, so the changes made to it after a
    // recovery are seen by the channel's methods.
    Channel channel{in, {}, {}};
    channel.items = co_await start_reader(in.connection, channel.writer);
    for (;;) {
        auto failed = co_await channel.start();
        if (!failed) failed = co_await channel.iterate();
        if (!failed) break;  // a stop was served
        // No further stop can be queued; one already queued is still served.
        std::optional<StopHandover> queued;
        in.commands.poll(queued);
        in.commands.close_and_drain();
        if (queued) {
            co_await serve_stop(std::move(*queued), channel.writer, channel.items);
            break;
        }
        auto deadline = channel.recovery_deadline(*failed);
        if (!deadline) {
            log::err("VOKARI_RTC_CONTROL_FAILURE code=" + std::string(error_code_name(*failed)));
            break;
        }
        ++channel.recoveries;
        RecoveryInputs recovery{in.token, in.headers, channel.known_epoch, in.control_url, *deadline, in.identity, in.link,
                                in.query_client};
        auto recovered = co_await recover_control(std::move(recovery));
        if (!recovered) {
            log::err("VOKARI_RTC_CONTROL_FAILURE code=CONTROL_RECOVERY_FAILED");
            break;
        }
        channel.writer.shutdown();
        // These values change together: later frames are checked against the new lease id and
        // ticket number, and finish releases that ticket.
        in.connection = std::move(recovered->connection);
        in.lease_id = recovered->ticket.lease_id;
        in.ticket_number = recovered->ticket.ticket_number;
        in.sync = std::move(recovered->sync);
        channel.items = co_await start_reader(in.connection, channel.writer);
    }
    // Each way out of the loop comes here, so the ended state is published after a served stop as
    // well as after a failure.
    co_await channel.finish();
}

}  // namespace vokari::account::rtc
