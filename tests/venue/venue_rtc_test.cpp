// A venue on the product's service whose node chose RTC, over the simulated SDK: each output is
// a venue meeting of its own on a free bridge slot, each meeting's speech plays on its own
// output's speaker, the SDK's devices are the venue's while it runs, and they come back once at
// the end. Free slots of the same owner stand in for the service's gateways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include <nlohmann/json.hpp>

#include "../rtc-desktop/rtc_fixture.hpp"
#include "account_fixture.hpp"
#include "fake_rtc_node.hpp"
#include "meeting_fixture.hpp"
#include "rtc_meeting/rtc_meeting.hpp"
#include "sink_recording.hpp"
#include "venue_support.hpp"
#include "vokari/core/log.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace vokari::venue {
namespace {

using namespace std::chrono_literals;
using account::rtc::testing::FakeRtcNode;
using test::VenueParts;

constexpr std::uint32_t kClientUid = 11;
constexpr std::uint32_t kGatewayUid = 22;

// One gateway's far side: a steady tone in 10 ms blocks of 48 kHz, sent as fast as it plays. A
// sender that runs ahead overflows the meeting's output, whose drops break the tone's phase.
struct Gateway {
    rtc_desktop::SharedSlot slot;
    double hz = 0;
    std::int64_t sent = 0;
    std::optional<std::chrono::steady_clock::time_point> started;

    // The blocks due by now, a few ahead; after a stall the missed beats are not made up.
    void speak_in_time(const rtc_desktop::RtcOwner& owner) {
        constexpr std::int64_t kLead = 5;
        constexpr auto kBlock = std::chrono::milliseconds(10);
        const auto now = std::chrono::steady_clock::now();
        if (!started) started = now;
        std::int64_t due = (now - *started) / kBlock + kLead;
        if (due - sent > 2 * kLead) {
            *started += (due - sent - 2 * kLead) * kBlock;
            due = sent + 2 * kLead;
        }
        speak(owner, static_cast<int>(std::max<std::int64_t>(0, due - sent)));
    }

    void speak(const rtc_desktop::RtcOwner& owner, int blocks) {
        for (int b = 0; b < blocks; ++b, ++sent) {
            std::vector<std::int16_t> block(480);
            for (std::size_t i = 0; i < block.size(); ++i) {
                const double t = static_cast<double>(sent * 480 + static_cast<std::int64_t>(i)) / 48000.0;
                block[i] = static_cast<std::int16_t>(9000 * std::sin(2 * std::numbers::pi * hz * t));
            }
            (void)rtc_test::run(rtc_desktop::send(owner, slot->slot(), block, 48000, 5000 + 10 * sent, nullptr));
        }
    }
};

class VenueOverRtc : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set";
        providers::runtime::set_builtin_roots(*providers::TlsConfig::from_pem_roots(peers::TestCa::shared().cert_pem()));
        auto started = world_.start_owner();
        ASSERT_TRUE(started) << started.error().to_string();
        owner_.emplace(std::move(*started));
        account::rtc::testing::sign_in_with_doubao_price(client_, peer_.issue_tokens().first);
    }

    // The route the node choice gives a run when the node offers RTC.
    VenueRouteChoice rtc_choice() {
        auto installation = std::make_shared<account::rtc::RtcInstallationAccess>();
        installation->owner = [owner = *owner_]() -> Result<rtc_desktop::RtcOwner, Error> { return owner; };
        installation->app_id = rtc_test::kAppId;
        installation->node = *account::parse_url(node_.origin());
        return [this, installation](engine::ProviderKind kind, const providers::ProviderSessionConfig& voices,
                                    api::NodePreference, std::optional<account::ClientEvents> attempt)
                   -> Result<VenueServiceRoute, Error> {
            auto hold = account::acquire_start_admission(client_, kind, api::SessionMode::Venue, api::NodePreference::Auto, true);
            if (!hold) return Err(hold.error());
            ++choices_;
            VenueServiceRoute route;
            route.rtc = std::make_shared<VenueRtcRoute>(VenueRtcRoute::Parts{
                client_, installation, *owner_, kind, voices,
                std::make_shared<account::AdmissionHold>(std::move(*hold)), std::move(attempt), sdk_devices_});
            return route;
        };
    }

    // A Doubao venue in two languages on the product's service, its runs on the route above.
    std::shared_ptr<VenueRunner> managed_runner(VenueParts& parts) {
        parts.set_venue(test::two_language_venue("doubao"));
        auto deps = parts.deps();
        deps.personal_mode->set(false);
        deps.account = std::make_shared<engine::LocalAccount>("https://127.0.0.1:9");
        deps.service_route = rtc_choice();
        return test::ready_runner(std::move(deps));
    }

    // The gateways of the two runs the venue's meetings will be given, then the venue started
    // and live; none when it did not get there.
    std::shared_ptr<VenueRunner> live_runner(VenueParts& parts, std::array<Gateway, 2>& gateways) {
        for (int run = 1; run <= 2; ++run) {
            auto joined = rtc_test::run(
                rtc_desktop::join_free_slot(*owner_, FakeRtcNode::channel(run), "gateway-token", kGatewayUid, kClientUid));
            if (!joined) {
                ADD_FAILURE() << joined.error().to_string();
                return nullptr;
            }
            gateways[static_cast<std::size_t>(run - 1)].slot = *joined;
        }
        auto c = managed_runner(parts);
        if (!c || c->start(false)) return nullptr;
        if (!test::wait_until([&] { return c->snapshot().state == VenueState::Live; })) {
            ADD_FAILURE() << error_line_text(c->snapshot()) << ::testing::PrintToString(lines("VOKARI_RTC"));
            return nullptr;
        }
        return c;
    }

    std::vector<std::string> lines(std::string_view prefix) const {
        return account::rtc::testing::err_lines_starting(capture_, prefix);
    }

    log::Capture capture_;
    rtc_test::SimWorld world_;
    std::optional<rtc_desktop::RtcOwner> owner_;
    peers::AccountPeer peer_;
    account::AccountClient client_ = account::testing::make_client(peer_.base_url());
    FakeRtcNode node_{rtc_test::kAppId, kClientUid, kGatewayUid};
    std::atomic<int> choices_{0};
    bool sdk_devices_ = false;
};

