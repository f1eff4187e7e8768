/*
 * Checks the speech language catalogue, the language lists of each provider, the word spacing rule
 * and the direction type. Codes are compared whole and by case, with no fallback to a near match.
 * A direction is parsed from text or built from codes and refuses codes outside the catalogue, but
 * it does not ask whether a provider supports the pair; supports_language_pair answers that
 * separately. The expected sizes and rows are written out by hand, so a change to a list has to be
 * repeated here.
 */
#include "vokari/api/language_direction.hpp"
#include "vokari/api/languages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vokari::api {
namespace {

using Kind = LanguageDirection::Kind;

TEST(SpeechCatalogue, HoldsUniqueCodesInOrder) {
    auto all = speech_languages();
    // The size and three positions pin the order: en to zu fill indexes 0 to 78, and the ten
    // entries after them end with sh-CN at index 88.
    ASSERT_EQ(all.size(), 89u);
    EXPECT_EQ(all.front().code, "en");
    EXPECT_EQ(all[78].code, "zu");
    EXPECT_EQ(all.back().code, "sh-CN");
    std::set<std::string_view> codes;
    // The second member of the result is false when the set already holds the code, so a duplicate
    // fails and prints itself.
    for (const auto& e : all) EXPECT_TRUE(codes.insert(e.code).second) << e.code;
}

TEST(SpeechCatalogue, LooksUpWholeCaseSensitiveCodes) {
    const SpeechLanguage* zh = find_speech_language("zh-Hans");
    ASSERT_NE(zh, nullptr);
    EXPECT_EQ(zh->native_name, "简体中文");
    EXPECT_EQ(zh->chinese_name, "中文（简体）");
    EXPECT_EQ(zh->english_name, "Chinese (Simplified)");
    const SpeechLanguage* nb = find_speech_language("nb");
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(nb->native_name, "norsk bokmål");
    // Near misses must give null, not the closest entry: wrong case, a cut-off tag, the empty
    // string and a region that is not listed.
    for (const char* missing : {"ZH", "zh-hans", "zh-", "", "zh-TW"}) {
        EXPECT_EQ(find_speech_language(missing), nullptr) << missing;
    }
}

TEST(SpeechCatalogue, NamesLanguageOrFallsBackToCode) {
    // The flag picks the English name when true and the Chinese name when false. An unknown code
    // comes back unchanged under both.
    EXPECT_EQ(language_or_code("fil", false), "菲律宾语");
    EXPECT_EQ(language_or_code("fil", true), "Filipino");
    EXPECT_EQ(language_or_code("sh-CN", true), "Shanghainese");
    EXPECT_EQ(language_or_code("xx-YY", true), "xx-YY");
    EXPECT_EQ(language_or_code("xx-YY", false), "xx-YY");
}

TEST(ServiceLanguages, ListSizes) {
    EXPECT_EQ(service_source_languages(ProviderKind::Doubao).size(), 2u);
    EXPECT_EQ(service_source_languages(ProviderKind::Gemini).size(), 79u);
    EXPECT_EQ(service_source_languages(ProviderKind::OpenAI).size(), 13u);
    EXPECT_EQ(service_source_languages(ProviderKind::Qwen).size(), 60u);
    // Qwen has 60 sources but 29 targets, which is why some of its pairs in PairSupport hold in
    // one order only.
    EXPECT_EQ(service_target_languages(ProviderKind::Qwen).size(), 29u);
    EXPECT_EQ(service_target_languages(ProviderKind::Qwen).back(), "fa");
    for (auto kind : {ProviderKind::Doubao, ProviderKind::Gemini, ProviderKind::OpenAI, ProviderKind::Qwen}) {
        // A source code missing from the catalogue would have no name to show and could not form a
        // direction.
        for (auto code : service_source_languages(kind)) EXPECT_NE(find_speech_language(code), nullptr) << code;
    }
}

TEST(ServiceLanguages, PairSupport) {
    struct Case {
        ProviderKind kind;
        const char* source;
        const char* target;
        bool expected;
    };
    // The refused rows differ in cause: one code used twice, two forms of one language (zh with
    // zh-Hans, pt with pt-BR), wrong case, or a code the service does not take in that place. Qwen
    // accepts yue as a source, for example, but not as a target.
    const Case cases[] = {
        {ProviderKind::Doubao, "zh", "en", true},       {ProviderKind::Doubao, "en", "zh", true},
        {ProviderKind::Doubao, "zh", "ja", false},      {ProviderKind::Doubao, "zh", "zh", false},
        {ProviderKind::Gemini, "zh", "zh-Hans", false}, {ProviderKind::Gemini, "pt", "pt-BR", false},
        {ProviderKind::Gemini, "zh", "pt", true},       {ProviderKind::Gemini, "zh-Hant", "en", true},
        {ProviderKind::Gemini, "yue", "en", false},     {ProviderKind::Gemini, "ZH", "en", false},
        {ProviderKind::OpenAI, "zh", "it", true},       {ProviderKind::OpenAI, "zh", "th", false},
        {ProviderKind::Qwen, "zh", "th", true},         {ProviderKind::Qwen, "th", "zh", true},
        {ProviderKind::Qwen, "yue", "en", true},        {ProviderKind::Qwen, "en", "yue", false},
        {ProviderKind::Qwen, "fa", "en", true},         {ProviderKind::Qwen, "en", "el", false},
        {ProviderKind::Qwen, "uk", "fa", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(supports_language_pair(c.kind, c.source, c.target), c.expected)
            << static_cast<int>(c.kind) << " " << c.source << "->" << c.target;
        // The overload with a leading flag must agree with the plain one when the flag is true, so
        // each row runs through both.
        EXPECT_EQ(supports_language_pair(c.kind, true, c.source, c.target), c.expected);
    }
    EXPECT_FALSE(supports_both_directions(ProviderKind::Qwen, "zh", "yue"));
    // True needs both orders: zh to th and th to zh each pass in the table above.
    EXPECT_TRUE(supports_both_directions(ProviderKind::Qwen, "zh", "th"));
    EXPECT_TRUE(supports_both_directions(ProviderKind::Doubao, false, "en", "zh"));
}

TEST(WordSpacing, UnspacedLanguages) {
    for (const char* code : {"zh", "ja", "th", "lo", "km", "my", "yue", "sh-CN", "yue-CN", "zh-Hans", "zh-Hant"}) {
        EXPECT_FALSE(language_uses_word_spacing(code)) << code;
    }
    // Spaced is the answer for whatever is not matched exactly, including the empty string, zh-TW
    // and the listed codes in another case.
    for (const char* code : {"en", "ko", "zh-TW", "", "ZH", "zh-hans", "yue-cn"}) {
        EXPECT_TRUE(language_uses_word_spacing(code)) << code;
    }
}

struct ParseCase {
    std::string text;
    // Empty marks a text that must be refused; the routes then keep their defaults and are not
    // compared.
    std::optional<Kind> kind;
    LanguageRoute speak{};
    LanguageRoute listen{};
};

TEST(LanguageDirectionParse, Table) {
    // The dash form exists for zh and en alone; other pairs need the arrow, so ja-ko is refused,
    // and codes such as zh-Hans hold a dash themselves. A single pair listens along the reverse of
    // its speaking route. A split joins exactly two arrow pairs with one bar and states both
    // routes, and there a route may keep its language: zh->zh|en->en reads although ja->ja does
    // not. Spaces are not trimmed.
    const ParseCase cases[] = {
        {"zh-en", Kind::ZhEn, {"zh", "en"}, {"en", "zh"}},
        {"zh->en", Kind::ZhEn, {"zh", "en"}, {"en", "zh"}},
        {"en-zh", Kind::EnZh, {"en", "zh"}, {"zh", "en"}},
        {"en->zh", Kind::EnZh, {"en", "zh"}, {"zh", "en"}},
        {"zh-Hans->en", Kind::Pair, {"zh-Hans", "en"}, {"en", "zh-Hans"}},
        {"ja->ja", std::nullopt},
        {"xx->en", std::nullopt},
        {"zh-Hans", std::nullopt},
        {"zh-en-x", std::nullopt},
        {"ZH->EN", std::nullopt},
        {" zh->en", std::nullopt},
        {"zh->en ", std::nullopt},
        {"", std::nullopt},
        {"->", std::nullopt},
        {"ja-ko", std::nullopt},
        {"zh->en|en->ja", Kind::Split, {"zh", "en"}, {"en", "ja"}},
        {"zh->zh|en->en", Kind::Split, {"zh", "zh"}, {"en", "en"}},
        {"zh->en|", std::nullopt},
        {"zh->en|en", std::nullopt},
        {"|zh->en", std::nullopt},
        {"zh->en|en->zh|ja->ko", std::nullopt},
        {"zh-en|en-zh", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        auto d = LanguageDirection::parse(c.text);
        // This has to stop the test on a mismatch, because the lines below dereference both
        // values.
        ASSERT_EQ(d.has_value(), c.kind.has_value()) << "'" << c.text << "'";
        if (!d) continue;
        EXPECT_EQ(d->kind(), *c.kind) << c.text;
        EXPECT_EQ(d->speak(), c.speak) << c.text;
        EXPECT_EQ(d->listen(), c.listen) << c.text;
        // The text form parses back to the same direction.
        EXPECT_EQ(LanguageDirection::parse(d->to_text()), d) << c.text;
    }
}

TEST(LanguageDirection, TextForms) {
    // A default direction is zh to en. That pair gets the short dash form even when it is built
    // from codes, as the last line shows.
    EXPECT_EQ(LanguageDirection().to_text(), "zh-en");
    EXPECT_EQ(LanguageDirection::en_zh().to_text(), "en-zh");
    EXPECT_EQ(LanguageDirection::from_split("zh", "en", "en", "ja")->to_text(), "zh->en|en->ja");
    EXPECT_EQ(LanguageDirection::from_pair("zh-Hans", "en")->to_text(), "zh-Hans->en");
    EXPECT_EQ(LanguageDirection::from_pair("zh", "en")->to_text(), "zh-en");
}

TEST(LanguageDirection, HoldsCatalogueTextsNotCallerBuffers) {
    std::string source = "ja";
    std::string target = "ko";
    auto d = LanguageDirection::from_pair(source, target);
    ASSERT_TRUE(d);
    // Overwriting the buffers exposes a direction that kept views into them: it could then write
    // xx->yy instead of ja->ko.
    source = "xx";
    target = "yy";
    EXPECT_EQ(d->to_text(), "ja->ko");
}

TEST(LanguageDirection, FromPairAndSplitRules) {
    EXPECT_FALSE(LanguageDirection::from_pair("ja", "ja"));
    EXPECT_FALSE(LanguageDirection::from_pair("ja", "xx"));
    EXPECT_EQ(LanguageDirection::from_pair("en", "zh")->kind(), Kind::EnZh);
    // No service list is consulted.
    EXPECT_EQ(LanguageDirection::from_pair("sh-CN", "ast")->kind(), Kind::Pair);
    EXPECT_FALSE(LanguageDirection::from_split("zh", "en", "en", "xx"));
    // A split whose routes mirror each other stays a split and is not reduced to the zh and en
    // kind, so it also differs from that direction in the equality test below.
    EXPECT_EQ(LanguageDirection::from_split("zh", "en", "en", "zh")->kind(), Kind::Split);
}

// Swapping exchanges the speaking and listening routes. A pair therefore turns around, while a
// split trades its halves without reversing either: zh->en|en->ja becomes en->ja|zh->en.
TEST(LanguageDirection, Swapped) {
    EXPECT_EQ(LanguageDirection().swapped(), LanguageDirection::en_zh());
    EXPECT_EQ(LanguageDirection::en_zh().swapped(), LanguageDirection());
    EXPECT_EQ(LanguageDirection::from_pair("ja", "ko")->swapped(), LanguageDirection::from_pair("ko", "ja"));
    EXPECT_EQ(LanguageDirection::from_split("zh", "en", "en", "ja")->swapped(),
              LanguageDirection::from_split("en", "ja", "zh", "en"));
    // Equality compares variant and codes.
    EXPECT_NE(LanguageDirection::from_split("zh", "en", "en", "zh"), LanguageDirection());
}

}  // namespace
}  // namespace vokari::api
