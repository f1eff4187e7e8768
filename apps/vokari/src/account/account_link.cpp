#include "account/account_link.hpp"

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/session.hpp"
#include "vokari/account/token_store.hpp"

#include <fmt/format.h>
#include "account/start_prefetch.hpp"
#include "shell/line_notice_keys.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/line_notices.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/engine/meeting_transport.hpp"

#include <QString>
#include <QTimer>

namespace vokari::wiring {

namespace {

// The engine's side takes the account's words for a missing sign-in as its failure text.
using account::kSignInFirst;
constexpr std::string_view kNoService = "Vokari 服务不可用";

Error no_sign_in() { return Error(ErrorCode::SignInRequired, std::string(kSignInFirst)); }
Error no_service() { return Error(ErrorCode::ServiceNotConfigured, std::string(kNoService)); }

engine::Task<Status> refuse_start(Error error) { co_return Err(std::move(error)); }

engine::Task<Result<engine::NodeChoice>> refuse_node(Error error) {
    Result<engine::NodeChoice> refused = Err(std::move(error));
    co_return refused;
}

engine::Task<Result<std::unique_ptr<engine::MeetingTransport>>> refuse_transport(Error error) {
    Result<std::unique_ptr<engine::MeetingTransport>> refused = Err(std::move(error));
    co_return refused;
}

// The frame owns its copy of the client: the sync outlives the caller's.
account::Task<Result<account::Profile>> sync_owned(account::AccountClient client,
                                                                std::shared_ptr<void> work) {
    (void)work;  // held by the frame until the request ends
    auto synced = co_await account::sync_profile(client);
    co_return synced;
}

engine::Task<Status> check_profile(account::AccountClient client, std::shared_ptr<void> work) {
    (void)work;  // held by the frame until the request ends
    const std::optional<account::AccountIdentity> any_account;
    auto fetched = co_await account::fetch_profile(client, any_account, true);
    if (!fetched) co_return Err(fetched.error().code, account::failure_text(fetched.error()));
    co_return Status{};
}

}  // namespace

std::function<void(std::shared_ptr<engine::StartAdmission>, bool, api::ProviderKind)> account_prefetch(
    std::shared_ptr<AccountLink> link) {
    return [link](std::shared_ptr<engine::StartAdmission>, bool, api::ProviderKind) {
        auto client = link->client();
        if (!client) return;
        actions::PrefetchAccount account;
        account.check_account = [client = *client, link] { return check_profile(client, link->begin_work()); };
        (void)run_worker_job<Status>(actions::start_prefetch(std::move(account)),
                                     [](std::string text) { return Status(Err(ErrorCode::AccountWorkerFailed, std::move(text))); });
    };
}

std::shared_ptr<void> AccountLink::begin_work() {
    work_->fetch_add(1);
    return std::shared_ptr<void>(nullptr, [work = work_](void*) { work->fetch_sub(1); });
}

void AccountLink::attach(account::AccountClient client) {
    client.state().set_change_listener([weak = std::weak_ptr(changes_)] {
        if (auto changes = weak.lock()) changes->announce();
    });
    auto managed = std::make_shared<account::ManagedAccount>(std::move(client), rtc_);
    {
        std::lock_guard lock(mutex_);
        managed_ = std::move(managed);
    }
    changes_->announce();
}

std::shared_ptr<account::ManagedAccount> AccountLink::managed() const {
    std::lock_guard lock(mutex_);
    return managed_;
}

std::optional<account::AccountClient> AccountLink::client() const {
    if (auto m = managed()) return m->client();
    return std::nullopt;
}

std::optional<actions::AccountSnapshot> AccountLink::snapshot() const {
    if (auto m = managed()) return account_snapshot(m->client());
    return std::nullopt;
}

std::optional<actions::AccountSnapshot> account_snapshot(const account::AccountClient& client) {
    auto guard = client.state().lock();
    if (guard.poisoned() || guard->logged_out || !guard->profile) return std::nullopt;
    return actions::AccountSnapshot{guard->profile->user.id, *guard->profile};
}

account::Profile profile_to_show(const AccountLink& link, const account::Profile& received) {
    auto live = link.snapshot();
    if (live && live->user_id == received.user.id) return std::move(live->profile);
    return received;
}

Result<engine::AccountIdentity> AccountLink::signed_in_identity() {
    if (auto m = managed()) return m->signed_in_identity();
    return Err(no_sign_in());
}

std::optional<std::string> AccountLink::valid_access_token() {
    if (auto m = managed()) return m->valid_access_token();
    return std::nullopt;
}

Status AccountLink::ensure_identity_current(const engine::AccountIdentity& identity) {
    if (auto m = managed()) return m->ensure_identity_current(identity);
    return Err(no_sign_in());
}

Result<std::string> AccountLink::provider_proxy_url(engine::ProviderKind kind) {
    if (auto m = managed()) return m->provider_proxy_url(kind);
    return Err(no_service());
}

Result<std::shared_ptr<engine::StartAdmission>> AccountLink::new_start_admission(api::SessionMode scope,
                                                                                api::AccessMode mode) {
    // A meeting runs on the user's own keys or on the node the engine chooses itself; only the
    // venue asks for a managed admission up front.
    const bool served = mode == api::AccessMode::PersonalKey || scope == api::SessionMode::Venue;
    if (!api::is_known(scope) || !api::is_known(mode) || !served) {
        return Err(ErrorCode::TranslationModeInvalid, "翻译模式无效");
    }
    if (auto m = managed()) return m->new_start_admission(scope, mode);
    return Err(no_sign_in());
}

Result<std::shared_ptr<engine::StartAdmission>> AccountLink::acquire_start_admission(
    engine::ProviderKind kind, api::SessionMode scope, api::NodePreference node_preference) {
    if (auto m = managed()) return m->acquire_start_admission(kind, scope, node_preference);
    return Err(no_sign_in());
}

engine::Task<Status> AccountLink::admit_start(engine::AccountIdentity identity, bool personal,
                                              engine::ProviderKind kind, bool key_present) {
    if (auto m = managed()) return m->admit_start(std::move(identity), personal, kind, key_present);
    return refuse_start(no_sign_in());
}

engine::Task<Result<engine::NodeChoice>> AccountLink::select_node(engine::ProviderKind kind, api::SessionMode scope,
                                                                  api::NodePreference node_preference) {
    if (auto m = managed()) return m->select_node(kind, scope, node_preference);
    return refuse_node(no_sign_in());
}

engine::Task<Result<std::unique_ptr<engine::MeetingTransport>>> AccountLink::create_managed_transport(
    ManagedRequest request) {
    if (auto m = managed()) return m->create_managed_transport(std::move(request));
    return refuse_transport(no_service());
}

void AccountLink::spawn_meeting_account_check(const engine::Executor& executor, bool personal,
                                              audio::GenerationCell counter, std::uint64_t generation,
                                              engine::StopSignal stop,
                                              std::function<void(std::string)> report_failure) {
    if (auto m = managed()) {
        m->spawn_meeting_account_check(executor, personal, std::move(counter), generation, std::move(stop),
                                       std::move(report_failure));
    }
}

void show_account_saved_state(const ui::MainWindow& w, const account::AccountClient& client,
                              const std::optional<QString>& otherwise) {
    static const QString kUnwritable = QStringLiteral("数据文件夹无法写入：");
    static const QString kKeyDamaged = QString::fromUtf8(account::kKeyFileDamaged.data(), account::kKeyFileDamaged.size());
    auto reason = account::unsaved_sign_in_reason(client);
    // Nothing unsaved, but renewals wait for the folder: said until it takes a write.
    if (!reason) {
        if (auto held = account::renewal_held_reason(client)) {
            const auto text = QString::fromStdString(account::failure_text(*held));
            w.account_controller().show_condition_notice(notice_keys::kUnsavedSignIn, text);
            ui::hold_notice(w, notice_keys::kUnsavedSignIn, text, ui::NoticeNews::Restated);
            return;
        }
    }
    if (!reason) {
        if (otherwise) {
            w.account_controller().show_notice(*otherwise);
        } else {
            // The word that the sign-in was not saved no longer holds either.
            w.account_controller().clear_condition_notice(notice_keys::kUnsavedSignIn);
        }
        // Saved at last: the error line no longer holds.
        ui::lift_notice(w, notice_keys::kUnsavedSignIn);
        return;
    }
    // A damaged key is not the data folder's fault: it is named as what it is.
    const auto text = reason->code == ErrorCode::CredentialsKeyDamaged
                          ? kKeyDamaged
                          : kUnwritable + QString::fromStdString(fmt::format(
                                "{}。登录状态只保留到 Vokari 关闭，请释放磁盘空间或检查文件夹权限", account::failure_text(*reason)));
    w.account_controller().show_condition_notice(notice_keys::kUnsavedSignIn, text);
    // Said again at every sync: it must not cover what the line said since.
    ui::hold_notice(w, notice_keys::kUnsavedSignIn, text, ui::NoticeNews::Restated);
}

void save_unsaved_sign_in(const AccountLink& link) {
    if (link.busy()) return;
    auto client = link.client();
    // The stored copy of a sign-in the user ended, tried once more before the next start finds it.
    if (client && account::sign_in_left_reason(*client)) {
        if (auto cleared = account::clear_left_sign_in_at_exit(*client); !cleared) {
            log::err("VOKARI_ACCOUNT_SERVICE ended sign-in still stored at exit: " + account::failure_text(cleared.error()));
        }
    }
    if (!client || !account::unsaved_sign_in_reason(*client)) return;
    if (auto saved = account::persist_refresh_token_at_exit(*client); !saved) {
        log::err("VOKARI_ACCOUNT_SERVICE sign-in not saved at exit: " + account::failure_text(saved.error()));
    }
}

namespace {
// Said beneath the restoring notice once the restore takes longer than a user waits without a
// word; the stored sign-in still stands, so nothing invites a new one meanwhile.
constexpr const char* kRestoreSlow = "Vokari 服务暂未回应，正在继续恢复登录状态…";
constexpr const char* kRestoreSlowBecause = "暂时无法恢复登录状态：{}，正在重试…";
}  // namespace

void startup_account_update(const ui::MainWindow& w, const AccountLink& link, const AccountStartup& startup,
                            std::uint64_t generation, const Result<account::Profile>& outcome) {
    w.account_controller().sign_in_restore_ended();
    if (startup.view_generation->load() != generation) return;
    if (!outcome) {
        if (outcome.error().code == ErrorCode::SignInRequired) return;
        w.account_controller().show_notice(QString::fromStdString(account::account_failure_notice(outcome.error())));
        return;
    }
    if (startup.show_profile) startup.show_profile(w, profile_to_show(link, *outcome));
    if (auto client = link.client()) {
        show_account_saved_state(w, *client, QString());
    } else {
        w.account_controller().clear_notice();
    }
}

bool AccountLink::retry_restore_now() {
    auto retry = std::exchange(restore_retry_, {});
    if (!retry) return false;
    if (auto held = client()) account::forget_token_store_failure(*held);
    retry();
    return true;
}

namespace {

// A stored sign-in that the service could not confirm for a passing reason (no answer, a server
// error) is still being restored: it is neither rejected nor replaced, so the card must not ask
// for a new sign-in yet.
bool restore_goes_on(const AccountLink& link, const Result<account::Profile>& outcome) {
    if (outcome) return false;
    const Error& failure = outcome.error();
    if (failure.code == ErrorCode::SignInRequired || account::is_authorization_failure(failure)) return false;
    // An update, or a version that cannot be compared, is no passing reason.
    if (failure.code == ErrorCode::ServiceUpdateRequired || failure.code == ErrorCode::ClientVersionInvalid) return false;
    auto client = link.client();
    if (!client) return false;
    auto guard = client->state().lock();
    if (guard.poisoned()) return false;
    return !guard->logged_out && !guard->profile && guard->refresh_token.has_value();
}


}  // namespace

QString restore_slow_notice(const Error& last_failure) {
    const std::string words = account::failure_text_while_retrying(last_failure);
    if (words.empty() || last_failure.code == ErrorCode::ServiceUnreachable) return QString::fromUtf8(kRestoreSlow);
    return QString::fromStdString(fmt::format(fmt::runtime(kRestoreSlowBecause), words));
}

namespace {

// The start-up sync, tried again every `restore_retry` while the stored sign-in is still being
// restored and the restore's time lasts. UI thread only.
void run_startup_sync(ui::MainWindowWeak window, std::shared_ptr<AccountLink> link,
                      std::shared_ptr<AccountStartup> startup, std::shared_ptr<bool> delivered,
                      std::shared_ptr<Error> last_reason, std::uint64_t generation) {
    auto client = link->client();
    if (!client) return;
    start_worker<Result<account::Profile>>(
        window, sync_owned(*client, link->begin_work()),
        [](std::string text) { return Result<account::Profile>(account::Fail(ErrorCode::AccountWorkerFailed, text)); },
        [window, link, startup, generation, delivered, last_reason](
            const ui::MainWindow& sw, Result<account::Profile> outcome) {
            if (startup->view_generation->load() == generation && restore_goes_on(*link, outcome)) {
                log::err("VOKARI_ACCOUNT_SERVICE restore not confirmed yet, trying again: " + account::failure_text(outcome.error()));
                // From the first failed ask on, the notice says why it still waits, in the
                // service's own words when it answered, and the ways on stand beneath it.
                *last_reason = outcome.error();
                sw.account_controller().show_notice(restore_slow_notice(*last_reason));
                // Taken once: by the timer, or sooner by the user's "try again".
                auto taken = std::make_shared<bool>(false);
                // The link holds this try: it holds the link weakly.
                auto again = [window, weak_link = std::weak_ptr<AccountLink>(link), startup, delivered, last_reason,
                              generation, taken] {
                    if (std::exchange(*taken, true)) return;
                    auto held = weak_link.lock();
                    if (!held) return;
                    held->set_restore_retry({});
                    if (startup->view_generation->load() != generation) return;
                    run_startup_sync(window, held, startup, delivered, last_reason, generation);
                };
                link->set_restore_retry(again);
                QTimer::singleShot(startup->restore_retry, sw.window(), again);
                return;
            }
            *delivered = true;
            link->set_restore_retry({});
            startup_account_update(sw, *link, *startup, generation, outcome);
        });
}

}  // namespace

void start_account_bootstrap(ui::MainWindowWeak window, std::shared_ptr<AccountLink> link, AccountStartup startup,
                             std::function<void(const ui::MainWindow&)> attached) {
    auto shared = std::make_shared<AccountStartup>(std::move(startup));
    // Counted from here: the client's own creation may be what stalls. UI thread only.
    auto delivered = std::make_shared<bool>(false);
    auto last_reason = std::make_shared<Error>();
    const std::uint64_t started = shared->view_generation->load();
    QTimer::singleShot(shared->restore_limit, [window, startup = shared, started, delivered, last_reason] {
        auto sw = window.upgrade();
        if (!sw || *delivered || startup->view_generation->load() != started) return;
        // With nothing stored the card is out already: there is no restore to speak of.
        if (!sw->account_controller().restoring_sign_in()) return;
        sw->account_controller().show_notice(restore_slow_notice(*last_reason));
    });
    auto body = [window, link, startup = std::move(shared), attached = std::move(attached), delivered, last_reason] {
        auto made = startup->create ? startup->create() : Result<account::AccountClient>(account::Fail(ErrorCode::ServiceNotConfigured));
        if (made) link->attach(*made);
        link->settle();
        const bool has_client = made.has_value();
        (void)ui::post_to_ui([window, link, startup, attached, has_client, delivered, last_reason] {
            auto w = window.upgrade();
            if (!w) return;
            if (!has_client) {
                *delivered = true;
                w->account_controller().show_sign_in_restore_failed(
                    QStringLiteral("Vokari 服务地址无效，请检查 VOKARI_SERVER_URL"));
            } else if (link->client()) {
                run_startup_sync(window, link, startup, delivered, last_reason, startup->view_generation->load());
            }
            if (attached) attached(*w);
        });
    };
    try {
        spawn_guarded("vokari-account-start", std::move(body), [link](const std::string& text) {
            link->settle();
            log::err("VOKARI_ACCOUNT_SERVICE " + text);
        }).detach();
    } catch (const std::system_error& e) {
        link->settle();
        log::err(std::string("VOKARI_ACCOUNT_SERVICE cannot start: ") + e.what());
    }
}

}  // namespace vokari::wiring