TEST_F(VenueOverRtc, EachOutputIsAMeetingHeardOnItsOwnSpeaker) {
    std::array<Gateway, 2> gateways;
    test::TwoSpeakers speakers;
    auto& speaker_a = speakers.a;
    auto& speaker_b = speakers.b;
    VenueParts parts;
    auto c = live_runner(parts, gateways);
    ASSERT_TRUE(c);
    EXPECT_EQ(choices_.load(), 1) << "one node choice per run";

    // One run per output; each run's gateway speaks in the tone of its output's language. Both
    // runs name the one venue they belong to.
    const auto bodies = node_.creation_bodies();
    ASSERT_EQ(bodies.size(), 2u);
    const auto first = nlohmann::json::parse(bodies[0]);
    ASSERT_TRUE(first.contains("venue_session_id")) << bodies[0];
    EXPECT_EQ(nlohmann::json::parse(bodies[1]).value("venue_session_id", ""), first["venue_session_id"]);
    constexpr double kEnglishHz = 500;
    constexpr double kJapaneseHz = 750;
    for (std::size_t run = 0; run < 2; ++run) {
        const auto body = nlohmann::json::parse(bodies[run]);
        const auto target = body["directions"][0]["target_language"].get<std::string>();
        EXPECT_EQ(body["directions"][0]["source_language"], "zh");
        ASSERT_TRUE(target == "en" || target == "ja") << bodies[run];
        gateways[run].hz = target == "en" ? kEnglishHz : kJapaneseHz;
    }
    EXPECT_NE(gateways[0].hz, gateways[1].hz);

    // While the venue holds the SDK's devices, the meeting's own output may not open on them.
    auto busy = owner_->call(rtc_desktop::sdk_command::open_playout({rtc_desktop::SdkDeviceKey::By::Name, "none"},
                                                                    audio::PlaybackQueue::create(4800, 100, 100), false));
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().code, ErrorCode::RtcDeviceOwnerBusy);

    ASSERT_TRUE(test::wait_until([&] {
        for (auto& g : gateways) g.speak_in_time(*owner_);
        return speaker_a.tone(kEnglishHz).share > 0.5 && speaker_b.tone(kJapaneseHz).share > 0.5;
    })) << "a: " << speaker_a.tone(kEnglishHz).share << " b: " << speaker_b.tone(kJapaneseHz).share;
    EXPECT_LT(speaker_a.tone(kJapaneseHz).share, 0.1) << "the Japanese meeting stays off the English speaker";
    EXPECT_LT(speaker_b.tone(kEnglishHz).share, 0.1) << "and the English one off the Japanese speaker";
    EXPECT_TRUE(lines("VOKARI_RTC_VENUE hardware_restored=").empty()) << "not before the run ends";

    // The end: both meetings stop with the service and the devices come back once.
    ASSERT_TRUE(c->finish_on_exit());
    EXPECT_EQ(c->snapshot().state, VenueState::Stopped);
    EXPECT_EQ(lines("VOKARI_RTC_VENUE hardware_restored="), std::vector<std::string>{"VOKARI_RTC_VENUE hardware_restored=true"});
    EXPECT_EQ(node_.control_stops(), 2);
    auto after = owner_->call(rtc_desktop::sdk_command::open_playout({rtc_desktop::SdkDeviceKey::By::Name, "none"},
                                                                     audio::PlaybackQueue::create(4800, 100, 100), false));
    ASSERT_FALSE(after);
    EXPECT_NE(after.error().code, ErrorCode::RtcDeviceOwnerBusy) << "the devices are the meetings' again";
}

