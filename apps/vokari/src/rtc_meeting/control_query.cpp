/*
 * Prepares and sends the HTTP query that belongs to a control websocket. The steps build on each
 * other: the query address is derived from the websocket address, checked, and then passed as a
 * parsed URL to the sender. Failures come back as error codes, and nothing is kept between calls.
 */
#include "rtc_meeting/control_query.hpp"

#include <algorithm>
#include <cctype>

#include <boost/asio/ip/address.hpp>

namespace vokari::account::rtc {
namespace {

bool valid_header_text(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char ch) {
        // Without the cast, bytes from 128 up could be negative where char is signed and be
        // refused as control characters; as it is, they pass.
        const auto c = static_cast<unsigned char>(ch);
        return (c < 32 && c != '\t') || c == 127;
    });
}

}  // namespace

std::string bearer_value(std::string_view token) { return "Bearer " + std::string(token); }

bool is_loopback_host(std::string_view host) {
    // The address parser takes IPv6 without the brackets that URLs put around it.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "localhost") return true;
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(lower, ec);
    if (ec) return false;
    // The whole 127 block counts as loopback for IPv4, but just the one address ::1 for IPv6.
    // Names other than "localhost" fail to parse above and are refused without a lookup.
    if (address.is_v4()) return address.to_v4().to_bytes()[0] == 127;
    return address.to_v6() == boost::asio::ip::address_v6::loopback();
}

Result<std::string> query_url_from_control_url(std::string_view control_url) {
    auto url = parse_url(control_url);
    constexpr std::string_view kControl = "/control";
    if (!url || url->path.size() <= 7 || !url->path.ends_with(kControl)) return Err(ErrorCode::ControlEndpoint);
    // Only the last segment changes: "/v1/rtc/runs/r1/control" becomes "/v1/rtc/runs/r1/query".
    url->path = url->path.substr(0, url->path.size() - kControl.size()) + "/query";
    url->scheme = url->scheme == "wss" ? "https" : "http";
    // ws/http and wss/https share their default ports, so the port stays as written.
    auto again = parse_url(url->serialize());
    if (!again) return Err(ErrorCode::ControlEndpoint);
    return again->serialize();
}

// Plain http is accepted for a loopback host only, so the bearer token does not cross a network
// unencrypted. An address with user information, a query or a fragment is refused rather than
// trimmed.
Result<Url> check_query_endpoint(std::string_view text) {
    auto url = parse_url(text);
    if (!url || url->host.empty()) return Err(ErrorCode::ControlQueryEndpoint);
    const bool secure = url->scheme == "https";
    const bool local_plain = url->scheme == "http" && is_loopback_host(url->host);
    if (!secure && !local_plain) return Err(ErrorCode::ControlQueryEndpoint);
    if (!url->username.empty() || !url->password.empty() || url->query || url->fragment)
        return Err(ErrorCode::ControlQueryEndpoint);
    return std::move(*url);
}

// Checks the time, token and body size before any request is made. The base options are held by
// reference across the suspension, so they must outlive the awaited call.
Task<KindResult> send_control_query(Url url, std::string token, std::string body, Instant query_deadline,
                                    const HttpClientOptions& base) {
    if (std::chrono::steady_clock::now() >= query_deadline) co_return Err(ErrorCode::ControlQueryTimeout);
    if (token.empty() || token.size() > kQueryTokenLimit || !valid_header_text(bearer_value(token)))
        co_return Err(ErrorCode::ControlQueryAuth);
    if (body.size() > kQueryBodyLimit) co_return Err(ErrorCode::ControlQueryRequest);
    HttpClientOptions options = base;
    // Headers meant for other requests made with the base options are not sent along.
    options.default_headers.clear();
    // The same limit bounds the request body above and the answer here.
    options.body_cap = kQueryBodyLimit;
    const HttpClient client(std::move(options));
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.set_header("authorization", bearer_value(token));
    request.set_json_body(std::move(body));
    // The request takes a time span, so the absolute deadline is turned into what remains of it.
    request.deadline = query_deadline - std::chrono::steady_clock::now();
    auto answer = co_await client.exchange(std::move(request));
    // A deadline passed by the end wins over whatever the exchange produced.
    if (std::chrono::steady_clock::now() >= query_deadline) co_return Err(ErrorCode::ControlQueryTimeout);
    if (!answer) {
        // The client's own timeout is reported like a missed deadline; its other failures share
        // one code.
        co_return Err(answer.error().code == ErrorCode::ServiceRequestTimeout ? ErrorCode::ControlQueryTimeout
                                                                              : ErrorCode::ControlQueryFailed);
    }
    if (answer->status == 401) co_return Err(ErrorCode::ControlQueryUnauthorized);
    if (answer->status != 200) co_return Err(ErrorCode::ControlQueryHttp);
    // A partial body is not returned, even with status 200; overflow gets its own code to tell it
    // from a broken transfer.
    if (!answer->body_complete) co_return Err(answer->body_overflow ? ErrorCode::ControlQuerySize : ErrorCode::ControlQueryFailed);
    co_return std::move(answer->body);
}

}  // namespace vokari::account::rtc
