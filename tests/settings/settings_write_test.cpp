/*
 * Writes Settings to TOML text with settings::to_text, reads it back with settings::from_text, and
 * checks both the record and the text. kDefaultsText fixes the whole file of a default record,
 * while full_settings() supplies one with lists, variants and optional fields filled in. The
 * refusal test shows that a value the file cannot hold turns the whole write into an error. The
 * last test works one level lower, on a toml_io::Table without Settings.
 */
#include <gtest/gtest.h>

#include <limits>

#include "settings/settings.hpp"

using namespace vokari;

namespace {

// Compared character for character, so a new field or a changed default has to be entered here at
// its place. The plain keys stand before the first header, since after it they would belong to
// [venue]. The meeting languages do not appear because they are absent by default.
const char* const kDefaultsText = R"(direction = "zh-en"
provider = "doubao"
access_mode = "managed"
translation_node = "auto"
access_mode_user_selected = false
qwen_region = "beijing"
qwen_workspace_id = ""
qwen_voice = "Tina"
qwen_realtime_clone = true
doubao_voice = ""
qwen_clones = []
doubao_clones = []
voice_creations = []
selected_qwen_clone = ""
selected_doubao_clone = ""
mic_source = "default"
listen_source = "system"
listen_output = "default"
speaker_volume = 100
listen_source_user_selected = false
hifi_recommendation_dismissed = false
windows_hifi_default_applied = false
windows_meeting_speaker_default_applied = false
windows_cables_verified = ""
speak_monitor_enabled = true
speak_monitor_volume = 15
ui_language = "en"
dark_mode = false
onboarding_complete = false
configuration_coach_complete = false
windows_audio_auto = false
meeting_bus_away = false

[venue]
input = "default"
output = "default"
provider = "doubao"
source_language = "zh"
target_language = "en"
multi_output = false
additional_outputs = []
qwen_voice = "Tina"
qwen_realtime_clone = true
selected_qwen_clone = ""
doubao_voice = ""
selected_doubao_clone = ""

[windows_audio]
speak_render_id = ""
speak_capture_id = ""
listen_render_id = ""
listen_capture_id = ""
)";

// Passing nullopt gives a voice whose created_at key the writer must leave out.
QwenClonedVoice qwen_voice(std::optional<std::string> created_at) {
    return QwenClonedVoice{"cosyvoice-v2-abc", "qwen3-tts", {QwenRegion::Intl, "ws-1"}, std::move(created_at)};
}

