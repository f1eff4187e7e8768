// The voice a session speaks with, resolved from the saved voice settings.
#include <gtest/gtest.h>

#include "settings/voice_options.hpp"
#include "voices/session_voice.hpp"

using namespace vokari;
using api::ProviderKind;

namespace {

// The saved list always holds one clone, clone-1, and the system voice is always Ethan; the
// arguments alone decide the mode. An empty selected chooses no clone, and text other than
// clone-1, such as deleted, names one that is not in the list.
Settings qwen(bool realtime, std::string selected) {
    Settings s;
    s.qwen_voice = "Ethan";
    s.qwen_realtime_clone = realtime;
    s.selected_qwen_clone = std::move(selected);
    SavedQwenVoice v;
    v.name = "Mine";
    v.voice.voice_id = "clone-1";
    s.qwen_clones.push_back(v);
    return s;
}

}  // namespace

// A voice outside the two resolves to an empty string, not to an error and not to an unset value:
// an optional without a value would not compare equal to the expected text. Other providers leave
// doubao_voice unset, as the Gemini and OpenAI test shows.
TEST(SessionVoice, DoubaoTakesOnlyTheTwoNamedVoices) {
    Settings s;
    for (const auto& [saved, expected] : std::vector<std::pair<std::string, std::string>>{
             {"zh_female_vv_uranus_bigtts", "zh_female_vv_uranus_bigtts"},
             {"zh_male_jingqiangkanye_emo_mars_bigtts", "zh_male_jingqiangkanye_emo_mars_bigtts"},
             {"zh_female_other", ""},
             {"", ""}}) {
        s.doubao_voice = saved;
        auto r = session_voice::resolve_session_voice(ProviderKind::Doubao, s, std::nullopt);
        ASSERT_TRUE(r) << saved;
        EXPECT_EQ(r->doubao_voice, expected);
        EXPECT_FALSE(r->qwen_region);
    }
}

TEST(SessionVoice, QwenModesAndRegion) {
    // Cloning in real time needs no saved clone. Ethan is still passed on, and the region is
    // Beijing although nothing here sets it.
    auto r = session_voice::resolve_session_voice(ProviderKind::Qwen, qwen(true, ""), std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->qwen_realtime_clone);
    EXPECT_EQ(r->qwen_voice, "Ethan");
    EXPECT_EQ(r->qwen_region, providers::QwenRegion::Beijing);

    // clone-1 is in the saved list, so this refusal comes from having both modes on and not from a
    // failed search.
    auto both = session_voice::resolve_session_voice(ProviderKind::Qwen, qwen(true, "clone-1"), std::nullopt);
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().code, ErrorCode::VoiceModesCombined);
    EXPECT_EQ(both.error().message, "qwen voice modes cannot be combined");

    // A chosen clone that is gone is an error for Qwen, with no quiet return to Ethan. Doubao
    // differs: its "not saved" row further down still succeeds with the option's voice.
    auto missing = session_voice::resolve_session_voice(ProviderKind::Qwen, qwen(false, "deleted"), std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrorCode::SavedVoiceMissing);
    EXPECT_EQ(missing.error().message, "saved qwen clone is missing; choose a voice in audio settings");

    for (const auto& [region, expected] : std::vector<std::pair<std::string, providers::QwenRegion>>{
             {"intl", providers::QwenRegion::Intl}, {"INTL", providers::QwenRegion::Beijing},
             {"beijing", providers::QwenRegion::Beijing}}) {
        auto s = qwen(false, "");
        // The region as the settings file's word reads.
        auto stored = settings::from_text("qwen_region = \"" + region + "\"\n");
        ASSERT_TRUE(stored);
        // Only the region is taken from the parsed text. The rest stays as qwen(false, "") made
        // it, with neither clone mode on, so neither of the errors above can get in the way.
        s.qwen_region = stored->qwen_region;
        auto resolved = session_voice::resolve_session_voice(ProviderKind::Qwen, s, std::nullopt);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->qwen_region, expected) << region;
        EXPECT_FALSE(resolved->qwen_saved_voice);
    }
}

