#include "rtc_meeting/create_meeting.hpp"

#include <array>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/account/records.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;

constexpr std::size_t kCreatedBodyLimit = 32768;
constexpr std::size_t kCreateRejectionLimit = 4096;
constexpr auto kCreateExchangeLimit = std::chrono::seconds(60);

std::string creation_flag(bool value) { return value ? "true" : "false"; }

CreateFailure retryable_creation(ErrorCode code) { return CreateFailure{Error(code), true}; }

// Not a variant itself: the race below would flatten one into its own result.
struct ExchangeEnd {
    CreateOutcome outcome;
};

Task<CreateOutcome> creation_exchange(Url endpoint, const HttpClient& http, std::string access_token, api::CreateRequest request) {
    auto body = request.serialize();
    if (!body) co_return retryable_creation(ErrorCode::RtcCreateFailed);
    HttpRequest req;
    req.method = "POST";
    req.url = std::move(endpoint);
    req.set_header("x-vokari-direction-status", "1");
    req.set_header("Authorization", "Bearer " + access_token);
    req.set_json_body(std::move(*body));
    req.deadline = kCreateExchangeLimit;
    // The larger limit applies while the status is unknown; a rejection is held to its own below.
    req.body_cap = kCreatedBodyLimit;
    auto answer = co_await http.exchange(std::move(req));
    // Abandoned by the caller's deadline: whatever the exchange ended with goes unreported.
    const auto cancelled = (co_await asio::this_coro::cancellation_state).cancelled();
    if (cancelled != asio::cancellation_type::none) co_return CreateDeadlinePassed{};
    if (!answer) {
        // Every transport failure arose while performing the request, none from a body.
        const ErrorCode code = answer.error().code;
        log::err("VOKARI_RTC_CREATE transport_failed=true timeout=" + creation_flag(code == ErrorCode::ServiceRequestTimeout) +
                 " connect=" + creation_flag(code == ErrorCode::ServiceUnreachable) + " request=true body=false");
        co_return retryable_creation(ErrorCode::RtcCreateFailed);
    }
    const HttpResponse& response = *answer;
    const bool success = response.status >= 200 && response.status <= 299;
    if (!response.body_complete) co_return retryable_creation(response.body_overflow ? ErrorCode::RtcCreateSize : ErrorCode::RtcCreateRead);
    if (!success && response.body.size() > kCreateRejectionLimit) co_return retryable_creation(ErrorCode::RtcCreateSize);
    if (success) {
        auto created = Created::deserialize(response.body);
        if (!created) co_return retryable_creation(ErrorCode::RtcCreateFrame);
        co_return std::move(*created);
    }
    std::string code(error_code_name(ErrorCode::RtcCreateRejected));
    if (auto error = ServerError::deserialize(response.body); error && is_service_code(error->code)) code = error->code;
    const bool server_side = response.status >= 500 && response.status <= 599;
    const bool again = server_side && !is_final_creation_code(code);
    const std::string status = std::to_string(response.status);
    log::err("VOKARI_RTC_CREATE http_status=" + status + " code=" + code);
    co_return CreateFailure{service_refusal(code, "HTTP " + status), again};
}

Task<ExchangeEnd> ended_exchange(Url endpoint, const HttpClient& http, std::string access_token,
                                 api::CreateRequest request) {
    auto outcome = co_await creation_exchange(std::move(endpoint), http, std::move(access_token), std::move(request));
    co_return ExchangeEnd{std::move(outcome)};
}

}  // namespace

bool is_service_code(std::string_view code) {
    if (code.empty() || code.size() > 64) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool is_final_creation_code(std::string_view code) {
    static constexpr std::array<std::string_view, 5> kFinal{"SESSION_LIMIT", "NODE_DRAINING", "NODE_CAPACITY",
                                                           "SESSION_NODE_CONFLICT", "SESSION_RUN_CONFLICT"};
    for (auto c : kFinal)
        if (c == code) return true;
    return false;
}

Task<CreateOutcome> create_meeting(Url endpoint, const HttpClient& http, std::string access_token,
                                   api::CreateRequest request, std::chrono::steady_clock::time_point deadline) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
    auto raced = co_await (ended_exchange(std::move(endpoint), http, std::move(access_token), std::move(request)) ||
                           timer.async_wait(asio::use_awaitable));
    if (raced.index() == 1) co_return CreateDeadlinePassed{};
    co_return std::move(std::get<0>(raced).outcome);
}

}  // namespace vokari::account::rtc
