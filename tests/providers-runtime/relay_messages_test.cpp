/*
 * Pins the contract with the relay in both directions: the headers sent for a managed route, the
 * facts read from its response headers, and the user text and error code made from a refused
 * upgrade or a close frame. The functions are called directly with hand-built values, so no
 * connection is opened. Header names match in any case, while codes and reasons match exactly, and
 * a value that does not match falls back to a general result. The Chinese texts are compared
 * whole, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "vokari/providers/relay.hpp"

namespace vokari::providers {
namespace {

using runtime::managed_close_message;
using runtime::managed_http_error_message;

// The whole list is compared, so order and spelling of the names count as well as the values. A
// version or build change has to be repeated in the expected list.
TEST(RelayHeaders, RequestHeadersInOrder) {
    ManagedRoute route{"wss://node/v1/proxy/qwen/realtime", "tok", std::nullopt, api::SessionMode::Venue, api::Direction::Listen};
    auto h = runtime::provider_auth_headers(route);
    HeaderList expected{{"Authorization", "Bearer tok"},
                        {"X-Vokari-Direction", "listen"},
                        {"X-Vokari-Mode", "venue"},
                        {"x-vokari-client-version", "0.1.8"},
                        {"x-vokari-client-build", "2026102801"}};
    EXPECT_EQ(h, expected);

    route.direction = api::Direction::Speak;
    route.mode = api::SessionMode::Meeting;
    // The run header is optional and goes last: five headers without a run, six with one, and the
    // positions of the others do not move.
    route.session_run = "run-1";
    h = runtime::provider_auth_headers(route);
    ASSERT_EQ(h.size(), 6u);
    EXPECT_EQ(h[1].second, "speak");
    EXPECT_EQ(h[2].second, "meeting");
    EXPECT_EQ(h[5], (std::pair<std::string, std::string>{"X-Vokari-Session-Run", "run-1"}));
}

TEST(RelayHeaders, UsageSessionNotifiesOnlyValidIdsOnManagedConnections) {
    struct Case {
        std::string value;
        bool managed;
        bool notified;
    };
    // An id is 1 to 128 characters of letters, digits, "-" and "_". Lengths 128 and 129 sit on
    // either side of the limit, and "abc.def" fails on its dot. The last row has a valid id but an
    // unmanaged connection, which must stay silent.
    std::vector<Case> cases{
        {std::string(128, 'a'), true, true},
        {"abc_DEF-123", true, true},
        {std::string(129, 'a'), true, false},
        {"abc.def", true, false},
        {"", true, false},
        {"abc", false, false},
    };
    for (const auto& c : cases) {
        int calls = 0;
        runtime::usage_session_header(c.managed, {{"X-Vokari-Usage-Session-Id", c.value}}, [&] { ++calls; });
        EXPECT_EQ(calls, c.notified ? 1 : 0) << c.value;
    }
    // A missing header must behave like an invalid one and not call back.
    int calls = 0;
    runtime::usage_session_header(true, {}, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(RelayHeaders, RouteFactsFromResponseHeaders) {
    // The hex digits are in mixed case on purpose: the id is accepted and returned exactly as
    // received, not folded.
    const std::string group = "grp_123e4567-E89B-12d3-a456-426614174000";
    struct Case {
        ResponseHeaders headers;
        std::optional<std::string> billing;
        bool continuous;
        bool recovery;
    };
    // A billing group needs the lower-case grp_ prefix and the hyphenated 8-4-4-4-12 form, so
    // dropping the hyphens or adding one digit yields nothing. The two flags are on only for
    // exactly "1"; "true", "01" and " 1" all leave them off.
    std::vector<Case> cases{
        {{{"x-vokari-billing-group-id", group}, {"x-vokari-continuous-control", "1"}}, group, true, false},
        {{{"X-Vokari-Meeting-Recovery", "1"}}, std::nullopt, false, true},
        {{{"x-vokari-billing-group-id", "grp_123e4567e89b12d3a456426614174000"}}, std::nullopt, false, false},
        {{{"x-vokari-billing-group-id", "GRP_123e4567-e89b-12d3-a456-426614174000"}}, std::nullopt, false, false},
        {{{"x-vokari-billing-group-id", group + "0"}}, std::nullopt, false, false},
        {{{"x-vokari-continuous-control", "true"}}, std::nullopt, false, false},
        {{{"x-vokari-continuous-control", "01"}}, std::nullopt, false, false},
        {{{"x-vokari-continuous-control", " 1"}}, std::nullopt, false, false},
        // The first occurrence counts; a value with a byte outside visible ASCII counts as absent.
        {{{"x-vokari-continuous-control", "0"}, {"x-vokari-continuous-control", "1"}}, std::nullopt, false, false},
        {{{"x-vokari-meeting-recovery", "1\x01"}}, std::nullopt, false, false},
        {{}, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        // A default-constructed socket is enough, as the facts checked come from the headers
        // alone.
        auto out = runtime::managed_route_headers(WebSocket(), c.headers);
        EXPECT_EQ(out.billing_group_id, c.billing);
        EXPECT_EQ(out.continuous_control, c.continuous);
        EXPECT_EQ(out.meeting_recovery, c.recovery);
    }
}

TEST(RelayRefusal, CodesBecomeUserTexts) {
    // The description holds the bare "HTTP error: N" text, which is what an unmanaged connection
    // reports. A managed one replaces it with wording based on the body's code or, failing that,
    // on the status.
    auto refusal = [](unsigned status, std::string body) {
        return UpgradeFailure{"HTTP error: " + std::to_string(status), UpgradeFailure::Refusal{status, std::move(body)}};
    };
    struct Case {
        UpgradeFailure failure;
        bool managed;
        ProviderError expected;
    };
    // A known code needs a managed connection, exact case and a string value; extra members such
    // as "detail" do no harm. The body padded with 9000 spaces is still valid JSON, so its general
    // text shows that an overlong body is not used. Malformed, empty and deeply nested bodies also
    // fall back to the status text. With no refusal at all, the description itself is reported.
    std::vector<Case> cases{
        {refusal(402, R"({"code":"INSUFFICIENT_BALANCE"})"), true, ProviderError::protocol("余额不足，请充值后重试")},
        {refusal(402, R"({"code":"INSUFFICIENT_BALANCE"})"), false, ProviderError::network("HTTP error: 402")},
        {refusal(409, R"({"code":"SESSION_NODE_CONFLICT"})"), true,
         ProviderError::protocol("上一场翻译仍在结算，请稍后重新开始")},
        {refusal(409, R"({"code":"session_node_conflict"})"), true, ProviderError::network("翻译节点拒绝连接（HTTP 409）")},
        {refusal(401, R"({"code":"SESSION_REVOKED","detail":1})"), true, ProviderError::protocol("登录已失效，请重新登录")},
        {refusal(503, R"({"code":"NODE_DRAINING"})"), true,
         ProviderError::protocol("所选翻译节点暂不可用，请稍后重试或选择其他节点")},
        {refusal(503, R"({"code":"NODE_DRAINING"})" + std::string(9000, ' ')), true,
         ProviderError::network("翻译节点拒绝连接（HTTP 503）")},
        {refusal(503, R"({"code":503})"), true, ProviderError::network("翻译节点拒绝连接（HTTP 503）")},
        {refusal(500, "not json"), true, ProviderError::network("翻译节点拒绝连接（HTTP 500）")},
        {refusal(500, ""), true, ProviderError::network("翻译节点拒绝连接（HTTP 500）")},
        {refusal(500, std::string(200, '[') + std::string(200, ']')), true,
         ProviderError::network("翻译节点拒绝连接（HTTP 500）")},
        {UpgradeFailure{"connection reset", std::nullopt}, true, ProviderError::network("connection reset")},
    };
    for (const auto& c : cases) {
        const ProviderError got = managed_http_error_message(c.failure, c.managed);
        EXPECT_EQ(got, c.expected) << c.failure.description;
        // The status travels with the failure, so that nothing further on reads it from the words.
        EXPECT_EQ(got.refused_status, c.failure.refusal ? c.failure.refusal->status : 0u) << c.failure.description;
    }
}

// Each known refusal or close reason carries the code the window decides on, beside its words;
// a refusal the relay does not know carries none, a close whose reason it does not know is told
// as a close.
TEST(RelayRefusal, KnownCodesCarryTheirMeaning) {
    // The status is 409 for every body, so the differing results can come only from the code in
    // the body.
    auto refused = [](const char* body) {
        return managed_http_error_message(UpgradeFailure{"HTTP error: 409", UpgradeFailure::Refusal{409, body}}, true);
    };
    // Case matters here too. A lower-case refusal code gives None, while a lower-case close reason
    // gives ProviderClosed, because a frame did arrive. With no frame there is nothing to
    // classify, and the result is None again.
    const std::pair<ProviderError, ErrorCode> cases[] = {
        {refused(R"({"code":"SESSION_REVOKED"})"), ErrorCode::ServiceAccountRefused},
        {refused(R"({"code":"NODE_CAPACITY"})"), ErrorCode::NodeCapacity},
        {refused(R"({"code":"INSUFFICIENT_BALANCE"})"), ErrorCode::InsufficientBalance},
        {refused(R"({"code":"SESSION_NODE_CONFLICT"})"), ErrorCode::PreviousSessionSettling},
        {refused(R"({"code":"MOBILE_PRICE_NOT_CONFIGURED"})"), ErrorCode::ServiceUpdateRequired},
        {refused(R"({"code":"session_node_conflict"})"), ErrorCode::None},
        {runtime::managed_close_failure(CloseFrame{4001, "USAGE_OWNER_MISMATCH"}), ErrorCode::NodeStopped},
        {runtime::managed_close_failure(CloseFrame{4002, "RECONCILIATION_FAILED"}), ErrorCode::ServiceBillingFailed},
        {runtime::managed_close_failure(CloseFrame{4003, "INSUFFICIENT_BALANCE"}), ErrorCode::ServiceAccountRefused},
        {runtime::managed_close_failure(CloseFrame{4003, "insufficient_balance"}), ErrorCode::ProviderClosed},
        {runtime::managed_close_failure(CloseFrame{1001, ""}), ErrorCode::ProviderClosed},
        {runtime::managed_close_failure(std::nullopt), ErrorCode::None},
    };
    for (const auto& [failure, code] : cases) {
        EXPECT_EQ(failure.code, code) << failure.message;
        // The words stay the service's; the code goes before them only on the way to the window.
        if (code == ErrorCode::None || code == ErrorCode::ProviderClosed) continue;
        // If the words already held the code name, coded_text() would show it twice.
        EXPECT_EQ(failure.to_string().find(error_code_name(code)), std::string::npos) << failure.message;
        EXPECT_EQ(failure.coded_text(), std::string(error_code_name(code)) + ": " + failure.to_string());
    }
}

// A close the relay does not know is the service's refusal; only Gemini's close 1007 whose words
// name the key is a refused key.
TEST(RelayClose, AServicesCloseIsARefusalOfItsKeyOnlyWhereItsReasonNamesIt) {
    // Each row that is not a rejected key changes one thing from the first: the words, the close
    // code, or the letter case. Close code 1007 alone is therefore not enough, and neither is the
    // sentence alone.
    const struct {
        CloseFrame frame;
        ErrorCode code;
    } cases[] = {
        {{1007, "API key not valid. Please pass a valid API key."}, ErrorCode::ProviderKeyRejected},
        {{1007, "Request contains an invalid argument."}, ErrorCode::ProviderRefused},
        {{1008, "API key not valid. Please pass a valid API key."}, ErrorCode::ProviderRefused},
        {{1007, "api key not valid"}, ErrorCode::ProviderRefused},
        {{1011, "quota exceeded"}, ErrorCode::ProviderRefused},
    };
    // Returns the reason unchanged, so failure.reason can be compared with the frame's own text.
    const auto keep = [](std::string reason) { return reason; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.reason);
        EXPECT_EQ(runtime::close_refusal_code(c.frame), c.code);
        // The full failure must agree with close_refusal_code() on the same frame, or the two ways
        // of classifying a close would drift apart.
        const ProviderError failure = runtime::close_failure(c.frame, keep);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.reason, c.frame.reason);
    }
    // A close with no reason at all is a close, named by its own code (the failure line and the
    // record write it), not a refusal.
    const ProviderError bare = runtime::close_failure(CloseFrame{1001, ""}, keep);
    EXPECT_EQ(bare.code, ErrorCode::ProviderClosed);
    EXPECT_EQ(bare.to_string(), "翻译服务连接已关闭（代码 1001）");
}

TEST(RelayClose, ReasonsAndCodes) {
    // No frame means the connection broke off, which is worded differently from a close that
    // carries a code.
    EXPECT_EQ(managed_close_message(std::nullopt), "翻译服务连接已中断");
    EXPECT_EQ(managed_close_message(CloseFrame{1000, ""}), "翻译服务连接已关闭（代码 1000）");
    EXPECT_EQ(managed_close_message(CloseFrame{4002, "BILLING_UNAVAILABLE"}), "计费服务暂不可用，翻译连接已中断，请稍后重试");
    EXPECT_EQ(managed_close_message(CloseFrame{4001, "NODE_LEASE_EXPIRED"}), "翻译节点已停止服务，请重新开始翻译");
    // An unknown reason is left out of the text and only the number is shown, as with "x" under
    // 1006 below.
    EXPECT_EQ(managed_close_message(CloseFrame{4003, "insufficient_balance"}), "翻译服务连接已关闭（代码 4003）");
    EXPECT_EQ(managed_close_message(CloseFrame{1006, "x"}), "翻译服务连接已关闭（代码 1006）");
}

}  // namespace
}  // namespace vokari::providers
