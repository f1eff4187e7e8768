// Venue interpretation as a signed-in user meets it in the program users run: the venue page, the
// Qwen service, the test microphone, output 1 in English on Headset A and output 2 in Japanese
// on Headset B, started from the window on the product's service. Each output's
// translation goes through the node's relay and is heard on its own headset only, by the tone the
// fake service plays for that output's language. On the user's own key, output 2 in Arabic: its
// session asks the service for Arabic and the window shows what that session answered, marked
// as Arabic.
#include <algorithm>
#include <optional>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/node_relay.hpp"
#include "vokari/peers/qwen_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr double kVenueEnglishHz = 500;
constexpr double kVenueJapaneseHz = 750;
constexpr int kVenueToneMs = 1500;

class Venue : public JourneyFixture {
protected:
    // A device picked from the chip's list by its shown name; the window's state `chosen` then
    // names that device, not a row beside it.
    void pick(Screen& screen, const std::string& chip, const std::string& picker, const std::string& device,
              const std::string& chosen) {
        EXPECT_EQ(screen.click(chip), "") << screen.dump();
        EXPECT_TRUE(screen.wait_shown(picker, 10s)) << chip << " opens no list:\n" << screen.dump();
        EXPECT_EQ(screen.click_text(device, picker), "") << screen.dump();
        if (screen.shown(picker)) screen.key("Escape");
        EXPECT_EQ(screen.state(chosen), device) << chip;
    }

    // An entry of a selector of the output card, by its shown text.
    void choose(Screen& screen, const std::string& selector, const std::string& entry) {
        EXPECT_EQ(screen.click(selector, "OutputRouteRow"), "") << screen.dump();
        EXPECT_TRUE(screen.wait_shown("combo_entry", 10s)) << selector << " opens no list:\n" << screen.dump();
        // The list shows a window of its entries: turn the wheel over it until the entry shows.
        std::string why = screen.click_text(entry, "combo_entry");
        for (int notch = 0; !why.empty() && notch < 40; ++notch) {
            if (!screen.wheel("combo_list", 1).empty()) break;
            why = screen.click_text(entry, "combo_entry");
        }
        EXPECT_EQ(why, "") << screen.dump();
        EXPECT_TRUE(screen.wait_gone("combo_entry", 10s)) << screen.dump();
    }

    // The venue page with Qwen, the test microphone on Headset A, and output 2 in `language` on
    // Headset B.
    void two_outputs(Screen& screen, const std::string& language) {
        EXPECT_EQ(screen.click("mode_venue"), "");
        ASSERT_TRUE(screen.wait_shown("RoutingPanel")) << screen.dump();
        EXPECT_EQ(screen.click("service_chip"), "");
        ASSERT_TRUE(screen.wait_shown("ServicePickerDialog", 10s)) << screen.dump();
        EXPECT_EQ(screen.click("service_row_3"), "") << screen.dump();
        EXPECT_TRUE(screen.wait_gone("ServicePickerDialog", 10s)) << screen.dump();
        EXPECT_EQ(screen.state("venue_service_provider"), "Qwen") << "Qwen's row chose another service";
        pick(screen, "mic_chip", "CaptureSourcePicker", "Test Microphone", "venue_speak_input_label");
        pick(screen, "speaker_chip", "CaptureSourcePicker", "Headset A", "venue_listen_source_label");
        EXPECT_EQ(screen.click("multi_output_button"), "");
        ASSERT_TRUE(screen.wait_shown("OutputRouteRow", 10s)) << screen.dump();
        choose(screen, "language_selector", language);
        choose(screen, "speaker_selector", "Headset B");
    }
};

