#include "settings/languages.hpp"

#include <algorithm>

namespace vokari::languages {

using api::ProviderKind;

Codes qwen_output_languages() { return api::service_target_languages(ProviderKind::Qwen); }
Codes qwen_input_languages() { return api::service_source_languages(ProviderKind::Qwen); }

Codes provider_languages(ProviderKind kind) {
    return kind == ProviderKind::Qwen ? qwen_output_languages() : api::service_source_languages(kind);
}

int index_of(Codes list, std::string_view code) {
    auto it = std::find(list.begin(), list.end(), code);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::vector<LanguagePickerRow> language_picker_rows(ProviderKind kind, bool fixed_voice, std::string_view source,
                                                    std::string_view target) {
    Codes list = provider_languages(kind);
    std::vector<LanguagePickerRow> rows;
    rows.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string_view code = list[i];
        LanguagePickerRow row;
        row.code = std::string(code);
        if (const auto* entry = api::find_speech_language(code)) {
            row.name_zh = std::string(entry->chinese_name);
            row.name_en = std::string(entry->english_name);
            row.native_name = std::string(entry->native_name);
        } else {
            row.name_zh = row.name_en = row.native_name = row.code;
        }
        auto idx = static_cast<std::int32_t>(i);
        if (code == target || api::supports_both_directions(kind, fixed_voice, code, target)) row.source_index = idx;
        if (code == source || api::supports_both_directions(kind, fixed_voice, code, source)) row.target_index = idx;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::int32_t> source_candidates(const std::vector<LanguagePickerRow>& rows) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].source_index >= 0) out.push_back(static_cast<std::int32_t>(i));
    return out;
}

std::vector<std::int32_t> target_candidates(const std::vector<LanguagePickerRow>& rows) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].target_index >= 0) out.push_back(static_cast<std::int32_t>(i));
    return out;
}

std::array<std::string, 4> qwen_route_codes(const api::LanguageDirection& direction) {
    auto speak = direction.speak();
    auto listen = direction.listen();
    return {std::string(speak.source), std::string(speak.target), std::string(listen.source),
            std::string(listen.target)};
}

std::array<std::int32_t, 4> qwen_route_indexes(const api::LanguageDirection& direction) {
    auto codes = qwen_route_codes(direction);
    return {index_of(qwen_input_languages(), codes[0]), index_of(qwen_output_languages(), codes[1]),
            index_of(qwen_input_languages(), codes[2]), index_of(qwen_output_languages(), codes[3])};
}

}  // namespace vokari::languages