// A record that uses every kind of value the file can hold, and no outcome the load rewrites.
Settings full_settings() {
    Settings s;
    s.venue.provider = api::ProviderKind::Qwen;
    s.venue.multi_output = true;
    // The braces and dots of a device key mean something in TOML outside quotes, so the key must
    // come back as one plain text.
    s.venue.additional_outputs = {{"uid:{0.0.0.00000000}.{abc}", "ja"}, {"default", ""}};
    // The two pairs are not each other's reverse, so all four languages have to survive the trip.
    s.direction = api::LanguageDirection::parse("ja->ko|en->zh").value();
    s.qwen_meeting_languages = QwenMeetingLanguages{"ja", "ko", "en", "zh"};
    s.translation_node = NodePreference::Singapore;
    s.access_mode = AccessMode::PersonalKey;
    s.qwen_workspace_id = "llm-abc";
    // Holds what a quoted TOML text must escape, a quote, a backslash and control characters, next
    // to text outside ASCII that must pass through.
    s.qwen_voice = "Cindy \"quoted\" \\ \t\n\x01 中文";
    s.qwen_clones = {{"Mine", qwen_voice("2025-01-01T00:00:00Z")}, {"Again", qwen_voice(std::nullopt)}};
    // The first voice takes the largest 32-bit model type and the largest signed 64-bit time,
    // which is the last one the writer accepts; the second has no time at all.
    s.doubao_clones = {
        {"D1", {{DoubaoVoiceSlot::Prepaid{"S_1"}}, "S_1", DoubaoVoiceState::Active, 4294967295u, 9223372036854775807ull},
         true},
        {"D2", {{DoubaoVoiceSlot::Postpaid{"custom"}}, "S_2", DoubaoVoiceState::NotFound, 0, std::nullopt}, false},
    };
    // Mixes outcomes without fields, Unknown and Rejected, with outcomes that carry them. The two
    // Doubao outcomes differ in that the first has its three optional numbers and the second has
    // none.
    s.voice_creations = {
        {"a1", 0, "n1", {CreationTarget::Doubao{{DoubaoVoiceSlot::Postpaid{"c"}}}}, {CreationOutcome::Unknown{}}, false},
        {"a2", 1700000000000, "n2", {CreationTarget::Qwen{{QwenRegion::Beijing, "w"}, "pref"}},
         {CreationOutcome::QwenReady{qwen_voice("t")}}, true},
        {"a3", 2, "n3", {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S_9"}}}},
         {CreationOutcome::Doubao{{"S_9", DoubaoVoiceState::Training, 1, 3, 12}}}, false},
        {"a4", 3, "n4", {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S_9"}}}},
         {CreationOutcome::Doubao{{"S_9", DoubaoVoiceState::Failed, std::nullopt, std::nullopt, std::nullopt}}}, false},
        {"a5", 4, "n5", {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S_9"}}}}, {CreationOutcome::Rejected{}},
         false},
    };
    s.selected_qwen_clone = "cosyvoice-v2-abc";
    s.listen_source = ListenChoice::app("pid:42");
    // Zero must come back as zero and not be taken for an absent value, which would give the
    // default of 100.
    s.speaker_volume = 0;
    s.speak_monitor_volume = 100;
    s.windows_audio = {"a", "b", "c", "d"};
    s.windows_audio_auto = true;
    s.onboarding_complete = true;
    s.configuration_coach_complete = true;
    s.listen_source_user_selected = true;
    s.qwen_realtime_clone = false;
    return s;
}

}  // namespace

TEST(SettingsWrite, DefaultsInDeclarationOrder) {
    auto text = settings::to_text(Settings{});
    ASSERT_TRUE(text) << text.error().to_string();
    EXPECT_EQ(*text, kDefaultsText);
}

TEST(SettingsWrite, EveryValueKindSurvivesARoundTrip) {
    Settings s = full_settings();
    auto text = settings::to_text(s);
    ASSERT_TRUE(text) << text.error().to_string();
    auto back = settings::from_text(*text);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, s);
    // Variants with fields are one-key tables, unit variants strings.
    EXPECT_NE(text->find("[doubao_clones.voice.slot.Prepaid]"), std::string::npos);
    // A writer and a reader that agreed on a wrong shape would still round-trip, so the shape is
    // looked for in the text itself.
    EXPECT_NE(text->find("outcome = \"Rejected\""), std::string::npos);
    EXPECT_NE(text->find("[voice_creations.outcome.Doubao.metadata]"), std::string::npos);
    EXPECT_NE(text->find("state = \"Active\""), std::string::npos);
    EXPECT_NE(text->find("access_mode = \"personal_key\"\n"), std::string::npos);
    // A key with nothing after it is not TOML, and the next read would refuse the whole file.
    EXPECT_EQ(text->find("created_at_ms = \n"), std::string::npos);
    // Absent optional fields are left out, not written empty.
    auto again = settings::to_text(*back);
    ASSERT_TRUE(again);
    // Saving a record that was just read must not alter the file.
    EXPECT_EQ(*again, *text);
}

// The service is held as its kind and written as the file has always named it; read back it is the
// same kind where it is offered, and the default service where it is not.
TEST(SettingsWrite, TheServiceRoundTripsAsItsKind) {
    using P = api::ProviderKind;
    struct Case {
        P kind;
        const char* written;
        P read;
    };
    const Case cases[] = {
        {P::Doubao, "provider = \"doubao\"\n", P::Doubao},
        {P::Qwen, "provider = \"qwen\"\n", P::Qwen},
        {P::Gemini, "provider = \"gemini\"\n", P::Doubao},
        {P::OpenAI, "provider = \"openai\"\n", P::Doubao},
    };
    for (const auto& c : cases) {
        Settings s;
        s.provider = c.kind;
        // 42 differs from the default of 100, so the last check would notice if a service that is
        // not offered threw away the whole record.
        s.speaker_volume = 42;
        auto text = settings::to_text(s);
        ASSERT_TRUE(text) << text.error().to_string();
        EXPECT_NE(text->find(c.written), std::string::npos) << *text;
        auto back = settings::from_text(*text);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(back->provider, c.read) << c.written;
        EXPECT_EQ(back->speaker_volume, 42u) << "the other values stay";
    }
}

TEST(SettingsWrite, OptionalFieldsAppearOnlyWhenPresent) {
    Settings s;
    s.qwen_clones = {{"n", qwen_voice(std::nullopt)}};
    auto text = settings::to_text(s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("created_at"), std::string::npos);
    EXPECT_EQ(text->find("qwen_meeting_languages"), std::string::npos);
    // Its fields are still the defaults: being present is what makes the table appear, not a
    // changed value.
    s.qwen_meeting_languages = QwenMeetingLanguages{};
    text = settings::to_text(s);
    ASSERT_TRUE(text);
    // Written between the venue and the saved voices, as declared.
    auto venue = text->find("[venue]"), qml = text->find("[qwen_meeting_languages]"),
         clones = text->find("[[qwen_clones]]"), audio = text->find("[windows_audio]");
    // A missing languages or voices table would give npos, the largest offset, and fail the
    // comparison after it.
    EXPECT_LT(venue, qml);
    EXPECT_LT(qml, clones);
    EXPECT_LT(clones, audio);
}

TEST(SettingsWrite, WriterRefusalsFailTheSave) {
    Settings big;
    // This time is 2 to the power 63. It fits the record's unsigned field but not a TOML integer,
    // which is signed. The cast comes before the addition, so the sum does not overflow.
    big.voice_creations = {{"a", static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1, "n",
                            {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S"}}}}, {CreationOutcome::Unknown{}},
                            false}};
    auto r = settings::to_text(big);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::StoredValueOutOfRange);
    EXPECT_EQ(r.error().message, "out-of-range value for u64 type");

    Settings bad_text;
    // The length of 9 counts the seven characters of "device:" and two bytes that cannot occur in
    // UTF-8. TOML files must be UTF-8, so writing them would leave a file that cannot be read
    // back.
    bad_text.mic_source = MicChoice::from_key(std::string("device:\xff\xfe", 9));
    auto refused = settings::to_text(bad_text);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::StoredTextNotUtf8);
}

