#pragma once
// The account joins the program off the start-up path: the region probe may take seconds, so the
// window opens first and the client is attached when its thread ends. Until then, and when there
// is no client, the engine and the handlers see a signed-out account.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "session/managed_account.hpp"
#include "shell/change_news.hpp"
#include "shell/handler_context.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

class AccountLink final : public engine::AccountServices {
public:
    // `rtc`: what managed meetings over RTC take from the RTC installation; none without one.
    explicit AccountLink(std::shared_ptr<const account::rtc::RtcInstallationAccess> rtc = nullptr) : rtc_(std::move(rtc)) {}
    void attach(account::AccountClient client);
    // The bootstrap ended, with or without a client.
    void settle() { settled_.store(true); }
    bool settled() const { return settled_.load(); }
    std::optional<account::AccountClient> client() const;
    // What RTC meetings take from the RTC installation; none without one.
    const std::shared_ptr<const account::rtc::RtcInstallationAccess>& rtc_access() const { return rtc_; }
    // Marks an account request running on a worker while the returned handle lives: the program
    // must not tear down what such a worker still uses.
    std::shared_ptr<void> begin_work();
    bool busy() const { return work_->load() != 0; }

    // The signed-in account's profile, copied under one lock; none while signed out.
    std::optional<actions::AccountSnapshot> snapshot() const;
    // Told when the attached client's signed-in user, profile or node choice changed, and when a
    // client is attached.
    const std::shared_ptr<ChangeNews>& changes() const { return changes_; }
    // The start-up restore's next try while it waits between tries (UI thread only): run now at
    // the user's word, or dropped once the restore is over. False when no try waits.
    void set_restore_retry(std::function<void()> retry) { restore_retry_ = std::move(retry); }
    // The try at once also asks the data folder again, not the token store's remembered failure.
    bool retry_restore_now();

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

private:
    std::shared_ptr<account::ManagedAccount> managed() const;

    std::shared_ptr<const account::rtc::RtcInstallationAccess> rtc_;
    mutable std::mutex mutex_;
    std::shared_ptr<account::ManagedAccount> managed_;
    std::atomic<bool> settled_{false};
    std::shared_ptr<std::atomic<int>> work_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<ChangeNews> changes_ = std::make_shared<ChangeNews>();
    std::function<void()> restore_retry_;
};

std::optional<actions::AccountSnapshot> account_snapshot(const account::AccountClient& client);

// The profile to show for one just received: the live snapshot of the same user holds the stored
// profile with the session's own fields, so it wins; otherwise the received one.
account::Profile profile_to_show(const AccountLink& link, const account::Profile& received);

// What the window learns of the account at start-up.
struct AccountStartup {
    // Makes the client; blocks (the real one probes the regions for up to about 8 s).
    std::function<Result<account::AccountClient>()> create;
    // Shows a synced profile (the account area's writer); runs on the UI thread.
    std::function<void(const ui::MainWindow&, const account::Profile&)> show_profile;
    // The account view generation: a result that arrives after it moved on is dropped.
    std::shared_ptr<std::atomic<std::uint64_t>> view_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    // A first ask still unanswered after this is said beneath the restoring notice, with the ways
    // on; its result still applies when it comes. The wait of the sign-in options' first ask.
    std::chrono::milliseconds restore_limit{10000};
    // A restore the service did not confirm for a passing reason is tried again this often,
    // within the limit above.
    std::chrono::milliseconds restore_retry{2000};
};

// Creates the client on its own thread and attaches it to `link`. On the UI thread afterwards:
// without a client the notice "Vokari 服务地址无效，请检查 VOKARI_SERVER_URL"; with one, the
// start-up profile sync on a worker, whose outcome clears `restoring_sign_in` and shows the
// profile or the failure. `attached` then runs with the window.
void start_account_bootstrap(ui::MainWindowWeak window, std::shared_ptr<AccountLink> link, AccountStartup startup,
                             std::function<void(const ui::MainWindow&)> attached = nullptr);

// The start click's prefetch: the account's profile is fetched ahead so that the start's own
// admission finds it fresh. Runs on the click's worker and blocks it.
std::function<void(std::shared_ptr<engine::StartAdmission>, bool, api::ProviderKind)> account_prefetch(
    std::shared_ptr<AccountLink> link);

// After a sign-in or sync: the account notice `otherwise` (none: the notice stays), or, while the
// sign-in lives in memory only because the data folder cannot be written, that notice, also on
// the window's error line.
void show_account_saved_state(const ui::MainWindow& window, const account::AccountClient& client,
                              const std::optional<QString>& otherwise);

// At exit: a sign-in kept in memory only is saved once more, since the folder may take it by now
// and no refresh would try again before the program ends. Only while no account request runs.
void save_unsaved_sign_in(const AccountLink& link);

// Why a restore past its time still waits, beneath the restoring notice: the service's own
// failure when it answered, else that it has not answered yet.
QString restore_slow_notice(const Error& last_failure);

// The start-up sync's outcome on the UI thread (the generation captured when the sync started).
void startup_account_update(const ui::MainWindow& window, const AccountLink& link, const AccountStartup& startup,
                            std::uint64_t generation, const Result<account::Profile>& outcome);

}  // namespace vokari::wiring
