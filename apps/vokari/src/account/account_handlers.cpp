#include "account/account_handlers.hpp"
#include "shell/qt_text.hpp"

#include <fmt/format.h>

#include <QTimer>

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/token_store.hpp"
#include "session/window/handlers.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/engine/commands.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/venue_controller.hpp"

namespace vokari::actions {

namespace {

using account::AccountClient;
using account::CancelReceiver;
using account::Profile;
using account::Task;

constexpr const char* kServiceUnavailable = "Vokari 服务不可用";
constexpr const char* kWaitingForBrowser = "正在等待系统浏览器授权…";
constexpr const char* kSignedIn = "登录成功";
constexpr const char* kSignInCancelled = "登录已取消";
constexpr const char* kInvalidPhone = "请输入有效的手机号";
constexpr const char* kInvalidCode = "请输入 6 位数字验证码";
constexpr const char* kCodeFirst = "请先获取验证码";
constexpr const char* kSendingCode = "正在发送验证码…";
constexpr const char* kCodeSendTimedOut = "发送验证码超时，请检查网络后重试";
constexpr const char* kOptionsRetrying = "暂时无法获取登录方式，正在重试…";
constexpr const char* kOptionsAnswerRetrying = "无法获取登录方式：{}，正在重试…";
constexpr const char* kUnreachableRetry = "Vokari 服务端不可达，请检查网络后重试";
constexpr const char* kSignedOut = "已退出登录";
// A sign-out while the options cannot be fetched: the card it leaves takes no typing, and says why.
constexpr const char* kSignedOutThen = "已退出登录。";

std::string str(const QString& s) { return s.toStdString(); }

}  // namespace

QString options_retrying_notice(const Error& failure) {
    const std::string words = account::failure_text_while_retrying(failure);
    const bool answered = !words.empty() && failure.code != ErrorCode::ServiceUnreachable;
    return answered ? qs(fmt::format(fmt::runtime(kOptionsAnswerRetrying), words)) : QString::fromUtf8(kOptionsRetrying);
}

namespace {

// A sign-in's failure as its form says it: a service out of reach says what to do about it.
QString sign_in_failure_text(const Error& failure) {
    if (failure.code == ErrorCode::ServiceUnreachable) return QString::fromUtf8(kUnreachableRetry);
    return qs(account::failure_text(failure));
}

// The worker holds the link's work mark while its request runs, so exit waits for nobody's teardown.
template <class R>
Task<R> holding(std::shared_ptr<void> work, Task<R> task) {
    (void)work;
    R result = co_await std::move(task);
    co_return result;
}

Task<Status> logout_job(AccountClient client) { co_return co_await account::logout(client); }
Task<Status> forget_job(AccountClient client) { co_return co_await account::forget_sign_in_here(client); }
Task<Status> clear_left_job(AccountClient client) { co_return co_await account::clear_left_sign_in(client); }
Task<Result<Profile>> sync_job(AccountClient client) { co_return co_await account::sync_profile(client); }
Task<Result<account::AuthCapabilities>> capabilities_job(AccountClient client) {
    co_return co_await account::fetch_capabilities(client);
}

template <class R>
std::function<R(std::string)> failed_with() {
    return [](std::string text) { return R(account::Fail(ErrorCode::AccountWorkerFailed, text)); };
}

template <class R>
void start_account_worker(const ui::MainWindow& w, AccountFlows& flows, Task<R> job,
                          std::function<void(const ui::MainWindow&, R)> update) {
    wiring::start_worker<R>(w.as_weak(), holding<R>(flows.link->begin_work(), std::move(job)), failed_with<R>(),
                                std::move(update));
}

// A sign-in that finished after it was cancelled or overtaken must not stay signed in.
void revoke_sign_in(AccountFlows& flows, AccountClient client) {
    wiring::start_plain_worker(
        [job = std::make_shared<Task<Status>>(holding<Status>(flows.link->begin_work(), logout_job(client)))] {
            (void)wiring::run_worker_job<Status>(std::move(*job), failed_with<Status>());
        });
}

void apply_profile(const ui::MainWindow& w, AccountFlows& flows, const Profile& received) {
    if (flows.apply_status) flows.apply_status(w, wiring::profile_to_show(*flows.link, received));
}

// After a sync: the notice `otherwise` (none: the notice stays), or that the sign-in is not saved yet.
void show_saved_state(const ui::MainWindow& w, AccountFlows& flows, const std::optional<QString>& otherwise) {
    if (auto client = flows.link->client()) {
        wiring::show_account_saved_state(w, *client, otherwise);
    } else if (otherwise) {
        w.account_controller().show_notice(*otherwise);
    }
}

// The shared contract of a sign-in result. Returns true when the sign-in took effect.
bool apply_sign_in(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows, FlowSlot& slot,
                   std::atomic<bool>& cancelled, std::uint64_t generation, const AccountClient& client,
                   const Result<Profile>& outcome,
                   const std::function<void(const Error&, bool refused)>& show) {
    (void)slot.take();
    if (flows->generation->load() != generation) {
        if (outcome) revoke_sign_in(*flows, client);
        return false;
    }
    if (cancelled.exchange(false)) {
        if (outcome) revoke_sign_in(*flows, client);
        show(Error(ErrorCode::SignInCancelled, kSignInCancelled), false);
        return false;
    }
    if (!outcome) {
        show(outcome.error(), true);
        return false;
    }
    w.account_controller().close_sign_in_dialog();
    wiring::show_account_saved_state(w, client, QString::fromUtf8(kSignedIn));
    apply_profile(w, *flows, *outcome);
    return true;
}

QString code_sent_text(const account::SmsSendResponse& sent, bool binding) {
    if (sent.delivery_unconfirmed()) {
        return qs(fmt::format("发送状态未知；若已收到验证码可直接输入，否则 {} 秒后重试", sent.resend_after_seconds));
    }
    const auto minutes = sent.valid_minutes();
    if (binding) return qs(fmt::format("绑定验证码已发送至 {}，{} 分钟内有效", sent.phone_masked, minutes));
    return qs(fmt::format("验证码已发送至 {}，{} 分钟内有效", sent.phone_masked, minutes));
}

// A refusal of the phone form, by its code: a number to link that another account holds has a
// line of its own. The form shows the service's message without its code.
void show_phone_refusal(const ui::MainWindow& w, const Error& failure) {
    w.account_controller().show_phone_refusal(
        sign_in_failure_text(failure), qs(account::failure_words(failure)),
        failure.code == ErrorCode::PhoneTaken ? ui::PhoneLoginStep::PhoneTaken : ui::PhoneLoginStep::Refused);
}

void show_code_sent(const ui::MainWindow& w, ChallengeSlot& challenge, const Result<account::SmsSendResponse>& sent,
                    bool binding) {
    if (!sent) {
        show_phone_refusal(w, sent.error());
        return;
    }
    challenge.set(sent->challenge_id);
    w.account_controller().show_code_sent(static_cast<int>(sent->resend_wait_seconds()), code_sent_text(*sent, binding));
}

// The phone form's number, checked; none after showing why.
std::optional<std::string> phone_from_form(const ui::MainWindow& w) {
    const ui::AccountController& form = w.account_controller();
    auto phone = compose_phone_number(str(form.typed_country_code()), str(form.typed_phone_number()));
    if (!valid_phone_number(phone)) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kInvalidPhone));
        return std::nullopt;
    }
    return phone;
}

