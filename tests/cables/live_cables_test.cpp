// Against the test sound server's stand-in cables (scripts/start-test-audio.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "vokari/audio/playback.hpp"
#include "vokari/cables/cable_fault.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/cables/hifi_format.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/cables/signal_check.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::cables {
namespace {

#define REQUIRE_TEST_AUDIO()                                                   \
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server"

const CableRoutes kStandIns{"vb_cable_input", "vb_cable_output", "hifi_cable_input", "hifi_cable_output"};

// Runs `pactl` with fixed arguments (no shell): the tests change the server the way a user would.
std::string pactl(const std::string& args) {
    std::string cmd = "pactl " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST(LiveCables, DetectsTheStandInCables) {
    REQUIRE_TEST_AUDIO();
    auto d = detect_virtual_cables();
    ASSERT_TRUE(d.has_value()) << d.error().to_string();
    EXPECT_EQ(d->vbcable, CableState::of(CableState::Kind::Ready)) << d->vbcable.message;
    EXPECT_EQ(d->hifi, CableState::of(CableState::Kind::Ready)) << d->hifi.message;
    EXPECT_EQ(d->routes, kStandIns);
    EXPECT_EQ(cable_fingerprint(*d),
              "hifi_cable_input:48000:2|hifi_cable_output:48000:2|vb_cable_input:48000:2|vb_cable_output:48000:2");
    // Monitors are no endpoints of their own.
    for (const auto& e : d->endpoints) EXPECT_EQ(e.id.find(".monitor"), std::string::npos) << e.id;

    auto by_name = vbcable_routes_by_name(d->endpoints);
    ASSERT_TRUE(by_name.has_value()) << by_name.error().message;
    ASSERT_TRUE(by_name->has_value());
    EXPECT_EQ(**by_name, (CableRoutes{"vb_cable_input", "vb_cable_output", "", ""}));
}

TEST(LiveCables, AppliedRoutesResolveAndKeepCablesOutOfTheLists) {
    REQUIRE_TEST_AUDIO();
    auto d = detect_virtual_cables();
    ASSERT_TRUE(d.has_value());
    ASSERT_TRUE(publish_routes(d->routes).has_value());
    EXPECT_TRUE(listen_cable_ready());

    // The device lists keep an endpoint only when it is no cable endpoint: no stand-in cable
    // passes, every ordinary device does.
    auto controller = audio::AudioController::shared();
    ASSERT_TRUE(controller.has_value());
    std::vector<std::string> kept;
    for (auto direction : {audio::DeviceDirection::Input, audio::DeviceDirection::Output}) {
        auto list = controller->list_devices(direction);
        ASSERT_TRUE(list.has_value());
        for (const auto& dev : *list) {
            if (!is_cable_endpoint(dev.id)) kept.push_back(dev.id);
        }
    }
    for (const auto& id : kept) EXPECT_FALSE(kStandIns.contains_endpoint(id)) << id;
    for (const auto* id : {"headset_a", "headset_b", "test_mic"}) {
        EXPECT_NE(std::find(kept.begin(), kept.end(), id), kept.end()) << id;
    }
    // A cable is known by its driver even with no routes in effect.
    ASSERT_TRUE(publish_routes(CableRoutes{}).has_value());
    for (const auto& id : {"vb_cable_input", "vb_cable_output", "hifi_cable_input", "hifi_cable_output"}) {
        EXPECT_TRUE(is_cable_endpoint(id)) << id;
    }
    EXPECT_FALSE(is_cable_endpoint("headset_a"));
    EXPECT_FALSE(listen_cable_ready());
}

TEST(LiveCables, SpeakCableOutputOpensTheRenderSide) {
    REQUIRE_TEST_AUDIO();
    ASSERT_TRUE(publish_routes(kStandIns).has_value());
    auto opened = speak_cable_opener()(audio::PlaybackQueue::create(48000, 100, 100));
    ASSERT_TRUE(opened.has_value()) << opened.error().to_string();
    EXPECT_EQ(opened->stream.device().id, "vb_cable_input");
    EXPECT_EQ(opened->rate, 48000u);
    ASSERT_TRUE(publish_routes(CableRoutes{}).has_value());
}

TEST(LiveCables, IsolationPassesThenFailsWithALoopbackBetweenTheCables) {
    REQUIRE_TEST_AUDIO();
    // Longer windows than the product's: an idle null sink delivers its first audio in long blocks;
    // the limits are the same.
    const CheckTiming timing{std::chrono::milliseconds(3000), std::chrono::milliseconds(700),
                             std::chrono::milliseconds(2500)};
    auto passed = verify_cable_isolation(kStandIns, timing);
    ASSERT_TRUE(passed.has_value()) << passed.error().message;

    const std::string module = pactl("load-module module-loopback source=vb_cable_output sink=hifi_cable_input "
                                     "latency_msec=20 source_dont_move=true sink_dont_move=true");
    ASSERT_FALSE(module.empty());
    auto failed = verify_cable_isolation(kStandIns, timing);
    pactl("unload-module " + module);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message,
              "Cable signal/isolation test failed. Check both cables, sample rates and Windows 'Listen to this "
              "device'");
    EXPECT_EQ(cable_fault_of(failed.error()), CableFault::SignalFailed);
}

TEST(LiveCables, IsolationRefusesUnresolvedRoutes) {
    REQUIRE_TEST_AUDIO();
    auto r = verify_cable_isolation(CableRoutes{"vb_cable_input", "vb_cable_output", "", ""});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "Windows Listen cable is not configured");
}