TEST(TomlWriter, KeysAndTextsComeBackExactly) {
    toml_io::Table t;
    // A bare key may hold letters, digits, dashes and underscores; the key with a space and the
    // empty key come back only if the writer quotes them.
    t.add("plain-key_1", "v")
        .add("needs quotes", "x")
        .add("", "empty key")
        .add("ctl", std::string("\x7f\x1f\b\f\r", 5))
        .add("ints", toml_io::Value(toml_io::Array{toml_io::Value::integer(-5), toml_io::Value::integer(7)}))
        .add("empty", toml_io::Value(toml_io::Table()))
        .add("mixed", toml_io::Value(toml_io::Array{toml_io::Value(toml_io::Table().add("a", true)),
                                                    toml_io::Value("s")}));
    auto text = toml_io::write(t);
    ASSERT_TRUE(text) << text.error().to_string();
    auto doc = toml_io::parse(*text);
    ASSERT_TRUE(doc) << doc.error().to_string() << "\n" << *text;
    EXPECT_EQ(doc->at_path("plain-key_1").value<std::string>(), "v");
    EXPECT_EQ((*doc)["needs quotes"].value<std::string>(), "x");
    EXPECT_EQ((*doc)[""].value<std::string>(), "empty key");
    EXPECT_EQ((*doc)["ctl"].value<std::string>(), std::string("\x7f\x1f\b\f\r", 5));
    EXPECT_EQ((*doc)["ints"][1].value<std::int64_t>(), 7);
    EXPECT_TRUE((*doc)["empty"].is_table());
    // An array with a text among its elements cannot be written as repeated [[mixed]] blocks, so
    // its table has to stand inline.
    EXPECT_TRUE((*doc)["mixed"][0].is_table());
    EXPECT_NE(text->find("ints = [-5, 7]"), std::string::npos);
}