// The stored challenge and the typed code, checked; none after showing why.
std::optional<std::pair<std::string, std::string>> challenge_and_code(const ui::MainWindow& w, ChallengeSlot& slot) {
    auto challenge = slot.get();
    if (!challenge) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kCodeFirst));
        return std::nullopt;
    }
    auto code = valid_sms_code(str(w.account_controller().typed_sms_code()));
    if (!code) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kInvalidCode));
        return std::nullopt;
    }
    return std::pair{std::move(*challenge), std::move(*code)};
}

// A link's result counts only for the current attempt; it then ends the flow, and applies while
// the account it was started for is still signed in.
bool link_result_applies(AccountFlows& flows, FlowSlot& slot, std::uint64_t attempt, std::uint64_t generation,
                         const std::function<void()>& clear_busy) {
    if (flows.bind_attempt.load() != attempt) return false;
    (void)slot.take();
    clear_busy();
    return flows.generation->load() == generation;
}

void show_linked(const ui::MainWindow& w, AccountFlows& flows, const Profile& profile, const QString& notice) {
    w.account_controller().close_sign_in_dialog();
    w.account_controller().show_notice(notice);
    apply_profile(w, flows, profile);
}

bool linking_allowed(const ui::MainWindow& w) {
    const ui::AccountController& sign_in = w.account_controller();
    return !sign_in.google_bind_pending() && !sign_in.google_sign_in_pending() && !sign_in.phone_login_busy() &&
           sign_in.is_signed_in();
}

