#pragma once
// The creation query ("v1/rtc/creations/query"): what became of a creation named by its create
// id. The clean-up of a meeting stopped before its creation was confirmed uses it to find the
// run that creation may have produced and stop it, so that no run is left open.
#include <string>

#include "vokari/account/async_lock.hpp"
#include "vokari/account/http_client.hpp"
#include "rtc_meeting/control_query.hpp"
#include "rtc_meeting/stop_jobs.hpp"
#include "vokari/account/url.hpp"
#include "vokari/api/replies.hpp"
#include "vokari/api/requests.hpp"

namespace vokari::account::rtc {

// A creation whose answer never arrived, handed over by the meeting's stop.
struct PendingCreation {
    Url base;  // the service node the creation went to
    api::CreationQuery query;
    Instant started_at;  // just before the first creation attempt
    std::string access_token;
    std::string stop_id;
    HttpClient http;  // the account's shared client, for the stop request
    StopJob job;      // released when the clean-up ends
};

// One creation query under `attempt_deadline` (cut to 5 s): the service's status, or the code of
// its failure (the exchange's own, or ControlQueryVersion, ControlQueryScope, ControlQueryState).
Task<Result<api::CreationStatus>> query_creation(const Url& base, const api::CreationQuery& query,
                                                              const std::string& access_token,
                                                              const HttpClientOptions& client_base,
                                                              Instant attempt_deadline);

// Whether another query may change the outcome of this failure.
bool creation_query_may_change(ErrorCode failure);

// The clean-up task: queries until the creation's run is found and stopped, the creation is
// known to have none for good, 12 attempts were made or its deadline (60 s after the creation
// began, at least 5 s from now) passed. Writes "VOKARI_RTC_CREATE cancelled_cleanup=..." after
// each stop request; releases the stop job when it ends.
Task<void> poll_creation(PendingCreation pending);

}  // namespace vokari::account::rtc
