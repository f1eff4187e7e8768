#pragma once
// Doubao AST 2.0: the pure parts of a session around the protobuf codec.
#include <optional>
#include <string>
#include <string_view>

#include "vokari/provider_wire/doubao_wire.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::providers::doubao {

using vokari::doubao::encode_start_session;
using vokari::doubao::service_resource_id;
using vokari::doubao::SpeakerSetting;

inline constexpr std::string_view kPath = "/api/v4/ast/v2/translate";
inline constexpr std::string_view kDialoguePath = "/api/v3/realtime/dialogue";
inline constexpr std::string_view kPlatform = "macos";
inline constexpr std::size_t kFrameBytes = 2560;  // 80 ms of 16 kHz 16-bit mono

// The override unchanged, or the service's address; an address of the dialogue product fails with
// "dialogue endpoint is not the translation product".
ProviderResult<std::string> translation_endpoint(const std::optional<std::string>& endpoint_override);

// The language codes sent: "zhen" both ways for mixed Chinese and English speech, else the
// source ("zh" when none is given) and the target, checked against what the service translates.
struct LanguagePair {
    std::string source;
    std::string target;
};
ProviderResult<LanguagePair> language_pair(const std::optional<std::string>& source, std::string_view target,
                                           bool mixed_zh_en, bool speech_output);

// The start request with a fixed voice or none.
ProviderResult<doubao_wire::Bytes> encode_start_with_voice(std::string_view session_id, std::string_view source,
                                                           std::string_view target,
                                                           const std::optional<std::string>& voice,
                                                           std::string_view platform);
ProviderResult<doubao_wire::Bytes> encode_start_request(std::string_view session_id, std::string_view source,
                                                        std::string_view target,
                                                        const std::optional<std::string>& voice);

// "doubao session failed (code): message" with the secret and known credentials redacted.
std::string session_failed_text(doubao_wire::ByteView message, std::string_view secret);

// A random version-4 UUID, lower case, 36 characters.
std::string new_session_id();

}  // namespace vokari::providers::doubao