// The notice the sign-in shows now.
QString shown_account_notice(const ui::MainWindow& w) {
    return w.account_controller().shown_notice();
}

}  // namespace

account::CancelReceiver FlowSlot::begin() {
    auto [sender, receiver] = account::make_cancel_cell(false);
    std::optional<account::CancelSender> previous;
    {
        const std::lock_guard lock(mutex_);
        previous = std::exchange(sender_, std::move(sender));
    }
    return receiver;  // `previous` drops here, outside the lock, cancelling its flow
}

std::optional<account::CancelSender> FlowSlot::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(sender_, std::nullopt);
}

std::optional<std::string> ChallengeSlot::get() {
    const std::lock_guard lock(mutex_);
    return id_;
}

void ChallengeSlot::set(std::optional<std::string> id) {
    const std::lock_guard lock(mutex_);
    id_ = std::move(id);
}

std::string compose_phone_number(std::string_view country_code, std::string_view number) {
    std::string cleaned;
    for (char c : utf8::trim_white_space(number))
        if (c != ' ' && c != '-') cleaned.push_back(c);
    if (!cleaned.empty() && cleaned.front() == '+') return cleaned;
    std::string code(utf8::trim_white_space(country_code));
    if (code.empty()) code = "+86";
    if (code.front() != '+') code.insert(code.begin(), '+');
    return code + cleaned;
}

bool valid_phone_number(std::string_view phone) {
    if (phone.size() < 9 || phone.size() > 16 || phone.front() != '+' || phone[1] == '0') return false;
    for (char c : phone.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> valid_sms_code(std::string_view field) {
    const auto code = utf8::trim_white_space(field);
    if (code.size() != 6) return std::nullopt;
    for (char c : code)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(code);
}

namespace {

// A browser that cannot be started does not end a Google flow: the window shows the page for
// copying while the flow still waits (`waiting`), and the answer may still come from a browser
// the user opens by hand.
account::BrowserOpener showing_unopened_page(const ui::MainWindow& w, account::BrowserOpener open,
                                             bool (*waiting)(const ui::MainWindow&)) {
    return [weak = w.as_weak(), open = std::move(open), waiting](const std::string& url) {
        const bool opened = static_cast<bool>(open(url));
        const QString shown = opened ? QString() : qs(url);
        (void)ui::post_to_ui([weak, shown, waiting] {
            if (auto sw = weak.upgrade(); sw && waiting(*sw)) sw->account_controller().show_google_page(shown);
        });
        return Status{};
    };
}

}  // namespace

void sign_in_with_google(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_notice(QString::fromUtf8(kServiceUnavailable));
        return;
    }
    // A second click must not open a second browser flow.
    if (w.account_controller().google_sign_in_pending()) return;
    flows->google_sign_in_cancelled.store(false);
    auto cancel = flows->google_sign_in.begin();
    w.account_controller().google_sign_in_started(QString::fromUtf8(kWaitingForBrowser));
    const auto generation = flows->generation->load();
    auto opener = showing_unopened_page(w, flows->open_browser, [](const ui::MainWindow& sw) {
        return sw.account_controller().google_sign_in_pending();
    });
    start_account_worker<Result<Profile>>(
        w, *flows, account::google_sign_in_task(*client, std::move(cancel), std::move(opener)),
        [flows, generation, client = *client](const ui::MainWindow& sw, Result<Profile> outcome) {
            sw.account_controller().google_sign_in_ended();
            apply_sign_in(sw, flows, flows->google_sign_in, flows->google_sign_in_cancelled, generation, client, outcome,
                          [&sw](const Error& failure, bool) {
                              sw.account_controller().show_notice(sign_in_failure_text(failure));
                          });
        });
}

void bind_google(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    if (!linking_allowed(w)) return;
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_notice(QString::fromUtf8(kServiceUnavailable));
        return;
    }
    const auto attempt = ++flows->bind_attempt;
    auto cancel = flows->google_bind.begin();
    w.account_controller().google_link_started(QString::fromUtf8(kWaitingForBrowser));
    const auto generation = flows->generation->load();
    auto opener = showing_unopened_page(w, flows->open_browser, [](const ui::MainWindow& sw) {
        return sw.account_controller().google_bind_pending();
    });
    start_account_worker<Result<Profile>>(
        w, *flows, account::google_bind_task(*client, std::move(cancel), std::move(opener)),
        [flows, generation, attempt](const ui::MainWindow& sw, Result<Profile> outcome) {
            if (!link_result_applies(*flows, flows->google_bind, attempt, generation,
                                     [&sw] { sw.account_controller().google_link_ended(); })) {
                return;
            }
            sw.account_controller().show_google_page(QString());
            if (!outcome) {
                sw.account_controller().show_notice(qs(account::failure_text(outcome.error())));
                return;
            }
            show_linked(sw, *flows, *outcome, QStringLiteral("已绑定 Google 账号"));
        });
}

