// A custom voice as a signed-in user makes and uses it in the program users run, through the window
// only: the user's own Qwen key, Settings, the Qwen voice library, a reference recorded from the
// test microphone on the creation page, a voice created at the local voice-clone service from it,
// chosen in the library, then a session on the user's own key that asks the service for that voice
// and plays its translation on the headphones.
#include <optional>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/voice_clone_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kKey = "sk-journey-voice";
constexpr double kVoiceHz = 640;
constexpr int kVoiceToneMs = 1500;

std::string base64_decoded(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const auto at = alphabet.find(c);
        if (at == std::string::npos) break;  // '=' padding ends it
        buffer = (buffer << 6) | static_cast<unsigned>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

// The loudest 16-bit sample of a WAV file's data (0 for anything that is no 16-bit WAV).
int peak_of_wav(const std::string& wav) {
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) return 0;
    const auto data = wav.find("data");
    if (data == std::string::npos) return 0;
    int peak = 0;
    for (std::size_t i = data + 8; i + 1 < wav.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) |
                                                      (static_cast<unsigned char>(wav[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

// The voice a session's "session.update" asks for, in the nested or the flat form.
std::string asked_voice(const std::shared_ptr<peers::WsConnection>& session) {
    for (const auto& text : session->texts()) {
        const Json event = Json::parse(text, nullptr, false);
        if (!event.is_object() || event.value("type", "") != "session.update") continue;
        const Json asked = event.value("session", Json::object());
        const Json output = asked.value("audio", Json::object()).value("output", Json::object());
        return output.value("voice", asked.value("voice", ""));
    }
    return "";
}

// The seconds of the creation page's recording clock ("Recording · 00:21"), -1 while none shows.
int recorded_seconds(Screen& screen) {
    for (const auto& t : screen.texts()) {
        const auto colon = t.rfind(':');
        if (t.rfind("Recording · ", 0) != 0 || colon == std::string::npos || colon < 2) continue;
        return std::stoi(t.substr(colon - 2, 2)) * 60 + std::stoi(t.substr(colon + 1));
    }
    return -1;
}

class VoiceCreation : public JourneyFixture {};

TEST_F(VoiceCreation, ARecordedReferenceMakesAQwenVoiceThatTheSessionAsksFor) {
    peers::AccountPeer account;
    account.set_user("voice-user", {"sms"});
    peers::QwenPeer::Script script;
    script.accepted_key = kKey;
    script.captions = {{"你好，今天的会议现在开始。", "Hello, the meeting starts now."}};
    script.tone_ms = kVoiceToneMs;
    script.tone_hz_by_language = {{"en", kVoiceHz}};
    peers::QwenPeer qwen(script);
    peers::QwenClonePeer clones(kKey);
    peers::serve_clones_on(qwen.server(), clones);
    // Qwen's host is a name only the proxy knows, as on the program's own road to it.
    peers::ConnectProxy proxy;
    proxy.map_host(std::string(peers::kTestHost));
    record("vb_cable_input.monitor");

    auto screen = start_signed_in(
        account, "voice", "voice-creation", "ui_language = \"en\"\n",
        {{"VOKARI_DEV_QWEN_HOST", std::string(peers::kTestHost) + ":" + std::to_string(qwen.server().port())},
         {"HTTPS_PROXY", proxy.address()}});
    ASSERT_TRUE(screen);
    // A request the agent cannot read is refused and the program goes on.
    EXPECT_EQ(agent->ask({{"op", "type"}, {"text", 5}}).value("error", ""), "bad request");

    // The user's own Qwen key, in Settings.
    save_qwen_key(*screen, kKey);
    if (HasFatalFailure()) return;
    screen->shot("own-key");

    // Audio devices, down to the Qwen voices, and from their library to the creation page.
    EXPECT_EQ(screen->click("SettingsNavItem1"), "");
    EXPECT_EQ(screen->scroll_to("QwenCloneVoiceButton", "settings_page_viewport"), "") << screen->dump();
    EXPECT_EQ(screen->click("QwenCloneVoiceButton"), "");
    ASSERT_TRUE(screen->wait_shown("VoiceLibraryPage", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shows_text("No cloned voices available yet")) << screen->dump();
    EXPECT_EQ(screen->click("reference_button", "VoiceLibraryPage"), "");
    ASSERT_TRUE(screen->wait_shown("VoiceCreationPage", 10s)) << screen->dump();
    screen->shot("creation-page");

    // A reference of 20 seconds from the test microphone: more than the 1 MiB a small upload
    // would fit in.
    EXPECT_EQ(screen->click("record_button", "VoiceCreationPage"), "");
    EXPECT_TRUE(speak_until([&] { return recorded_seconds(*screen) >= 20; }, 120s, false)) << screen->dump();
    screen->shot("recording");
    EXPECT_EQ(screen->click("record_button", "VoiceCreationPage"), "");
    EXPECT_TRUE(screen->wait_shown("clip_info", 30s)) << screen->dump();
    screen->shot("recorded");
    EXPECT_EQ(screen->click("continue_button", "VoiceCreationPage"), "");
    ASSERT_TRUE(screen->wait_shown("VoiceTrainingPage", 10s)) << screen->dump();
    EXPECT_EQ(screen->click("display_name_field", "VoiceTrainingPage"), "");
    EXPECT_EQ(screen->type("Journey voice"), "");
    EXPECT_EQ(screen->click("train_button", "VoiceTrainingPage"), "");
    EXPECT_TRUE(screen->wait_text("Voice ready and saved. Select it in your voice library.", 60s)) << screen->dump();
    screen->shot("created");

    // The service got one creation request with the recorded audio.
    const auto requests = clones.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/v1/services/audio/tts/customization");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer " + std::string(kKey));
    const Json body = Json::parse(requests[0].body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << requests[0].body.substr(0, 200);
    EXPECT_EQ(body.value("model", ""), "qwen-voice-enrollment");
    EXPECT_EQ(body.value("parameters", Json::object()), (Json{{"voice_clone_mode", "normal"}}));
    const Json input = body.value("input", Json::object());
    EXPECT_EQ(input.value("action", ""), "create");
    EXPECT_EQ(input.value("preferred_name", ""), "VokariVoice01");
    EXPECT_EQ(input.value("target_model", ""), "qwen3.8-livetranslate-flash-realtime");
    // The form took the English reading script of the English window as the reference text, and
    // its language.
    EXPECT_EQ(input.value("language", ""), "en");
    EXPECT_EQ(input.value("text", "").rfind("Hello everyone.", 0), 0u) << input.value("text", "");
    const std::string data = input.value("audio", Json::object()).value("data", "");
    const std::string prefix = "data:audio/wav;base64,";
    ASSERT_EQ(data.rfind(prefix, 0), 0u) << data.substr(0, 40);
    const std::string wav = base64_decoded(data.substr(prefix.size()));
    EXPECT_GE(wav.size(), 20u * 24000 * 2) << "less than the 20 seconds recorded";
    EXPECT_GT(peak_of_wav(wav), 1000) << "the speech never reached the recording";

    // Chosen in the library, it is the Qwen voice of the translation.
    const std::string voice_id = "qwen-tts-vc-VokariVoice01-voice-1";
    EXPECT_EQ(screen->click("library_button", "VoiceTrainingPage"), "");
    ASSERT_TRUE(screen->wait_shown("VoiceLibraryPage", 10s)) << screen->dump();
    EXPECT_TRUE(screen->wait_text("Journey voice", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shows_text_containing(voice_id)) << screen->dump();
    EXPECT_EQ(screen->click("use_button", "VoiceLibraryPage"), "");
    EXPECT_TRUE(screen->wait_text("Voice selection saved", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shows_text("In use")) << screen->dump();
    screen->shot("chosen");
    EXPECT_EQ(screen->click("close_button", "VoiceLibraryPage"), "");
    EXPECT_TRUE(screen->wait_gone("VoiceLibraryPage", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shows_text("My saved voice · Journey voice")) << screen->dump();
    EXPECT_EQ(screen->click("SettingsCloseButton"), "");
    EXPECT_TRUE(screen->wait_gone("SettingsWindow", 10s)) << screen->dump();

    // A session on the user's own key asks the service for that voice, and its translated speech
    // reaches the meeting's microphone.
    EXPECT_EQ(screen->click("own_keys_button"), "");
    EXPECT_TRUE(screen->wait_text("Personal API · direct", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shows_text("Voice · My saved voice · Journey voice")) << screen->dump();
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 30s)) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");
    const auto session = qwen.wait_connection(60s);
    ASSERT_TRUE(session) << "no session reached the service:\n" << screen->dump();
    const std::size_t expected = kVoiceToneMs / 20;
    const bool heard_voice =
        speak_until([&] { return heard("vb_cable_input.monitor", kVoiceHz) >= expected * 3 / 4; }, 120s, false);
    screen->shot("session");
    EXPECT_EQ(asked_voice(session), voice_id) << "the session asked for another voice";
    // The other direction's session, when it came, asked for it too.
    if (const auto other = qwen.wait_connection(1s)) EXPECT_EQ(asked_voice(other), voice_id);
    EXPECT_TRUE(heard_voice) << heard("vb_cable_input.monitor", kVoiceHz) << " frames of the translation; the window shows:\n"
                             << screen->dump();

    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shows_text("Idle"); }, 60s)) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
