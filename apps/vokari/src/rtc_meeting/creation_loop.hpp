#pragma once
// Creating a meeting's run: up to 8 attempts with the same request (so the service can
// recognise a repeat), each retryable failure followed by a creation query that may find the
// run the lost answer created, all within 60 s of the first attempt; then the created run is
// checked against the request.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/client_events.hpp"
#include "vokari/account/http_client.hpp"
#include "rtc_meeting/created.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "rtc_meeting/support.hpp"
#include "vokari/account/url.hpp"
#include "vokari/api/requests.hpp"

namespace vokari::account::rtc {

struct CreationInputs {
    Url node;  // the service node chosen for the meeting
    HttpClient http;
    std::string access_token;
    api::CreateRequest request;
    Instant started_at;  // T0, just before the first attempt
    std::shared_ptr<const std::atomic<bool>> closed;
    // The account still signed in as the meeting's user; fails with the account's text.
    std::function<Status()> identity_current;
    // The start attempt's client events, when the meeting has any: the creation phase, then
    // "task_created" with the run and create ids once the run is accepted.
    const ClientEvents* events = nullptr;
};

// What the meeting's stop needs to know when the creation does not end well.
struct CreationProgress {
    bool pending = false;  // a creation may exist on the service that nobody confirmed
    std::optional<api::Identity> run_identity;
};

// Whether a created run answers the request: version 1, our client instance, continuous
// playback, a run length of 1 ms to 8 h, and one channel per requested direction.
bool created_matches(const api::CreateRequest& request, const Created& created);

// The accepted run, or the error (RTC_CREATE_TIMEOUT, RTC_START_CANCELLED, RTC_RUN_ENDED,
// RTC_CREATE_NOT_INITIAL, RTC_CREATE_SCOPE, RTC_ENDPOINT, a query code that cannot change, the
// account's text, or a creation failure's error).
Task<Result<Created, Error>> create_run(const CreationInputs& inputs, CreationProgress& progress);

}  // namespace vokari::account::rtc
