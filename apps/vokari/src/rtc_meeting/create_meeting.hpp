#pragma once
// One meeting creation exchange with the product's service: POST "v1/rtc/meetings", the answer
// collected within its size limit and judged into a Created record or a failure with a retry
// hint. Nothing is repeated inside one call; the caller owns the retry policy.
#include <chrono>
#include <string>
#include <string_view>
#include <variant>

#include "vokari/account/async_lock.hpp"
#include "vokari/account/http_client.hpp"
#include "rtc_meeting/created.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "vokari/account/url.hpp"
#include "vokari/api/requests.hpp"

namespace vokari::account::rtc {

struct CreateFailure {
    // Ours by its code, the service's refusal by our code of the same name (its subject the HTTP
    // status), or a code only the service knows passed on as "<code> (HTTP <status>)".
    Error error;
    bool retryable = false;
    bool operator==(const CreateFailure&) const = default;
};
// The caller's deadline came first; the request in flight was dropped and nothing was logged.
struct CreateDeadlinePassed {};

using CreateOutcome = std::variant<Created, CreateFailure, CreateDeadlinePassed>;

// A service error code usable in texts: 1 to 64 characters of A-Z, 0-9 and '_'.
bool is_service_code(std::string_view code);

// Service codes of a 5xx answer that another attempt will not change.
bool is_final_creation_code(std::string_view code);

// `endpoint` is the service base joined with "v1/rtc/meetings"; `http` the account client's
// shared client. The access token travels in the Authorization header only.
Task<CreateOutcome> create_meeting(Url endpoint, const HttpClient& http, std::string access_token,
                                   api::CreateRequest request, std::chrono::steady_clock::time_point deadline);

}  // namespace vokari::account::rtc
