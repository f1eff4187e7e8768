#pragma once
// The control plane's query exchange: a small JSON body posted with the bearer token to a
// loopback-or-https endpoint, a small JSON answer read back, all under one deadline, on a
// client of its own that follows no redirects and sends no default headers. The run-state query
// and the creation query share it.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/account/async_lock.hpp"
#include "vokari/account/http_client.hpp"
#include "rtc_meeting/support.hpp"
#include "vokari/account/url.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"

namespace vokari::account::rtc {

using KindResult = Result<std::string>;  // the answer body, or why there is none

inline constexpr std::size_t kQueryBodyLimit = 8192;
inline constexpr std::size_t kQueryTokenLimit = 4096;

// "Bearer <token>".
std::string bearer_value(std::string_view token);

// "localhost" in any case, 127.x.x.x or ::1 (brackets allowed).
bool is_loopback_host(std::string_view host);

// The run's query address from its control address: ".../control" becomes ".../query", wss
// becomes https and anything else http. Fails with "CONTROL_ENDPOINT".
Result<std::string> query_url_from_control_url(std::string_view control_url);

// The endpoint rule: https, or http on a loopback host; no user, password, query or fragment.
// Fails with "CONTROL_QUERY_ENDPOINT".
Result<Url> check_query_endpoint(std::string_view url);

// Checks the token ("CONTROL_QUERY_AUTH") and the body ("CONTROL_QUERY_REQUEST"), then posts it
// under `query_deadline` and returns the 200 answer's body. `base` gives the trust settings of
// the fresh client; its default headers are not sent. Kinds: "CONTROL_QUERY_TIMEOUT",
// "CONTROL_QUERY_FAILED", "CONTROL_QUERY_UNAUTHORIZED", "CONTROL_QUERY_HTTP",
// "CONTROL_QUERY_SIZE". A deadline that is passed when the exchange ends wins over its result.
Task<KindResult> send_control_query(Url url, std::string token, std::string body, Instant query_deadline,
                                    const HttpClientOptions& base);

}  // namespace vokari::account::rtc
