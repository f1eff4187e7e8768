#pragma once
// Confirming a meeting's stop with the service: the control channel's reply to the stop it was
// handed races a stop request over HTTP ("v1/rtc/runs/{run}/stop") whose answer must echo the
// run and the stop id. And the wait of a new meeting for the stops of earlier ones.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/async_lock.hpp"
#include "vokari/account/http_client.hpp"
#include "rtc_meeting/control_query.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "rtc_meeting/stop_jobs.hpp"
#include "vokari/account/url.hpp"
#include "vokari/api/requests.hpp"
#include "vokari/core/async_channel.hpp"

namespace vokari::account::rtc {

// The control channel's reply to a stop: true accepted, false refused; a dropped sender is a
// refusal too.
using ControlStopReply = async::Receiver<bool>;

struct StopContext {
    Url stop_url;  // base joined with "v1/rtc/runs/{run_id}/stop"
    std::string access_token;
    api::StopRequest request;
    HttpClient http;  // the account's shared client
};

struct StopTaskInputs {
    StopContext context;
    Instant deadline;
    std::optional<ControlStopReply> control_reply;
    StopJob job;
};

// At most two attempts, 150 ms after the call and 100 ms apart, none at or past the deadline.
Task<bool> stop_over_http(const StopContext& context, Instant deadline);
Task<bool> await_control_stop_reply(ControlStopReply reply);
// The first side to confirm decides; a side that fails leaves the decision to the other.
Task<bool> confirm_stop(const StopContext& context, Instant deadline, std::optional<ControlStopReply> control_reply);
// Confirms under the deadline, writes "VOKARI_RTC_STOP confirmed=...", releases the job.
Task<void> stop_task(StopTaskInputs inputs);

// Done once no stop is in flight; RTC_START_CANCELLED when `closed` is set meanwhile.
Task<Result<void, Error>> wait_previous_stops(std::shared_ptr<const std::atomic<bool>> closed);

}  // namespace vokari::account::rtc
