#pragma once
// Qwen live translate on DashScope: the pure parts of a session (addresses, the messages sent,
// the readers of what the service sends), testable without a network.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vokari/providers/events.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/provider_voices.hpp"

namespace vokari::providers::qwen {

inline constexpr std::string_view kModel = "qwen3.8-livetranslate-flash-realtime";
inline constexpr std::string_view kDefaultVoice = "Tina";
inline constexpr std::string_view kCloneVoice = "default";

using Region = QwenRegion;

// 1 to 63 of a-z, 0-9 and "-", not starting or ending with "-".
bool is_dns_label(std::string_view text);

// A bare workspace id, or the id in a Beijing workspace address; nothing otherwise.
std::optional<std::string> normalize_workspace_id(std::string_view text);

// "Tina", "Cindy", "Ethan", "Serena", "Harvey", "Raymond", exactly.
bool is_builtin_voice(std::string_view voice);

// The 29 codes the service speaks and the 60 it hears.
bool is_target_language(std::string_view code);
bool is_input_language(std::string_view code);

// The override unchanged, else the realtime address of the region (workspace-scoped when a
// workspace id is given). Fails with "invalid qwen workspace id" or "qwen region is not selected"
// (no region).
ProviderResult<std::string> session_url(const std::optional<std::string>& endpoint_override,
                                        const std::optional<std::string>& workspace_id,
                                        std::optional<Region> region);

// The session.update text: turn detection only for a built-in voice; a pre-created voice asks
// for cloning at the frequency "never".
std::string session_update(std::string_view target_language, std::string_view voice);
// The update for cloning the speaker's voice in real time.
std::string voice_clone_options(std::string_view target_language);
std::string audio_append_message(std::string_view base64_audio);
std::string audio_message_text(std::span<const std::uint8_t> pcm);
std::string session_finish_message();

// Set-up: first "session.created" (then the configuration is sent), then "session.updated".
enum class SetupPhase : std::uint8_t { AwaitCreated, AwaitUpdated };
enum class SetupStep : std::uint8_t { Ignore, SendConfiguration, Updated, Error };
SetupStep read_setup_event(SetupPhase phase, std::string_view text);

// "VOKARI_QWEN_CONFIG session=N turn_detection=T silence_duration_ms=Some(n)|None builtin_voice=B"
// for a "session.updated" text that is JSON; nothing otherwise.
std::optional<std::string> config_line(std::uint64_t session, std::string_view updated_text, bool builtin_voice);

// With a saved or real-time cloned voice the echo must name the voice that was sent wherever it
// names one ("voice" of the session, or "audio.output.voice"); the real-time clone is confirmed
// too by "enable_voice_clone" true when the echo names no voice.
ProviderStatus confirm_voice(std::string_view updated_text, std::string_view voice_sent);

// One running-phase message. Error texts come back as the service wrote them.
ServerMessage read_server_event(std::string_view text);

// The counters of a "response.done" text, with the response id; nothing when unusable.
std::optional<ProviderEvent::Usage> read_usage(std::string_view text);

}  // namespace vokari::providers::qwen
