/*
 * Opens a run's control websocket and starts the task that drives it. Opening builds the address,
 * creates the lease, connects within the lease's first term and takes a ticket before the task is
 * spawned. The caller and the task then share the link, state and token through shared pointers,
 * and stops travel over a queue. The wait for the first renewal watches that same state, so it
 * needs the result of a successful opening.
 */
#include "rtc_meeting/control_opening.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "rtc_meeting/control_query.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kStatePoll = std::chrono::milliseconds(20);

// wss, or ws on a loopback host; no user information and no fragment.
bool control_url_allowed(std::string_view text) {
    auto url = parse_url(text);
    if (!url || !url->username.empty() || !url->password.empty() || url->fragment) return false;
    // The raw text is searched as well, which also refuses an "@" within the path.
    if (text.find('@') != std::string_view::npos || text.find('#') != std::string_view::npos) return false;
    return url->scheme == "wss" || (url->scheme == "ws" && is_loopback_host(url->host));
}

// A line break would end the authorization header early and let the rest pass as further headers.
bool token_allowed(std::string_view token) {
    return !token.empty() && token.find('\n') == std::string_view::npos && token.find('\r') == std::string_view::npos;
}

}  // namespace

Result<std::string, Error> websocket_url(const Url& url) {
    Url out = url;
    // Only http and https are mapped; an address that is already wss is refused.
    if (url.scheme == "https") {
        out.scheme = "wss";
    } else if (url.scheme == "http") {
        out.scheme = "ws";
    } else {
        return meeting_error(ErrorCode::RtcEndpoint);
    }
    return out.serialize();
}

Result<std::string, Error> run_websocket_url(const Url& node, const std::string& run_id, std::string_view channel) {
    auto endpoint = join_path(node, "/v1/rtc/runs/" + run_id + "/" + std::string(channel));
    if (!endpoint) return meeting_error(ErrorCode::RtcEndpoint);
    return websocket_url(*endpoint);
}

Task<Result<OpenedControl, Error>> open_control(ControlOpening opening) {
    using namespace asio::experimental::awaitable_operators;
    auto control_url = run_websocket_url(opening.node, opening.identity.run.run_id, "control");
    if (!control_url) co_return Err(std::move(control_url).error());
    auto link = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(opening.identity, opening.started_at);
    // Counted from the run's start, not from now: if 15 s of the 60 s have gone, 45 s remain for
    // connecting.
    const Instant lease_deadline = opening.started_at + engine::rtc::ClientLease::kInitialLease;
    if (!control_url_allowed(*control_url) || !token_allowed(opening.access_token) || SteadyClock::now() >= lease_deadline)
        co_return meeting_error(ErrorCode::RtcLeaseConnect);
    providers::HeaderList headers{{"authorization", bearer_value(opening.access_token)},
                                  {"x-vokari-continuous-control", "1"}};
    asio::steady_timer limit(co_await asio::this_coro::executor, lease_deadline);
    auto raced = co_await (providers::runtime::open_control_websocket(*control_url, headers, false) ||
                           limit.async_wait(asio::use_awaitable));
    // Index 1 means the lease deadline came first; at index 0 the attempt itself may still have
    // failed. Both give the same error.
    if (raced.index() != 0 || !std::get<0>(raced)) co_return meeting_error(ErrorCode::RtcLeaseConnect);
    auto upgraded = std::move(*std::get<0>(raced));
    ControlChannelInputs in;
    {
        auto lease = link->lock();
        auto ticket = lease->issue_ticket(SteadyClock::now(), 0);
        if (!ticket) {
            // No channel task exists yet to close the connection, so it is shut down here.
            upgraded.websocket.shutdown();
            co_return meeting_error(ErrorCode::RtcLeaseConnect);
        }
        in.lease_id = ticket->lease_id;
        in.ticket_number = ticket->ticket_number;
    }
    OpenedControl opened;
    opened.link = link;
    opened.state = std::make_shared<std::atomic<std::uint8_t>>(0);
    opened.token = std::make_shared<PoisonMutex<std::string>>(opening.access_token);
    // Room for a single waiting stop; the caller keeps the sender and the task gets the receiver.
    auto [commands, command_rx] = async::make_bounded<StopHandover>(1);
    opened.commands = std::move(commands);
    in.link = link;
    in.state = opened.state;
    in.connection = std::move(upgraded.websocket);
    in.sync.identity = opening.identity;
    in.headers = std::move(headers);
    in.control_url = *control_url;
    in.identity = opening.identity;
    in.token = opened.token;
    in.commands = std::move(command_rx);
    // Taken from the upgrade's result, so asking for continuous control in the header is not
    // enough to allow recovery.
    in.recovery_allowed = upgraded.continuous_control;
    in.query_client = std::move(opening.query_client);
    // The task is detached and owns its inputs; the caller reaches it only through the handles in
    // the returned value.
    asio::co_spawn(co_await asio::this_coro::executor, run_control(std::move(in)), asio::detached);
    co_return opened;
}

Task<Result<engine::rtc::SharedValidity, Error>> wait_lease_renewed(const OpenedControl& control, Instant deadline) {
    for (;;) {
        const auto state = control.state->load();
        // Tested before the deadline, so an ended channel is reported as closed even when time has
        // run out too.
        if (state == kControlEnded) co_return meeting_error(ErrorCode::RtcLeaseClosed);
        if (state == kControlRenewed) break;
        const auto now = SteadyClock::now();
        if (now >= deadline) co_return meeting_error(ErrorCode::RtcLeaseTimeout);
        // The last pause is cut to the time left, 5 ms instead of 20 for example, and the state is
        // read once more before a timeout is reported.
        const Instant next_look = std::min(now + kStatePoll, deadline);
        co_await pause_until(next_look);
    }
    auto lease = control.link->lock();
    if (lease.poisoned()) co_return meeting_error(ErrorCode::RtcLeaseState);
    co_return lease->validity();
}

}  // namespace vokari::account::rtc
