// "Use Hi-Fi Cable" against the test sound server: the program's re-detection behind the shortcut
// sets a 44.1 kHz Hi-Fi Cable to stereo 48 kHz before it takes it as the listen route.
#include "setup/cable_actions.hpp"
#include "vokari/cables/routes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace vokari;

// The outcome is checked in two places: the formats the sound server reports afterwards, and the
// settings handed to the writer.
TEST(HifiShortcut, TheProgramsRedetectionSetsTheCableToStereo48k) {
    // Skipped before anything is touched, because the formats below are set on a sound server.
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
    auto policy = platform::open_format_policy();
    ASSERT_TRUE(policy.has_value());
    // Starting at 44.1 kHz gives the final 48000 check its meaning: a cable already at 48 kHz
    // would pass it untouched.
    ASSERT_TRUE((*policy)->set_format("hifi_cable_input", platform::WaveFormat::pcm(2, 44100, 16),
                                      platform::WaveFormat::pcm(2, 44100, 16))
                    .has_value());
    actions::HandlerContext ctx;
    std::vector<Settings> written;
    ctx.settings_writer = std::make_shared<settings::SettingsWriter>([&](const Settings& s) -> actions::CommandStatus {
        written.push_back(s);
        return {};
    });
    actions::SystemCableRedetection redetection(ctx);
    auto settings = make_shared_settings(Settings{});
    const auto redetected = redetection.redetect(settings);
    EXPECT_TRUE(redetected) << redetected.error().message;
    // The writer is stopped before `written` is read, so the count below does not depend on when
    // its callback ran.
    ctx.settings_writer->stop();
    for (const char* id : {"hifi_cable_input", "hifi_cable_output"}) {
        auto format = (*policy)->device_format(id);
        ASSERT_TRUE(format.has_value()) << id;
        EXPECT_EQ(format->rate(), 48000u) << id;
        EXPECT_EQ(format->channels(), 2u) << id;
    }
    // Exactly one write carries both ids, so the render and capture ends are saved together.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].windows_audio.listen_render_id, "hifi_cable_input");
    EXPECT_EQ(written[0].windows_audio.listen_capture_id, "hifi_cable_output");
    // Publishing an empty set ends the test without leaving routes behind for later ones.
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

}  // namespace
