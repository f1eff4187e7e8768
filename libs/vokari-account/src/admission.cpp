/*
 * Decides whether a translation may start and lets overlapping starts share one node selection
 * record. admit_start takes the profile from the prefetch or fetches it, then turns
 * admission_decision's verdict into a refusal text through admission_text. acquire_start_admission
 * works under the session's state lock and either joins the record that the session refers to or
 * puts a fresh one in its place. A record lives by its holder count, which join_admission raises
 * only from a non-zero value.
 */
#include "vokari/account/admission.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "vokari/account/money.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account {

namespace {
constexpr std::string_view kUpdateRequired = "请先升级 Vokari 客户端";
constexpr std::string_view kStopped = "翻译已停止";
}  // namespace

// The order of the checks decides which refusal the user sees: a required update is reported even
// to someone with their own key, and personal mode returns before any price or balance is looked
// at.
Admission admission_decision(const Profile* profile, bool personal, bool key_present, api::ProviderKind provider) {
    if (!profile) return Admission::SignIn;
    if (profile->client_update && profile->client_update->required) return Admission::UpdateRequired;
    // All four services work with the user's own keys; only the managed service lacks prices
    // for Gemini and OpenAI.
    if (personal) return key_present ? Admission::Allowed : Admission::OwnKeyRequired;
    if (provider == api::ProviderKind::Gemini || provider == api::ProviderKind::OpenAI) {
        return Admission::PriceUnavailable;
    }
    auto price = rtc_price(*profile, provider);
    if (!price) return Admission::PriceUnavailable;
    // A window outside 1 s to 10 min is treated like a missing price, so no reserve is ever
    // computed from it.
    if (profile->reserve_window_ms < 1000 || profile->reserve_window_ms > 600000) return Admission::PriceUnavailable;
    // The cost of one reserve window, rounded up: a price of 100001 per minute over 30000 ms is
    // 50000.5 and becomes 50001. The 128-bit product cannot overflow where a 64-bit one could.
    const __int128 reserve =
        (static_cast<__int128>(price->micro_per_minute_per_stream) * profile->reserve_window_ms + 59999) / 60000;
    return static_cast<__int128>(usable_balance(*profile)) >= reserve ? Admission::Allowed : Admission::InsufficientBalance;
}

std::optional<std::string> admission_text(Admission admission) {
    switch (admission) {
        case Admission::UpdateRequired: return std::string(kUpdateRequired);
        case Admission::SignIn: return std::string("需要登录");
        case Admission::PriceUnavailable: return std::string("所选模型价格暂不可用");
        case Admission::InsufficientBalance: return std::string("余额不足");
        case Admission::OwnKeyRequired: return std::string("请配置个人密钥");
        case Admission::Allowed: return std::nullopt;
    }
    // A value outside the enumeration: no refusal to say.
    return std::nullopt;
}

std::optional<std::string> client_upgrade_error(const Profile& profile) {
    if (profile.client_update && profile.client_update->required) return std::string(kUpdateRequired);
    return std::nullopt;
}

bool join_admission(NodeSelectionRequest& admission) {
    // Only from a non-zero count: a record whose last holder left is never revived.
    std::uint64_t seen = admission.holders.load();
    while (seen != 0) {
        // A failed exchange reloads `seen`, so the loop tests for zero again before each new try.
        if (admission.holders.compare_exchange_weak(seen, seen + 1)) return true;
    }
    return false;
}

Result<AdmissionHold> acquire_start_admission(const AccountClient& client, api::ProviderKind provider,
                                                  api::SessionMode scope, api::NodePreference node_preference,
                                                  bool rtc_capable) {
    auto identity = signed_in_identity(client);
    if (!identity) return Fail(identity.error());
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    AccountSession& s = **guard;
    if (auto held = s.nodes.start_admission.lock()) {
        // A record made for an RTC-capable start also serves a start that is not, but not the
        // other way round. A failed record is never joined, so the next start gets a fresh one.
        const bool fits = held->identity == *identity && held->provider == provider && held->scope == scope &&
                          (!rtc_capable || held->rtc_capable) && !held->failed.load();
        if (fits && join_admission(*held)) return AdmissionHold(std::move(held));
    }
    auto fresh = NodeSelectionRequest::make(std::move(*identity), scope, rtc_capable, node_preference, provider);
    // Counted before the record is published, because join_admission refuses a record with no
    // holders.
    fresh->holders.fetch_add(1);
    s.nodes.start_admission = fresh;
    return AdmissionHold(std::move(fresh));
}

Task<Status> admit_start(const AccountClient& client, AccountIdentity identity, bool personal,
                             api::ProviderKind provider, bool key_present, std::shared_ptr<StartPrefetch> prefetch,
                             std::shared_ptr<std::atomic<bool>> closed, std::chrono::steady_clock::time_point start_instant) {
    auto current = ensure_identity_current(client, identity);
    if (!current) co_return current;
    // A placeholder; both branches below overwrite it.
    Result<Profile> profile = Fail(ErrorCode::None);
    if (prefetch) {
        profile = co_await fetch_profile_for_start(prefetch);
    } else {
        const std::optional<AccountIdentity> any_account;
        profile = co_await fetch_profile(client, any_account, false);
    }
    if (!profile) co_return Fail(profile.error());
    if (auto upgrade = client_upgrade_error(*profile)) co_return Fail(ErrorCode::StartNotAdmitted, *upgrade);
    // The session may have changed while the profile was being fetched, so the identity is checked
    // again before the profile is used to decide.
    current = ensure_identity_current(client, identity);
    if (!current) co_return current;
    // A null `closed` means that the caller has no way to call off the start.
    if (closed && closed->load()) co_return Fail(ErrorCode::SessionStopped, kStopped);
    if (auto refused = admission_text(admission_decision(&*profile, personal, key_present, provider))) {
        co_return Fail(ErrorCode::StartNotAdmitted, *refused);
    }
    // Only an admitted start reaches this log line; each refusal has returned above.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_instant);
    log::err(fmt::format("VOKARI_START phase=account elapsed_ms={}", elapsed.count()));
    co_return Status{};
}

}  // namespace vokari::account
