// Each Qwen voice mode as a user starts it on their own key in the program users run, against a
// stand-in written only from Qwen's public reference (reached through a proxy, as the program's
// own road to the service): a new profile's default "Clone input voice in real time", a saved
// voice and a system voice each reach live and their translated speech reaches the meeting's
// microphone, with no word that the service did not confirm the voice.
#include <algorithm>
#include <optional>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/qwen_reference_peer.hpp"

// A namespace of its own: the journey's files are compiled together.
namespace qwen_reference_journey {
namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kKey = "sk-journey-qwen-reference";
constexpr const char* kSavedVoice = "qwen-tts-vc-JourneyVoice-voice-1";
constexpr double kVoiceHz = 440;  // the stand-in's translated speech
constexpr int kVoiceToneMs = 1500;
constexpr const char* kNotConfirmed = "did not confirm the selected voice mode";

struct VoiceCase {
    const char* name;
    std::string settings;  // besides the English window on Qwen
    std::string voice_row;
    // What the service's configuration then holds.
    std::string voice;
    bool cloning;
    // The clone frequencies that mean this mode: "once" and "always" both clone in real time.
    std::vector<std::string> frequencies;
};

void PrintTo(const VoiceCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<VoiceCase>& info) { return info.param.name; }

class QwenReferenceVoice : public JourneyFixture, public ::testing::WithParamInterface<VoiceCase> {};

TEST_P(QwenReferenceVoice, StartsAndSpeaksOnOwnKey) {
    const VoiceCase c = GetParam();
    peers::AccountPeer account;
    account.set_user(std::string("qwen-reference-") + c.name, {"sms"});
    peers::QwenReferencePeer::Script script;
    script.accepted_key = kKey;
    script.created_voices = {kSavedVoice};
    script.translated_text = "Hello, the meeting starts now.";
    script.tone_ms = kVoiceToneMs;
    peers::QwenReferencePeer qwen(script);
    peers::ConnectProxy proxy;
    proxy.map_host(std::string(peers::kTestHost));
    record("vb_cable_input.monitor");

    auto screen = start_on_own_qwen_key(account, "reference", std::string("qwen-reference-") + c.name,
                                        "ui_language = \"en\"\nprovider = \"qwen\"\n" + c.settings,
                                        std::string(peers::kTestHost) + ":" + std::to_string(qwen.server().port()),
                                        proxy.address(), kKey);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->shows_text(c.voice_row)) << screen->dump();
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 30s)) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");
    ASSERT_TRUE(wait_for([&] { return !qwen.configurations().empty() || !qwen.errors().empty(); }, 60s))
        << "no session configured the service:\n" << screen->dump();
    EXPECT_TRUE(qwen.errors().empty()) << "the service refused: " << qwen.errors().front();

    const std::size_t expected = kVoiceToneMs / 20;
    const bool heard_voice =
        speak_until([&] { return heard("vb_cable_input.monitor", kVoiceHz) >= expected * 3 / 4; }, 120s, false);
    EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing("Translating"); }, 30s)) << screen->dump();
    screen->shot("live");
    EXPECT_TRUE(heard_voice) << heard("vb_cable_input.monitor", kVoiceHz)
                             << " frames of the translation; the window shows:\n"
                             << screen->dump();
    EXPECT_FALSE(screen->shows_text_containing(kNotConfirmed)) << screen->dump();
    EXPECT_TRUE(qwen.errors().empty()) << "the service refused: " << qwen.errors().front();

    // Every session of the start (one a direction) configured the chosen voice.
    const auto configurations = qwen.configurations();
    ASSERT_FALSE(configurations.empty());
    for (const auto& text : configurations) {
        const Json session = Json::parse(text, nullptr, false);
        ASSERT_TRUE(session.is_object()) << text;
        EXPECT_EQ(session.value("voice", ""), c.voice) << text;
        EXPECT_EQ(session.value("enable_voice_clone", false), c.cloning) << text;
        if (c.cloning) {
            const std::string frequency = session.value("voice_clone_options", Json::object()).value("frequency", "");
            EXPECT_NE(std::find(c.frequencies.begin(), c.frequencies.end(), frequency), c.frequencies.end()) << text;
        }
    }

    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shows_text("Idle"); }, 60s)) << screen->dump();
    EXPECT_FALSE(screen->shows_text_containing(kNotConfirmed)) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

const std::string kSavedVoiceSettings = std::string("qwen_realtime_clone = false\nselected_qwen_clone = \"") + kSavedVoice +
                                        "\"\n\n[[qwen_clones]]\nname = \"Journey voice\"\n[qwen_clones.voice]\n"
                                        "voice_id = \"" + kSavedVoice +
                                        "\"\ntarget_model = \"qwen3.8-livetranslate-flash-realtime\"\n"
                                        "scope = { region = \"beijing\", workspace_id = \"\" }\n";

INSTANTIATE_TEST_SUITE_P(
    Modes, QwenReferenceVoice,
    ::testing::Values(
        // A new profile's default: nothing about the voice in the settings.
        VoiceCase{"realtime_clone", "", "Voice · Clone input voice in real time", "default", true,
                  {"once", "always"}},
        VoiceCase{"saved_voice", kSavedVoiceSettings, "Voice · My saved voice · Journey voice", kSavedVoice, true, {"never"}},
        VoiceCase{"system_voice", "qwen_realtime_clone = false\nqwen_voice = \"Serena\"\n",
                  "Voice · System · Serena · Gentle", "Serena", false, {}}),
    case_name);

}  // namespace
}  // namespace qwen_reference_journey