void send_sms_code(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    if (w.account_controller().phone_login_busy() || !w.account_controller().sms_sign_in_available()) return;
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kServiceUnavailable));
        return;
    }
    auto phone = phone_from_form(w);
    if (!phone) return;
    auto cancel = flows->sms_sign_in.begin();
    w.account_controller().phone_login_started(ui::PhoneLoginStep::SendingCode, QString::fromUtf8(kSendingCode));
    const auto generation = flows->generation->load();
    const auto attempt = ++flows->code_send_attempt;
    start_account_worker<Result<account::SmsSendResponse>>(
        w, *flows, account::sms_send_code(*client, std::move(*phone), std::move(cancel)),
        [flows, generation, attempt](const ui::MainWindow& sw, Result<account::SmsSendResponse> sent) {
            // Given up on by the time-out, which has said so; else the time-out now has nothing to do.
            if (flows->code_send_attempt != attempt) return;
            ++flows->code_send_attempt;
            (void)flows->sms_sign_in.take();
            sw.account_controller().phone_login_ended();
            if (flows->generation->load() != generation) return;
            show_code_sent(sw, flows->sms_challenge, sent, false);
        });
    QTimer::singleShot(flows->code_send_limit, [weak = w.as_weak(), flows, attempt] {
        auto sw = weak.upgrade();
        if (!sw || flows->code_send_attempt != attempt) return;
        ++flows->code_send_attempt;
        (void)flows->sms_sign_in.take();  // cancels the request
        sw->account_controller().show_phone_login_failed(QString::fromUtf8(kCodeSendTimedOut));
    });
}

void verify_sms_code(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    if (w.account_controller().phone_login_busy() || !w.account_controller().sms_sign_in_available()) return;
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kServiceUnavailable));
        return;
    }
    auto input = challenge_and_code(w, flows->sms_challenge);
    if (!input) return;
    flows->sms_sign_in_cancelled.store(false);
    auto cancel = flows->sms_sign_in.begin();
    w.account_controller().phone_login_started(ui::PhoneLoginStep::Verifying, QStringLiteral("正在验证…"));
    const auto generation = flows->generation->load();
    start_account_worker<Result<Profile>>(
        w, *flows, account::sms_verify(*client, std::move(input->first), std::move(input->second), std::move(cancel)),
        [flows, generation, client = *client](const ui::MainWindow& sw, Result<Profile> outcome) {
            sw.account_controller().phone_login_ended();
            const bool signed_in =
                apply_sign_in(sw, flows, flows->sms_sign_in, flows->sms_sign_in_cancelled, generation, client, outcome,
                              [&sw](const Error& failure, bool refused) {
                                  if (refused)
                                      show_phone_refusal(sw, failure);
                                  else
                                      sw.account_controller().show_phone_message(ui::PhoneLoginStep::Cancelled,
                                                                                 sign_in_failure_text(failure));
                              });
            if (!signed_in) return;
            flows->sms_challenge.set(std::nullopt);
            sw.account_controller().phone_code_spent();
        });
}

void open_phone_bind(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    if (!linking_allowed(w)) return;
    ++flows->bind_attempt;
    w.account_controller().phone_link_opened();
    load_sign_in_options(w, flows);
}

