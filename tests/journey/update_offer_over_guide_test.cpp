// A signed-in user's start that opens the Hi-Fi Cable guide (--hifi-setup) while the service
// offers a newer client: the offer stands over the guide and takes Escape, the real key pressed on
// the window, before the guide does, and the guide the next one.
#include <nlohmann/json.hpp>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

std::string offered_update() {
    return nlohmann::json{{"id", "journey-update-9.9.0"},
                          {"latest", {{"version", "9.9.0"}, {"build", 1}}},
                          {"title", "Vokari 9.9.0"},
                          {"message", "Vokari 9.9.0 is ready to download."},
                          {"download_url", "https://api.vokari.com/download/vokari"},
                          {"required", false}}
        .dump();
}

class UpdateOfferOverGuide : public JourneyFixture {
protected:
    // The second start, restored from the first one's sign-in, with the offer and the guide both up.
    std::unique_ptr<Screen> restart_with_offer_and_guide(peers::AccountPeer& account, const std::string& shots) {
        auto screen = start_signed_in(account, "first", shots);
        if (!screen) return nullptr;
        EXPECT_EQ(screen->close_window(), "");
        EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
        account.set_client_update(offered_update());
        account.set_profile_client_update(offered_update());
        screen = start_program(account.base_url(), "second", shots, {}, {"--hifi-setup"});
        if (!screen) {
            ADD_FAILURE() << "the window never came up again; see " << dir / "second.err";
            return nullptr;
        }
        EXPECT_TRUE(screen->wait_shown("WorkspacePage", 60s)) << "the sign-in was not restored:\n" << screen->dump();
        EXPECT_TRUE(screen->wait_shown("ClientUpdateDialog", 60s)) << screen->dump();
        EXPECT_TRUE(screen->shown("HifiCableGuide")) << screen->dump();
        return screen;
    }
};

TEST_F(UpdateOfferOverGuide, EscapeClosesTheOfferFirstThenTheGuide) {
    peers::AccountPeer account;
    account.set_user("update-over-guide-user", {"sms"});
    auto screen = restart_with_offer_and_guide(account, "update-offer-over-guide");
    ASSERT_TRUE(screen);
    screen->shot("both");
    // The keyboard is the offer's, not the guide's beneath it, whatever the start moved meanwhile
    // (the guide's step, the restored sign-in).
    EXPECT_TRUE(screen->focus_within("download_button") || screen->focus_within("dismiss_button"))
        << "the keyboard is not the offer's: " << ::testing::PrintToString(screen->focus());
    EXPECT_FALSE(screen->focus_within("card_keys")) << "the guide beneath holds the keyboard";
    EXPECT_EQ(screen->key("Escape"), "");
    EXPECT_TRUE(screen->wait_gone("ClientUpdateDialog", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shown("HifiCableGuide")) << "the guide beneath went with the first Escape";
    EXPECT_TRUE(wait_for([&] { return screen->focus_within("card_keys"); }, 10s))
        << "the guide did not get the keyboard back: " << ::testing::PrintToString(screen->focus());
    screen->shot("offer-closed");
    EXPECT_EQ(screen->key("Escape"), "");
    EXPECT_TRUE(screen->wait_gone("HifiCableGuide", 10s)) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
