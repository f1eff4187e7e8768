#include "rtc_meeting/stop_confirmation.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/api/output_events.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kStopAnswerLimit = 4096;

enum class StopAttempt { Confirmed, Refused, Again };

Task<StopAttempt> stop_attempt(const StopContext& context, Instant deadline) {
    auto body = context.request.serialize();
    if (!body) co_return StopAttempt::Refused;
    HttpRequest request;
    request.method = "POST";
    request.url = context.stop_url;
    request.set_header("Authorization", bearer_value(context.access_token));
    request.set_json_body(std::move(*body));
    request.deadline = deadline - SteadyClock::now();
    request.body_cap = kStopAnswerLimit;
    auto answer = co_await context.http.send(std::move(request));
    if (!answer) co_return StopAttempt::Again;
    const unsigned status = answer->status;
    if (status >= 200 && status <= 299) {
        if (!answer->body_complete) co_return answer->body_overflow ? StopAttempt::Refused : StopAttempt::Again;
        auto stop = api::StopStatus::deserialize(answer->body);
        if (!stop) co_return StopAttempt::Again;
        co_return stop->confirms(context.request.identity.run, context.request.stop_id) ? StopAttempt::Confirmed
                                                                                       : StopAttempt::Again;
    }
    if (status >= 400 && status <= 499 && status != 429) co_return StopAttempt::Refused;
    co_return StopAttempt::Again;
}

// A side that failed waits here until the other side ends the race; when both failed, the
// second one to fail ends it with false.
Task<bool> decide_or_wait(bool result, std::shared_ptr<int> failures) {
    if (result) co_return true;
    if (++*failures == 2) co_return false;
    asio::steady_timer forever(co_await asio::this_coro::executor, SteadyClock::time_point::max());
    co_await forever.async_wait(asio::use_awaitable);
    co_return false;
}

Task<bool> http_side(const StopContext& context, Instant deadline, std::shared_ptr<int> failures) {
    const bool confirmed = co_await stop_over_http(context, deadline);
    co_return co_await decide_or_wait(confirmed, std::move(failures));
}

Task<bool> control_side(ControlStopReply reply, std::shared_ptr<int> failures) {
    const bool confirmed = co_await await_control_stop_reply(std::move(reply));
    co_return co_await decide_or_wait(confirmed, std::move(failures));
}

}  // namespace

Task<bool> stop_over_http(const StopContext& context, Instant deadline) {
    const Instant first = std::min(SteadyClock::now() + milliseconds(150), deadline);
    co_await pause_until(first);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            const Instant second = std::min(SteadyClock::now() + milliseconds(100), deadline);
            co_await pause_until(second);
        }
        if (SteadyClock::now() >= deadline) co_return false;
        const StopAttempt outcome = co_await stop_attempt(context, deadline);
        if (outcome == StopAttempt::Confirmed) co_return true;
        if (outcome == StopAttempt::Refused) co_return false;
    }
    co_return false;
}

Task<bool> await_control_stop_reply(ControlStopReply reply) {
    auto delivered = co_await reply.receive();
    co_return delivered.value_or(false);
}

Task<bool> confirm_stop(const StopContext& context, Instant deadline, std::optional<ControlStopReply> control_reply) {
    if (!control_reply) co_return co_await stop_over_http(context, deadline);
    using namespace asio::experimental::awaitable_operators;
    auto failures = std::make_shared<int>(0);
    auto http_failures = failures;
    auto raced = co_await (http_side(context, deadline, std::move(http_failures)) ||
                           control_side(std::move(*control_reply), std::move(failures)));
    co_return std::visit([](bool v) { return v; }, raced);
}

Task<void> stop_task(StopTaskInputs inputs) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, inputs.deadline);
    auto raced = co_await (confirm_stop(inputs.context, inputs.deadline, std::move(inputs.control_reply)) ||
                           timer.async_wait(asio::use_awaitable));
    const bool confirmed = raced.index() == 0 && std::get<0>(raced);
    log::err(std::string("VOKARI_RTC_STOP confirmed=") + (confirmed ? "true" : "false"));
    inputs.job.release();
}

Task<Result<void, Error>> wait_previous_stops(std::shared_ptr<const std::atomic<bool>> closed) {
    for (;;) {
        if (closed && closed->load()) co_return meeting_error(ErrorCode::StartCancelled);
        if (stops_in_flight() == 0) co_return Result<void, Error>{};
        const Instant next_look = SteadyClock::now() + milliseconds(20);
        co_await pause_until(next_look);
    }
}

}  // namespace vokari::account::rtc
