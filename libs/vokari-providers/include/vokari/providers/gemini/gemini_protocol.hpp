#pragma once
// Gemini live translate (BidiGenerateContent): addresses, messages and readers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/providers/events.hpp"

namespace vokari::providers::gemini {

inline constexpr std::string_view kModel = "models/gemini-3.5-live-translate-preview";
inline constexpr std::string_view kPath =
    "/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent";

// One of the 79 target codes; "cmn-CN" is refused by name.
bool is_target_language(std::string_view code);

// The override unchanged (no key added), else the service's address with the key in the query,
// percent-encoded so that no character of the key can change the request.
std::string endpoint_url(const std::optional<std::string>& endpoint_override, std::string_view api_key);

std::string setup_message(std::string_view target_language);
std::string audio_message(std::span<const std::uint8_t> pcm);

enum class SetupStep : std::uint8_t { Ignore, Complete, Error };
SetupStep read_setup_message(std::string_view text);

// Which captions of the service's current turn have text that its end will close.
struct CaptionTurn {
    bool source_open = false;
    bool translation_open = false;
};

// Every outcome of one running-phase message, in order: a "goAway" notice alone; else the pieces
// of the speaker's and of the translated transcription (the running text of the turn's captions),
// translated speech, and at serverContent.turnComplete the end of each caption the turn opened.
std::vector<ServerMessage> read_server_message(std::string_view text, CaptionTurn& turn);

}  // namespace vokari::providers::gemini
