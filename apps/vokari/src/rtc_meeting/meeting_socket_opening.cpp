/*
 * Connects a run's control socket in a fixed order: build the address, connect within the caller's
 * deadline, write the resume request, then hand the socket to a detached task that owns it from
 * there on. Each error return comes before that task is spawned, so a failed opening leaves no
 * task running. After that, the caller and the task work together through two bounded queues and
 * the shared token and cursor. send_ready puts its message into the client queue, so it needs an
 * opening that succeeded.
 */
#include "rtc_meeting/meeting_socket_opening.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "rtc_meeting/control_opening.hpp"
#include "rtc_meeting/control_query.hpp"
#include "vokari/api/version.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc {

namespace asio = boost::asio;

Task<Result<OpenedMeetingSocket, Error>> open_meeting_socket(MeetingSocketOpening opening) {
    using namespace asio::experimental::awaitable_operators;
    auto url = run_websocket_url(opening.node, opening.identity.run.run_id, "meeting");
    if (!url) co_return Err(std::move(url).error());
    providers::HeaderList headers{{"authorization", bearer_value(opening.access_token)},
                                  {"x-vokari-meeting-recovery", "1"},
                                  {"x-vokari-direction-status", "1"},
                                  {"x-vokari-output-buffer", "1"}};
    for (auto& header : api::client_version_headers()) headers.push_back(std::move(header));
    asio::steady_timer limit(co_await asio::this_coro::executor, opening.deadline);
    // Whichever side finishes first cancels the other. Index 0 means the connection attempt ended
    // before the deadline, with a socket or with an error. The deadline covers this step alone;
    // the write below has its own limit of one second.
    auto raced = co_await (providers::runtime::connect_websocket(*url, headers, kMeetingSocketLimit) ||
                           limit.async_wait(asio::use_awaitable));
    if (raced.index() != 0) co_return meeting_error(ErrorCode::RtcMediaTimeout);
    if (!std::get<0>(raced)) co_return passed_words(std::get<0>(raced).error());
    auto upgraded = std::move(*std::get<0>(raced));
    api::ResumeRequest resume;
    resume.identity = opening.identity;
    auto text = resume.serialize();
    if (!text) co_return meeting_error(ErrorCode::RtcControlEncoding);
    const auto write_limit = std::chrono::seconds(1);
    // The result has two layers: an empty outer value means the second ran out, and a filled inner
    // one means the write failed. Only an outer value with nothing inside goes on.
    auto written = co_await upgraded.websocket.write_for(std::move(*text), false, write_limit);
    if (!written) co_return meeting_error(ErrorCode::RtcControlTimeout);
    if (*written) co_return meeting_error(ErrorCode::RtcControlWrite);

    OpenedMeetingSocket opened;
    // The token and the cursor are shared with the task by pointer, so a change on one side is
    // seen by the other.
    opened.bearer_token = std::make_shared<PoisonMutex<std::string>>(opening.access_token);
    opened.output_cursor = std::make_shared<std::atomic<std::uint64_t>>(0);
    opened.recovery_enabled = upgraded.meeting_recovery;
    auto [client_tx, client_rx] = async::make_bounded<api::ClientMessage>(1);
    auto [event_tx, event_rx] = async::make_bounded<MeetingEvent>(kMeetingEventCapacity);
    opened.client_messages = std::move(client_tx);
    opened.meeting_events = std::move(event_rx);
    MeetingSocketInputs in;
    in.socket = std::move(upgraded.websocket);
    in.url = *url;
    in.headers = std::move(headers);
    in.identity = opening.identity;
    in.recovery_enabled = opened.recovery_enabled;
    in.closed = opening.closed;
    in.link = opening.link;
    in.bearer_token = opened.bearer_token;
    in.output_cursor = opened.output_cursor;
    in.status_sink = std::move(opening.status_sink);
    in.client_messages = std::move(client_rx);
    in.meeting_events = std::move(event_tx);
    asio::co_spawn(co_await asio::this_coro::executor, recover_meeting_control(std::move(in)), asio::detached);
    co_return opened;
}

Task<Result<void, Error>> send_ready(async::Sender<api::ClientMessage> client_messages, std::vector<api::Direction> directions) {
    api::ClientMessage ready{api::ClientMessage::Ready{std::move(directions)}};
    // The queue holds one message, so this can wait until the task has taken an earlier one.
    const bool queued = co_await client_messages.send(std::move(ready));
    if (!queued) co_return meeting_error(ErrorCode::RtcControlClosed);
    co_return Result<void, Error>{};
}

}  // namespace vokari::account::rtc