void send_bind_sms_code(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    const ui::AccountController& sign_in = w.account_controller();
    if (sign_in.phone_login_busy() || sign_in.google_bind_pending() || !sign_in.sms_sign_in_available()) return;
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kServiceUnavailable));
        return;
    }
    auto phone = phone_from_form(w);
    if (!phone) return;
    const auto attempt = ++flows->bind_attempt;
    auto cancel = flows->phone_bind.begin();
    w.account_controller().phone_login_started(ui::PhoneLoginStep::SendingCode, QString::fromUtf8(kSendingCode));
    const auto generation = flows->generation->load();
    start_account_worker<Result<account::SmsSendResponse>>(
        w, *flows, account::bind_sms_send(*client, std::move(*phone), std::move(cancel)),
        [flows, generation, attempt](const ui::MainWindow& sw, Result<account::SmsSendResponse> sent) {
            if (!link_result_applies(*flows, flows->phone_bind, attempt, generation,
                                     [&sw] { sw.account_controller().phone_login_ended(); })) {
                return;
            }
            show_code_sent(sw, flows->bind_challenge, sent, true);
        });
}

void confirm_phone_bind(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    if (w.account_controller().phone_login_busy() || w.account_controller().google_bind_pending()) return;
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_phone_message(ui::PhoneLoginStep::Refused, QString::fromUtf8(kServiceUnavailable));
        return;
    }
    auto input = challenge_and_code(w, flows->bind_challenge);
    if (!input) return;
    const auto attempt = ++flows->bind_attempt;
    auto cancel = flows->phone_bind.begin();
    w.account_controller().phone_login_started(ui::PhoneLoginStep::Binding, QStringLiteral("正在绑定…"));
    const auto generation = flows->generation->load();
    start_account_worker<Result<Profile>>(
        w, *flows,
        account::bind_sms_verify(*client, std::move(input->first), std::move(input->second), std::move(cancel)),
        [flows, generation, attempt](const ui::MainWindow& sw, Result<Profile> outcome) {
            if (!link_result_applies(*flows, flows->phone_bind, attempt, generation,
                                     [&sw] { sw.account_controller().phone_login_ended(); })) {
                return;
            }
            if (!outcome) {
                show_phone_refusal(sw, outcome.error());
                return;
            }
            flows->bind_challenge.set(std::nullopt);
            sw.account_controller().phone_code_spent();
            show_linked(sw, *flows, *outcome, QStringLiteral("已绑定手机号"));
        });
}

void cancel_sign_in(AccountFlows& flows) {
    flows.google_sign_in_cancelled.store(true);
    flows.sms_sign_in_cancelled.store(true);
    (void)flows.google_sign_in.take();
    (void)flows.sms_sign_in.take();
}

void cancel_google_bind(const ui::MainWindow& w, AccountFlows& flows) {
    ++flows.bind_attempt;
    flows.bind_challenge.set(std::nullopt);
    auto google = flows.google_bind.take();
    auto phone = flows.phone_bind.take();
    const bool any = google.has_value() || phone.has_value();
    for (auto* sender : {&google, &phone})
        if (*sender) (*sender)->store(true);
    google.reset();
    phone.reset();
    w.account_controller().links_cancelled();
    if (any) w.account_controller().show_notice(QStringLiteral("绑定已取消"));
}

