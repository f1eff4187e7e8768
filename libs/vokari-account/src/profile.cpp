#include <cstdio>

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account {
namespace {

constexpr auto kReuseWindow = std::chrono::seconds(2);

HttpRequest me_request(Url url) {
    HttpRequest request;
    request.url = std::move(url);
    request.set_header("x-vokari-runtime-protocol", "1");
    return request;
}

bool parses_as_version(const std::string& text) {
    const Release r{text, 0};
    return api::compare_versions(r, r) != api::VersionOrder::NotComparable;
}

}  // namespace

Task<Result<Profile>> fetch_profile(const AccountClient& client, std::optional<AccountIdentity> expected,
                                        bool reuse_recent) {
    auto held = co_await client.profile_lock().lock();
    std::uint64_t generation = 0;
    std::optional<std::string> user_id;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        const AccountSession& s = **guard;
        if (reuse_recent && !s.logged_out && s.profile_stamp && s.profile_stamp->generation == s.generation &&
            client.now() - s.profile_stamp->stored_at < kReuseWindow && s.profile) {
            co_return *s.profile;
        }
        generation = s.generation;
        if (s.profile) user_id = s.profile->user.id;
    }
    auto token = co_await refresh_session(client);
    if (!token) co_return Fail(token.error());
    auto url = join_server_url(client.base(), "/v1/me");
    if (!url) co_return Fail(url.error());
    auto me = with_bearer(me_request(*url), *token);
    auto answer = co_await send_once(client, std::move(me));
    if (!answer) co_return Fail(answer.error());
    if (answer->status == 401) {
        if (auto dropped = invalidate_access_token(client, *token); !dropped) co_return Fail(dropped.error());
        log::err("VOKARI_AUTH access_rejected retry=refresh path=/v1/me");
        auto again = join_server_url(client.base(), "/v1/me");
        if (!again) co_return Fail(again.error());
        auto second_token = co_await refresh_session(client);
        if (!second_token) co_return Fail(second_token.error());
        auto me_again = with_bearer(me_request(*again), *second_token);
        answer = co_await send_once(client, std::move(me_again));
        if (!answer) co_return Fail(answer.error());
    }
    const bool events = answer->header("x-vokari-client-events") == std::optional<std::string>("1");
    if (answer->status < 200 || answer->status > 299) co_return Fail(error_answer_text(*answer));
    if (!answer->body_complete) co_return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    auto read = Profile::deserialize(answer->body);
    if (!read) co_return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    Profile profile = std::move(*read);
    auto notice = normalize_client_update(std::move(profile.client_update), client.base());
    if (!notice) co_return Fail(notice.error());
    profile.client_update = std::move(*notice);

    if (!parses_as_version(profile.minimum_client_version)) co_return Fail(ErrorCode::ClientVersionInvalid, "服务版本信息无效");
    const Release own{api::client_version().version, 0};
    if (!parses_as_version(own.version)) co_return Fail(ErrorCode::ClientVersionInvalid, "客户端版本信息无效");
    if (profile.api_version != 1 ||
        api::compare_versions(own, Release{profile.minimum_client_version, 0}) == api::VersionOrder::Less) {
        co_return Fail(ErrorCode::ServiceUpdateRequired, "客户端版本与 Vokari 服务不兼容，请更新客户端");
    }

    auto guard = lock_state(client);
    if (!guard) co_return Fail(guard.error());
    AccountSession& s = **guard;
    if (s.generation != generation) co_return Fail(ErrorCode::AccountSwitched, "登录状态已改变");
    if (expected && (expected->generation != s.generation || expected->user_id != profile.user.id ||
                     user_id != expected->user_id)) {
        co_return Fail(ErrorCode::AccountSwitched, "账号已切换，绑定结果未生效");
    }
    s.profile = profile;
    s.client_events_enabled = events;
    s.profile_stamp = ProfileStamp{generation, client.now()};
    co_return profile;
}

Task<Result<Profile>> sync_profile(const AccountClient& client) {
    const std::optional<AccountIdentity> any_account;
    co_return co_await fetch_profile(client, any_account, false);
}

Task<Result<Profile>> sync_profile_after_binding(const AccountClient& client, const AccountIdentity& expected,
                                                     bool require_google) {
    auto profile = co_await fetch_profile(client, expected, false);
    if (!profile) co_return profile;
    if (require_google) {
        const auto& methods = profile->user.login_methods;
        if (std::find(methods.begin(), methods.end(), "google") == methods.end()) {
            co_return Fail(ErrorCode::LinkUnconfirmed, "Google 绑定尚未生效，请刷新账户后确认");
        }
    }
    co_return profile;
}

}  // namespace vokari::account
