/*
 * Translates between the relay's HTTP and WebSocket signals and the program's own types: a
 * ManagedRoute becomes request headers, upgrade response headers become an UpgradedWebsocket, and
 * refusals, closes and service error messages become ProviderError values with a text and an
 * ErrorCode. Response headers are read through response_header_text, which drops values with
 * unprintable bytes. Known service codes are found by lookup in one of two tables, one for a
 * refused upgrade and one for the close of a running connection. For closes, close_failure refines
 * managed_close_failure, which takes its text from managed_close_message. The functions keep no
 * state between calls.
 */
#include "vokari/providers/relay.hpp"
#include "text.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace vokari::providers::runtime {

namespace {

using text::iequals;


// The parameter is unsigned so that bytes from 0x80 up compare as large numbers, not negative
// ones: a UTF-8 byte such as 0xE4 is refused.
bool is_text_byte(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); }

// The cast matters: std::isxdigit is undefined for a negative char.
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// 8-4-4-4-12 hexadecimal digits, either case.
bool is_hyphenated_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The hyphen places follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !is_hex(s[i])) return false;
    }
    return true;
}

// Strict on purpose of the comparison: "true", "01" or " 1" count as off, and so does a header
// that is absent or holds unprintable bytes.
bool exactly_one(const ResponseHeaders& response, std::string_view name) {
    auto v = response_header_text(response, name);
    return v && *v == "1";
}

// The service's code, the user's words for it and the code the failure carries on to the window.
struct CodeText {
    std::string_view code;
    std::string_view text;
    ErrorCode carried;
};

using C = ErrorCode;

constexpr std::array kRefusals{
    CodeText{"UNAUTHORIZED", "登录已失效，请重新登录", C::ServiceAccountRefused},
    CodeText{"SESSION_REVOKED", "登录已失效，请重新登录", C::ServiceAccountRefused},
    CodeText{"NODE_CAPACITY", "所选翻译节点暂不可用，请稍后重试或选择其他节点", C::NodeCapacity},
    CodeText{"NODE_DRAINING", "所选翻译节点暂不可用，请稍后重试或选择其他节点", C::NodeDraining},
    CodeText{"NODE_NOT_READY", "所选翻译节点暂不可用，请稍后重试或选择其他节点", C::NodeNotReady},
    CodeText{"NODE_NOT_ENABLED", "此账号尚未开放上海节点，请选择自动或新加坡", C::ServiceAccountRefused},
    CodeText{"MOBILE_NOT_ENABLED", "此账号暂未开放面对面翻译", C::ServiceAccountRefused},
    CodeText{"INSUFFICIENT_BALANCE", "余额不足，请充值后重试", C::InsufficientBalance},
    CodeText{"MOBILE_PRICE_CHANGED", "手机翻译报价已变更，请重新选择模型", C::ServiceUpdateRequired},
    CodeText{"MOBILE_PRICE_NOT_CONFIGURED", "手机翻译报价已变更，请重新选择模型", C::ServiceUpdateRequired},
    CodeText{"SESSION_RUN_CONFLICT", "上一场翻译仍在结算，请稍后重新开始", C::PreviousSessionSettling},
    CodeText{"SESSION_NODE_CONFLICT", "上一场翻译仍在结算，请稍后重新开始", C::PreviousSessionSettling},
    CodeText{"MOBILE_UPDATE_REQUIRED", "请更新手机应用后重试", C::ServiceUpdateRequired},
};

// Kept apart from kRefusals because a code can mean something else once translation is running:
// INSUFFICIENT_BALANCE is in both tables, with a different text and a different carried code.
constexpr std::array kCloseReasons{
    CodeText{"UNAUTHORIZED", "登录或使用授权已失效，请重新登录后重试", C::ServiceAccountRefused},
    CodeText{"SESSION_REVOKED", "登录或使用授权已失效，请重新登录后重试", C::ServiceAccountRefused},
    CodeText{"NODE_OWNER_FENCED", "翻译节点已停止服务，请重新开始翻译", C::NodeStopped},
    CodeText{"NODE_LEASE_EXPIRED", "翻译节点已停止服务，请重新开始翻译", C::NodeStopped},
    CodeText{"USAGE_OWNER_MISMATCH", "翻译节点已停止服务，请重新开始翻译", C::NodeStopped},
    CodeText{"DATABASE_TRANSIENT", "计费服务暂不可用，翻译连接已中断，请稍后重试", C::ServiceBillingFailed},
    CodeText{"BILLING_UNAVAILABLE", "计费服务暂不可用，翻译连接已中断，请稍后重试", C::ServiceBillingFailed},
    CodeText{"INSUFFICIENT_BALANCE", "余额不足，翻译已停止，请充值后重试", C::ServiceAccountRefused},
    CodeText{"USAGE_JOURNAL_FAILED", "计费服务异常，翻译已停止，请稍后重试", C::ServiceBillingFailed},
    CodeText{"RECONCILIATION_FAILED", "计费服务异常，翻译已停止，请稍后重试", C::ServiceBillingFailed},
};

