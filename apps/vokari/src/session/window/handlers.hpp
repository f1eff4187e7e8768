#pragma once
// The window's handlers of a meeting translation. The meeting's handlers share one context; the
// other groups take the few parts they use.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/handler_context.hpp"
#include "session/session_errors.hpp"
#include "vokari/account/admission.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// The meeting's start check and its stop, for the window's session controller.
void register_session_handlers(const ui::MainWindow& window, std::shared_ptr<HandlerContext> meeting);
// A meeting start's checks, before anything of it is shown: the venue that runs, the meeting's
// languages, the account's admission; a refusal shows why and answers false.
bool admit_start(const ui::MainWindow& window, HandlerContext& ctx);
// The admitted start once its audio is ready: the record begun, each enabled direction armed. The
// start click and the device catalogue's deferred start call it directly.
void start_translation(const ui::MainWindow& window, HandlerContext& ctx);
// The handlers' bodies, for the registration above and the tests.
void stop_translation(const ui::MainWindowWeak& window, HandlerContext& ctx);
void stop_direction(const ui::MainWindowWeak& window, HandlerContext& ctx, bool speak);

// Ends a running meeting for a changed setting (mode, provider, voice, direction) or a
// sign-out: both directions stopped, inputs released, restarts disarmed, the record closed.
void end_meeting_session(const ui::MainWindow& window, HandlerContext& ctx);

// Shows a meeting's failure notice once per key ("meeting:{speak}:{listen}"), its user text and
// advice made from the failure's code (and its words where the code's text names them), for a
// meeting or a venue (whose card keeps its advice's kind); the log keeps the side, code and words.
// The words must have their secrets redacted. `shown`, when given, is the notice's text in place
// of the failure's own (a session both directions ended names both).
enum class FailedSession { Meeting, Venue };
void show_session_error(const ui::MainWindow& window, std::string_view key, const app::CodedFailure& failure,
                        FailedSession failed = FailedSession::Meeting, std::string_view shown = {});

// A chosen device that is not there, as the window found it: the speak side's microphone or the
// listen side's output, and the device's label.
struct MissingDevice {
    ErrorCode code = ErrorCode::MicrophoneUnavailable;  // or ErrorCode::VoiceOutputUnavailable
    std::string label;
    // "MICROPHONE_UNAVAILABLE: <label>": the record's text, for programs that read no code beside it.
    std::string coded_text() const;
    // The label with its secrets redacted: the failure's words beside its code.
    std::string words() const;
    // The user text and advice, made from the code with the label.
    app::SessionErrorText described() const;
};

// Ends a meeting for a chosen device that is not there, as a device failure: the notice and the
// error line name the device. A start that fails so, before any caption, keeps its record with
// the reason. `stop` is the program's stop of the meeting (empty: nothing to stop).
void fail_on_missing_device(const ui::MainWindow& window, const std::function<void()>& stop, std::string_view key,
                            const MissingDevice& missing, const archive::SharedHistory& history = {});
// The failures of a chosen output or microphone that is not there, naming the device.
MissingDevice missing_output(const AudioSelection& audio);
MissingDevice missing_microphone(const AudioSelection& audio);

// "Doubao AST 2.0 · 个人 API" and the languages label of an archived meeting.
std::string archive_provider_label(api::ProviderKind provider, bool personal);
std::string archive_languages_label(api::ProviderKind provider, const api::LanguageDirection& direction,
                                    bool english);

// The account's admission of a start: signed out is always a sign-in, whatever the mode.
account::Admission start_admission(const std::optional<AccountSnapshot>& snapshot, bool personal,
                                   api::ProviderKind provider, bool has_key);

}  // namespace vokari::actions
