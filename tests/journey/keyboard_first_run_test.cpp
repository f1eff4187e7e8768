// A new user's first run by keyboard alone, on the program users run: Tab to the phone number,
// the code sent and typed where the focus went, Return to sign in, every step of the setup wizard
// opening on its main button and taken with Return or Space, Tab reaching the permissions step's
// Continue, then the first session started and stopped with Control+Return.
#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/node_relay.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kSaid = "早上好各位";

// Where the keyboard focus is, for a failure message.
std::string focus_path(Screen& screen) {
    std::string names = "the focus is in:";
    for (const auto& n : screen.focus()) names += " " + n;
    return names;
}

// Tab, at most `most` times, until the focus is inside `name`; "" once there.
std::string tab_to(Screen& screen, const std::string& name, int most = 30) {
    for (int i = 0; i < most; ++i) {
        if (screen.focus_within(name)) return "";
        if (auto why = screen.key("Tab"); !why.empty()) return why;
    }
    return screen.focus_within(name) ? "" : "Tab never reached " + name + "; " + focus_path(screen);
}

class KeyboardFirstRun : public JourneyFixture {
protected:
    // The whole road, with the program's environment added to by `extra`; its screenshots land in
    // `shots`.
    void walk_the_first_run(const std::map<std::string, std::string>& extra, const std::string& shots);
};

TEST_F(KeyboardFirstRun, SignsInSetsUpAndStartsByKeysAlone) { walk_the_first_run({}, "keyboard-first-run"); }

// The same road on a screen scaled by half again, as a 1920 x 1080 screen at 150 % is: every
// step still fits and takes its keys; its screenshots are the ones to look at for that scale.
TEST_F(KeyboardFirstRun, SignsInSetsUpAndStartsByKeysAloneAtOneAndAHalfScale) {
    walk_the_first_run({{"QT_SCALE_FACTOR", "1.5"}}, "keyboard-first-run-scaled");
}

void KeyboardFirstRun::walk_the_first_run(const std::map<std::string, std::string>& extra, const std::string& shots) {
    peers::AccountPeer account;
    account.set_user("keyboard-user", {"sms"});
    // The sign-in options come late, as from a busy service: until then the sign-in card offers
    // the Google button alone, and Tab must wait for the phone sign-in.
    account.set_delay("/v1/auth/capabilities", std::chrono::milliseconds(3000));
    peers::DoubaoPeer::Script script;
    script.captions = {{kSaid, "Good morning everyone"}};
    peers::DoubaoPeer doubao(script);
    peers::NodeRelay node;
    node.route("doubao", doubao.url());
    account.set_service_nodes(node.service_nodes_body());

    auto screen = start_program(account.base_url(), "keys", shots, extra);
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "keys.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    // Tab only once the card offers the phone sign-in, as a user sees it: until the service's
    // options come, the fields are disabled and Tab passes them by; the send button tells when
    // the card takes a number.
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("send_code_button"); }, 60s)) << screen->dump();
    screen->shot("landing");

    // The phone number, then the code where the focus goes once it is sent.
    ASSERT_EQ(tab_to(*screen, "phone_number_field"), "");
    EXPECT_EQ(screen->type("13800001234"), "");
    ASSERT_EQ(tab_to(*screen, "send_code_button"), "");
    EXPECT_EQ(screen->key("Return"), "");
    ASSERT_TRUE(account.wait_requests("/v1/auth/sms/send", 1)) << "the code was never asked for";
    EXPECT_TRUE(wait_for([&] { return screen->focus_within("code_field"); }, 10s))
        << "the focus did not go to the code field once the code was sent";
    screen->shot("code-sent");
    EXPECT_EQ(screen->type("123456"), "");
    EXPECT_TRUE(screen->shows_text("123456")) << "the typed code went nowhere:\n" << screen->dump();
    EXPECT_EQ(screen->key("Return"), "");
    ASSERT_TRUE(screen->wait_shown("SetupWizard", 60s)) << "still signing in:\n" << screen->dump();

    // Every step opens on its main button; the first takes Return, the second Space, where Tab
    // goes round its controls and back to Continue.
    for (int page = 1; page <= 8 && screen->shown("SetupWizard"); ++page) {
        const std::string tag = "wizard-" + std::to_string(page);
        EXPECT_TRUE(wait_for([&] { return screen->focus_within("PrimaryActionButton"); }, 10s))
            << tag << " opened without the focus on its main button; " << focus_path(*screen);
        screen->shot(tag);
        std::string press = "Return";
        if (page == 2) {
            EXPECT_TRUE(screen->shown("MicPermissionStep")) << screen->dump();
            bool left = false, back = false;
            for (int i = 0; i < 8 && !back; ++i) {
                EXPECT_EQ(screen->key("Tab"), "");
                const bool on = screen->focus_within("PrimaryActionButton");
                left = left || !on;
                back = left && on;
            }
            EXPECT_TRUE(left && back) << "Tab on the permissions step does not come round to Continue";
            press = "Space";
        }
        ASSERT_TRUE(screen->focus_within("PrimaryActionButton")) << tag << ": " << focus_path(*screen);
        EXPECT_EQ(screen->key(press), "");
        EXPECT_TRUE(wait_for([&] { return !screen->shown("SetupWizard") || screen->focus_within("PrimaryActionButton"); }, 10s));
    }
    ASSERT_TRUE(screen->wait_gone("SetupWizard", 10s)) << "the wizard did not end:\n" << screen->dump();
    ASSERT_TRUE(screen->wait_shown("WorkspacePage", 30s)) << screen->dump();
    screen->shot("workspace");

    // The first session, started and stopped from the keyboard.
    const std::size_t before = doubao.server().connection_count();
    EXPECT_EQ(screen->key("Return", {"ctrl"}), "");
    EXPECT_TRUE(speak_until([&] { return screen->shows_text_containing(kSaid); }, 120s))
        << "the first session never translated:\n" << screen->dump();
    EXPECT_GT(doubao.server().connection_count(), before);
    screen->shot("first-session");
    EXPECT_EQ(screen->key("Return", {"ctrl"}), "");
    EXPECT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch") && !screen->shows_text_containing("Translating"); }, 60s))
        << screen->dump();
    screen->shot("stopped");

    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