// These settings are the very combination refused for Qwen above. Success here shows that Qwen's
// rules are not applied to the other two services.
TEST(SessionVoice, GeminiAndOpenAiNeedNoVoice) {
    for (auto kind : {ProviderKind::Gemini, ProviderKind::OpenAI}) {
        auto r = session_voice::resolve_session_voice(kind, qwen(true, "clone-1"), std::nullopt);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->doubao_voice);
        EXPECT_FALSE(r->qwen_voice);
    }
}

// The chosen saved Doubao voice reaches the session when it can speak; a voice still training, of
// another model or no longer saved leaves the option's voice.
TEST(SessionVoice, TheChosenSavedDoubaoVoiceSpeaksWhenItCan) {
    // The speaker fills the slot first and is moved into speaker_id last; the other way round, the
    // slot would be built from a moved-from string.
    const auto saved = [](std::string speaker, DoubaoVoiceState state, std::uint32_t model) {
        SavedDoubaoVoice v;
        v.name = "Mine";
        v.voice.slot = DoubaoVoiceSlot{DoubaoVoiceSlot::Prepaid{speaker}};
        v.voice.speaker_id = std::move(speaker);
        v.voice.state = state;
        v.voice.model_type = model;
        return v;
    };
    struct Case {
        const char* name;
        const char* selected;
        SavedDoubaoVoice voice;
        bool speaks;
    };
    // Each row that does not speak differs from "ready" in one value: the state, the model type (4
    // instead of 5) or the selected id. A failure therefore points at a single condition.
    const Case cases[] = {
        {"ready", "S_one", saved("S_one", DoubaoVoiceState::Ready, 5), true},
        {"active", "S_one", saved("S_one", DoubaoVoiceState::Active, 5), true},
        {"training", "S_one", saved("S_one", DoubaoVoiceState::Training, 5), false},
        {"another model", "S_one", saved("S_one", DoubaoVoiceState::Ready, 4), false},
        {"not saved", "S_gone", saved("S_one", DoubaoVoiceState::Ready, 5), false},
        {"none chosen", "", saved("S_one", DoubaoVoiceState::Ready, 5), false},
    };
    for (const auto& k : cases) {
        Settings s;
        s.doubao_voice = "zh_female_vv_uranus_bigtts";
        s.selected_doubao_clone = k.selected;
        s.doubao_clones.push_back(k.voice);
        auto r = session_voice::resolve_session_voice(ProviderKind::Doubao, s, std::nullopt);
        ASSERT_TRUE(r) << k.name;
        // All rows succeed; a saved voice that cannot speak is left out of the result and is not
        // an error.
        EXPECT_EQ(r->doubao_saved_voice.has_value(), k.speaks) << k.name;
        if (k.speaks) EXPECT_EQ(r->doubao_saved_voice->speaker_id, "S_one") << k.name;
        // The option's voice is filled in even when the saved one speaks, so the first two rows
        // carry both.
        EXPECT_EQ(r->doubao_voice, "zh_female_vv_uranus_bigtts") << k.name;
    }
}

// A start on the product's service leaves a chosen saved voice aside; the user is told only then.
TEST(SessionVoice, ASavedVoiceIsSetAsideOnlyWhereOneIsChosen) {
    Settings doubao_saved;
    // No clone is added to the list, yet a set-aside is expected below: the selected id alone
    // decides, without the search that resolving a session voice makes.
    doubao_saved.selected_doubao_clone = "S_one";
    struct Case {
        const char* name;
        ProviderKind kind;
        Settings settings;
        bool set_aside;
    };
    // Real-time cloning uses no saved voice, so it has nothing to set aside. In the last row
    // clone-1 is chosen, but for Qwen, and a start with Gemini does not touch it.
    const std::vector<Case> cases = {
        {"a saved Qwen voice", ProviderKind::Qwen, qwen(false, "clone-1"), true},
        {"Qwen cloning in real time", ProviderKind::Qwen, qwen(true, ""), false},
        {"a Qwen system voice", ProviderKind::Qwen, qwen(false, ""), false},
        {"a saved Doubao voice", ProviderKind::Doubao, doubao_saved, true},
        {"a Doubao option", ProviderKind::Doubao, Settings{}, false},
        {"another service", ProviderKind::Gemini, qwen(false, "clone-1"), false},
    };
    for (const auto& k : cases) EXPECT_EQ(voice_settings::saved_voice_set_aside(k.kind, k.settings), k.set_aside) << k.name;
}