// A meeting on the SDK's devices keeps them: the venue run fails before it makes any meeting, and
// gives back nothing it never took.
TEST_F(VenueOverRtc, AMeetingHoldingTheDevicesFailsTheRun) {
    auto meeting = rtc_test::run(rtc_desktop::join_slot(*owner_, 0, "meeting-speak", "meeting-token", 1, 2));
    ASSERT_TRUE(meeting) << meeting.error().to_string();

    VenueParts parts;
    auto c = managed_runner(parts);
    ASSERT_TRUE(c);
    ASSERT_FALSE(c->start(false));
    ASSERT_TRUE(test::wait_until([&] { return !is_live(c->snapshot().state); }));
    const auto s = c->snapshot();
    EXPECT_EQ(s.state, VenueState::Failed);
    EXPECT_FALSE(error_line_text(s).empty());
    EXPECT_EQ(s.failure.code, ErrorCode::RtcMeetingOrVenueActive) << s.failure;
    EXPECT_TRUE(node_.creation_bodies().empty()) << "no meeting was created";
    EXPECT_FALSE(archive::lock_history(*parts.history)->open_session_id) << "the record is closed";
    ASSERT_TRUE(c->finish_on_exit());
    EXPECT_TRUE(lines("VOKARI_RTC_VENUE hardware_restored=").empty());
}

// An output's meeting refused before anything starts says why by its code, and travels as the
// text the run shows: a given-up admission as the engine's stop words, which the session takes
// for a stop and not for a failure.
TEST_F(VenueOverRtc, AnOutputsMeetingIsRefusedByItsCode) {
    auto installation = std::make_shared<account::rtc::RtcInstallationAccess>();
    installation->owner = [owner = *owner_]() -> Result<rtc_desktop::RtcOwner, Error> { return owner; };
    auto acquired = account::acquire_start_admission(client_, engine::ProviderKind::Doubao, api::SessionMode::Venue, api::NodePreference::Auto, true);
    ASSERT_TRUE(acquired) << acquired.error();
    auto given_up = std::make_shared<account::AdmissionHold>(std::move(*acquired));
    given_up->release();
    struct Case {
        const char* name;
        std::shared_ptr<const account::rtc::RtcInstallationAccess> installation;
        std::shared_ptr<account::AdmissionHold> admission;
        ErrorCode code;
        std::string_view text;
    };
    const Case cases[] = {
        {"admission given up", installation, given_up, ErrorCode::SessionStopped, "翻译已停止"},
        {"no installation", nullptr, nullptr, ErrorCode::RtcNotConfigured, "RTC_NOT_CONFIGURED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VenueRtcRoute route(VenueRtcRoute::Parts{client_, c.installation, *owner_, engine::ProviderKind::Doubao, {},
                                                 c.admission, std::nullopt, false});
        auto made = route.meeting("en", "zh", audio::PlaybackQueue::create(4800, 100, 100));
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().code, c.code);
        EXPECT_EQ(account::rtc::meeting_text(made.error()), c.text);
    }
    EXPECT_TRUE(node_.creation_bodies().empty()) << "no meeting was created";
}

