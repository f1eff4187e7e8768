#include "vokari/engine/services.hpp"

#include <algorithm>

#include "vokari/core/error_code.hpp"
#include "vokari/engine/convert.hpp"
#include "vokari/engine/meeting_transport.hpp"

namespace vokari::engine {

void RecordingClientEvents::record(ClientEventKind kind, ClientEventPhase phase, std::optional<ClientEventReason> reason,
                                   ErrorCode code, std::optional<Direction> direction) {
    std::lock_guard lock(mutex_);
    const bool seen = std::any_of(events_.begin(), events_.end(),
                                  [&](const Event& e) { return e.kind == kind && e.direction == direction; });
    if (!seen) events_.push_back(Event{kind, phase, reason, code, direction});
}

bool RecordingClientEvents::has_recorded(ClientEventKind kind, std::optional<Direction> direction) const {
    std::lock_guard lock(mutex_);
    return std::any_of(events_.begin(), events_.end(),
                       [&](const Event& e) { return e.kind == kind && e.direction == direction; });
}

std::optional<ClientEventPhase> RecordingClientEvents::furthest_phase() const {
    std::lock_guard lock(mutex_);
    return furthest_;
}

void RecordingClientEvents::advance_phase(ClientEventPhase phase) {
    std::lock_guard lock(mutex_);
    if (!furthest_ || phase > *furthest_) furthest_ = phase;
}

void RecordingClientEvents::set_route(std::optional<std::string>, std::string route, bool) {
    std::lock_guard lock(mutex_);
    route_ = std::move(route);
}

std::vector<RecordingClientEvents::Event> RecordingClientEvents::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::optional<std::string> RecordingClientEvents::route() const {
    std::lock_guard lock(mutex_);
    return route_;
}

LocalAccount::LocalAccount(std::string relay_origin, std::string access_token)
    : relay_origin_(std::move(relay_origin)),
      access_token_(std::move(access_token)),
      identity_(AccountIdentity{"local", 1}) {}

Result<AccountIdentity> LocalAccount::signed_in_identity() {
    std::lock_guard lock(mutex_);
    if (!identity_) return Err(ErrorCode::SignInRequired, "请先登录 Vokari");
    return *identity_;
}

std::optional<std::string> LocalAccount::valid_access_token() {
    std::lock_guard lock(mutex_);
    if (!identity_ || access_token_.empty()) return std::nullopt;
    return access_token_;
}

Status LocalAccount::ensure_identity_current(const AccountIdentity& identity) {
    std::lock_guard lock(mutex_);
    if (!identity_ || !(*identity_ == identity)) return Err(ErrorCode::AccountSwitched, "账号已切换，绑定已停止");
    return {};
}

Result<std::string> LocalAccount::provider_proxy_url(ProviderKind kind) {
    const bool known = kind == ProviderKind::Doubao || kind == ProviderKind::Gemini || kind == ProviderKind::OpenAI ||
                       kind == ProviderKind::Qwen;
    if (!known) {
        return Err(ErrorCode::ProviderUnsupported,
                   std::string(error_code_name(ErrorCode::ProviderUnsupported)) + ": 不支持的供应商");
    }
    std::string origin;
    {
        std::lock_guard lock(mutex_);
        origin = relay_origin_;
    }
    std::string scheme;
    std::string rest;
    if (origin.starts_with("https://")) {
        scheme = "wss://";
        rest = origin.substr(8);
    } else if (origin.starts_with("http://")) {
        scheme = "ws://";
        rest = origin.substr(7);
    } else {
        return Err(ErrorCode::ServiceAddressInvalid, "服务地址无效");
    }
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.find_first_of("/?# ") != std::string::npos) {
        return Err(ErrorCode::ServiceAddressInvalid, "服务地址无效");
    }
    return scheme + rest + "/v1/proxy/" + std::string(provider_defaults(kind).route_name) + "/realtime";
}

Result<std::shared_ptr<StartAdmission>> LocalAccount::new_start_admission(api::SessionMode, api::AccessMode mode) {
    if (!api::is_known(mode)) return Err(ErrorCode::TranslationModeInvalid, "翻译模式无效");
    auto admission = std::make_shared<StartAdmission>();
    admission->client_events = std::make_shared<RecordingClientEvents>();
    admission->started = Clock::now();
    std::lock_guard lock(mutex_);
    admission->id = "admission-" + std::to_string(next_admission_++);
    return admission;
}

Result<std::shared_ptr<StartAdmission>> LocalAccount::acquire_start_admission(ProviderKind, api::SessionMode,
                                                                              api::NodePreference) {
    return new_start_admission(api::SessionMode::Meeting, api::AccessMode::Managed);
}

Task<Status> LocalAccount::admit_start(AccountIdentity identity, bool, ProviderKind, bool) {
    auto current = ensure_identity_current(identity);
    if (!current) co_return current;
    std::lock_guard lock(mutex_);
    if (refusal_) co_return Err(*refusal_);
    co_return Status{};
}

Task<Result<NodeChoice>> LocalAccount::select_node(ProviderKind, api::SessionMode, api::NodePreference) {
    std::lock_guard lock(mutex_);
    co_return NodeChoice{"local", relay_origin_, false};
}

Task<Result<std::unique_ptr<MeetingTransport>>> LocalAccount::create_managed_transport(ManagedRequest request) {
    if (request.node.rtc) co_return Err(Error(ErrorCode::RtcState, "RTC_STATE"));
    // The relay address and bearer token were set by the direction start.
    if (!request.config.managed_route) co_return Err(ErrorCode::ManagedRouteMissing, "托管翻译配置缺失");
    auto provider = providers::runtime::build_provider(request.kind, request.keys, request.config);
    if (!provider) co_return Err(Error(provider.error().code, provider.error().to_string()));
    co_return std::unique_ptr<MeetingTransport>(std::make_unique<ProviderTransport>(std::move(provider).value()));
}

void LocalAccount::spawn_meeting_account_check(const Executor&, bool, audio::GenerationCell, std::uint64_t,
                                               StopSignal, std::function<void(std::string)>) {}

void LocalAccount::sign_out() {
    std::lock_guard lock(mutex_);
    identity_.reset();
}

void LocalAccount::switch_session() {
    std::lock_guard lock(mutex_);
    if (identity_) ++identity_->session_generation;
}

void LocalAccount::refuse_starts(std::optional<Error> refusal) {
    std::lock_guard lock(mutex_);
    refusal_ = std::move(refusal);
}

Result<providers::ProviderSessionConfig> FixedSettings::resolve_session_voice(
    ProviderKind kind, const providers::ProviderKeys&) {
    providers::ProviderSessionConfig config;
    if (kind == ProviderKind::Qwen) config.qwen_region = providers::QwenRegion::Beijing;
    config.endpoint_override = endpoint_overrides[static_cast<std::size_t>(kind) % endpoint_overrides.size()];
    return config;
}

}  // namespace vokari::engine
