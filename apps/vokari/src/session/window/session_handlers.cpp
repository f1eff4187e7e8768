// Start and stop of a meeting translation: the start arms each enabled direction (a stop under
// a new generation, a pending restart, its input requested); the followers' readiness news sends
// the start once the direction's route reports ready again.
#include <fmt/format.h>

#include <chrono>

#include "vokari/account/admission.hpp"
#include "shell/qt_text.hpp"
#include "session/window/audio_controls.hpp"
#include "session/window/handlers.hpp"
#include "shell/line_notice_keys.hpp"
#include "session/session_errors.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/redact.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/venue_controller.hpp"

namespace vokari::actions {

namespace {


constexpr std::string_view kProviderLabels[] = {"Doubao AST 2.0", "gemini-3.5-live-translate-preview",
                                                "gpt-realtime-translate", "qwen3.8-livetranslate-flash-realtime"};

std::string native_name(std::string_view code) {
    if (const auto* l = api::find_speech_language(code)) return std::string(l->native_name);
    return std::string(code);
}

// The admission's refusal: its text, then what else it asks of the window.
void refuse_admission(const ui::MainWindow& w, account::Admission admission) {
    w.session_controller().mark_stopped();
    ui::show_session_notice(w, QStringLiteral("准备就绪"));
    using account::Admission;
    switch (admission) {
        case Admission::UpdateRequired:
            w.session_controller().show_update_required(QStringLiteral("请先升级 Vokari 客户端"));
            break;
        case Admission::SignIn:
            w.session_controller().show_failure(QStringLiteral("需要登录"));
            w.account_controller().ask_for_sign_in();
            break;
        case Admission::PriceUnavailable:
            w.session_controller().show_failure(QStringLiteral("所选模型价格暂不可用"));
            break;
        case Admission::InsufficientBalance:
            w.session_controller().show_failure(QStringLiteral("余额不足"));
            w.navigation().open_account_settings();
            w.account_controller().show_notice(QStringLiteral("余额不足，请前往网页充值"));
            w.account_controller().sync_account();
            break;
        case Admission::OwnKeyRequired:
            w.session_controller().show_own_key_required(QStringLiteral("请配置个人密钥"));
            break;
        default:
            w.session_controller().show_failure(QStringLiteral("需要登录"));
            break;
    }
}

// Begins the archive session of the start and makes it the engine's archive context.
void begin_archive(const ui::MainWindow& w, HandlerContext& ctx, api::ProviderKind provider, bool personal,
                   const api::LanguageDirection& direction) {
    ctx.commands->set_archive_context(std::nullopt);
    if (!ctx.history) return;
    const std::string provider_label = archive_provider_label(provider, personal);
    const std::string languages = archive_languages_label(provider, direction, w.navigation().english_ui());
    const auto speak = direction.speak();
    const auto listen = direction.listen();
    auto guard = archive::lock_history(*ctx.history);
    auto& history = *guard;
    // A Qwen session records both routes.
    const bool both = provider == api::ProviderKind::Qwen;
    const auto begun = both ? archive::begin_meeting_session_both(history, provider_label, languages, speak.source,
                                                                  speak.target, listen.source, listen.target)
                            : archive::begin_meeting_session(history, provider_label, languages, speak.source,
                                                             speak.target);
    if (!begun) {
        log::err("VOKARI_ARCHIVE begin failed: " + begun.error().message);
        w.history_controller().show_status(qs("保存会话失败：" + begun.error().message));
        return;
    }
    ctx.commands->set_archive_context(history.open_session_id);
    // The history page may be open: it lists the new session at once.
    if (ctx.history_lists) ctx.history_lists(w, history);
}

// A refused key or node leaves the engine's bill with its reason on the record; a device that is
// not there fails the start before any connection does, so its bill is written here, with no usage
// and no key charged. A session that already has captions did start and gets none.
void record_device_failure(archive::ArchiveHistory& history, const MissingDevice& missing) {
    const archive::Session* open = history.open_session();
    if (!open || open->mode == api::SessionMode::Venue || open->caption_count() != 0) return;
    archive::ArchivedBill bill;
    bill.id = "device";
    bill.direction = missing.code == ErrorCode::VoiceOutputUnavailable ? "listen" : "speak";
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    bill.started_at_ms = bill.ended_at_ms = static_cast<std::uint64_t>(now.count());
    bill.error = missing.coded_text();
    bill.error_code = missing.code;
    bill.error_detail = missing.words();
    const std::string id = open->id;
    if (auto put = history.put_bill(id, std::move(bill), false); !put) {
        log::err("VOKARI_ARCHIVE bill write failed: " + put.error().message);
    }
}

ui::StopCause stop_cause(app::FailureCard card) {
    using Card = app::FailureCard;
    switch (card) {
        case Card::Connection: return ui::StopCause::CauseConnection;
        case Card::Devices: return ui::StopCause::CauseDevices;
        case Card::ServiceSettings: return ui::StopCause::CauseServiceSettings;
        case Card::Account: return ui::StopCause::CauseAccount;
        case Card::Service: return ui::StopCause::CauseService;
        case Card::SessionLimit: return ui::StopCause::CauseSessionLimit;
        case Card::Unavailable: return ui::StopCause::CauseUnavailable;
        case Card::NoAnswer: return ui::StopCause::CauseNoAnswer;
        case Card::Node: return ui::StopCause::CauseNode;
        case Card::ConnectionLost: return ui::StopCause::CauseConnectionLost;
        case Card::OwnKeyConnectionLost: return ui::StopCause::CauseOwnKeyConnectionLost;
        case Card::NoConnection: return ui::StopCause::CauseNoConnection;
        case Card::Unverified: return ui::StopCause::CauseUnverified;
    }
    return ui::StopCause::CauseConnection;
}

}  // namespace

std::string archive_provider_label(api::ProviderKind provider, bool personal) {
    return fmt::format("{} · {}", kProviderLabels[static_cast<std::size_t>(provider)],
                       personal ? "个人 API" : "Vokari 服务");
}

std::string archive_languages_label(api::ProviderKind provider, const api::LanguageDirection& direction, bool english) {
    const auto speak = direction.speak();
    if (provider == api::ProviderKind::Qwen) {
        const auto listen = direction.listen();
        return fmt::format("{} → {} / {} → {}", api::language_or_code(speak.source, english),
                           api::language_or_code(speak.target, english), api::language_or_code(listen.source, english),
                           api::language_or_code(listen.target, english));
    }
    return fmt::format("{} ⇄ {}", native_name(speak.source), native_name(speak.target));
}

account::Admission start_admission(const std::optional<AccountSnapshot>& snapshot, bool personal,
                                   api::ProviderKind provider, bool has_key) {
    return account::admission_decision(snapshot ? &snapshot->profile : nullptr, personal, has_key, provider);
}

namespace {

// What a meeting start runs on, each read from its one source: the provider the service choice
// holds, its key, and whether the user's own key serves it (the signed-in account's saved choice).
struct StartFacts {
    api::ProviderKind provider;
    bool has_key;
    std::optional<AccountSnapshot> snapshot;
    bool personal;
};

StartFacts start_facts(HandlerContext& ctx) {
    const api::ProviderKind provider = ctx.selected_provider->get();
    StartFacts facts{provider, ctx.provider_keys->get()[static_cast<std::size_t>(provider)], ctx.account->snapshot(),
                     ctx.personal_key_mode->get()};
    if (facts.snapshot) {
        auto s = ctx.settings->lock();
        facts.personal = s->access_mode_user_selected && s->access_mode == AccessMode::PersonalKey;
    }
    ctx.personal_key_mode->set(facts.personal);
    return facts;
}

}  // namespace

bool admit_start(const ui::MainWindow& w, HandlerContext& ctx) {
    if (!ctx.commands) return false;
    if (w.venue_controller().is_live()) {
        w.session_controller().refuse_start(QStringLiteral("请先停止会场口译"));
        return false;
    }
    if (auto languages = ctx.meeting_languages.lock(); languages && !languages->usable_for_start()) return false;
    const StartFacts facts = start_facts(ctx);
    w.service_keys().show_service_mode_outcome(facts.personal ? ui::AccessMode::PersonalKey : ui::AccessMode::Managed);
    if (const auto admission = start_admission(facts.snapshot, facts.personal, facts.provider, facts.has_key);
        admission != account::Admission::Allowed) {
        refuse_admission(w, admission);
        return false;
    }
    return true;
}

void start_translation(const ui::MainWindow& w, HandlerContext& ctx) {
    if (!ctx.commands) return;
    // The meeting's own stop, for a start that fails on the way.
    const std::function<void()> stop = [weak = w.as_weak(), &ctx] { stop_translation(weak, ctx); };
    const StartFacts facts = start_facts(ctx);
    const api::ProviderKind provider = facts.provider;
    const bool personal = facts.personal;

    w.session_controller().clear_failure();
    w.session_controller().reset_clock();

    const api::LanguageDirection direction = ctx.language_direction->get();
    const DeviceChoice mic_choice = ctx.audio->chosen_microphone();
    const std::optional<std::string> mic_request = microphone_request_key(mic_choice);
    const ListenSource source_request = ctx.audio->chosen_listen_source();
    // This start opens the inputs: they are judged as chosen (or as their followers hold them),
    // since the window's session flag, set by the click, already counts them as running and a
    // stopped session released them. The device lists offer the meeting bus only while it is
    // there.
    const bool speak = ctx.audio->virtual_mic_ready &&
                       (ctx.audio->speak_input_ready || microphone_choice_ready(mic_choice, false, std::nullopt, false));
    const bool listen_wanted = listen_choice_ready(source_request, false, true, ctx.audio->listen_source_ready);
    const bool listen = ctx.audio->voice_output_ready && listen_wanted;
    // A chosen output that is gone fails the start at once, whether the device scan or the click
    // came first: waiting for it would only end in a timeout that reads as network trouble.
    if (listen_wanted && ctx.audio->voice_output_fault) {
        const std::uint64_t g = stop_meeting_direction(*ctx.commands, engine::kListen);
        ctx.commands->set_directions({false, false});
        begin_archive(w, ctx, provider, personal, direction);
        return fail_on_missing_device(w, stop, "output:" + std::to_string(g), missing_output(*ctx.audio),
                                      ctx.history);
    }
    // A microphone the user did not turn off that is not there: the other side is still
    // translated, and the user is told why they are not.
    bool microphone_wanted = mic_choice.kind != DeviceChoice::Kind::Off;
    if (!microphone_wanted) microphone_wanted = ctx.settings->lock()->mic_source.kind != MicChoice::Kind::Off;
    const bool microphone_missing = microphone_wanted && ctx.audio->virtual_mic_ready && !speak;

    ctx.commands->set_directions({speak, listen});
    if (!speak && !listen) {
        if (microphone_missing) {
            const std::uint64_t g = stop_meeting_direction(*ctx.commands, engine::kSpeak);
            begin_archive(w, ctx, provider, personal, direction);
            fail_on_missing_device(w, stop, "microphone:" + std::to_string(g),
                                   missing_microphone(*ctx.audio), ctx.history);
        }
        return;
    }

    begin_archive(w, ctx, provider, personal, direction);
    w.clear_live_captions();
    w.session_controller().clear_captions();

    const auto fail = [&](const std::string& text) {
        stop();
        w.session_controller().refuse_start(qs(text));
    };
    if (speak) {
        const std::uint64_t g = stop_meeting_direction(*ctx.commands, engine::kSpeak);
        ctx.speak_restart = {true, g};
        ctx.audio->speak_input_ready = false;
        const CommandStatus sent = ctx.audio_workers->microphone_attached()
                                       ? ctx.audio_workers->follow_microphone(mic_request)
                                       : CommandStatus(no_microphone_worker());
        if (!sent) return fail(sent.error().message);
    }
    if (listen) {
        const std::uint64_t g = stop_meeting_direction(*ctx.commands, engine::kListen);
        ctx.listen_restart = {true, g};
        ctx.audio->listen_source_ready = false;
        // The output follower looks again now: a device gone since its last round fails this
        // start at once (its readiness news) instead of after the meeting's wait for it.
        (void)ctx.audio_workers->follow_listen_output(ctx.audio->chosen_output_id().value_or("default"));
        if (!ctx.source_control) return fail(std::string(kNoSourceWorker));
        if (auto r = ctx.source_control->request(source_request); !r) return fail(r.error().message);
    }
    // The missing microphone's own words: its return takes them back, as it does a held notice's.
    if (microphone_missing)
        ui::show_notice_alone(w, wiring::notice_keys::kMissingMicrophone, qs(missing_microphone(*ctx.audio).described().text));
}

void stop_translation(const ui::MainWindowWeak& weak, HandlerContext& ctx) {
    if (auto w = weak.upgrade()) {
        w->session_controller().show_route(QString());
        w->session_controller().cancel_audio_preparation();
    }
    ctx.speak_restart.pending = false;
    ctx.listen_restart.pending = false;
    if (ctx.commands) (void)ctx.commands->stop_both();
    release_audio_inputs(ctx, weak);
    auto w = weak.upgrade();
    if (!w) return;
    w->session_controller().reset_clock();
    ui::show_session_phase(*w, ui::SessionPhase::Stopped);
    if (!ctx.history) return;
    auto guard = archive::lock_history(*ctx.history);
    close_meeting_archive(*guard, [&](const std::string& error) {
        w->history_controller().show_status(qs("保存会话失败：" + error));
    });
    if (ctx.history_lists) ctx.history_lists(*w, *guard);
}

void stop_direction(const ui::MainWindowWeak& weak, HandlerContext& ctx, bool speak) {
    if (speak) {
        ctx.speak_restart.pending = false;
        if (ctx.audio_workers->microphone_attached()) (void)ctx.audio_workers->follow_microphone(std::nullopt);
        if (auto w = weak.upgrade()) w->session_controller().show_microphone_level(0.0);
        return;
    }
    ctx.listen_restart.pending = false;
    if (ctx.source_control) (void)ctx.source_control->request(ListenSource::off());
}

void end_meeting_session(const ui::MainWindow& w, HandlerContext& ctx) {
    if (ctx.commands) (void)ctx.commands->stop_both();
    // The ended session lets go of its devices and its record too, and nothing restarts it.
    release_audio_inputs(ctx, w.as_weak());
    if (ctx.history) {
        auto guard = archive::lock_history(*ctx.history);
        close_meeting_archive(*guard, [](const std::string& e) { log::err("VOKARI_ARCHIVE session finish failed: " + e); });
        if (ctx.history_lists) ctx.history_lists(w, *guard);
    }
    w.session_controller().mark_stopped();
}

void show_session_error(const ui::MainWindow& w, std::string_view key, const app::CodedFailure& failure,
                        FailedSession failed, std::string_view shown) {
    const QString k = qs(key);
    if (w.session_controller().failure_shown(k)) return;
    w.session_controller().note_failure_shown(k);
    log::err(fmt::format("VOKARI_SESSION_FAILURE code={} detail={}{}", error_code_name(failure.code), failure.prefix,
                         providers::translate::redact_secrets(failure.detail)));
    const app::SessionErrorText described = app::describe_coded_failure(failure);
    const app::FailureContext context{failed == FailedSession::Meeting, w.service_keys().access_mode() == ui::AccessMode::Managed,
                                      w.session_controller().has_started()};
    w.session_controller().show_stopped_dialog(qs(shown.empty() ? std::string_view(described.text) : shown),
                                               stop_cause(app::failure_card_kind(described.advice, context)));
}

std::string MissingDevice::coded_text() const { return fmt::format("{}: {}", error_code_name(code), label); }

std::string MissingDevice::words() const { return providers::translate::redact_secrets(label); }

app::SessionErrorText MissingDevice::described() const {
    return app::describe_coded_failure(app::CodedFailure{{}, code, words()});
}

void fail_on_missing_device(const ui::MainWindow& w, const std::function<void()>& stop, std::string_view key,
                            const MissingDevice& missing, const archive::SharedHistory& history) {
    if (history) record_device_failure(*archive::lock_history(*history), missing);
    if (stop) stop();
    w.session_controller().mark_stopped();
    ui::show_session_phase(w, ui::SessionPhase::Failed);
    const app::SessionErrorText described = missing.described();
    const std::string words = missing.words();
    show_session_error(w, key, app::CodedFailure{{}, missing.code, words});
    // The failure is read and over, the missing device is not: its line outlasts the notice.
    const std::string_view notice = missing.code == ErrorCode::VoiceOutputUnavailable
                                        ? wiring::notice_keys::kMissingOutput
                                        : wiring::notice_keys::kMissingMicrophone;
    ui::hold_notice(w, notice, qs(described.text), ui::NoticeNews::News);
}

MissingDevice missing_output(const AudioSelection& audio) {
    const auto i = static_cast<std::size_t>(audio.voice_output_index);
    std::string label = audio.voice_output_index >= 0 && i < audio.outputs.size() ? devices::output_option_label(audio.outputs[i]) : "";
    if (label.empty() && audio.voice_output_fault)
        label = device_fault_line(*audio.voice_output_fault, audio.device_names);
    return {ErrorCode::VoiceOutputUnavailable, std::move(label)};
}

MissingDevice missing_microphone(const AudioSelection& audio) {
    // An automatic choice whose device went away shows as off: it is named as disconnected.
    const DeviceChoice choice = audio.chosen_microphone();
    std::string label = devices::device_choice_label(choice);
    if (choice.kind == DeviceChoice::Kind::Off) {
        label = audio.lost_microphone.empty()
                    ? std::string("设备未连接")
                    : devices::device_choice_label(DeviceChoice::missing_by_label(audio.lost_microphone));
    }
    return {ErrorCode::MicrophoneUnavailable, std::move(label)};
}

void register_session_handlers(const ui::MainWindow& window, std::shared_ptr<HandlerContext> ctx) {
    const ui::MainWindowWeak weak = window.as_weak();
    window.session_controller().set_start_check([weak, ctx] {
        auto w = weak.upgrade();
        return w && admit_start(*w, *ctx);
    });
    // The meeting's stop comes from the window's session controller, which decided it.
    QObject::connect(&window.session_controller(), &ui::SessionController::stop_requested,
                     ui::handler_receiver(window, ui::HandlerGroup::Session),
                     [weak, ctx] { stop_translation(weak, *ctx); });
}

}  // namespace vokari::actions
