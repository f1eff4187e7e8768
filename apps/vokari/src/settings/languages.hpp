#pragma once
// The language lists each translation service offers, and the pure parts of the language
// pickers built from them. The lists themselves are the catalogue's (one definition serves the
// pair rule, the pickers and the venue).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// One row of the pair-mode picker.
struct LanguagePickerRow {
    std::string name_zh;
    std::string code;
    std::string name_en;
    std::string native_name;
    std::int32_t source_index = -1;  // the row's own index when it may be chosen as the source
    std::int32_t target_index = -1;  // likewise as the target
    bool operator==(const LanguagePickerRow&) const = default;
};

// The rows of a service's list for the pair source -> target. A row equal to the other side's
// language stays selectable: choosing it swaps the pair.
std::vector<LanguagePickerRow> language_picker_rows(api::ProviderKind kind, bool fixed_voice, std::string_view source,
                                                    std::string_view target);

// Ascending row indexes that may be chosen as source (or target).
std::vector<std::int32_t> source_candidates(const std::vector<LanguagePickerRow>& rows);
std::vector<std::int32_t> target_candidates(const std::vector<LanguagePickerRow>& rows);

// The four route codes of a direction: speak input, speak output, listen input, listen output.
std::array<std::string, 4> qwen_route_codes(const api::LanguageDirection& direction);
// Their indexes in the Qwen input, output, input and output lists; -1 for a code not listed.
std::array<std::int32_t, 4> qwen_route_indexes(const api::LanguageDirection& direction);

}  // namespace vokari::languages
