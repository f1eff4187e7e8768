/*
 * Pins the language lists of each service and the rules that turn a stored choice into one the
 * service accepts. The list tests come first, since the later expectations rest on them: a Qwen
 * target must be in the shorter output list, and Doubao knows only zh and en. The rest covers how
 * a direction becomes four Qwen slots, how venue settings are repaired in place, and how codes are
 * labelled in Chinese and English.
 */
#include <gtest/gtest.h>

#include "settings/audio_routes.hpp"
#include "settings/languages.hpp"
#include "settings/venue_settings.hpp"

using namespace vokari;
using api::LanguageDirection;
using api::ProviderKind;

namespace {

// Copies the codes into owned strings, so a whole list can be compared with a vector literal and
// printed on failure.
std::vector<std::string> strings(languages::Codes codes) { return {codes.begin(), codes.end()}; }

// The result is dereferenced unchecked, so pass only text that is known to parse.
LanguageDirection parse(std::string_view text) { return *LanguageDirection::parse(text); }

}  // namespace

TEST(LanguageLists, ServiceListsAndTheirInvariants) {
    EXPECT_EQ(strings(languages::provider_languages(ProviderKind::Doubao)), (std::vector<std::string>{"zh", "en"}));
    EXPECT_EQ(strings(languages::provider_languages(ProviderKind::OpenAI)),
              (std::vector<std::string>{"en", "zh", "es", "pt", "fr", "ja", "ru", "de", "ko", "hi", "id", "vi", "it"}));
    EXPECT_EQ(languages::provider_languages(ProviderKind::Gemini).size(), 79u);
    EXPECT_EQ(languages::provider_languages(ProviderKind::Gemini).front(), "en");
    EXPECT_EQ(languages::provider_languages(ProviderKind::Gemini).back(), "zu");
    auto out = languages::qwen_output_languages();
    auto in = languages::qwen_input_languages();
    ASSERT_EQ(out.size(), 29u);
    ASSERT_EQ(in.size(), 60u);
    // The 29 output languages are the start of the 60 input languages, in the same order. Index 29
    // is therefore the first language that can be heard but not spoken, which is yue.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
    EXPECT_EQ(in[29], "yue");
    EXPECT_EQ(in[59], "uk");
    // The Qwen output list is left out because it is a prefix of the input list, which is checked
    // here.
    for (auto list : {languages::provider_languages(ProviderKind::Doubao), languages::provider_languages(ProviderKind::Gemini), languages::provider_languages(ProviderKind::OpenAI), in})
        for (auto code : list) EXPECT_NE(api::find_speech_language(code), nullptr) << code;
}

TEST(LanguagePicker, AnUnknownCodeIsNotInTheList) {
    EXPECT_EQ(languages::index_of(languages::provider_languages(ProviderKind::OpenAI), "xx"), -1);
}

TEST(LanguagePicker, QwenRoutes) {
    // The slots run speak input, speak output, listen input, listen output. Listening is the
    // reverse of speaking here: en to ja out, ja to en back.
    EXPECT_EQ(languages::qwen_route_codes(parse("en->ja")), (std::array<std::string, 4>{"en", "ja", "ja", "en"}));
}

TEST(QwenMeetingLanguagesRecord, FromDirection) {
    // Both spellings of a single direction fill the listen slots by reversal. A split keeps its
    // second half as given, so "zh->en|ja->zh" listens from ja, not from en.
    const std::pair<const char*, QwenMeetingLanguages> cases[] = {
        {"zh-en", {"zh", "en", "en", "zh"}},
        {"en-zh", {"en", "zh", "zh", "en"}},
        {"ja->ko", {"ja", "ko", "ko", "ja"}},
        {"zh->en|ja->zh", {"zh", "en", "ja", "zh"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(QwenMeetingLanguages::from_direction(parse(text)), expected) << text;
}

TEST(VenueLanguages, TargetListsAndRepair) {
    struct Case {
        const char* name;
        std::string provider, source, target;
        std::vector<std::string> extra_targets;
        std::string want_source, want_target;
        std::vector<std::string> want_extra;
    };
    // In the Doubao row with an English source, the target en equals the source and becomes zh;
    // the extra ja is not offered and becomes zh as well, and the resulting duplicate stays.
    // Gemini lengthens zh to zh-Hans and pt to pt-BR, while OpenAI does not shorten pt-BR to pt
    // but falls back to en.
    const Case cases[] = {
        {"doubao same language", "doubao", "zh", "zh", {}, "zh", "en", {}},
        {"doubao auto source", "doubao", "auto", "ja", {}, "zh", "en", {}},
        {"doubao english source", "doubao", "en", "en", {"ja", "zh"}, "en", "zh", {"zh", "zh"}},
        {"gemini long forms", "gemini", "auto", "zh", {"pt", "ja"}, "auto", "zh-Hans", {"zh-Hans", "ja"}},
        {"gemini portuguese", "gemini", "auto", "pt", {}, "auto", "pt-BR", {}},
        {"openai long form is not its own", "openai", "auto", "pt-BR", {}, "auto", "en", {}},
        {"qwen input-only target", "qwen", "yue", "yue", {"ko"}, "yue", "en", {"ko"}},
        {"unknown service is doubao", "deepl", "en", "fr", {}, "en", "zh", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VenueSettings v;
        v.provider = provider_named(c.provider).value_or(api::ProviderKind::Doubao);  // as a file reads it
        v.source_language = c.source;
        v.target_language = c.target;
        for (const auto& t : c.extra_targets) v.additional_outputs.push_back({"out", t});
        venue_settings::valid_venue_target(v);
        EXPECT_EQ(v.source_language, c.want_source);
        EXPECT_EQ(v.target_language, c.want_target);
        // Extra outputs are corrected, never removed. The assertion also keeps the indexing below
        // within bounds.
        ASSERT_EQ(v.additional_outputs.size(), c.want_extra.size());
        for (std::size_t i = 0; i < c.want_extra.size(); ++i) EXPECT_EQ(v.additional_outputs[i].target_language, c.want_extra[i]);
    }

    VenueSettings v;
    v.provider = api::ProviderKind::Qwen;
    EXPECT_EQ(venue_settings::provider_language_table(v).size(), 29u);
    v.provider = api::ProviderKind::Doubao;
    // With en as the source, only Doubao's other language is left as a target. A source Doubao
    // does not know leaves no target at all, so callers must cope with an empty table.
    v.source_language = "en";
    EXPECT_EQ(venue_settings::provider_language_table(v), std::vector<std::string>{"zh"});
    v.source_language = "ja";
    EXPECT_TRUE(venue_settings::provider_language_table(v).empty());
}

TEST(VenueLanguages, Labels) {
    EXPECT_EQ(venue_settings::language_label("auto", false), "自动识别");
    EXPECT_EQ(venue_settings::language_label("auto", true), "Auto detect");
    EXPECT_EQ(venue_settings::language_label("zh", true), "Chinese");
    EXPECT_EQ(venue_settings::language_label("zh", false), "中文");
    EXPECT_EQ(venue_settings::language_label("en", false), "英语");
    EXPECT_EQ(venue_settings::language_label("pt-BR", false), "巴西葡萄牙语");
    EXPECT_EQ(venue_settings::language_label("pt-BR", true), "Brazilian Portuguese");
    // An unknown code is its own label, so the text is never empty for it.
    EXPECT_EQ(venue_settings::language_label("xx", true), "xx");
}
