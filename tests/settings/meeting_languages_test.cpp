// The meeting's languages as the settings hold them, checked against the chosen service, and
// the voices the pickers offer.
#include <gtest/gtest.h>

#include "settings/meeting_languages.hpp"
#include "settings/voice_options.hpp"

using namespace vokari;
using api::LanguageDirection;
using api::ProviderKind;
namespace ml = meeting_languages;

namespace {

Settings with(ProviderKind provider, std::string direction) {
    Settings s;
    s.provider = provider;
    // The direction as the settings file's text reads: one that does not parse is zh-en.
    auto stored = settings::from_text("direction = \"" + direction + "\"\n");
    // A function that returns a value cannot use ASSERT, so a failure is only recorded here. The
    // test below keeps the empty result from being dereferenced, and the direction then stays at
    // its default.
    EXPECT_TRUE(stored) << direction;
    if (stored) s.direction = stored->direction;
    return s;
}

}  // namespace

// The settings may hold a direction the service cannot use, and settings_direction corrects what
// it returns. Each row gives the stored text and the direction a meeting would run with.
TEST(MeetingLanguages, PairDirectionsAreCorrectedToWhatTheServiceAccepts) {
    struct Case {
        ProviderKind provider;
        const char* direction;
        const char* expected;
    };
    using P = ProviderKind;
    for (const auto& c : {
             Case{P::Doubao, "en->ja", "en-zh"},          // ja fails; en pairs with zh
             Case{P::Doubao, "zh->en|en->ja", "zh-en"},   // the speak pair of a split
             Case{P::Doubao, "en-ja", "zh-en"},           // does not parse: counts as zh-en
             Case{P::Gemini, "ja->ko", "zh-en"},          // meetings offer Doubao's two languages
             Case{P::Doubao, "en-zh", "en-zh"},
             Case{P::OpenAI, "garbage", "zh-en"},
         }) {
        const auto s = with(c.provider, c.direction);
        EXPECT_EQ(ml::settings_direction(s).to_text(), c.expected) << int(c.provider) << " " << c.direction;
    }
}

TEST(MeetingLanguages, QwenSlotsFallBackOneByOne) {
    // No Qwen slots are stored yet, so all four come from the direction: en to ja for speaking and
    // its reverse for listening.
    Settings s = with(ProviderKind::Qwen, "en->ja");
    auto q = ml::resolved_qwen_languages(s);
    // The extra parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ((std::array{q.speak_input, q.speak_output, q.listen_input, q.listen_output}),
              (std::array<std::string, 4>{"en", "ja", "ja", "en"}));

    // "yue" may be heard but not spoken; unknown codes take their slot's fall-back.
    s.qwen_meeting_languages = QwenMeetingLanguages{"yue", "xx", "qq", "yue"};
    // Slot by slot: yue is kept as speak input, xx becomes en, qq becomes en, and yue as listen
    // output becomes zh. One bad slot does not reset the others.
    q = ml::resolved_qwen_languages(s);
    EXPECT_EQ((std::array{q.speak_input, q.speak_output, q.listen_input, q.listen_output}),
              (std::array<std::string, 4>{"yue", "en", "en", "zh"}));
    // Listening is no longer the reverse of speaking, which would be en->yue, so the direction is
    // written as a split.
    EXPECT_EQ(ml::settings_direction(s).to_text(), "yue->en|en->zh");
}

// In "zh-en" my side is zh and theirs is en. Choosing en for mine would leave both sides equal, so
// the pair turns round to "en-zh". A language the service does not offer gives no direction at
// all.
TEST(MeetingLanguages, ChoosingTheOtherSidesLanguageSwapsThePair) {
    using ml::PairSide;
    struct Case {
        const char* direction;
        PairSide side;
        const char* code;
        std::optional<std::string> expected;
    };
    for (const auto& c : {
             Case{"zh-en", PairSide::Mine, "en", "en-zh"},
             Case{"zh-en", PairSide::Theirs, "zh", "en-zh"},
             Case{"zh-en", PairSide::Mine, "zh", "zh-en"},  // the same language again still gives a direction
             Case{"en-zh", PairSide::Theirs, "en", "zh-en"},
             Case{"zh-en", PairSide::Theirs, "ja", std::nullopt},
         }) {
        const auto next =
            ml::pair_choice(ProviderKind::Doubao, false, api::LanguageDirection::parse(c.direction).value(), c.side, c.code);
        EXPECT_EQ(next ? std::optional(next->to_text()) : std::nullopt, c.expected)
            << c.direction << " side " << (c.side == PairSide::Mine ? "mine" : "theirs") << " " << c.code;
    }
}

