#pragma once
// The language lists each translation service offers, and the route codes the Qwen pickers show.
// The lists themselves are the catalogue's (one definition serves the pair rule, the pickers and
// the venue).
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "vokari/api/language_direction.hpp"
#include "vokari/api/languages.hpp"

namespace vokari::languages {

using Codes = std::span<const std::string_view>;

Codes qwen_output_languages();    // 29 codes, a prefix of the input list
Codes qwen_input_languages();     // 60 codes

// The list a service's pair picker offers (Qwen: its output list).
Codes provider_languages(api::ProviderKind kind);

// Position of a code in a list, or -1.
int index_of(Codes list, std::string_view code);

// The four route codes of a direction: speak input, speak output, listen input, listen output.
std::array<std::string, 4> qwen_route_codes(const api::LanguageDirection& direction);

}  // namespace vokari::languages
