/*
 * Derives the meeting languages from the settings without changing them. The service decides the
 * path: Qwen's four route codes are checked one by one against its lists, while the other services
 * share a pair that is corrected under Doubao's rules. pair_choice starts from a pair corrected
 * the same way, and picker_key covers the settings these results depend on.
 */
#include "settings/meeting_languages.hpp"

#include <fmt/format.h>

#include "settings/languages.hpp"

namespace vokari::meeting_languages {

using api::LanguageDirection;
using api::ProviderKind;

ProviderKind picker_kind(ProviderKind provider) {
    return provider == ProviderKind::Qwen ? ProviderKind::Qwen : ProviderKind::Doubao;
}

bool fixed_voice(const Settings& s) {
    return providers::is_doubao_system_voice(s.doubao_voice);
}

namespace {

bool listed(languages::Codes list, std::string_view code) { return languages::index_of(list, code) >= 0; }

}  // namespace

QwenMeetingLanguages resolved_qwen_languages(const Settings& s) {
    QwenMeetingLanguages q = s.qwen_meeting_languages
                                 ? *s.qwen_meeting_languages
                                 : QwenMeetingLanguages::from_direction(s.direction);
    std::array<std::string*, 4> route{&q.speak_input, &q.speak_output, &q.listen_input, &q.listen_output};
    for (std::size_t i = 0; i < route.size(); ++i) {
        // Even slots are inputs and odd ones outputs, so a code is checked against the list of its
        // own slot. A code found only in the input list is kept as speak_input but becomes en as
        // speak_output.
        const auto list = i % 2 == 0 ? languages::qwen_input_languages() : languages::qwen_output_languages();
        if (!listed(list, *route[i])) *route[i] = std::string(kQwenFallbacks[i]);
    }
    return q;
}

LanguageDirection normalised_pair_direction(ProviderKind kind, bool fixed, const LanguageDirection& d) {
    std::string source(d.speak().source);
    std::string target(d.speak().target);
    const auto passes = [&](std::string_view a, std::string_view b) {
        return api::supports_both_directions(kind, fixed, a, b);
    };
    if (!passes(source, target)) {
        const auto list = languages::provider_languages(kind);
        // The source changes only when the list lacks it. A target that still does not pass is
        // replaced by en, then zh, then the first code in list order that passes; if none does, it
        // stays and from_pair decides.
        if (!listed(list, source)) source = "zh";
        if (!passes(source, target)) {
            if (passes(source, "en")) {
                target = "en";
            } else if (passes(source, "zh")) {
                target = "zh";
            } else {
                for (std::string_view code : list) {
                    if (passes(source, code)) {
                        target = std::string(code);
                        break;
                    }
                }
            }
        }
    }
    return LanguageDirection::from_pair(source, target).value_or(LanguageDirection::zh_en());
}

std::optional<LanguageDirection> pair_choice(ProviderKind kind, bool fixed, const LanguageDirection& direction, PairSide side,
                                             std::string_view code) {
    // The choice is applied to the corrected pair, not the stored one. From zh to en, choosing zh
    // on Theirs gives en to zh.
    const auto current = normalised_pair_direction(kind, fixed, direction);
    const auto source = current.speak().source;
    const auto target = current.speak().target;
    std::optional<LanguageDirection> next;
    if (side == PairSide::Theirs) {
        next = code == source ? std::optional(current.swapped()) : LanguageDirection::from_pair(source, code);
    } else {
        next = code == target ? std::optional(current.swapped()) : LanguageDirection::from_pair(code, target);
    }
    // Swapped pairs are checked too, since the correction can end without finding a pair the
    // service accepts.
    if (next && !api::supports_both_directions(kind, fixed, next->speak().source, next->speak().target)) next.reset();
    return next;
}

std::string picker_key(const Settings& s, bool english_ui) {
    std::string qwen = "none";
    if (const auto& q = s.qwen_meeting_languages) {
        qwen = fmt::format("{},{},{},{}", q->speak_input, q->speak_output, q->listen_input, q->listen_output);
    }
    // The key holds picker_kind rather than the provider, so a change between two services other
    // than Qwen leaves it equal.
    return fmt::format("{}:{}:{}:{}:{}", static_cast<int>(picker_kind(s.provider)), fixed_voice(s), s.direction.to_text(), qwen,
                       english_ui);
}

LanguageDirection settings_direction(const Settings& s) {
    if (picker_kind(s.provider) == ProviderKind::Qwen) {
        const auto q = resolved_qwen_languages(s);
        return LanguageDirection::from_split(q.speak_input, q.speak_output, q.listen_input, q.listen_output)
            .value_or(LanguageDirection::zh_en());
    }
    // Gemini and OpenAI also end up here, so the Doubao voice setting affects their pair as well.
    return normalised_pair_direction(ProviderKind::Doubao, fixed_voice(s), s.direction);
}

}  // namespace vokari::meeting_languages
