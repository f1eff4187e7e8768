// The user's own keys, the interface language, the appearance and the end of the first-run setup.
#include <fmt/format.h>

#include "shell/qt_text.hpp"
#include "vokari/ui/history_controller.hpp"
#include "history/history_handlers.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/said_text.hpp"
#include "shell/line_notice_keys.hpp"
#include "shell/service_choice.hpp"
#include "settings_window/settings_controls.hpp"
#include "voices/window/voice_picker.hpp"
#include "session/window/audio_controls.hpp"
#include "setup/cable_check_window.hpp"
#include "devices/listen_output.hpp"
#include "session/window/handlers.hpp"
#include "settings_window/preference_handlers.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

// Qt last: its keyword macros would break the engine headers.
#include <QQuickWindow>

#include <chrono>

namespace vokari::actions {

namespace {


std::optional<std::string>* session_key(providers::ProviderKeys& keys, api::ProviderKind service) {
    switch (service) {
        case api::ProviderKind::Doubao: return &keys.doubao_api_key;
        case api::ProviderKind::Gemini: return &keys.gemini_api_key;
        case api::ProviderKind::OpenAI: return &keys.openai_api_key;
        case api::ProviderKind::Qwen: return &keys.dashscope_api_key;
    }
    return nullptr;
}


// Two sentences with a file name: long enough to read them.
constexpr std::chrono::milliseconds kSetAsideToast{8000};

// A credentials file that cannot be read is never overwritten unasked: the first save is refused
// with the offer to keep the file beside itself; the same key saved again accepts it, and a new
// file is started. True once the file was set aside.
bool set_aside_on_second_save(const ui::MainWindow& w, KeyStore& store, api::ProviderKind service,
                              const std::string& key) {
    const auto asked = std::pair{service, key};
    if (store.set_aside_offered != asked || !store.file) {
        store.set_aside_offered = asked;
        w.service_keys().show_key_save_refused();
        w.session_controller().show_failure(QStringLiteral("凭据文件读取失败，未写入新密钥"), ui::FailureCause::CredentialsFile);
        return false;
    }
    auto kept = store.file->set_aside_damaged();
    if (!kept) {
        log::err("VOKARI_CREDENTIALS set aside failed: " + kept.error().message);
        w.service_keys().show_key_save_refused();
        w.session_controller().show_failure(
            QString::fromStdString(fmt::format("无法将损坏的凭据文件移到一旁（{}），未写入新密钥", kept.error().message)),
            ui::FailureCause::CredentialsFile);
        return false;
    }
    log::err("VOKARI_CREDENTIALS unreadable file kept as " + *kept + "; a new one is started");
    std::lock_guard lock(store.mutex);
    store.readable = true;
    store.set_aside_offered.reset();
    // The kept file's keys could not be read: the new file starts empty.
    store.credentials = Credentials{};
    // Good news, not a fault: the error line's refusals and its unreadable-file condition go, and
    // where the old file went is said in a toast.
    ui::lift_notice(w, wiring::notice_keys::kCredentialsFile);
    w.session_controller().clear_failure_of(ui::FailureCause::CredentialsFile);
    ui::show_toast(w,
                   ui::SaidText("无法读取的凭据文件已保留为 {0}，已新建凭据文件",
                                "The credentials file that could not be read was kept as {0}; a new one was started.",
                                {QString::fromStdString(*kept)}),
                   kSetAsideToast);
    return true;
}

}  // namespace

void hold_credentials_unreadable(const ui::MainWindow& w, const std::string& aside_name) {
    ui::hold_notice(w, wiring::notice_keys::kCredentialsFile,
                    QString::fromStdString(fmt::format("本机凭据文件无法读取，已保持原样；在设置 API 密钥时再次保存，可将其保留为 "
                                                       "{} 并新建",
                                                       aside_name)),
                    ui::NoticeNews::News);
}

void save_api_key(const ui::MainWindow& w, HandlerContext& ctx, KeyStore* keys, api::ProviderKind service,
                  const QString& key) {
    // The service's place in the flags, in provider order; a value no service has changes nothing.
    const auto index = static_cast<std::size_t>(service);
    if (index > 3 || !keys) return;
    KeyStore& store = *keys;
    // What is stored is the trimmed key, the same text any check sees.
    const QString trimmed = key.trimmed();
    if (!store.readable && !set_aside_on_second_save(w, store, service, trimmed.toStdString())) return;
    const std::optional<std::string> value =
        trimmed.isEmpty() ? std::nullopt : std::optional<std::string>(trimmed.toStdString());
    CommandStatus saved;
    {
        std::lock_guard lock(store.mutex);
        *store.credentials.field(service) = value;
        if (store.file) saved = store.file->save(store.credentials);
    }
    const bool failed = !saved;
    if (failed) log::err("VOKARI_CREDENTIALS save failed: " + saved.error().message);
    std::array<bool, 4> flags = ctx.provider_keys->get();
    flags[index] = value.has_value();
    if (store.session_keys) {
        auto keys = store.session_keys->get();
        *session_key(keys, service) = value;
        store.session_keys->set(std::move(keys));
    }
    ctx.provider_keys->set(flags);
    w.service_keys().show_key_saved(ui::KeySavedShown{
        .keys_present = flags,
        .written = !failed,
        .meeting_service = service == provider_of(w.account_controller().service_provider()),
        .key_present = value.has_value(),
    });
    ctx.account->status_changed(w);
}

void save_api_key_from_dialog(const ui::MainWindow& w, HandlerContext& ctx, KeyStore* keys, api::ProviderKind service,
                              const QString& key) {
    save_api_key(w, ctx, keys, service, key);
    switch (w.service_keys().key_save_state()) {
        case ui::KeySaveState::KeySavedToFile:
            ui::say(w, ui::SaidLine::KeyMessage, ui::SaidText("密钥已保存", "Key saved"));
            break;
        case ui::KeySaveState::KeyForThisRunOnly:
            ui::say(w, ui::SaidLine::KeyMessage, ui::SaidText("仅本次运行可用 · 保存失败", "Available for this run only; save failed"));
            break;
        default:
            if (keys && keys->set_aside_offered) {
                // The name the next save will really write, which an earlier damage may have moved on.
                const QString aside = QString::fromStdString(keys->file ? keys->file->damaged_aside_name() : std::string());
                ui::say(w, ui::SaidLine::KeyMessage,
                        ui::SaidText("凭据文件无法读取，未保存。再次保存：保留损坏的文件为 {0} 并新建",
                                     "The credentials file cannot be read; not saved. Save again to keep the damaged "
                                     "file as {0} and start a new one",
                                     {aside}));
                break;
            }
            ui::say(w, ui::SaidLine::KeyMessage, ui::SaidText("密钥保存失败，请检查配置", "Could not save the key; check configuration"));
            break;
    }
}

void set_ui_language(const ui::MainWindow& w, HandlerContext& ctx, bool english) {
    auto s = ctx.settings->lock();
    s->ui_language = english ? UiLanguage::English : UiLanguage::Chinese;
    devices::set_output_lines_english(english);
    save_settings_then(ctx, *s, w.as_weak(), report_save_failure("language"));
    // The texts the application built hold names in the old language.
    refresh_device_pickers(w, *ctx.audio);
    apply_listen_output_label(w, s->windows_audio, english, ctx.audio_workers->capture_endpoints(),
                              ctx.audio->device_names);
    wiring::refresh_voice_picker(w, *s);
    // The last scan shown again: its detection line, or its absence, stays as it was, and a line
    // still said follows the switch by itself.
    if (ctx.audio->shown_cables) {
        wiring::device_window::show_driver_status(w, *s, *ctx.audio->shown_cables,
                                                  wiring::device_window::Detection::ShownAgain);
    }
    ctx.account->status_changed(w);
    if (!ctx.history) return;
    auto guard = archive::lock_history(*ctx.history);
    refresh_archive_list(w, *guard);
    if (const QString shown = w.history_controller().open_session_id(); !shown.isEmpty()) {
        show_archive_session(w, *guard, shown.toStdString());
    }
}

void save_appearance(const ui::MainWindow& w, HandlerContext& ctx, bool dark) {
    auto s = ctx.settings->lock();
    s->dark_mode = dark;
    save_settings_then(ctx, *s, w.as_weak(), report_save_failure("appearance"));
}

void finish_onboarding(const ui::MainWindow& w, HandlerContext& ctx) {
    auto s = ctx.settings->lock();
    s->onboarding_complete = true;
    save_settings_then(ctx, *s, w.as_weak(), [](const ui::MainWindow& win, const CommandStatus& saved) {
        if (!saved) log::err("VOKARI_SETTINGS onboarding save failed: " + saved.error().message);
        show_setup_save_failure(win, saved);
        win.wizard_controller().show_onboarding_saved(static_cast<bool>(saved));
        // The settings are redone: the reset of the old file was told and is no longer news.
        if (saved) ui::retire_notice(win, wiring::notice_keys::kSettingsFile);
    });
}

void register_preference_handlers(const ui::MainWindow& window, PreferencePorts ports) {
    const ui::MainWindowWeak weak = window.as_weak();
    const std::shared_ptr<HandlerContext> ctx = ports.meeting;
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Preferences);
    QObject::connect(&window.settings_controller(), &ui::SettingsController::appearance_save_requested, receiver,
                     [weak, ctx](bool dark) {
                         if (auto w = weak.upgrade()) save_appearance(*w, *ctx, dark);
                     });
    QObject::connect(&window.account_controller(), &ui::AccountController::ui_language_requested, receiver,
                     [weak, ctx](bool english) {
                         if (auto w = weak.upgrade()) set_ui_language(*w, *ctx, english);
                     });
    QObject::connect(&window.service_keys(), &ui::ServiceKeysController::key_save_requested, receiver,
                     [weak, ctx, keys = ports.keys](ui::ServiceProvider service, const QString& key) {
                         if (auto w = weak.upgrade())
                             save_api_key_from_dialog(*w, *ctx, keys.get(), provider_of(service), key);
                     });
    QObject::connect(&window.wizard_controller(), &ui::WizardController::finish_requested, receiver, [weak, ctx] {
        if (auto w = weak.upgrade()) finish_onboarding(*w, *ctx);
    });
}

}  // namespace vokari::actions
