#pragma once
// The shared machinery of account requests: addresses, client-identity headers, bearer tokens,
// idempotency keys, the one resend after a failure without an answer, and answer reading.
#include <string>
#include <string_view>

#include "vokari/account/http_client.hpp"
#include "vokari/account/records.hpp"
#include "vokari/account/session.hpp"

namespace vokari::account {

inline constexpr std::string_view kBadAddress = "服务地址无效";
inline constexpr std::string_view kUnreachable = "Vokari 服务端不可达";
inline constexpr std::string_view kInvalidData = "服务返回的数据无效";
// What follows a status the service answered with its own fault (5xx): waiting is the way out.
inline constexpr std::string_view kServiceFaultLater = "。Vokari 服务出现故障，请稍后重试";
// The same fault on a line that says itself that the program asks again.
inline constexpr std::string_view kServiceFault = "。Vokari 服务出现故障";
inline constexpr std::string_view kCannotResend = "登录请求无法重试";
// A certificate the service presented was refused; the reason the check gave goes in.
inline constexpr std::string_view kIdentityUnverified = "无法验证 Vokari 服务的身份，已拒绝连接：所在网络可能拦截了连接（{}）";

Result<Url> join_server_url(const Url& base, std::string_view path);
HeaderList regional_client_headers();
// Later pairs replace earlier ones of the same name; values must be visible ASCII or tabs.
HeaderList build_header_map(const HeaderList& pairs);
HttpRequest with_bearer(HttpRequest request, std::string token);
// A random version-4 UUID, lower-case hyphenated.
std::string new_idempotency_key();

// A POST with an Idempotency-Key and a compact JSON body.
Result<HttpRequest> build_post(const AccountClient& client, std::string_view path, std::string key,
                                   std::string json_body);

// Sent at most twice: once more at once after a failure without an HTTP answer. A refused
// certificate is not sent again and fails with ServiceIdentityUnverified in kIdentityUnverified.
Task<Result<HttpResponse>> send_api_request(const AccountClient& client, HttpRequest request);
// Sent once: "Vokari 服务端不可达" without an answer.
Task<Result<HttpResponse>> send_once(const AccountClient& client, HttpRequest request);

std::string api_error_text(std::string_view path, const ServerError& error);
// "服务请求失败：404 Not Found" (kServiceFaultLater after a 5xx status), or the service's error text
// when the body is a ServerError, with the code the service named where it is one of ours.
Error error_answer_text(const HttpResponse& response);
// "502 Bad Gateway", "599 <unknown status code>".
std::string status_text(unsigned status);

// A 2xx body read as the record, or the answer's user text.
template <class T>
Result<T> read_api_response(const HttpResponse& response) {
    if (response.status < 200 || response.status > 299) return Fail(error_answer_text(response));
    if (!response.body_complete) return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    auto record = T::deserialize(response.body);
    if (!record) return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    return std::move(*record);
}

// A JSON object body, members in the given order.
std::string json_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

}  // namespace vokari::account
