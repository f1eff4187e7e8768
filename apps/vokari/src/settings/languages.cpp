/*
 * Picks the catalogue list that fits a service and looks codes up in it; Qwen has separate input
 * and output lists, so its callers choose by slot.
 */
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

// Inputs sit at even positions and outputs at odd ones; a zh to en direction that is not split
// gives zh, en, en, zh.
std::array<std::string, 4> qwen_route_codes(const api::LanguageDirection& direction) {
    auto speak = direction.speak();
    auto listen = direction.listen();
    return {std::string(speak.source), std::string(speak.target), std::string(listen.source),
            std::string(listen.target)};
}

}  // namespace vokari::languages
