/*
 * Feeds small TOML texts to the settings reader and compares the record, or the refusal, with what
 * is expected. The texts of the two table tests go through read(), which chains toml_io::parse and
 * Settings::deserialize, so a syntax failure and a field failure come back in the same Result.
 * Accepted cases are stated as a change to a default Settings, so the comparison takes in the
 * untouched fields too. Refused cases are stated as an error code, and the last test pins messages
 * word for word. The two voice texts and receipt() are bases from which further cases are made by
 * editing text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "settings/settings.hpp"

using namespace vokari;

namespace {

// The reading of the record alone, before the load's corrections.
Result<Settings> read(std::string_view text) {
    auto doc = toml_io::parse(text);
    if (!doc) return Err(doc.error());
    return Settings::deserialize(*doc);
}

struct Accepted {
    const char* name;
    const char* text;
    // Sets just the fields the text should alter. An empty body, as for the unknown keys, claims
    // that the text changes nothing.
    std::function<void(Settings& expected)> change;  // applied to the defaults
};

// Leaves out created_at, which must read as nullopt. RefusedFiles finds the first "beijing" in
// this text and replaces it, so the word must not appear before the region.
const char* kQwenVoice = R"(
[[qwen_clones]]
name = "Mine"
[qwen_clones.voice]
voice_id = "v1"
target_model = "m"
scope = { region = "beijing", workspace_id = "w" }
)";

// RefusedFiles makes broken voices from this text by searching for "Active", "Postpaid",
// "4294967295" and the whole usage_approved line. If one of them changes here, find returns npos
// and replace throws std::out_of_range instead of building the case.
const char* kDoubaoVoice = R"(
[[doubao_clones]]
name = "D"
usage_approved = false
[doubao_clones.voice]
slot = { Postpaid = { custom_speaker_id = "c" } }
speaker_id = "S_1"
state = "Active"
model_type = 4294967295
)";

// The outcome and the extra keys must stand before the target's header: in TOML a key after a
// header belongs to that table, so they would otherwise land inside Prepaid. The header alone
// nests target, Doubao, slot and Prepaid, one table in the other.
std::string receipt(const std::string& extra, const std::string& outcome = "outcome = \"Unknown\"") {
    return "[[voice_creations]]\nattempt_id = \"a\"\nstarted_at_ms = 0\nname = \"n\"\n" + outcome + "\n" + extra +
           "\n[voice_creations.target.Doubao.slot.Prepaid]\nspeaker_id = \"S\"\n";
}

}  // namespace

TEST(SettingsRead, AcceptedFiles) {
    // The built texts need names of their own because Accepted keeps a bare pointer; c_str() of a
    // temporary would dangle before the loop reads it.
    const std::string receipt_plain = receipt("");
    const std::string receipt_extra = receipt("volume = 3\naccount_changed = true");
    const std::string receipt_ready = receipt(
        "", "outcome = { QwenReady = { voice = { voice_id = \"v\", target_model = \"m\", scope = { region = \"intl\", "
            "workspace_id = \"\" } } } }");
    const std::string forty_outputs = [] {
        std::string t = "[venue]\n";
        for (int i = 0; i < 40; ++i) t += "[[venue.additional_outputs]]\noutput = \"o" + std::to_string(i) + "\"\ntarget_language = \"ja\"\n";
        return t;
    }();
    const Accepted cases[] = {
        {"only dark mode", "dark_mode = true", [](Settings& s) { s.dark_mode = true; }},
        {"own keys", "access_mode = \"personal_key\"", [](Settings& s) { s.access_mode = AccessMode::PersonalKey; }},
        // Any other text has always meant the managed service.
        {"unknown access mode", "access_mode = \"byok\"", [](Settings& s) { s.access_mode = AccessMode::Managed; }},
        {"unknown keys anywhere", "zzz = 1\n[unknown]\nx = [1, 'a']\n[windows_audio]\nfifth = 5\n[venue]\nextra = {}\n",
         [](Settings&) {}},
        {"volume above the later clamp", "speaker_volume = 250", [](Settings& s) { s.speaker_volume = 250; }},
        {"largest volumes", "speaker_volume = 4294967295\nspeak_monitor_volume = 255",
         [](Settings& s) {
             // These are the largest values of 32 and 8 unsigned bits. The limit is the field's
             // own width: 4294967296 and 300 are refused in RefusedFiles, while 250 passes for the
             // speaker.
             s.speaker_volume = 4294967295u;
             s.speak_monitor_volume = 255;
         }},
        {"singapore node", "translation_node = \"singapore\"",
         [](Settings& s) { s.translation_node = NodePreference::Singapore; }},
        // A service not offered, or not known, is not the chosen one.
        {"provider not offered", "provider = \"nonsense\"", [](Settings& s) { s.provider = api::ProviderKind::Doubao; }},
        {"qwen provider", "provider = \"qwen\"", [](Settings& s) { s.provider = api::ProviderKind::Qwen; }},
        {"venue with only a provider", "[venue]\nprovider = \"qwen\"", [](Settings& s) { s.venue.provider = api::ProviderKind::Qwen; }},
        // A venue takes every service; one this version does not know translates with Doubao.
        {"venue gemini", "[venue]\nprovider = \"gemini\"", [](Settings& s) { s.venue.provider = api::ProviderKind::Gemini; }},
        {"venue service not known", "[venue]\nprovider = \"deepl\"", [](Settings& s) { s.venue.provider = api::ProviderKind::Doubao; }},
        {"inline venue keeps its clone default", "venue = { qwen_voice = \"Cindy\", selected_qwen_clone = \"v\" }",
         [](Settings& s) {
             // The clone switch is absent from the inline table and must keep its default, true,
             // rather than fall to false because the table was given.
             s.venue.qwen_voice = "Cindy";
             s.venue.selected_qwen_clone = "v";
         }},
        {"multi output with no outputs", "[venue]\nmulti_output = true\nadditional_outputs = []",
         [](Settings& s) { s.venue.multi_output = true; }},
        {"venue digit as text", "[venue]\ninput = \"5\"", [](Settings& s) { s.venue.input = "5"; }},
        {"output with a third key", "[[venue.additional_outputs]]\noutput = \"default\"\ntarget_language = \"ja\"\nvolume = 3",
         [](Settings& s) { s.venue.additional_outputs = {{"default", "ja"}}; }},
        {"inline outputs", "[venue]\nadditional_outputs = [{ output = \"a\", target_language = \"b\" }]",
         [](Settings& s) { s.venue.additional_outputs = {{"a", "b"}}; }},
        {"forty outputs", forty_outputs.c_str(),
         [](Settings& s) {
             for (int i = 0; i < 40; ++i) s.venue.additional_outputs.push_back({"o" + std::to_string(i), "ja"});
         }},
        {"one capture id", "[windows_audio]\nlisten_capture_id = \"{x}\"",
         [](Settings& s) { s.windows_audio.listen_capture_id = "{x}"; }},
        {"qwen languages fill from their own defaults", "direction = \"en-zh\"\n[qwen_meeting_languages]\nlisten_output = \"ja\"",
         [](Settings& s) {
             // One key is enough to make the table present. The three missing languages come from
             // the table's own defaults, zh, en and en, and not from the direction en-zh in the
             // same text.
             s.direction = api::LanguageDirection::en_zh();
             s.qwen_meeting_languages = QwenMeetingLanguages{"zh", "en", "en", "ja"};
         }},
        {"saved qwen voice without created_at", kQwenVoice,
         [](Settings& s) { s.qwen_clones = {{"Mine", {"v1", "m", {QwenRegion::Beijing, "w"}, std::nullopt}}}; }},
        {"saved doubao voice without created_at_ms", kDoubaoVoice,
         [](Settings& s) {
             // The single key of the slot table picks the variant, and its value holds that
             // variant's fields. The closing false is usage_approved as the text gives it.
             s.doubao_clones = {{"D", {{DoubaoVoiceSlot::Postpaid{"c"}}, "S_1", DoubaoVoiceState::Active, 4294967295u, std::nullopt}, false}};
         }},
        {"receipt without account_changed", receipt_plain.c_str(),
         [](Settings& s) {
             // The closing false is account_changed, which may be left out of a file;
             // usage_approved of a Doubao voice may not, and its absence is refused.
             s.voice_creations = {{"a", 0, "n", {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S"}}}}, {CreationOutcome::Unknown{}}, false}};
         }},
        {"receipt with an extra key", receipt_extra.c_str(),
         [](Settings& s) {
             s.voice_creations = {{"a", 0, "n", {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S"}}}}, {CreationOutcome::Unknown{}}, true}};
         }},
        {"outcome table naming QwenReady", receipt_ready.c_str(),
         [](Settings& s) {
             s.voice_creations = {{"a", 0, "n", {CreationTarget::Doubao{{DoubaoVoiceSlot::Prepaid{"S"}}}},
                                   {CreationOutcome::QwenReady{{"v", "m", {QwenRegion::Intl, ""}, std::nullopt}}}, false}};
         }},
        {"selection without voices", "selected_qwen_clone = \"gone\"", [](Settings& s) { s.selected_qwen_clone = "gone"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = read(c.text);
        // Stops the test at the first refused text, because reading *got below needs a value.
        ASSERT_TRUE(got) << got.error().to_string();
        Settings expected;
        c.change(expected);
        EXPECT_EQ(*got, expected);
    }
}

// The code tells at what stage a text fails. 9223372036854775808 is one more than a signed 64-bit
// integer holds and counts as a syntax error, while 4294967296 is a good TOML integer that is too
// large for its field. A fraction is a wrong type even when it is whole, as 50.0 is.
TEST(SettingsRead, RefusedFiles) {
    const std::string doubao_without_approval = [] {
        std::string t = kDoubaoVoice;
        // The 23 characters are the line with its newline, so no blank line stays behind. replace
        // returns a reference to the local t, but the lambda returns a std::string by value, so a
        // copy leaves it.
        return t.replace(t.find("usage_approved = false\n"), 23, "");
    }();
    struct Refused {
        const char* name;
        // Owns its text, unlike Accepted, since many cases are edited from temporaries that end
        // with the table's initializer.
        std::string text;
        ErrorCode code;  // what the reader tells apart; the place stays in the message
    };
    // The number given to replace is the length of the text taken out: 6 for Active, 7 for
    // beijing, 8 for Postpaid, 10 for 4294967295. The position is found in one copy and used in
    // another, which works because both copies are equal.
    const Refused cases[] = {
        {"text for a boolean", "dark_mode = \"true\"", ErrorCode::StoredFieldType},
        {"number given as text", "speaker_volume = \"100\"", ErrorCode::StoredFieldType},
        {"fractional volume", "speaker_volume = 50.0", ErrorCode::StoredFieldType},
        {"negative volume", "speaker_volume = -1", ErrorCode::StoredValueOutOfRange},
        {"speaker volume above u32", "speaker_volume = 4294967296", ErrorCode::StoredValueOutOfRange},
        {"monitor volume above u8", "speak_monitor_volume = 300", ErrorCode::StoredValueOutOfRange},
        {"integer beyond TOML", "speaker_volume = 9223372036854775808", ErrorCode::StoredFileSyntax},
        {"access mode as a boolean", "access_mode = true", ErrorCode::StoredFieldType},
        {"unknown node", "translation_node = \"tokyo\"", ErrorCode::StoredVariantUnknown},
        {"node in upper case", "translation_node = \"Auto\"", ErrorCode::StoredVariantUnknown},
        {"key given twice", "dark_mode = true\ndark_mode = false", ErrorCode::StoredFileSyntax},
        {"table given twice", "[venue]\n[venue]", ErrorCode::StoredFileSyntax},
        {"venue as a string", "venue = \"x\"", ErrorCode::StoredFieldType},
        {"venue text as a number", "[venue]\ninput = 5", ErrorCode::StoredFieldType},
        {"venue boolean as text", "[venue]\nmulti_output = \"yes\"", ErrorCode::StoredFieldType},
        {"outputs as a table", "[venue.additional_outputs]\noutput = \"a\"", ErrorCode::StoredFieldType},
        {"output element as a string", "[venue]\nadditional_outputs = [\"a\"]", ErrorCode::StoredFieldType},
        {"output without a language", "[[venue.additional_outputs]]\noutput = \"default\"", ErrorCode::StoredFieldMissing},
        {"route id as a number", "[windows_audio]\nspeak_render_id = 1", ErrorCode::StoredFieldType},
        {"qwen language as a number", "[qwen_meeting_languages]\nspeak_input = 1", ErrorCode::StoredFieldType},
        {"voices as a table", "[qwen_clones]\nname = \"x\"", ErrorCode::StoredFieldType},
        {"doubao voice without usage_approved", doubao_without_approval, ErrorCode::StoredFieldMissing},
        {"outcome with fields as a string", receipt("", "outcome = \"QwenReady\""), ErrorCode::StoredVariantUnknown},
        {"outcome in lower case", receipt("", "outcome = \"unknown\""), ErrorCode::StoredVariantUnknown},
        {"outcome as an empty table", receipt("", "outcome = {}"), ErrorCode::StoredVariantUnknown},
        {"outcome table with two names", receipt("", "outcome = { Pending = {}, Unknown = {} }"), ErrorCode::StoredVariantUnknown},
        {"unknown state", std::string(kDoubaoVoice).replace(std::string(kDoubaoVoice).find("Active"), 6, "Done"), ErrorCode::StoredVariantUnknown},
        {"region with a capital", std::string(kQwenVoice).replace(std::string(kQwenVoice).find("beijing"), 7, "Beijing"), ErrorCode::StoredVariantUnknown},
        {"model type negative", std::string(kDoubaoVoice).replace(std::string(kDoubaoVoice).find("4294967295"), 10, "-1"), ErrorCode::StoredValueOutOfRange},
        {"model type above u32", std::string(kDoubaoVoice).replace(std::string(kDoubaoVoice).find("4294967295"), 10, "4294967296"), ErrorCode::StoredValueOutOfRange},
        {"slot naming no variant", std::string(kDoubaoVoice).replace(std::string(kDoubaoVoice).find("Postpaid"), 8, "Free"), ErrorCode::StoredVariantUnknown},
        {"receipt without a target", "[[voice_creations]]\nattempt_id = \"a\"\nstarted_at_ms = 0\nname = \"n\"\noutcome = \"Unknown\"", ErrorCode::StoredFieldMissing},
        {"not TOML", "dark_mode = ", ErrorCode::StoredFileSyntax},
    };
    for (const auto& [name, text, code] : cases) {
        auto got = read(text);
        // An accepted text is reported without ending the test, so the later cases still run; the
        // condition below keeps error() from being asked of a success.
        EXPECT_FALSE(got) << name;
        if (!got) {
            EXPECT_FALSE(got.error().message.empty()) << name;
            EXPECT_EQ(got.error().code, code) << name << ": " << got.error().message;
        }
    }
}

TEST(SettingsRead, ErrorsNameTheFieldAndPlaceButQuoteNothing) {
    // Lines and columns count from 1 and point at the value: dark_mode takes nine characters and "
    // = " three, so its value starts at column 13. A missing field has no place in the text, so
    // its message gives the path instead, with the element's index counted from 0.
    const std::tuple<std::string, ErrorCode, std::string> cases[] = {
        {"dark_mode = \"SECRETVALUE\"", ErrorCode::StoredFieldType,
         "invalid type for `dark_mode` at line 1, column 13: expected a boolean"},
        {"translation_node = \"SECRETVALUE\"", ErrorCode::StoredVariantUnknown,
         "unknown variant for `translation_node` at line 1, column 20: expected one of `auto`, `shanghai`, `singapore`"},
        {"\n\n[[venue.additional_outputs]]\noutput = \"SECRETVALUE\"", ErrorCode::StoredFieldMissing,
         "missing field `target_language` in `venue.additional_outputs[0]`"},
        {"speak_monitor_volume = 256", ErrorCode::StoredValueOutOfRange,
         "invalid value for `speak_monitor_volume` at line 1, column 24: expected an integer from 0 to 255"},
    };
    for (const auto& [text, code, message] : cases) {
        auto got = read(text);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().code, code) << text;
        // Comparing the whole message also shows that the word SECRETVALUE is not repeated in it.
        EXPECT_EQ(got.error().message, message);
    }
    // The TOML library's own description echoes the text; ours keeps only the place.
    for (const char* text : {"a = SECRETVALUE", "x = 1\n\"SECRETVALUE\" = [1,,2]", "[SECRETVALUE\n", "k = 'SECRETVALUE"}) {
        // The parser is called directly because these texts fail before any field is looked at.
        // They put the word in a bare value, a key, an unclosed header and an unclosed string.
        auto got = toml_io::parse(text);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error().code, ErrorCode::StoredFileSyntax) << text;
        EXPECT_EQ(got.error().message.find("SECRETVALUE"), std::string::npos) << got.error().message;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with that phrase.
        EXPECT_EQ(got.error().message.rfind("TOML parse error at line ", 0), 0u) << got.error().message;
    }
}