TEST_F(Venue, TwoOutputsOnTheRelayEachHeardInItsLanguageOnItsOwnHeadset) {
    peers::AccountPeer account;
    account.set_user("venue-user", {"sms"});
    peers::QwenPeer::Script script;
    script.captions = {{"你好，今天的会议现在开始。", "Hello, the meeting starts now."}};
    script.tone_ms = kVenueToneMs;
    script.tone_hz_by_language = {{"en", kVenueEnglishHz}, {"ja", kVenueJapaneseHz}};
    peers::QwenPeer qwen(script);
    peers::NodeRelay node;
    node.route("qwen", qwen.url());
    account.set_service_nodes(node.service_nodes_body());
    record("headset_a.monitor");
    record("headset_b.monitor");

    auto screen = start_signed_in(account, "venue", "venue-two-outputs");
    ASSERT_TRUE(screen);
    // Several outputs bring output 2's card along.
    two_outputs(*screen, "Japanese");
    if (HasFatalFailure()) return;
    EXPECT_EQ(screen->shown_count("OutputRouteRow"), 1u) << screen->dump();
    screen->shot("two-outputs");

    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 30s)) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");
    // Each output's session through the relay, and in each headset its own language's voice for
    // as long as the service sent it.
    const std::size_t expected = kVenueToneMs / 20;
    const bool heard_both = speak_until(
        [&] {
            return heard("headset_a.monitor", kVenueEnglishHz) >= expected * 3 / 4 &&
                   heard("headset_b.monitor", kVenueJapaneseHz) >= expected * 3 / 4;
        },
        120s, false);
    screen->shot("venue-live");
    EXPECT_TRUE(heard_both) << "English on Headset A: " << heard("headset_a.monitor", kVenueEnglishHz)
                            << " frames, Japanese on Headset B: " << heard("headset_b.monitor", kVenueJapaneseHz)
                            << " frames; the window shows:\n" << screen->dump();
    EXPECT_EQ(node.relayed("qwen"), 2u) << "one relayed session per output";
    EXPECT_LT(heard("headset_a.monitor", kVenueJapaneseHz), expected / 4) << "Japanese on the English headset";
    EXPECT_LT(heard("headset_b.monitor", kVenueEnglishHz), expected / 4) << "English on the Japanese headset";

    // Stopped from the window, the venue's page takes edits again: the run's record offer above
    // the page moves the add button down, where the user scrolls to it.
    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(wait_for([&] {
        return screen->scroll_to("add_output_button", "console_view").empty() && screen->shown_enabled("add_output_button");
    }, 60s)) << screen->dump();
    screen->shot("venue-stopped");
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

TEST_F(Venue, OnTheOwnKeyOutputTwoAsksForItsLanguageAndShowsItsAnswer) {
    constexpr const char* kKey = "sk-journey-venue";
    peers::AccountPeer account;
    account.set_user("venue-user", {"sms"});
    peers::QwenPeer::Script script;
    script.accepted_key = kKey;
    script.captions = {{"你好，今天的会议现在开始。", "Hello, the meeting starts now."}};
    script.answer_in_session_languages = true;  // Arabic's answer comes marked "[ar]"
    script.answer_again_after = 2s;
    peers::QwenPeer qwen(script);
    // Qwen's host is a name only the proxy knows, as on the program's own road to it.
    peers::ConnectProxy proxy;
    proxy.map_host(std::string(peers::kTestHost));

    auto screen = start_on_own_qwen_key(account, "venue-own-key", "venue-own-key", "ui_language = \"en\"\n",
                                        std::string(peers::kTestHost) + ":" + std::to_string(qwen.server().port()),
                                        proxy.address(), kKey);
    ASSERT_TRUE(screen);
    two_outputs(*screen, "Arabic");
    if (HasFatalFailure()) return;
    screen->shot("arabic-output");
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 30s)) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");

    // One session per output, output 1's into English and output 2's into Arabic, and the window
    // shows output 2's answer beside output 1's, each under its own language's badge.
    const bool answered = speak_until(
        [&] {
            return qwen.session_voices().size() >= 2 && screen->shows_text_containing("[ar] Hello, the meeting starts now.") &&
                   screen->shows_text("Hello, the meeting starts now.") && screen->shows_text("AR") &&
                   screen->shows_text("EN");
        },
        120s, false);
    screen->shot("venue-own-key-live");
    EXPECT_TRUE(answered) << screen->dump();
    std::vector<std::string> asked;
    for (const auto& v : qwen.session_voices()) asked.push_back(v.language);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"ar", "en"}));

    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shown_enabled("add_output_button"); }, 60s)) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
