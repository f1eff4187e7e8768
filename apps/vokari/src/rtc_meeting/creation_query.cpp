#include "rtc_meeting/creation_query.hpp"

#include <algorithm>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kCreationQueryLimit = std::chrono::seconds(5);
constexpr auto kCleanupSpan = std::chrono::seconds(60);
constexpr auto kCleanupMinimum = std::chrono::seconds(5);
constexpr int kCleanupAttempts = 12;

// True when the service answered the stop with a 2xx status.
Task<bool> stop_found_run(const PendingCreation& pending, const api::QueryStatus& run, Instant deadline) {
    auto url = join_path(pending.base, "/v1/rtc/runs/" + run.identity.run.run_id + "/stop");
    if (!url) co_return false;
    api::StopRequest stop;
    stop.identity = run.identity;
    stop.stop_id = pending.stop_id;
    auto body = stop.serialize();
    if (!body) co_return false;
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(*url);
    request.set_header("Authorization", bearer_value(pending.access_token));
    request.set_json_body(std::move(*body));
    request.deadline = std::min<SteadyClock::duration>(kCreationQueryLimit, deadline - SteadyClock::now());
    auto answer = co_await pending.http.send(std::move(request));
    co_return answer && answer->status >= 200 && answer->status <= 299;
}

}  // namespace

bool creation_query_may_change(ErrorCode failure) {
    switch (failure) {
        case ErrorCode::ControlQueryUnauthorized:
        case ErrorCode::ControlQueryScope:
        case ErrorCode::ControlQueryState:
        case ErrorCode::ControlQueryVersion: return false;
        default: return true;
    }
}

Task<Result<api::CreationStatus>> query_creation(const Url& base, const api::CreationQuery& query,
                                                              const std::string& access_token,
                                                              const HttpClientOptions& client_base,
                                                              Instant attempt_deadline) {
    if (query.protocol_version != api::kControlProtocolVersion) co_return Err(ErrorCode::ControlQueryVersion);
    auto joined = join_path(base, "/v1/rtc/creations/query");
    auto url = check_query_endpoint(joined ? joined->serialize() : std::string());
    if (!url) co_return Err(url.error());
    const Instant query_deadline = std::min(SteadyClock::now() + kCreationQueryLimit, attempt_deadline);
    auto body = query.serialize();
    if (!body) co_return Err(ErrorCode::ControlQueryRequest);
    auto answer = co_await send_control_query(std::move(*url), access_token, std::move(*body), query_deadline, client_base);
    if (!answer) co_return Err(answer.error());
    auto status = api::CreationStatus::deserialize(*answer);
    if (!status) co_return Err(ErrorCode::ControlQueryResponse);
    if (status->protocol_version != api::kControlProtocolVersion) co_return Err(ErrorCode::ControlQueryVersion);
    if (status->create_id != query.create_id) co_return Err(ErrorCode::ControlQueryScope);
    if (status->run) {
        const auto& run = *status->run;
        if (run.identity.client_instance_id != query.client_instance_id) co_return Err(ErrorCode::ControlQueryScope);
        if ((run.usage_finalized && !run.stop_applied) || (run.stop_applied && !run.stop_recorded))
            co_return Err(ErrorCode::ControlQueryState);
    }
    if (SteadyClock::now() >= query_deadline) co_return Err(ErrorCode::ControlQueryTimeout);
    co_return std::move(*status);
}

Task<void> poll_creation(PendingCreation pending) {
    if (!join_path(pending.base, "/v1/rtc/creations/query")) co_return;
    const Instant deadline = std::max(pending.started_at + kCleanupSpan, SteadyClock::now() + kCleanupMinimum);
    HttpClientOptions query_base = pending.http.options();
    for (int attempt = 0; attempt < kCleanupAttempts; ++attempt) {
        if (SteadyClock::now() >= deadline) break;
        const Instant attempt_deadline = std::min(SteadyClock::now() + kCreationQueryLimit, deadline);
        auto status = co_await query_creation(pending.base, pending.query, pending.access_token, query_base,
                                              attempt_deadline);
        if (!status && !creation_query_may_change(status.error().code)) break;
        if (status && status->run) {
            if (!join_path(pending.base, "/v1/rtc/runs/" + status->run->identity.run.run_id + "/stop")) break;
            const bool stopped = co_await stop_found_run(pending, *status->run, deadline);
            log::err(std::string("VOKARI_RTC_CREATE cancelled_cleanup=") + (stopped ? "true" : "false"));
            if (stopped) break;
        }
        if (attempt + 1 == kCleanupAttempts) break;
        const Instant resume = std::min(SteadyClock::now() + milliseconds(100 << std::min(attempt, 4)), deadline);
        co_await pause_until(resume);
    }
    pending.job.release();
}

}  // namespace vokari::account::rtc
