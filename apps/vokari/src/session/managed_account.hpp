#pragma once
// The signed-in account as the engine sees it: identity checks, start admissions with their
// client events, node choice and the managed relay transport on the chosen node.
#include <map>
#include <utility>
#include <vector>
#include <memory>
#include <mutex>

#include "session/rtc_route.hpp"
#include "vokari/account/admission.hpp"
#include "vokari/account/client_events.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::account::rtc {
struct RtcInstallationAccess;
struct RtcStartState;
}  // namespace vokari::account::rtc

namespace vokari::account {

// The engine's recorder of one start attempt, on the account's client events.
class EngineClientEvents final : public engine::ClientEvents {
public:
    explicit EngineClientEvents(account::ClientEvents events) : events_(std::move(events)) {}
    void record(engine::ClientEventKind kind, engine::ClientEventPhase phase,
                std::optional<engine::ClientEventReason> reason, ErrorCode code,
                std::optional<engine::Direction> direction) override;
    bool has_recorded(engine::ClientEventKind kind, std::optional<engine::Direction> direction) const override;
    std::optional<engine::ClientEventPhase> furthest_phase() const override;
    void set_route(std::optional<std::string> target_node, std::string route, bool flag) override;
    engine::Clock::time_point start_instant() const override { return events_.start_instant(); }
    const account::ClientEvents& events() const { return events_; }

private:
    account::ClientEvents events_;
};

class ManagedAccount final : public engine::AccountServices {
public:
    // Without `rtc`, no meeting runs over RTC: the node choice asks for relays only.
    explicit ManagedAccount(AccountClient client, std::shared_ptr<const rtc::RtcInstallationAccess> rtc = nullptr)
        : client_(std::move(client)), rtc_(std::move(rtc)) {}

    Result<engine::AccountIdentity> signed_in_identity() override;
    std::optional<std::string> valid_access_token() override;
    Status ensure_identity_current(const engine::AccountIdentity& identity) override;
    Result<std::string> provider_proxy_url(engine::ProviderKind kind) override;
    Result<std::shared_ptr<engine::StartAdmission>> new_start_admission(api::SessionMode scope,
                                                                       api::AccessMode mode) override;
    Result<std::shared_ptr<engine::StartAdmission>> acquire_start_admission(engine::ProviderKind kind,
                                                                           api::SessionMode scope,
                                                                           api::NodePreference node_preference) override;
    engine::Task<Status> admit_start(engine::AccountIdentity identity, bool personal, engine::ProviderKind kind,
                                     bool key_present) override;
    engine::Task<Result<engine::NodeChoice>> select_node(engine::ProviderKind kind, api::SessionMode scope,
                                                         api::NodePreference node_preference) override;
    engine::Task<Result<std::unique_ptr<engine::MeetingTransport>>> create_managed_transport(
        ManagedRequest request) override;
    void spawn_meeting_account_check(const engine::Executor& executor, bool personal, audio::GenerationCell counter,
                                     std::uint64_t generation, engine::StopSignal stop,
                                     std::function<void(std::string)> report_failure) override;

    const AccountClient& client() const { return client_; }
    // The meeting check's round (60 s); tests shorten it.
    void set_meeting_check_period(std::chrono::steady_clock::duration period) { meeting_check_period_ = period; }

private:
    // The meeting slot shared by the starts of one start admission's directions.
    std::shared_ptr<rtc::RtcStartState> rtc_start_state(const std::shared_ptr<engine::StartAdmission>& admission);
    engine::Task<Result<std::unique_ptr<engine::MeetingTransport>>> create_rtc_meeting(
        ManagedRequest request, std::shared_ptr<AdmissionHold> hold);

    AccountClient client_;
    std::shared_ptr<const rtc::RtcInstallationAccess> rtc_;
    std::mutex mutex_;
    std::vector<std::pair<std::weak_ptr<engine::StartAdmission>, std::shared_ptr<rtc::RtcStartState>>> rtc_starts_;
    // The admission a node choice was made on, until the transport for it is built.
    std::map<std::uint8_t, std::shared_ptr<AdmissionHold>> chosen_;
    std::chrono::steady_clock::duration meeting_check_period_ = std::chrono::seconds(60);
};

// 32 random bytes in URL-safe Base64 without padding: 43 characters.
std::string new_admission_id();

}  // namespace vokari::account
