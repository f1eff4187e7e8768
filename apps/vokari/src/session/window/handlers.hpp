#pragma once
// The window's handlers of a meeting translation and its devices, with the session history's
// (history/). The meeting's handlers share one context; the other groups take the few parts they use.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/handler_context.hpp"
#include "history/history_handlers.hpp"
#include "session/session_errors.hpp"
#include "vokari/account/admission.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::handlers {

// The clipboard, the guides, the driver install and the privacy settings.
struct MiscPorts {
    SharedSettings settings;
    std::shared_ptr<const WebPages> web_pages = std::make_shared<NoWebPages>();
    std::shared_ptr<AudioWorkers> audio_workers = std::make_shared<MissingAudioWorkers>();
    std::shared_ptr<AudioSelection> audio;  // may be empty
    // The one writer of the settings file; none: the cable installer writes at once.
    std::shared_ptr<settings::SettingsWriter> settings_writer;
    // The device refresh an installed cable asks for; none: no refresh.
    std::function<void(const ui::MainWindow&)> refresh_devices;
};

// The key screens and the saved preferences, which also rewrite the meeting's pickers and lists.
struct PreferencePorts {
    std::shared_ptr<HandlerContext> meeting;
    std::shared_ptr<KeyStore> keys;  // none: the key handlers ignore their calls
};

// The meeting's stop, heard on the window's session controller.
void register_session_handlers(const ui::MainWindow& window, std::shared_ptr<HandlerContext> meeting);
// Microphone, output, volume, direction, listen source, refresh and cable actions.
void register_device_handlers(const ui::MainWindow& window, std::shared_ptr<HandlerContext> meeting);
// Clipboard copy, the API-key guide, the driver install and the privacy settings.
void register_misc_handlers(const ui::MainWindow& window, MiscPorts ports);

// The key dialog's save; the interface language, the
// appearance and the end of the first-run setup.
void register_preference_handlers(const ui::MainWindow& window, PreferencePorts ports);

// The meeting's start once its audio is ready, after the admission check: the start click and the
// device catalogue's deferred start call it directly.
void start_translation(const ui::MainWindow& window, HandlerContext& ctx);
// The handlers' bodies, for the registration above and the tests.
void stop_translation(const ui::MainWindowWeak& window, HandlerContext& ctx);
void stop_direction(const ui::MainWindowWeak& window, HandlerContext& ctx, bool speak);

// Ends a running meeting for a changed setting (mode, provider, voice, direction) or a
// sign-out: both directions stopped, inputs released, restarts disarmed, the record closed.
void end_meeting_session(const ui::MainWindow& window, HandlerContext& ctx);

// Shows a meeting's failure notice once per key ("meeting:{speak}:{listen}").
void show_session_error(const ui::MainWindow& window, std::string_view key, std::string_view message);
// The same with the user text and advice already made from the failure's code, for a meeting or a
// venue (whose card keeps its advice's kind); the message is what the log keeps.
enum class FailedSession { Meeting, Venue };
void show_session_error(const ui::MainWindow& window, std::string_view key, std::string_view message,
                        const app::SessionErrorText& described, FailedSession failed = FailedSession::Meeting);

// Ends a meeting for a chosen device that is not there, as a device failure: the notice and the
// error line name the device (the message is one of the missing-device codes and its label).
// A start that fails so, before any caption, keeps its record with the reason.
// `stop` is the program's stop of the meeting (empty: nothing to stop).
void fail_on_missing_device(const ui::MainWindow& window, const std::function<void()>& stop, std::string_view key,
                            const std::string& message, const archive::SharedHistory& history = {});
// The failure messages of a chosen output or microphone that is not there, naming the device.
std::string missing_output_message(const AudioSelection& audio);
std::string missing_microphone_message(const AudioSelection& audio);

// "Doubao AST 2.0 · 个人 API" and the languages label of an archived meeting.
std::string archive_provider_label(api::ProviderKind provider, bool personal);
std::string archive_languages_label(api::ProviderKind provider, const api::LanguageDirection& direction,
                                    bool english);

// The account's admission of a start: signed out is always a sign-in, whatever the mode.
account::Admission start_admission(const std::optional<AccountSnapshot>& snapshot, bool personal,
                                   api::ProviderKind provider, bool has_key);

void select_speak_input(const ui::MainWindow& window, HandlerContext& ctx, int index);
void select_voice_output_device(const ui::MainWindow& window, HandlerContext& ctx, int index);
void set_speaker_volume(const ui::MainWindow& window, HandlerContext& ctx, int percent);
void swap_direction(const ui::MainWindow& window, HandlerContext& ctx, int choice);
void select_listen_source(const ui::MainWindow& window, HandlerContext& ctx, int index);
void use_meeting_bus_source(const ui::MainWindow& window, const std::shared_ptr<HandlerContext>& ctx);
// Leaves the meeting bus for the first system-audio source, through select_listen_source.
void use_system_audio_source(const ui::MainWindow& window, HandlerContext& ctx);
void refresh_audio_devices(const ui::MainWindow& window, HandlerContext& ctx);

void copy_text(const ui::MainWindow& window, const QString& text);
// Opens the system's microphone privacy settings; a toast when they cannot be opened.
void open_microphone_privacy_settings(const ui::MainWindow& window, AudioWorkers& workers);

// Stores one service's key (provider order; empty or blank removes it) in the file and in the
// keys sessions use. The dialog's entry also writes its result line.
void save_api_key(const ui::MainWindow& window, HandlerContext& ctx, KeyStore* keys, int service, const QString& key);
void save_api_key_from_dialog(const ui::MainWindow& window, HandlerContext& ctx, KeyStore* keys, int service,
                              const QString& key);
void set_ui_language(const ui::MainWindow& window, HandlerContext& ctx, bool english);
void save_appearance(const ui::MainWindow& window, HandlerContext& ctx, bool dark);
// A failed save is shown on the window (`onboarding_save_error`), so setup does not come back
// at every start without a word.
void finish_onboarding(const ui::MainWindow& window, HandlerContext& ctx);
void open_api_key_guide(const ui::MainWindow& window, const WebPages& pages, int service);

}  // namespace vokari::handlers