namespace {

void ask_sign_in_options(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows, std::uint64_t attempt);

// The options did not come: the empty card says why, and they are asked for again later. A
// service that answered is not called unreachable: its own failure is named. What a press of the
// card put on the line (its progress, its result) stays: the retry's word never covers it.
void ask_options_later(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows, std::uint64_t attempt,
                       const Error& failure) {
    // While a stored sign-in is restored, the line beneath the restoring notice is the restore's.
    const ui::AccountController& sign_in = w.account_controller();
    // Until the service has said how it signs in, no way of signing in is offered: a Google
    // button that only leads to the same failure must not look usable.
    if (!flows->options_known) w.account_controller().show_sign_in_options(false, false);
    // Kept while the restore has the line, for the card a sign-out then leaves.
    if (!flows->options_known) flows->options_reason = options_retrying_notice(failure);
    if (!flows->options_known && !sign_in.is_signed_in() && !sign_in.restoring_sign_in()) {
        const auto shown = shown_account_notice(w);
        const QString signed_out_then = QString::fromUtf8(kSignedOutThen);
        const bool after_sign_out = shown == QString::fromUtf8(kSignedOut) ||
                                    (shown == flows->options_notice && shown.startsWith(signed_out_then));
        if (shown.isEmpty() || shown == flows->options_notice || after_sign_out) {
            flows->options_notice = (after_sign_out ? signed_out_then : QString()) + flows->options_reason;
            w.account_controller().show_notice(flows->options_notice);
        }
    }
    flows->options_delay = flows->options_delay.count() == 0 ? flows->options_retry
                                                             : std::min(flows->options_delay * 2, flows->options_retry * 8);
    QTimer::singleShot(flows->options_delay, [weak = w.as_weak(), flows, attempt] {
        auto again = weak.upgrade();
        if (again && flows->options_attempt == attempt) ask_sign_in_options(*again, flows, attempt);
    });
}

// What a sign-out says: while the options cannot be fetched, also why the card takes no typing.
QString signed_out_notice(AccountFlows& flows) {
    if (flows.options_known || flows.options_reason.isEmpty()) return QString::fromUtf8(kSignedOut);
    flows.options_notice = QString::fromUtf8(kSignedOutThen) + flows.options_reason;
    return flows.options_notice;
}

// Asks for the sign-in options; a failure, or no answer within the limit, asks again later, so a
// service that was down or stalled at start does not keep the sign-in closed, nor silent.
void ask_sign_in_options(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows, std::uint64_t attempt) {
    auto client = flows->link->client();
    if (!client) return;
    const auto generation = flows->generation->load();
    const auto ask = ++flows->options_ask;
    start_account_worker<Result<account::AuthCapabilities>>(
        w, *flows, capabilities_job(*client),
        [flows, generation, attempt, ask](const ui::MainWindow& sw, Result<account::AuthCapabilities> caps) {
            if (flows->options_attempt != attempt) return;
            if (caps) {
                // A late answer still counts; what waits for this round has nothing left to do.
                ++flows->options_attempt;
                if (const auto ours = std::exchange(flows->options_notice, QString());
                    !ours.isEmpty() && shown_account_notice(sw) == ours) {
                    sw.account_controller().clear_notice();
                }
                flows->options_reason.clear();
                if (flows->generation->load() != generation) return;
                flows->options_known = true;
                sw.account_controller().show_sign_in_options(caps->google, caps->sms);
                return;
            }
            // Given up on by its time-out, which has asked again already.
            if (flows->options_ask != ask) return;
            // Answered: its time-out must not call the wait for the next ask a silence.
            ++flows->options_ask;
            ask_options_later(sw, flows, attempt, caps.error());
        });
    QTimer::singleShot(flows->options_limit, [weak = w.as_weak(), flows, attempt, ask] {
        auto sw = weak.upgrade();
        if (!sw || flows->options_attempt != attempt || flows->options_ask != ask) return;
        ++flows->options_ask;
        ask_options_later(*sw, flows, attempt, Error());
    });
}

}  // namespace

void load_sign_in_options(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    auto client = flows->link->client();
    if (!client) return;
    if (flows->check_update) flows->check_update(w, *client);
    flows->options_delay = std::chrono::milliseconds(0);
    ask_sign_in_options(w, flows, ++flows->options_attempt);
}

namespace {

// A signed-out window's word on its sign-out: a stored copy the data folder kept is said on the
// landing with its way on (clearing it again); any other failure goes to the error line.
void show_sign_out_outcome(const ui::MainWindow& w, AccountFlows& flows, const AccountClient& client,
                           const Status& outcome) {
    if (outcome) {
        w.account_controller().show_sign_in_left(false, signed_out_notice(flows));
    } else if (account::sign_in_left_reason(client)) {
        w.account_controller().show_sign_in_left(true, qs(account::failure_text(outcome.error())));
    } else {
        w.session_controller().show_failure(qs(account::account_failure_notice(outcome.error())));
    }
}

}  // namespace