// The followers look at the tree every pass over one kept connection: each look still lists the
// server as it is now, and the looks do not add connections.
TEST(LiveCables, EachLookAtTheDeviceTreeListsTheServerAsItIsNow) {
    REQUIRE_TEST_AUDIO();
    // Only this test's own connections: other tests share the sound server and open trees too.
    const auto tree_clients = [] {
        const std::string listed = pactl("list clients");
        const std::string own_process = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
        std::size_t n = 0;
        for (std::size_t at = listed.find("Client #"); at != std::string::npos;) {
            const std::size_t next = listed.find("Client #", at + 1);
            const std::string client = listed.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (client.find("\"vokari-device-tree\"") != std::string::npos && client.find(own_process) != std::string::npos)
                ++n;
            at = next;
        }
        return n;
    };
    const std::string sink_id = platform::endpoint_instance_id("look_again_sink");
    auto first = platform::open_device_tree();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->locate(sink_id).has_value());
    const std::size_t clients = tree_clients();
    EXPECT_GE(clients, 1u) << "the open tree keeps its connection";

    const std::string module = pactl("load-module module-null-sink sink_name=look_again_sink");
    ASSERT_FALSE(module.empty());
    auto second = platform::open_device_tree();
    pactl("unload-module " + module);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->locate(sink_id).has_value());
    auto third = platform::open_device_tree();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->locate(sink_id).has_value());
    EXPECT_EQ(tree_clients(), clients);
}

TEST(SignalCheck, ToneFormula) {
    const auto tone = test_tone(48000, 0, 48000);
    ASSERT_EQ(tone.size(), 48000u);
    EXPECT_EQ(tone[0], 0.0f);
    EXPECT_FLOAT_EQ(tone[30], std::sin(30.0f * 2764.6016f / 48000.0f) * 0.2f);
    EXPECT_TRUE(test_tone(48000, 10, 10).empty());
    EXPECT_EQ(test_tone(48000, 5, 8).size(), 3u);
}

TEST(SignalCheck, MeterLevelBoundaries) {
    SignalMeter m;
    EXPECT_EQ(m.read().level(), 0.0);  // nothing heard counts as silence
    const std::vector<float> s(100, 0.04f);
    m.add(s.data(), s.size());
    EXPECT_NEAR(m.read().level(), 0.04, 1e-9);
    EXPECT_FALSE(m.read().level() < kSignalFloor - 1e-9);
    m.reset();
    EXPECT_EQ(m.read().samples, 0u);
}

}  // namespace
}  // namespace vokari::cables

namespace vokari::cables {
namespace {

TEST(LiveCables, HifiFormatIsSetBackToStereo48k) {
    REQUIRE_TEST_AUDIO();
    auto policy = platform::open_format_policy();
    ASSERT_TRUE(policy.has_value());
    // The user left the Hi-Fi Cable at 44.1 kHz.
    ASSERT_TRUE((*policy)->set_format("hifi_cable_input", platform::WaveFormat::pcm(2, 44100, 16),
                                      platform::WaveFormat::pcm(2, 44100, 16))
                    .has_value());
    auto at_44k = (*policy)->device_format("hifi_cable_input");
    ASSERT_TRUE(at_44k.has_value());
    EXPECT_EQ(at_44k->rate(), 44100u);

    auto d = configure_hifi_cable();
    ASSERT_TRUE(d.has_value()) << d.error().message;
    EXPECT_EQ(d->hifi.kind, CableState::Kind::Ready);
    EXPECT_EQ((*policy)->device_format("hifi_cable_input")->rate(), 48000u);
    EXPECT_EQ((*policy)->device_format("hifi_cable_output")->rate(), 48000u);
    auto again = detect_virtual_cables();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->routes, kStandIns);
}

// Each format change reloads the cable's module; the server frees the old one later than it
// answers, so a reload that did not wait lost the cable. Twenty changes back to back: the cable
// and the source on its monitor are there after each, at the asked rate.
TEST(LiveCables, BackToBackFormatChangesKeepTheCable) {
    REQUIRE_TEST_AUDIO();
    auto policy = platform::open_format_policy();
    ASSERT_TRUE(policy.has_value());
    for (int i = 0; i < 20; ++i) {
        const std::uint32_t rate = i % 2 == 0 ? 44100 : 48000;
        const auto format = platform::WaveFormat::pcm(2, rate, 16);
        ASSERT_TRUE((*policy)->set_format("hifi_cable_input", format, format).has_value()) << "change " << i;
        for (const char* id : {"hifi_cable_input", "hifi_cable_output"}) {
            auto now = (*policy)->device_format(id);
            ASSERT_TRUE(now.has_value()) << id << " gone after change " << i;
            EXPECT_EQ(now->rate(), rate) << id << " after change " << i;
        }
    }
    auto d = detect_virtual_cables();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->hifi, CableState::of(CableState::Kind::Ready)) << d->hifi.message;
    EXPECT_EQ(d->routes, kStandIns);
}

}  // namespace
}  // namespace vokari::cables
