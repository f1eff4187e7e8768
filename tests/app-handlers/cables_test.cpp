// The cable re-detection behind the meeting-bus shortcut, and the Hi-Fi set-up's refusals.
#include "handler_fixture.hpp"

#include "controller/handlers/cable_actions.hpp"

namespace {

using namespace handler_test;

cables::CableDetection detection(cables::CableState::Kind hifi) {
    cables::CableDetection d;
    d.hifi = cables::CableState::of(hifi);
    d.routes.listen_render_id = "hifi-render";
    d.routes.listen_capture_id = "hifi-capture";
    return d;
}

TEST(CableDetection, OnlyAReadyHifiCableBecomesTheListenRoute) {
    int applied = 0;
    int saved = 0;
    handlers::CableSteps steps;
    steps.apply_routes = [&](Settings&, const cables::CableDetection&) -> Result<void, std::string> {
        ++applied;
        return {};
    };
    steps.save = [&](const Settings&) -> handlers::CommandResult {
        ++saved;
        return std::nullopt;
    };

    Settings s;
    steps.detect = [] { return Result<cables::CableDetection, Error>(Err(Error("DEVICES", "device tree unavailable"))); };
    EXPECT_EQ(handlers::refresh_cable_detection(s, steps), std::optional<std::string>("device tree unavailable"));
    steps.detect = [] { return Result<cables::CableDetection, Error>(detection(cables::CableState::Kind::NotReady)); };
    EXPECT_EQ(handlers::refresh_cable_detection(s, steps), std::optional<std::string>(handlers::kHifiCableNotReady));
    EXPECT_EQ(s.windows_audio.listen_render_id, "");
    EXPECT_EQ(applied + saved, 0);

    steps.detect = [] { return Result<cables::CableDetection, Error>(detection(cables::CableState::Kind::Ready)); };
    EXPECT_EQ(handlers::refresh_cable_detection(s, steps), std::nullopt);
    EXPECT_EQ(s.windows_audio.listen_render_id, "hifi-render");
    EXPECT_EQ(s.windows_audio.listen_capture_id, "hifi-capture");
    EXPECT_TRUE(s.windows_hifi_default_applied && s.windows_meeting_speaker_default_applied);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(saved, 1);

    steps.apply_routes = [](Settings&, const cables::CableDetection&) -> Result<void, std::string> {
        return Err(std::string("route registry refused"));
    };
    EXPECT_EQ(handlers::refresh_cable_detection(s, steps), std::optional<std::string>("route registry refused"));
    EXPECT_EQ(saved, 1);
}

class HifiSetup : public HandlerTest {};

TEST_F(HifiSetup, IsRefusedWhileAnotherAudioActivityRuns) {
    for (const char* busy : {"session_active", "venue_live", "start_pending", "audio_refreshing"}) {
        SetUp();
        w().set_audio_refreshing(false);
        w().state_holder(busy)->setProperty(busy, true);
        w().set_audio_status_text(QStringLiteral("kept"));
        handlers::run_hifi_setup(w(), ctx);
        EXPECT_EQ(text(prop("audio_status_text")), "kept") << busy;
        EXPECT_FALSE(w().state_holder("audio_setup_running")->property("audio_setup_running").toBool()) << busy;
        w().state_holder(busy)->setProperty(busy, false);
    }
}

}  // namespace
