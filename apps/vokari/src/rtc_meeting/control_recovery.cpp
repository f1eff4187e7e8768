#include "rtc_meeting/control_recovery.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "rtc_meeting/control_query.hpp"
#include "vokari/api/replies.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kRunQueryLimit = std::chrono::seconds(2);
constexpr auto kConnectLimit = std::chrono::seconds(1);
constexpr auto kConnectPause = std::chrono::milliseconds(600);
constexpr int kConnectAttempts = 3;

std::optional<std::string> read_token(const TokenCell& cell) {
    auto guard = cell->lock();
    if (guard.poisoned()) return std::nullopt;
    return *guard;
}

Task<Result<std::uint64_t>> query_epoch(const RecoveryInputs& in, const std::string& token) {
    auto query_text = query_url_from_control_url(in.control_url);
    if (!query_text) co_return Err(query_text.error());
    auto url = check_query_endpoint(*query_text);
    if (!url) co_return Err(url.error());
    const Instant query_deadline = std::min(SteadyClock::now() + kRunQueryLimit, in.deadline);
    api::ControlStateQuery query;
    query.identity = in.identity;
    auto body = query.serialize();
    if (!body) co_return Err(ErrorCode::ControlQueryRequest);
    auto answer = co_await send_control_query(std::move(*url), token, std::move(*body), query_deadline, in.query_client);
    if (!answer) co_return Err(answer.error());
    auto status = api::QueryStatus::deserialize(*answer);
    if (!status) co_return Err(ErrorCode::ControlQueryResponse);
    if (status->identity != in.identity) co_return Err(ErrorCode::ControlQueryScope);
    auto guard = in.link->lock();
    if (guard.poisoned()) co_return Err(ErrorCode::ControlState);
    auto epoch = guard->check_query_ticket(SteadyClock::now(), *status);
    if (!epoch) co_return Err(ErrorCode::ControlEnded);
    if (!*epoch) co_return Err(ErrorCode::ControlEpochMissing);
    co_return **epoch;
}

}  // namespace

Task<Result<RecoveredControl>> recover_control(RecoveryInputs in) {
    using namespace asio::experimental::awaitable_operators;
    auto token = read_token(in.token);
    if (!token) co_return Err(ErrorCode::ControlState);
    if (!in.headers.empty()) in.headers[0].second = bearer_value(*token);
    std::uint64_t epoch = 0;
    if (in.known_epoch) {
        epoch = *in.known_epoch;
    } else {
        auto queried = co_await query_epoch(in, *token);
        if (!queried) co_return Err(queried.error());
        epoch = *queried;
    }
    std::optional<providers::UpgradedWebsocket> connection;
    for (int attempt = 0; attempt < kConnectAttempts && !connection; ++attempt) {
        auto fresh = read_token(in.token);
        if (!fresh) co_return Err(ErrorCode::ControlState);
        if (!in.headers.empty()) in.headers[0].second = bearer_value(*fresh);
        {
            auto guard = in.link->lock();
            if (guard.poisoned()) co_return Err(ErrorCode::ControlState);
            if (!lease_live(*guard, SteadyClock::now())) co_return Err(ErrorCode::ControlEnded);
        }
        asio::steady_timer limit(co_await asio::this_coro::executor,
                                 std::min(SteadyClock::now() + kConnectLimit, in.deadline));
        auto raced = co_await (providers::runtime::open_control_websocket(in.control_url, in.headers, false) ||
                               limit.async_wait(asio::use_awaitable));
        if (raced.index() == 0 && std::get<0>(raced)) connection = std::move(*std::get<0>(raced));
        if (raced.index() == 0 && !std::get<0>(raced) && definite_refusal(std::get<0>(raced).error())) break;
        if (!connection && attempt + 1 < kConnectAttempts) {
            const Instant resume = SteadyClock::now() + kConnectPause;
            co_await pause_until(resume);
        }
    }
    if (!connection) co_return Err(ErrorCode::ControlConnectFailed);
    if (!connection->continuous_control) co_return Err(ErrorCode::ControlRecoveryUnsupported);
    auto guard = in.link->lock();
    if (guard.poisoned()) co_return Err(ErrorCode::ControlState);
    auto ticket = guard->reissue_ticket_if_current(SteadyClock::now(), epoch);
    if (!ticket) co_return Err(ErrorCode::ControlEnded);
    api::ControlSyncRequest sync;
    sync.identity = ticket->identity;
    sync.expected_control_epoch = epoch;
    co_return RecoveredControl{std::move(connection->websocket), *ticket, std::move(sync)};
}

}  // namespace vokari::account::rtc
