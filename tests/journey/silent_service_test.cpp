// The program users run against a translation service (Doubao, then Qwen) that answers the first
// sentence, then keeps its connection open and answers nothing more while the user and the meeting
// go on speaking. The session does not show "Translating" for ever: the window says the service
// stopped answering, standard error has its line, and a new session can be started. With both
// connections frozen, each direction is named.
#include <sstream>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/node_relay.hpp"
#include "vokari/peers/qwen_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kFirstAnswer = "早上好各位";
// Said while the other direction runs and once the session has stopped, each with its own ask.
constexpr const char* kStoppedAnswering = "The translation service stopped answering.";

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One answer per connection, then silence on an open connection; the settings pick the service.
struct SilentCase {
    const char* service;
    const char* settings;
};

// Either fake, answering once per connection.
struct SilentFake {
    std::unique_ptr<peers::DoubaoPeer> doubao;
    std::unique_ptr<peers::QwenPeer> qwen;
    peers::FakeService* operator->() const {
        if (qwen) return qwen.get();
        return doubao.get();
    }
};

SilentFake silent_fake(const std::string& service) {
    SilentFake fake;
    if (service == "qwen") {
        peers::QwenPeer::Script script;
        script.captions = {{kFirstAnswer, "Good morning everyone"}};
        fake.qwen = std::make_unique<peers::QwenPeer>(script);
    } else {
        peers::DoubaoPeer::Script script;
        script.captions = {{kFirstAnswer, "Good morning everyone"}};
        fake.doubao = std::make_unique<peers::DoubaoPeer>(script);
    }
    return fake;
}

class SilentService : public JourneyFixture, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentService, IsSaidInTheWindowWhileTheConnectionStaysOpen) {
    const SilentCase c = GetParam();
    peers::AccountPeer account;
    account.set_user(std::string("silent-service-user-") + c.service, {"sms"});
    const auto fake = silent_fake(c.service);
    peers::NodeRelay node;
    node.route(c.service, fake->url());
    account.set_service_nodes(node.service_nodes_body());

    auto screen = start_signed_in(account, "first", std::string("silent-service-") + c.service, c.settings);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->shown_enabled("session_touch")) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");

    ASSERT_TRUE(speak_until([&] { return screen->shows_text_containing(kFirstAnswer); }, 120s))
        << "the first answer never showed:\n" << screen->dump();
    // Both go on speaking; the service answers no more.
    ASSERT_TRUE(speak_until([&] { return screen->shows_text_containing(kStoppedAnswering); }, 180s))
        << "the silent service was never said:\n" << screen->dump();
    screen->shot("stopped-answering");
    EXPECT_NE(read_text(dir / "first.err").find("VOKARI_PROVIDER no_response"), std::string::npos);

    // Stopped and started again, the session speaks to the service on a new connection.
    EXPECT_EQ(screen->click("session_touch"), "");
    ASSERT_TRUE(wait_for([&] { return !screen->shows_text_containing("Translating"); }, 60s)) << screen->dump();
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 60s)) << screen->dump();
    const std::size_t connections = fake->server().connection_count();
    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(speak_until([&] { return fake->server().connection_count() > connections; }, 120s))
        << "the new session never reached the service:\n" << screen->dump();
    EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing("Translating"); }, 60s)) << screen->dump();
    EXPECT_FALSE(screen->shows_text_containing(kStoppedAnswering)) << "the old session's word stays:\n" << screen->dump();
    screen->shot("started-again");

    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

// Both connections freeze after their first answer: the service neither answers nor reads any
// more. Each direction is named, the one found second too, and the session ends; its record on
// disk says that it failed.
TEST_P(SilentService, BothFrozenDirectionsAreEachNamed) {
    const SilentCase c = GetParam();
    peers::AccountPeer account;
    account.set_user(std::string("frozen-service-user-") + c.service, {"sms"});
    const auto fake = silent_fake(c.service);
    peers::NodeRelay node;
    node.route(c.service, fake->url());
    account.set_service_nodes(node.service_nodes_body());

    auto screen = start_signed_in(account, "first", std::string("frozen-service-") + c.service, c.settings);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->shown_enabled("session_touch")) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");

    ASSERT_TRUE(speak_until([&] { return fake->server().connection_count() >= 2; }, 120s))
        << "the two directions never reached the service:\n" << screen->dump();
    std::vector<std::shared_ptr<peers::WsConnection>> connections;
    for (int i = 0; i < 2; ++i) connections.push_back(fake->wait_connection());
    ASSERT_TRUE(connections[0] && connections[1]);
    ASSERT_TRUE(speak_until([&] { return screen->shows_text_containing(kFirstAnswer); }, 120s))
        << "the first answer never showed:\n" << screen->dump();
    for (auto& connection : connections) connection->stop_reading();

    const fs::path err = dir / "first.err";
    // The meeting speaks on the bus the listen side takes (the Hi-Fi cable), the user on.
    std::optional<Process> bus;
    const bool named = speak_until(
        [&] {
            if (!bus || !bus->running())
                bus.emplace(std::vector<std::string>{"paplay", "--device=hifi_cable_input", meeting.string()},
                            std::map<std::string, std::string>{}, dir / "hifi.out", dir / "hifi.err", true);
            return screen->shows_text_containing("Speaking: The translation service stopped answering") &&
                   screen->shows_text_containing("Listening: The translation service stopped answering");
        },
        180s);
    ASSERT_TRUE(named) << "a frozen direction was never named:\n" << screen->dump() << "\n" << read_text(err);
    screen->shot("both-frozen");
    const std::string log = read_text(err);
    EXPECT_NE(log.find("VOKARI_PROVIDER no_response direction=speak"), std::string::npos) << log;
    EXPECT_NE(log.find("VOKARI_PROVIDER no_response direction=listen"), std::string::npos) << log;
    // With neither direction left the session is over, and ready to be started again.
    ASSERT_TRUE(wait_for([&] { return !screen->shows_text_containing("Translating"); }, 60s)) << screen->dump();
    EXPECT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 60s)) << screen->dump();
    for (auto& connection : connections) connection->resume_reading();

    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Services, SilentService,
                         ::testing::Values(SilentCase{"doubao", "ui_language = \"en\"\n"},
                                           SilentCase{"qwen", "ui_language = \"en\"\nprovider = \"qwen\"\n"}),
                         [](const auto& info) { return std::string(info.param.service); });

}  // namespace
