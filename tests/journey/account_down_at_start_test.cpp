// The program users run while the account service is failing at its start. The sign-in options
// are refused, so nothing on the landing can be used and the card says why; the program asks
// again on its own, and once the service answers the user signs in by SMS without a restart. A
// signed-in user's restore that the service holds up says so beneath the restoring notice,
// without offering a new sign-in, and still signs in when the answer comes; one the service fails
// at first keeps saying it is restoring until it lands.
#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kRetrying = "Could not get the sign-in options right now. Retrying…";
// The service answered, with an error: it is named, not called unreachable.
constexpr const char* kFailedRetrying =
    "Could not get the sign-in options: Service request failed: 500 Internal Server Error. The Vokari service had a "
    "fault. Retrying…";
constexpr const char* kRestoreSlow = "The Vokari service has not answered yet. Still restoring your session…";

class AccountDownAtStart : public JourneyFixture {
protected:
    // A first run that signs in and closes, leaving its sign-in stored for the next start.
    void sign_in_and_close(peers::AccountPeer& account, const char* run) {
        auto screen = start_signed_in(account, "first", run);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->close_window(), "");
        EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
    }
};

// The service's failure said on its own, without the restore's "Retrying…".
constexpr const char* kBareFailure =
    "Service request failed: 500 Internal Server Error. The Vokari service had a fault; try again later.";

// Whether the sign-in card was usable at any time before the restored workspace showed; and, into
// `bare_failure`, whether the landing meanwhile showed the service's failure on its own.
template <class Screen>
bool card_offered_until_restored(Screen& screen, bool* bare_failure = nullptr) {
    bool offered = false;
    (void)wait_for(
        [&] {
            if (screen.shown_enabled("send_code_button")) offered = true;
            if (bare_failure && screen.shows_text(kBareFailure)) *bare_failure = true;
            return screen.shown("WorkspacePage");
        },
        90s);
    return offered;
}

TEST_F(AccountDownAtStart, SmsSignInWorksOnceTheServiceAnswersWithoutARestart) {
    peers::AccountPeer account;
    account.set_user("late-service-user", {"sms"});
    // The first two asks for the sign-in options fail (counted by the service, not timed).
    for (int i = 0; i < 2; ++i) account.script("/v1/auth/capabilities", peers::ScriptedAnswer{500, {}, "down"});
    account.script("/v1/client-update", peers::ScriptedAnswer{500, {}, "down"});
    fs::create_directories(data());
    std::ofstream(data() / "settings.toml") << "ui_language = \"en\"\n";

    auto screen = start_program(account.base_url(), "first", "account-down-at-start");
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "first.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    ASSERT_TRUE(screen->wait_text(kFailedRetrying, 60s)) << "the empty card does not say why:\n" << screen->dump();
    EXPECT_FALSE(screen->shown_enabled("send_code_button")) << screen->dump();
    // Typing meanwhile goes into no field that looks usable and then drops it: the form takes no
    // focus and no keys until the options come.
    (void)screen->click("phone_number_field");
    EXPECT_EQ(screen->type("13912345678"), "");
    EXPECT_FALSE(screen->shows_text_containing("13912345678")) << screen->dump();
    screen->shot("refused");

    // The program asks again by itself; the third ask is answered.
    ASSERT_TRUE(account.wait_requests("/v1/auth/capabilities", 3, 120s)) << "the options were never asked again";
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("send_code_button"); }, 30s)) << screen->dump();
    EXPECT_FALSE(screen->shows_text(kFailedRetrying)) << "the retry notice stays after the options came:\n" << screen->dump();
    screen->shot("answered");
    sign_in_on_landing(*screen, account);
    ASSERT_TRUE(screen->shown("WorkspacePage")) << screen->dump();
    screen->shot("signed-in");
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

TEST_F(AccountDownAtStart, OptionsThatGetNoAnswerAreSaidWellBeforeTheServiceGivesUpAndSmsSignInThenWorks) {
    peers::AccountPeer account;
    account.set_user("stalled-service-user", {"sms"});
    // The first ask stalls far longer than a user waits for a sign-in form.
    account.script("/v1/auth/capabilities", peers::ScriptedAnswer{500, {}, "down", 45s});
    fs::create_directories(data());
    std::ofstream(data() / "settings.toml") << "ui_language = \"en\"\n";

    auto screen = start_program(account.base_url(), "first", "account-stalled-at-start");
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "first.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    ASSERT_TRUE(screen->wait_text(kRetrying, 40s)) << "the stalled ask is not said:\n" << screen->dump();
    screen->shot("stalled");
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("send_code_button"); }, 60s)) << screen->dump();
    EXPECT_FALSE(screen->shows_text(kRetrying)) << screen->dump();
    sign_in_on_landing(*screen, account);
    ASSERT_TRUE(screen->shown("WorkspacePage")) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(60s), std::optional<int>(0));
}

