// The program users run on one's own Qwen key, against a service whose certificate is refused:
// one issued for another host, an expired one, and one of an authority nobody trusts (as a
// network that intercepts connections presents). Each start says that the service's identity
// could not be verified, never that the network is poor, and asks for no key; no connection is
// ever upgraded. One run of the program per certificate: the sign-in and the key the first run
// stored serve the others.
#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/peers/ws_server.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kUnverified = "The translation service's identity could not be verified";
constexpr const char* kIntercepting = "The network may be intercepting connections";

using RefusedCertificate = JourneyFixture;

TEST_F(RefusedCertificate, IsToldAsAnIdentityThatCouldNotBeVerified) {
    struct Case {
        const char* name;
        peers::WsServer::Options options;
    };
    const std::vector<std::string> hosts{"localhost", "127.0.0.1"};
    const peers::TestCa stranger;
    std::vector<Case> cases(3);
    cases[0].name = "another-host";
    cases[0].options.cert_hosts = {"other.example"};
    cases[1].name = "expired";
    cases[1].options.certificate = peers::TestCa::shared().issue(hosts, {-2 * 86400, -86400});
    cases[2].name = "unknown-authority";
    cases[2].options.certificate = stranger.issue(hosts);

    peers::AccountPeer account;
    account.set_user("refused-certificate-user", {"sms"});
    std::unique_ptr<Screen> screen;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        peers::WsServer server(c.options);
        const std::map<std::string, std::string> env{{"VOKARI_DEV_QWEN_HOST", "127.0.0.1:" + std::to_string(server.port())}};
        if (i == 0) {
            // Signed in, the key saved: later runs find both stored.
            screen = start_signed_in(account, c.name, "refused-certificate", "ui_language = \"en\"\n", env);
            ASSERT_TRUE(screen);
            save_qwen_key(*screen, "sk-journey-certificate");
            if (HasFatalFailure()) return;
            EXPECT_EQ(screen->click("SettingsCloseButton"), "");
            EXPECT_TRUE(screen->wait_gone("SettingsWindow", 10s)) << screen->dump();
        } else {
            screen = start_program(account.base_url(), c.name, "refused-certificate", env);
            ASSERT_TRUE(screen) << "the window never came up; see " << dir / (std::string(c.name) + ".err");
            ASSERT_TRUE(screen->wait_shown("WorkspacePage", 60s)) << c.name << "\n" << screen->dump();
        }
        if (!screen->shows_text("Personal API · direct")) {
            EXPECT_EQ(screen->click("own_keys_button"), "");
            EXPECT_TRUE(screen->wait_text("Personal API · direct", 10s)) << screen->dump();
        }
        ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 60s)) << c.name << "\n" << screen->dump();
        EXPECT_EQ(screen->click("session_touch"), "");
        EXPECT_TRUE(speak_until([&] { return screen->shows_text_containing(kUnverified); }, 90s))
            << c.name << ": the refusal is not told as one:\n" << screen->dump();
        EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing(kIntercepting); }, 30s)) << c.name << "\n"
                                                                                                 << screen->dump();
        screen->shot(c.name);
        EXPECT_FALSE(screen->shows_text_containing("Network conditions are poor")) << c.name << "\n" << screen->dump();
        EXPECT_FALSE(screen->shows_text_containing("Check your network, service and key")) << c.name << "\n"
                                                                                           << screen->dump();
        EXPECT_EQ(server.connection_count(), 0u) << c.name << ": a refused service was spoken to";
        EXPECT_EQ(screen->close_window(), "");
        EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0)) << c.name;
    }
}

}  // namespace
