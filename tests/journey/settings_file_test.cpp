// The program users run on the settings file of an earlier run that holds a value of the wrong
// type: the file is set aside whole (kept beside it) and the defaults are in use. The user learns
// it on the landing, before signing in, and in the first-run wizard, before redoing the settings.
#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

// The window's defaults pick its language: the words in either.
bool says_set_aside(Screen& screen) {
    return screen.shows_whole_text_containing("设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad") ||
           screen.shows_whole_text_containing(
               "The settings file could not be read and the defaults are in use; the file was kept as settings.toml.bad");
}

using SettingsFileSetAside = JourneyFixture;

TEST_F(SettingsFileSetAside, IsSaidOnTheLandingAndInTheWizard) {
    peers::AccountPeer account;
    account.set_user("settings-file-user", {"sms"});
    fs::create_directories(data());
    std::ofstream(data() / "settings.toml") << "ui_language = \"en\"\nonboarding_complete = true\nspeaker_volume = \"loud\"\n";

    auto screen = start_program(account.base_url(), "first", "settings-file");
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "first.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    EXPECT_TRUE(wait_for([&] { return says_set_aside(*screen); }, 30s)) << "the landing says nothing:\n" << screen->dump();
    EXPECT_TRUE(fs::exists(data() / "settings.toml.bad"));
    screen->shot("landing");

    sign_in_on_landing(*screen, account, "SetupWizard");
    EXPECT_TRUE(screen->shown("SettingsFileNotice")) << screen->dump();
    EXPECT_TRUE(says_set_aside(*screen)) << "the wizard says nothing:\n" << screen->dump();
    screen->shot("wizard");

    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
