#pragma once
// The languages of a meeting translation as the settings hold them, checked against the
// service the user chose: what the pickers show and what a meeting runs with.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.hpp"
#include "vokari/api/language_direction.hpp"
#include "vokari/api/languages.hpp"

namespace vokari::meeting_languages {

// Qwen has its own route pickers; every other service shows the pair picker over Doubao's list.
api::ProviderKind picker_kind(api::ProviderKind provider);

// The settings' Doubao voice is one of the two system voices.
bool fixed_voice(const Settings& s);

// The four Qwen route codes the settings stand for, each replaced by its slot's fall-back when
// Qwen does not offer it there.
QwenMeetingLanguages resolved_qwen_languages(const Settings& s);

// The pair a direction stands for, corrected until the service accepts it both ways.
api::LanguageDirection normalised_pair_direction(api::ProviderKind kind, bool fixed_voice,
                                                 const api::LanguageDirection& direction);

// A side of the pair picker: the user's own language, or the other party's.
enum class PairSide : std::uint8_t { Mine, Theirs };

// The direction after choosing `code` on a side of the pair picker; choosing the other side's
// language swaps the pair. Nothing when the service does not accept the result both ways.
std::optional<api::LanguageDirection> pair_choice(api::ProviderKind kind, bool fixed_voice,
                                                  const api::LanguageDirection& direction, PairSide side,
                                                  std::string_view code);

// What the pickers were built from; an equal key means nothing to rebuild.
std::string picker_key(const Settings& s, bool english_ui);

// The direction a fresh (not running) meeting takes from the settings.
api::LanguageDirection settings_direction(const Settings& s);

// Fall-back codes of the four Qwen slots: speak input, speak output, listen input, listen output.
inline constexpr std::array<std::string_view, 4> kQwenFallbacks{"zh", "en", "en", "zh"};

}  // namespace vokari::meeting_languages