void sign_out(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows, HandlerContext* ctx) {
    w.session_controller().cancel_audio_preparation();
    flows->follow->pending.reset();
    flows->follow->last_refresh.reset();
    const auto generation = ++*flows->generation;
    ++flows->bind_attempt;
    flows->bind_challenge.set(std::nullopt);
    (void)flows->google_bind.take();
    (void)flows->phone_bind.take();
    if (flows->clear_recharge_link) flows->clear_recharge_link();
    // A meeting of the signed-out account ends with it, its record closed as on any stop.
    if (ctx && w.session_controller().is_running()) {
        end_meeting_session(w, *ctx);
    } else if (ctx && ctx->commands) {
        (void)ctx->commands->stop_both();
    }
    w.session_controller().mark_stopped();
    w.account_controller().signing_out();
    if (w.venue_controller().is_live() && flows->stop_venue) flows->stop_venue();
    auto client = flows->link->client();
    if (!client) return;
    start_account_worker<Status>(
        w, *flows, logout_job(*client),
        [flows, generation, client = *client](const ui::MainWindow& sw, Status outcome) {
            if (flows->generation->load() != generation) return;
            ++*flows->generation;
            if (!client.session_snapshot()) {
                if (flows->apply_status) flows->apply_status(sw, std::nullopt);
                show_sign_out_outcome(sw, *flows, client, outcome);
                return;
            }
            if (outcome) return;
            sw.account_controller().show_sign_out_failed(qs(account::account_failure_notice(outcome.error())));
        });
}

// A stored sign-in the service does not confirm, given up at the user's word: the restore stops,
// the sign-in card shows, and the sign-in is forgotten on this computer without the service.
void sign_out_while_restoring(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    auto client = flows->link->client();
    if (!client || !w.account_controller().restoring_sign_in()) return;
    const auto generation = ++*flows->generation;
    flows->link->set_restore_retry({});
    flows->follow->pending.reset();
    flows->follow->last_refresh.reset();
    w.account_controller().sign_in_restore_ended();
    w.account_controller().clear_notice();
    start_account_worker<Status>(w, *flows, forget_job(*client),
                                 [flows, generation, client = *client](const ui::MainWindow& sw, Status outcome) {
                                     if (flows->generation->load() != generation) return;
                                     if (flows->apply_status) flows->apply_status(sw, std::nullopt);
                                     show_sign_out_outcome(sw, *flows, client, outcome);
                                 });
}

void clear_left_sign_in(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    auto client = flows->link->client();
    if (!client) return;
    const auto generation = flows->generation->load();
    start_account_worker<Status>(w, *flows, clear_left_job(*client),
                                 [flows, generation, client = *client](const ui::MainWindow& sw, Status outcome) {
                                     if (flows->generation->load() != generation || client.session_snapshot()) return;
                                     show_sign_out_outcome(sw, *flows, client, outcome);
                                 });
}

void sync_account(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    auto client = flows->link->client();
    if (!client) {
        w.account_controller().show_notice(QStringLiteral("Vokari 服务端尚未配置"));
        return;
    }
    // One sync at a time: a second click while one runs starts nothing.
    if (flows->sync_busy.exchange(true)) return;
    const QString progress = QStringLiteral("正在同步账户与账单…");
    // The line is the sync's to write only while it says nothing or what an account check said
    // last: another notice (why the browser did not open for "Top up", a sign-in's result) stays
    // for the user to read, and the refresh button shows the sync running meanwhile.
    const auto ours = [flows, progress](const QString& shown) {
        return shown == progress || (!flows->sync_notice.isEmpty() && shown == flows->sync_notice) ||
               (!flows->refresh_notice.isEmpty() && shown == flows->refresh_notice);
    };
    const QString shown = shown_account_notice(w);
    w.account_controller().account_sync_started(shown.isEmpty() || ours(shown) ? progress : QString());
    const auto generation = flows->generation->load();
    start_account_worker<Result<Profile>>(
        w, *flows, sync_job(*client),
        [flows, generation, progress, ours](const ui::MainWindow& sw, Result<Profile> outcome) {
            flows->sync_busy = false;
            sw.account_controller().account_sync_ended();
            if (flows->generation->load() != generation) return;
            if (!outcome) {
                flows->sync_notice = qs(account::account_failure_notice(outcome.error()));
                sw.account_controller().show_notice(flows->sync_notice);
                return;
            }
            apply_profile(sw, *flows, *outcome);
            // Done: the progress line goes, and an earlier check's failure with it; any other
            // notice, older (it was left standing) or newer (a failed "Top up" fires this sync
            // too), stays.
            std::optional<QString> settled;
            if (ours(shown_account_notice(sw))) settled = QString();
            flows->sync_notice.clear();
            show_saved_state(sw, *flows, settled);
        });
}

