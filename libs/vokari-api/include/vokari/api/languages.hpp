#pragma once
// Speech-language catalogue and the language lists of the translation services.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vokari::api {

// One catalogue entry; every text is static.
struct SpeechLanguage {
    std::string_view code;
    std::string_view native_name;
    std::string_view chinese_name;
    std::string_view english_name;
};

// The translation services, numbered as the settings number them.
enum class ProviderKind : std::uint8_t { Doubao = 0, Gemini = 1, OpenAI = 2, Qwen = 3 };

// All 89 entries, in catalogue order.
std::span<const SpeechLanguage> speech_languages();

// The entry whose code equals `code` byte for byte, or nullptr.
const SpeechLanguage* find_speech_language(std::string_view code);

// The English (english = true) or Chinese name of `code`, or the code itself when unknown.
std::string language_or_code(std::string_view code, bool english);

// The codes a service translates from and into, in the service's own order.
std::span<const std::string_view> service_source_languages(ProviderKind kind);
std::span<const std::string_view> service_target_languages(ProviderKind kind);

// Whether `kind` translates `source` into `target`.
bool supports_language_pair(ProviderKind kind, std::string_view source, std::string_view target);
// The same; the fixed-voice flag that some callers pass changes nothing.
bool supports_language_pair(ProviderKind kind, bool fixed_voice, std::string_view source, std::string_view target);

// Whether `kind` translates a into b and b into a.
bool supports_both_directions(ProviderKind kind, std::string_view a, std::string_view b);
bool supports_both_directions(ProviderKind kind, bool fixed_voice, std::string_view a, std::string_view b);

// False for the languages written without spaces between words.
bool language_uses_word_spacing(std::string_view code);

}  // namespace vokari::api