// Matches the whole code, case included. The result points into the table, which therefore has to
// outlive it; both tables here are namespace constants.
template <std::size_t N>
const CodeText* lookup(const std::array<CodeText, N>& table, std::string_view code) {
    for (const auto& e : table)
        if (e.code == code) return &e;
    return nullptr;
}

// In bytes and inclusive: a body of 8192 is still parsed, one of 8193 gets the general message.
constexpr std::size_t kMaxRefusalBody = 8192;
constexpr int kMaxJsonDepth = 128;

}  // namespace

HeaderList provider_auth_headers(const ManagedRoute& route) {
    HeaderList headers;
    headers.emplace_back("Authorization", "Bearer " + route.access_token);
    headers.emplace_back("X-Vokari-Direction", route.direction == api::Direction::Speak ? "speak" : "listen");
    headers.emplace_back("X-Vokari-Mode", api::session_mode_text(route.mode));
    for (auto& h : api::client_version_headers()) headers.push_back(std::move(h));
    // Sent only when the route has a run; without one the header is left out rather than sent
    // empty.
    if (route.session_run) headers.emplace_back("X-Vokari-Session-Run", *route.session_run);
    return headers;
}

// The view points into `response`, so it must not outlive those headers. Names match without
// regard to case, and the first match decides: if its value holds an unprintable byte the answer
// is nullopt, even if a later duplicate would pass. An empty value comes back as an empty view,
// not as nullopt.
std::optional<std::string_view> response_header_text(const ResponseHeaders& response, std::string_view name) {
    for (const auto& [n, v] : response) {
        if (!iequals(n, name)) continue;
        if (!std::all_of(v.begin(), v.end(), [](char c) { return is_text_byte(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        return std::string_view(v);
    }
    return std::nullopt;
}

// Tells the observer that a usage session exists, without handing it the id. The id has to be 1 to
// 128 letters, digits, underscores or hyphens.
void usage_session_header(bool managed, const ResponseHeaders& response, const CreationObserver& observer) {
    auto id = response_header_text(response, "x-vokari-usage-session-id");
    // The empty check is needed here, since std::all_of is true for an empty range.
    if (!id || id->empty() || id->size() > 128) return;
    bool valid = std::all_of(id->begin(), id->end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (valid && managed && observer) observer();
}

// Takes the socket over whatever the headers say: a missing or malformed one leaves its field
// unset or false and does not fail the upgrade.
UpgradedWebsocket managed_route_headers(WebSocket websocket, const ResponseHeaders& response) {
    UpgradedWebsocket out;
    out.websocket = std::move(websocket);
    // 40 is 4 for "grp_" plus 36 for the UUID. The size is tested first, so substr(4) stays in
    // range.
    if (auto g = response_header_text(response, "x-vokari-billing-group-id");
        g && g->size() == 40 && g->substr(0, 4) == "grp_" && is_hyphenated_uuid(g->substr(4)))
        out.billing_group_id = std::string(*g);
    out.continuous_control = exactly_one(response, "x-vokari-continuous-control");
    out.meeting_recovery = exactly_one(response, "x-vokari-meeting-recovery");
    return out;
}

// Without an HTTP answer the failure is a plain network error. With one, the status stays attached
// on both the managed and the direct path, but the body is read for managed routes only.
ProviderError managed_http_error_message(const UpgradeFailure& failure, bool managed) {
    if (!failure.refusal) return ProviderError::network(failure.description);
    const auto status = static_cast<std::uint16_t>(failure.refusal->status);
    if (!managed) {
        // The service's own endpoint turned the user's key away at the upgrade.
        const bool key_refused = failure.refusal->status == 401 || failure.refusal->status == 403;
        ProviderError refused = ProviderError::network(failure.description).refused_with(status);
        return key_refused ? std::move(refused).refused(ErrorCode::ProviderKeyRejected) : refused;
    }
    const auto& refusal = *failure.refusal;
    if (!refusal.body.empty() && refusal.body.size() <= kMaxRefusalBody) {
        bool too_deep = false;
        // Returning false discards values but does not stop the parser, so the flag is kept
        // outside and tested before `body` is used.
        auto cb = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > kMaxJsonDepth) too_deep = true;
            return !too_deep;
        };
        // With exceptions off, a body that is not JSON yields a discarded value, which is_object()
        // turns down.
        auto body = nlohmann::json::parse(refusal.body, cb, /*allow_exceptions=*/false);
        if (!too_deep && body.is_object()) {
            auto it = body.find("code");
            if (it != body.end() && it->is_string()) {
                if (const CodeText* known = lookup(kRefusals, it->get_ref<const std::string&>()))
                    return ProviderError::protocol(std::string(known->text)).coded(known->carried).refused_with(status);
            }
        }
    }
    // Reached for an empty, oversized, too deep or malformed body and for a code not in kRefusals.
    // A 503 with an HTML page reads "翻译节点拒绝连接（HTTP 503）".
    return ProviderError::network(fmt::format("翻译节点拒绝连接（HTTP {}）", refusal.status)).refused_with(status);
}

// An unlisted reason is not shown: a close with code 1011 and unknown words gives "翻译服务连接已关闭（代码
// 1011）".
std::string managed_close_message(const std::optional<CloseFrame>& frame) {
    if (!frame) return "翻译服务连接已中断";
    if (const CodeText* known = lookup(kCloseReasons, frame->reason)) return std::string(known->text);
    return fmt::format("翻译服务连接已关闭（代码 {}）", frame->code);
}

ProviderError managed_close_failure(const std::optional<CloseFrame>& frame) {
    ProviderError failure = ProviderError::network(managed_close_message(frame));
    // Looked up again because managed_close_message hands back the text alone, not the entry with
    // its code.
    const CodeText* known = frame ? lookup(kCloseReasons, frame->reason) : nullptr;
    if (known) return std::move(failure).coded(known->carried);
    // A close code with no reason of the relay's is still a close, told as one.
    return frame ? std::move(failure).coded(ErrorCode::ProviderClosed) : failure;
}

// Builds on the managed result and replaces it when the service gave a reason of its own. No frame
// means a broken link; an empty or listed reason keeps the managed failure; other words go through
// `clean`, since they come straight from the service. So 1007 with "API key not valid" ends as
// ProviderKeyRejected, and 1000 with no reason stays ProviderClosed.
ProviderError close_failure(const std::optional<CloseFrame>& frame, const std::function<std::string(std::string)>& clean) {
    ProviderError failure = managed_close_failure(frame);
    if (!frame) return std::move(failure).broken_link();
    if (frame->reason.empty() || lookup(kCloseReasons, frame->reason)) return failure;
    return std::move(failure).refused(close_refusal_code(*frame), clean(frame->reason));
}

ErrorCode close_refusal_code(const CloseFrame& frame) {
    // Gemini closes with 1007 both for a key it does not take and for other arguments it refuses,
    // with no field that tells them apart: its reason's words are all there is, so they are read
    // here, where the close arrives, and nowhere further on.
    const bool names_key = frame.code == 1007 && frame.reason.find("API key") != std::string::npos;
    return names_key ? ErrorCode::ProviderKeyRejected : ErrorCode::ProviderRefused;
}

// The reason is the error's message if it has one, else its code, else the whole text.
// {"error":{"code":"invalid_api_key","message":"Bad key"}} gives ProviderKeyRejected with "Bad
// key".
ProviderError service_error_failure(std::string text) {
    // A copy, because `text` itself is moved into the error at the end.
    std::string reason = text;
    bool key_refused = false;
    const auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (message.is_object()) {
        const auto error = message.find("error");
        if (error != message.end() && error->is_object()) {
            const auto code = error->find("code");
            const auto said = error->find("message");
            if (code != error->end() && code->is_string()) {
                const auto& c = code->get_ref<const std::string&>();
                key_refused = c == "invalid_api_key" || c == "InvalidApiKey";
                reason = c;
            }
            // An empty message must not overwrite the code already stored as the reason.
            if (said != error->end() && said->is_string() && !said->get_ref<const std::string&>().empty())
                reason = said->get<std::string>();
        }
    }
    return ProviderError::message_error(std::move(text))
        .refused(key_refused ? ErrorCode::ProviderKeyRejected : ErrorCode::ProviderRefused, std::move(reason));
}

}  // namespace vokari::providers::runtime
