#pragma once
// OpenAI realtime translation: addresses, messages and readers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vokari/providers/events.hpp"

namespace vokari::providers::openai {

inline constexpr std::string_view kModel = "gpt-realtime-translate";

// Exactly two bytes and one of the 13 codes.
bool is_target_language(std::string_view code);

// The service's own address.
std::string default_endpoint();
// A direct address naming a conversation model rather than the translation model.
bool names_refused_model(std::string_view url);

std::string bearer_value(std::string_view api_key);
std::string session_update(std::string_view target_language);
std::string audio_append_message(std::string_view base64_audio);
std::string session_close_message();
std::string encode_audio_message(std::span<const std::uint8_t> pcm);

// Set-up: "session.created" (the update is sent), then "session.updated".
enum class SetupState : std::uint8_t { AwaitCreated, AwaitUpdated, Ready };
enum class SetupOutcome : std::uint8_t { Continue, Error };
SetupOutcome read_setup_event(SetupState& state, std::string_view text);

// One running-phase message. Error texts come back whole, as the service wrote them.
ServerMessage read_delta_event(std::string_view text);

}  // namespace vokari::providers::openai