TEST(MeetingLanguages, PickerKeyChangesWithEachInput) {
    Settings s = with(ProviderKind::Doubao, "zh-en");
    // The reference for the comparisons below. Each later variant starts again from s with one
    // field changed, so a wrong key points to that one input.
    const auto base = ml::picker_key(s, false);
    EXPECT_EQ(ml::picker_key(s, false), base);
    EXPECT_NE(ml::picker_key(s, true), base);
    auto t = s;
    t.doubao_voice = "zh_female_vv_uranus_bigtts";
    EXPECT_NE(ml::picker_key(t, false), base);
    t = s;
    // Setting the slots changes the key even though Doubao is the chosen service and does not use
    // them.
    t.qwen_meeting_languages = QwenMeetingLanguages{};
    EXPECT_NE(ml::picker_key(t, false), base);
    t = s;
    t.provider = ProviderKind::Qwen;
    EXPECT_NE(ml::picker_key(t, false), base);
    t = s;
    t.provider = ProviderKind::Gemini;  // same picker kind as Doubao
    EXPECT_EQ(ml::picker_key(t, false), base);
}

// Real-time cloning sits at a different place in each list: at index 6 for Qwen, after Harvey at
// index 5, and at index 0 for Doubao. Code that selects by position must not assume one index for
// both.
TEST(VoiceOptions, DefaultsSelectRealTimeCloningOnBothServices) {
    const auto o = voice_settings::voice_options(Settings{}, false);
    ASSERT_EQ(o.qwen_labels.size(), 7u);
    EXPECT_EQ(o.qwen_ids[6], "@realtime");
    EXPECT_EQ(o.qwen_selected, 6);
    EXPECT_TRUE(o.qwen_realtime_selected);
    ASSERT_EQ(o.doubao_labels.size(), 3u);
    EXPECT_EQ(o.doubao_selected, 0);
    EXPECT_TRUE(o.doubao_realtime_selected);
    EXPECT_EQ(o.qwen_labels[5], "系统音色 · Harvey · 低沉温和");
}

// Saved clones follow the real-time row in reverse order of storage, so B is at 7 and A at 8. A
// selected clone outranks both the flag and the system voice, and one that no longer exists gives
// -1, no selection. An unknown system voice gives 0 instead.
TEST(VoiceOptions, SelectionFollowsTheSettings) {
    struct Case {
        const char* qwen_voice;
        bool realtime;
        const char* selected_clone;
        int expected;
    };
    Settings s;
    s.qwen_clones = {SavedQwenVoice{"A", {}}, SavedQwenVoice{"B", {}}};
    s.qwen_clones[0].voice.voice_id = "voice-a";
    s.qwen_clones[1].voice.voice_id = "voice-b";
    for (const auto& c : {Case{"Harvey", false, "", 5}, Case{"Nobody", false, "", 0}, Case{"Cindy", true, "", 6},
                          Case{"Tina", true, "voice-a", 8}, Case{"Tina", false, "voice-b", 7},
                          Case{"Tina", true, "gone", -1}}) {
        // The same settings object serves every row, so all three fields are set each time; a
        // skipped one would carry over from the row before.
        s.qwen_voice = c.qwen_voice;
        s.qwen_realtime_clone = c.realtime;
        s.selected_qwen_clone = c.selected_clone;
        const auto o = voice_settings::voice_options(s, true);
        EXPECT_EQ(o.qwen_selected, c.expected) << c.qwen_voice << " " << c.selected_clone;
        // The flag alone is not enough: in the "voice-a" row it is true, yet the clone is what
        // counts as selected.
        EXPECT_EQ(o.qwen_realtime_selected, c.realtime && std::string(c.selected_clone).empty());
    }
    const auto o = voice_settings::voice_options(s, true);
    ASSERT_EQ(o.qwen_labels.size(), 9u);
    EXPECT_EQ(o.qwen_labels[7], "My saved voice · B");
    EXPECT_EQ(o.qwen_ids[8], "voice-a");
    EXPECT_EQ(o.qwen_labels[6], "Clone input voice in real time");
}

TEST(VoiceOptions, DoubaoSystemVoicesMatchOnlyExactly) {
    Settings s;
    s.doubao_voice = "zh_female_vv_uranus_bigtts";
    auto o = voice_settings::voice_options(s, false);
    EXPECT_EQ(o.doubao_selected, 1);
    EXPECT_FALSE(o.doubao_realtime_selected);
    // Differs from the real id in its last letter only, so a prefix match would still pick index
    // 1. With no exact match the choice falls back to the real-time row at 0.
    s.doubao_voice = "zh_female_vv_uranus_bigttX";
    o = voice_settings::voice_options(s, false);
    EXPECT_EQ(o.doubao_selected, 0);
    EXPECT_TRUE(o.doubao_realtime_selected);
}