// In SDK-device mode the SDK's own devices stand in for the test microphone and the first speaker:
// they carry the same ids, and the SDK's microphone plays a tone of its own.
class VenueOnSdkDevices : public VenueOverRtc {
protected:
    static constexpr double kSdkMicrophoneHz = 1200;

    void SetUp() override {
        const nlohmann::json settings{
            {"hub", world_.hub().address()},
            {"recording_devices", {{{"name", "SDK Microphone"}, {"id", "test_mic"}}}},
            {"playout_devices", {{{"name", "SDK Speakers"}, {"id", "headset_a"}}}},
            {"recording", {{"tone_hz", kSdkMicrophoneHz}, {"level", 0.3}}}};
        vokari::testing::spit(world_.dir() / "sim-settings.json", settings.dump());
        sdk_devices_ = true;
        VenueOverRtc::SetUp();
    }

    // What the gateway's slot has received since the last call, as 16-bit mono.
    static void drain(const rtc_desktop::RtcOwner& owner, const Gateway& gateway, std::vector<std::int16_t>& heard,
                      double& rate) {
        for (;;) {
            auto block = rtc_test::run(rtc_desktop::receive(owner, gateway.slot->slot()));
            if (!block || !*block) return;
            const VokariRtcBlock& b = **block;
            rate = b.sample_rate;
            const std::uint32_t channels = std::max<std::uint32_t>(1, b.channels);
            for (std::uint32_t i = 0; i < b.frames; ++i) heard.push_back(b.pcm[i * channels]);
        }
    }
};

TEST_F(VenueOnSdkDevices, TheRunCapturesFromTheSdkMicrophoneAndPlaysItsFirstOutputThere) {
    std::array<Gateway, 2> gateways;
    test::TwoSpeakers speakers;
    VenueParts parts;
    auto c = live_runner(parts, gateways);
    ASSERT_TRUE(c);
    const auto bodies = node_.creation_bodies();
    ASSERT_EQ(bodies.size(), 2u);
    for (std::size_t run = 0; run < 2; ++run) {
        const auto target = nlohmann::json::parse(bodies[run])["directions"][0]["target_language"].get<std::string>();
        gateways[run].hz = target == "en" ? 500 : 750;
    }

    // Both meetings send what the SDK's microphone hears, not the sound server's test microphone.
    std::array<std::vector<std::int16_t>, 2> heard;
    std::array<double, 2> rates{48000, 48000};
    ASSERT_TRUE(test::wait_until([&] {
        for (std::size_t g = 0; g < 2; ++g) drain(*owner_, gateways[g], heard[g], rates[g]);
        for (std::size_t g = 0; g < 2; ++g) {
            if (heard[g].size() < 48000) return false;
            if (peers::read_tone(heard[g].data(), heard[g].size(), kSdkMicrophoneHz, rates[g]).share < 0.5) return false;
        }
        return true;
    })) << "heard " << heard[0].size() << " and " << heard[1].size() << " samples";

    // The second output keeps its own speaker on the sound server; the first plays on the SDK's.
    ASSERT_TRUE(test::wait_until([&] {
        for (auto& g : gateways) g.speak_in_time(*owner_);
        return speakers.b.tone(750).share > 0.5;
    })) << "b: " << speakers.b.tone(750).share;
    EXPECT_LT(speakers.a.tone(500).share, 0.1) << "the first output is not on the sound server's headset_a";

    // The run's SDK streams are closed before the devices come back, so they come back whole.
    ASSERT_TRUE(c->finish_on_exit());
    EXPECT_EQ(lines("VOKARI_RTC_VENUE hardware_restored="), std::vector<std::string>{"VOKARI_RTC_VENUE hardware_restored=true"});
    auto after = owner_->call(rtc_desktop::sdk_command::open_playout({rtc_desktop::SdkDeviceKey::By::Id, "headset_a"},
                                                                     audio::PlaybackQueue::create(4800, 100, 100), false));
    EXPECT_TRUE(after) << "a normal output opens on the SDK's speaker again: " << (after ? "" : after.error().to_string());
    if (after) {
        EXPECT_TRUE(owner_->call(rtc_desktop::sdk_command::release_stream(false, rtc_desktop::kPlayout)));
    }
}

}  // namespace
}  // namespace vokari::venue