TEST_F(AccountDownAtStart, ARestoreHeldUpSaysSoWithoutOfferingTheCardThenSignsIn) {
    peers::AccountPeer account;
    account.set_user("held-up-user", {"sms"});
    ASSERT_NO_FATAL_FAILURE(sign_in_and_close(account, "account-restore-held-up"));

    // Longer than the program waits for a restore before it says why it still waits.
    account.set_delay("/v1/auth/refresh", 40s);
    auto screen = start_program(account.base_url(), "second", "account-restore-held-up");
    ASSERT_TRUE(screen) << "the window never came up again; see " << dir / "second.err";
    ASSERT_TRUE(screen->wait_text(kRestoreSlow, 60s)) << screen->dump();
    EXPECT_TRUE(screen->wait_text("Restoring your session…", 5s)) << screen->dump();
    // Ways on while the service stays silent, each said: ask again now, or sign out here.
    EXPECT_TRUE(screen->shown_enabled("restore_retry_button")) << screen->dump();
    EXPECT_TRUE(screen->shown_enabled("restore_sign_out_button")) << screen->dump();
    EXPECT_TRUE(screen->shows_text_containing("Try again now asks the Vokari service once more.")) << screen->dump();
    screen->shot("held-up");
    EXPECT_FALSE(card_offered_until_restored(*screen)) << "the card invited a new sign-in while the stored one was restored:\n"
                                                      << screen->dump();
    ASSERT_TRUE(screen->shown("WorkspacePage")) << "the late restore never applied:\n" << screen->dump();
    screen->shot("restored");
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

// The service fails the first refreshes of a signed-in start with HTTP 500: the landing keeps
// saying that the session is being restored, never offers a new sign-in meanwhile, and the
// restore lands once the service answers.
TEST_F(AccountDownAtStart, ARestoreTheServiceFailsAtFirstNeverOffersTheCardThenSignsIn) {
    peers::AccountPeer account;
    account.set_user("failing-restore-user", {"sms"});
    ASSERT_NO_FATAL_FAILURE(sign_in_and_close(account, "account-restore-failing"));

    const std::size_t before = account.requests_to("/v1/auth/refresh").size();
    for (int i = 0; i < 3; ++i) account.script("/v1/auth/refresh", peers::ScriptedAnswer{500, {}, "down"});
    auto screen = start_program(account.base_url(), "second", "account-restore-failing");
    ASSERT_TRUE(screen) << "the window never came up again; see " << dir / "second.err";
    ASSERT_TRUE(account.wait_requests("/v1/auth/refresh", before + 1, 60s));
    EXPECT_TRUE(screen->wait_text("Restoring your session…", 30s)) << screen->dump();
    screen->shot("restoring-after-a-failure");
    // The restore says the failures in its own words; nothing else may say them bare.
    bool bare_failure = screen->shows_text(kBareFailure);
    EXPECT_FALSE(card_offered_until_restored(*screen, &bare_failure))
        << "the card invited a new sign-in while the stored one was restored:\n"
        << screen->dump();
    EXPECT_FALSE(bare_failure) << "the landing said the service's failure without the restore's word";
    ASSERT_TRUE(screen->shown("WorkspacePage")) << "the restore never landed:\n" << screen->dump();
    EXPECT_GE(account.requests_to("/v1/auth/refresh").size(), before + 4);
    screen->shot("restored");
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

// The service keeps failing a signed-in start with HTTP 500: the restore's line names the
// service's fault beside its "Retrying…", and a sign-out there leaves a card whose line keeps
// saying why its phone form takes no typing, until the service answers.
TEST_F(AccountDownAtStart, AFailingServiceIsNamedWhileRestoringAndASignOutThereSaysWhyTheFormIsShut) {
    peers::AccountPeer account;
    account.set_user("fault-restore-user", {"sms"});
    ASSERT_NO_FATAL_FAILURE(sign_in_and_close(account, "account-restore-fault"));

    account.set_failure_status(500);
    auto screen = start_program(account.base_url(), "second", "account-restore-fault");
    ASSERT_TRUE(screen) << "the window never came up again; see " << dir / "second.err";
    ASSERT_TRUE(screen->wait_text("Could not restore your session yet: Service request failed: 500 Internal Server "
                                  "Error. The Vokari service had a fault. Retrying…",
                                  60s))
        << screen->dump();
    screen->shot("restore-fault");
    ASSERT_EQ(screen->click("restore_sign_out_button"), "");
    const char* signed_out = "Signed out. Could not get the sign-in options: Service request failed: 500 Internal "
                             "Server Error. The Vokari service had a fault. Retrying…";
    ASSERT_TRUE(screen->wait_text(signed_out, 60s)) << screen->dump();
    EXPECT_FALSE(screen->shown_enabled("send_code_button")) << screen->dump();
    screen->shot("signed-out-during-fault");
    // Asked again meanwhile, the line still says it.
    const std::size_t asked = account.requests_to("/v1/auth/capabilities").size();
    ASSERT_TRUE(account.wait_requests("/v1/auth/capabilities", asked + 1, 120s));
    EXPECT_TRUE(wait_for([&] { return screen->shows_text(signed_out); }, 10s)) << screen->dump();

    account.set_failure_status(std::nullopt);
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("send_code_button"); }, 120s)) << screen->dump();
    EXPECT_FALSE(screen->shows_text(signed_out)) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
