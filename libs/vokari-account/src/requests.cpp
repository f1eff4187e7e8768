/*
 * Builds the account service's HTTP requests, sends them, and turns refusals into errors. Header
 * values are checked as they are set: a bad one only marks the request as failed, and both send
 * functions turn such a request away before it reaches the network. build_post joins the address,
 * key and JSON body, and with_bearer adds the token where a call needs one. A send that ends
 * without an answer becomes an account error through unanswered, while an answer that is a refusal
 * is put into words by error_answer_text.
 */
#include "vokari/account/requests.hpp"

#include <openssl/rand.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include "vokari/core/log.hpp"

namespace vokari::account {
namespace {

// Used by status_text for the words after the number. A status missing from the table still gives
// a text: 599 becomes "599 <unknown status code>".
std::string_view reason_phrase(unsigned status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "<unknown status code>";
    }
}

// Accepts tab and printable ASCII (0x20 to 0x7E), so a line break cannot end the header early and
// start another. Any byte of a non-ASCII character is refused too. An empty value passes.
bool valid_header_value(std::string_view v) {
    for (char c : v) {
        const auto b = static_cast<unsigned char>(c);
        if (!(b == '\t' || (b >= 0x20 && b <= 0x7E))) return false;
    }
    return true;
}

}  // namespace

// A bad value is still stored, but failed stays true even if a good value replaces it later, so
// the request can no longer be sent. Names are compared byte for byte: "Content-Type" would be
// added beside "content-type", not replace it. A replaced header keeps its place in the list.
void HttpRequest::set_header(std::string name, std::string value) {
    if (!valid_header_value(value)) failed = true;
    for (auto& [n, v] : headers) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::set_json_body(std::string compact_json) {
    set_header("content-type", "application/json");
    body = std::move(compact_json);
}

// The name has to be spelled as it is stored, case included. Where a header occurs more than once,
// the first one is returned.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

Result<Url> join_server_url(const Url& base, std::string_view path) {
    auto joined = join_path(base, path);
    if (!joined) return Fail(ErrorCode::ServiceAddressInvalid, kBadAddress);
    return std::move(*joined);
}

// Runs the pairs through set_header so that a repeated name leaves one entry, with the last value
// in the first position: a=1, b=2, a=3 becomes a=3, b=2. The values are checked beforehand because
// the failed flag of the temporary request is dropped with it.
HeaderList build_header_map(const HeaderList& pairs) {
    HeaderList out;
    for (const auto& [name, value] : pairs) {
        if (!valid_header_value(value)) {
            // Build constants: a broken one is a broken build.
            log::err("valid desktop build identity");
            std::abort();
        }
        HttpRequest r;
        r.headers = std::move(out);
        r.set_header(name, value);
        out = std::move(r.headers);
    }
    return out;
}

// AccountClient::create uses these as the default headers when its options bring none.
HeaderList regional_client_headers() {
    HeaderList pairs = api::client_version_headers();
    pairs.emplace_back("x-vokari-regional-origins", "cn-v1");
    return build_header_map(pairs);
}

// A token with a line break or another refused byte marks the request as failed, so it is stopped
// at sending and not here.
HttpRequest with_bearer(HttpRequest request, std::string token) {
    request.set_header("authorization", "Bearer " + token);
    return request;
}

// Sixteen random bytes written as a version 4 UUID: 36 characters, lower-case hex in groups of
// 8-4-4-4-12.
std::string new_idempotency_key() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        // Without the system's randomness no key could be trusted to be unique.
        log::err("VOKARI_AUTH random source unavailable");
        std::abort();
    }
    // The high half of byte 6 carries the UUID version: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 carry the UUID variant: 0xFF becomes 0xBF, so this digit is 8, 9,
    // a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 15];
    }
    return out;
}

// Quotes and control characters in the values are escaped by dump, so a phone number or code typed
// by the user cannot change the shape of the body. Members keep the order given, and a repeated
// name keeps the last value. dump throws on text that is not valid UTF-8.
std::string json_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto& [name, value] : members) body[std::string(name)] = std::string(value);
    return body.dump();
}