void refresh_account_profile(const ui::MainWindow& w, const std::shared_ptr<AccountFlows>& flows) {
    auto client = flows->link->client();
    if (!client) return;
    // One refresh at a time; the running one's result serves both.
    if (flows->profile_refresh_busy.exchange(true)) return;
    flows->follow->last_refresh = flows->now();
    const auto generation = flows->generation->load();
    start_account_worker<Result<Profile>>(
        w, *flows, sync_job(*client), [flows, generation](const ui::MainWindow& sw, Result<Profile> outcome) {
            flows->profile_refresh_busy.store(false);
            if (flows->generation->load() != generation) return;
            if (!outcome) {
                // A check that failed says so; a key stored for one's own service is still there
                // and still the user's to use: its mark does not turn into "Set key".
                flows->refresh_notice = qs(account::account_failure_notice(outcome.error()));
                sw.account_controller().show_profile_check_failed(
                    flows->refresh_notice, flows->personal_key_mode && flows->personal_key_mode->get());
                return;
            }
            apply_profile(sw, *flows, *outcome);
            if (!flows->refresh_notice.isEmpty() && shown_account_notice(sw) == flows->refresh_notice) {
                sw.account_controller().clear_notice();
            }
            flows->refresh_notice.clear();
            show_saved_state(sw, *flows, std::nullopt);
        });
}

void register_account_handlers(const ui::MainWindow& window, std::shared_ptr<AccountFlows> flows,
                               std::shared_ptr<HandlerContext> ctx) {
    const ui::MainWindowWeak weak = window.as_weak();
    // Each handler does nothing once the window is gone.
    auto with = [weak, flows](auto body) {
        return [weak, flows, body] {
            if (auto w = weak.upgrade()) body(*w, flows);
        };
    };
    // The sign-in screens' requests come through the window's account controller.
    const ui::AccountController* account = &window.account_controller();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Account);
    const auto hear = [account, receiver](auto signal, auto handler) {
        QObject::connect(account, signal, receiver, handler);
    };
    hear(&ui::AccountController::google_sign_in_requested,
         with([](const ui::MainWindow& w, const auto& f) { sign_in_with_google(w, f); }));
    hear(&ui::AccountController::sms_code_requested,
         with([](const ui::MainWindow& w, const auto& f) { send_sms_code(w, f); }));
    hear(&ui::AccountController::sms_check_requested,
         with([](const ui::MainWindow& w, const auto& f) { verify_sms_code(w, f); }));
    hear(&ui::AccountController::sign_in_cancel_requested, with([](const ui::MainWindow& w, const auto& f) {
             cancel_sign_in(*f);
             w.account_controller().sign_in_cancelled();
         }));
    hear(&ui::AccountController::google_bind_cancel_requested,
         with([](const ui::MainWindow& w, const auto& f) { cancel_google_bind(w, *f); }));
    hear(&ui::AccountController::sign_in_options_requested,
         with([](const ui::MainWindow& w, const auto& f) { load_sign_in_options(w, f); }));
    hear(&ui::AccountController::account_sync_requested,
         with([](const ui::MainWindow& w, const auto& f) { sync_account(w, f); }));
    hear(&ui::AccountController::google_bind_requested, with([](const ui::MainWindow& w, const auto& f) { bind_google(w, f); }));
    hear(&ui::AccountController::phone_bind_requested,
         with([](const ui::MainWindow& w, const auto& f) { open_phone_bind(w, f); }));
    hear(&ui::AccountController::bind_code_requested,
         with([](const ui::MainWindow& w, const auto& f) { send_bind_sms_code(w, f); }));
    hear(&ui::AccountController::phone_bind_confirm_requested,
         with([](const ui::MainWindow& w, const auto& f) { confirm_phone_bind(w, f); }));
    hear(&ui::AccountController::sign_out_requested,
         with([ctx](const ui::MainWindow& w, const auto& f) { sign_out(w, f, ctx.get()); }));
    hear(&ui::AccountController::restore_retry_requested,
         with([](const ui::MainWindow&, const auto& f) { (void)f->link->retry_restore_now(); }));
    hear(&ui::AccountController::restore_sign_out_requested,
         with([](const ui::MainWindow& w, const auto& f) { sign_out_while_restoring(w, f); }));
    hear(&ui::AccountController::left_sign_in_clear_requested,
         with([](const ui::MainWindow& w, const auto& f) { clear_left_sign_in(w, f); }));
    hear(&ui::AccountController::profile_refresh_requested,
         with([](const ui::MainWindow& w, const auto& f) { refresh_account_profile(w, f); }));
}

}  // namespace vokari::actions
