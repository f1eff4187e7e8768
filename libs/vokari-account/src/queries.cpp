#include <chrono>

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"

namespace vokari::account {
namespace {

bool is_intent_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string snapshot_user(const AccountClient& client) {
    auto snapshot = client.session_snapshot();
    return snapshot ? snapshot->user_id : std::string();
}

Task<Result<RechargeIntent>> request_intent(const AccountClient& client) {
    auto token = co_await refresh_session(client);
    if (!token) co_return Fail(token.error());
    auto url = join_server_url(client.base(), "/v1/auth/recharge-intent");
    if (!url) co_return Fail(url.error());
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(*url);
    auto signed_request = with_bearer(std::move(request), std::move(*token));
    auto answer = co_await send_once(client, std::move(signed_request));
    if (!answer) co_return Fail(answer.error());
    co_return read_api_response<RechargeIntent>(*answer);
}

}  // namespace

Task<Result<AuthCapabilities>> fetch_capabilities(const AccountClient& client) {
    auto url = join_server_url(client.base(), "/v1/auth/capabilities");
    if (!url) co_return Fail(url.error());
    HttpRequest request;
    request.url = std::move(*url);
    auto answer = co_await send_once(client, std::move(request));
    if (!answer) co_return Fail(answer.error());
    co_return read_api_response<AuthCapabilities>(*answer);
}

Result<std::string> validate_recharge_link(std::string_view link, const Url& base, bool require_intent) {
    constexpr std::string_view kInvalid = "充值网页地址无效";
    auto url = parse_url(link);
    if (!url) return Fail(ErrorCode::RechargeLinkInvalid, kInvalid);
    const bool loopback_http = url->scheme == "http" && (url->host == "127.0.0.1" || url->host == "[::1]");
    if (url->scheme != "https" && !loopback_http) return Fail(ErrorCode::RechargeLinkInvalid, kInvalid);
    if (!url->username.empty() || !url->password.empty() || url->fragment) return Fail(ErrorCode::RechargeLinkInvalid, kInvalid);
    if (url->origin() != base.origin() || url->path != "/account/recharge") return Fail(ErrorCode::RechargeLinkInvalid, kInvalid);
    std::optional<std::string> intent;
    for (auto& [name, value] : form_pairs(url->query.value_or(""))) {
        if (name != "intent" || intent) return Fail(ErrorCode::RechargeLinkInvalid, kInvalid);
        intent = std::move(value);
    }
    if (require_intent) {
        if (!intent || intent->size() < 20 || intent->size() > 128 || !intent->starts_with("rci_") ||
            !std::all_of(intent->begin(), intent->end(), is_intent_byte)) {
            return Fail(ErrorCode::RechargeLinkInvalid, "充值链接缺少账号来源，请重试");
        }
    } else if (intent) {
        return Fail(ErrorCode::RechargeLinkInvalid, kInvalid);
    }
    return url->serialize();
}

Task<Result<RechargeLink>> create_recharge_link(const AccountClient& client) {
    const Url base = client.base();
    const std::string starting_user = snapshot_user(client);
    auto intent = co_await request_intent(client);
    if (intent) {
        if (snapshot_user(client) != starting_user) co_return Fail(ErrorCode::AccountSwitched, "账号已切换，请重试");
        auto link = validate_recharge_link(intent->url, base, !starting_user.empty());
        if (!link) co_return Fail(link.error());
        co_return RechargeLink{std::move(*link), starting_user, intent->expires_at_ms};
    }
    // Signed out: the plain recharge page will do.
    if (client.session_snapshot()) co_return Fail(intent.error());
    auto page = join_path(base, "/account/recharge");
    if (!page) co_return Fail(ErrorCode::ServicePageInvalid, "服务网页地址无效");
    auto link = validate_recharge_link(page->serialize(), base, false);
    if (!link) co_return Fail(link.error());
    co_return RechargeLink{std::move(*link), starting_user, 0};
}

Result<std::optional<Notice>> normalize_client_update(std::optional<Notice> notice, const Url& base) {
    constexpr std::string_view kInvalidNotice = "客户端升级信息无效，请稍后重试";
    if (!notice) return std::optional<Notice>();
    if (!api::is_valid_release(*notice)) return Fail(ErrorCode::UpdateNoticeInvalid, kInvalidNotice);
    if (api::compare_versions(api::client_version(), notice->latest) != api::VersionOrder::Less) {
        return std::optional<Notice>();
    }
    if (!is_official_origin(base)) return notice;
    auto download = parse_url(notice->download_url);
    if (!download || !download->special()) return Fail(ErrorCode::UpdateNoticeInvalid, kInvalidNotice);
    download->host = base.host;
    download->port.reset();
    notice->download_url = download->serialize();
    return notice;
}

Task<Result<std::optional<Notice>>> fetch_client_update(const AccountClient& client) {
    auto url = join_server_url(client.base(), "/v1/client-update");
    if (!url) co_return Fail(url.error());
    HttpRequest request;
    request.url = std::move(*url);
    auto answer = co_await client.http().send(std::move(request));
    if (!answer) co_return Fail(ErrorCode::ServiceRequestFailed, "无法读取客户端升级信息");
    if (answer->status == 404 || answer->status == 405) co_return std::optional<Notice>();
    if (answer->status < 200 || answer->status > 299) co_return Fail(error_answer_text(*answer));
    if (!answer->body_complete) co_return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    auto notice = read_notice_body(answer->body);
    if (!notice) co_return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    co_return normalize_client_update(std::move(*notice), client.base());
}

}  // namespace vokari::account