// The key comes from the caller because its lifetime differs: refresh_session keeps one key across
// calls until its exchange is answered, while logout makes a new one each time. Only a bad address
// fails here; a bad key shows up as a failed request when it is sent.
Result<HttpRequest> build_post(const AccountClient& client, std::string_view path, std::string key,
                                   std::string json_body) {
    auto url = join_server_url(client.base(), path);
    if (!url) return Fail(url.error());
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(*url);
    request.set_header("idempotency-key", std::move(key));
    request.set_json_body(std::move(json_body));
    return request;
}

namespace {

// A failure without an answer as the account's callers tell it apart: a refused certificate in
// words of trust, anything else as an unreachable service.
Unexpected<Error> unanswered(const Error& failure) {
    // The message goes into kIdentityUnverified, which is read as a format string at run time: a
    // mistake in its placeholders is not caught by the compiler.
    if (failure.code == ErrorCode::ServiceIdentityUnverified) {
        return Fail(ErrorCode::ServiceIdentityUnverified, fmt::format(fmt::runtime(kIdentityUnverified), failure.message));
    }
    return Fail(ErrorCode::ServiceUnreachable);
}

}  // namespace

// Tries a second time when the first send ends without an answer. An answer is returned whatever
// its status, so callers still have to look at that. The first request may have reached the
// service before the connection broke, which is why both tries carry the same idempotency key.
Task<Result<HttpResponse>> send_api_request(const AccountClient& client, HttpRequest request) {
    if (request.failed) co_return Fail(ErrorCode::ServiceRequestInvalid, kCannotResend);
    // Copied before the first send takes the request; afterwards there would be nothing left to
    // repeat.
    HttpRequest copy = request;
    auto first = co_await client.http().send(std::move(request));
    if (first) co_return std::move(*first);
    // The same certificate would be refused again.
    if (first.error().code == ErrorCode::ServiceIdentityUnverified) co_return unanswered(first.error());
    auto second = co_await client.http().send(std::move(copy));
    if (second) co_return std::move(*second);
    co_return unanswered(second.error());
}

// Like send_api_request but with a single try, for a request that must not go out twice. Failures
// are mapped the same way.
Task<Result<HttpResponse>> send_once(const AccountClient& client, HttpRequest request) {
    if (request.failed) co_return Fail(ErrorCode::ServiceRequestInvalid, kCannotResend);
    auto answer = co_await client.http().send(std::move(request));
    if (!answer) co_return unanswered(answer.error());
    co_return std::move(*answer);
}

namespace {
// The service's conflict on a link's number: the number belongs to another account.
bool phone_taken(std::string_view path, const ServerError& error) {
    // Both the path and the code have to match: the same conflict on any other path keeps the
    // service's own words.
    return (path == "/v1/auth/bind/sms/send" || path == "/v1/auth/bind/sms/verify") && error.code == "IDENTITY_CONFLICT";
}
}  // namespace

std::string api_error_text(std::string_view path, const ServerError& error) {
    if (phone_taken(path, error)) return "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。";
    return error.code + ": " + error.message;
}

std::string status_text(unsigned status) { return std::to_string(status) + " " + std::string(reason_phrase(status)); }

// Picks the most exact words the answer allows: the sentence for a taken number, then the
// service's code and message, then the bare status.
Error error_answer_text(const HttpResponse& response) {
    // A body that was cut off is not parsed, and one that does not parse as a ServerError is
    // treated the same: both fall through to the status line below.
    if (response.body_complete) {
        if (auto error = ServerError::deserialize(response.body)) {
            // A number another account holds has the product's own sentence; any other refusal
            // keeps the service's code and message apart.
            if (phone_taken(response.path, *error)) {
                return Error(ErrorCode::PhoneTaken, api_error_text(response.path, *error));
            }
            // A code we do not know becomes None, but the service's spelling travels along and is
            // still shown.
            return service_answer(find_error_code(error->code).value_or(ErrorCode::None), error->code,
                                                  error->message);
        }
    }
    std::string words = "服务请求失败：" + status_text(response.status);
    // Added for 500 to 599 only. failure_text_while_retrying looks for this exact ending to
    // replace it, so it has to stay last in the text.
    if (response.status >= 500 && response.status <= 599) words += kServiceFaultLater;
    return Error(ErrorCode::ServiceRequestRejected, std::move(words));
}

}  // namespace vokari::account
