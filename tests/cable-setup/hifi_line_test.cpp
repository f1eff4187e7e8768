// The Hi-Fi Cable's line test as the user runs it, against the test sound server: at the
// cable's own rate, and after "Use Hi-Fi Cable" set it to stereo 48 kHz; and the words the window
// shows when the test fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cables/cable_check.hpp"
#include "cables/cable_texts.hpp"
#include "vokari/cables/hifi_format.hpp"

namespace vokari::audio_setup {
namespace {

TEST(HifiLineTest, PassesAtTheCablesRateAndAfterUseHifiCable) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
    auto policy = platform::open_format_policy();
    ASSERT_TRUE(policy.has_value());
    struct Case {
        const char* name;
        std::uint32_t rate;
        bool use_hifi_cable;  // the button sets the format before the test
        std::uint32_t rate_after;
    };
    for (const auto& c : {Case{"44.1 kHz as the user left it", 44100, false, 44100},
                          Case{"44.1 kHz, then Use Hi-Fi Cable", 44100, true, 48000},
                          Case{"48 kHz", 48000, false, 48000}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly loaded cable, idle as the sound server starts it.
        ASSERT_TRUE((*policy)->set_format("hifi_cable_input", platform::WaveFormat::pcm(2, c.rate, 16),
                                          platform::WaveFormat::pcm(2, c.rate, 16))
                        .has_value());
        if (c.use_hifi_cable) {
            auto configured = cables::configure_hifi_cable();
            ASSERT_TRUE(configured.has_value()) << configured.error().message;
        }
        for (const char* id : {"hifi_cable_input", "hifi_cable_output"}) {
            auto format = (*policy)->device_format(id);
            ASSERT_TRUE(format.has_value()) << id;
            EXPECT_EQ(format->rate(), c.rate_after) << id;
        }
        auto checked = check_cables();
        EXPECT_TRUE(checked.has_value()) << checked.error();
    }
    ASSERT_TRUE((*policy)->set_format("hifi_cable_input", platform::WaveFormat::pcm(2, 48000, 16),
                                      platform::WaveFormat::pcm(2, 48000, 16))
                    .has_value());
}

TEST(HifiLineTest, FailuresReadInTheInterfaceLanguageAndTheDesktopsWords) {
    const std::string busy =
        "Cable is busy or capture is unavailable. Stop meeting audio and disable Windows 'Listen to this device', "
        "then retry";
    struct Case {
        std::string error;
        bool english;
        platform::Desktop desktop;
        std::string shown;
    };
    using D = platform::Desktop;
    for (const auto& c : {
             Case{busy, true, D::Windows, busy},
             Case{busy, false, D::Windows, "线路正被占用或无法录音。请停止会议音频，并关闭 Windows 的“侦听此设备”，然后重试。"},
             Case{busy, true, D::Linux,
                  "Cable is busy or capture is unavailable. Stop meeting audio and remove any loopback on the two "
                  "cables (for example in pavucontrol), then retry."},
             Case{busy, false, D::Linux,
                  "线路正被占用或无法录音。请停止会议音频，并移除连到这两条线缆的回环（例如在 pavucontrol 中），然后重试。"},
             Case{"Hi-Fi Cable input/output sample rates must match; use stereo 48 kHz", true, D::Linux,
                  "Hi-Fi Cable input and output sample rates must match; \"Use Hi-Fi Cable\" sets both to stereo 48 kHz."},
             Case{"Audio devices changed during the test; detect again", true, D::Linux,
                  "Audio devices changed during the test; detect again"},
             Case{"Audio devices changed during the test; detect again", false, D::Linux, "检测期间音频设备有变化；请重新检测。"},
             Case{"device tree unavailable", false, D::Linux, "device tree unavailable"},
         }) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(cable_error_text(c.error, c.english, c.desktop), c.shown);
    }
    // No Linux text names Windows.
    for (bool english : {true, false}) {
        EXPECT_EQ(cable_error_text(busy, english, D::Linux).find("Windows"), std::string::npos);
    }
}

}  // namespace
}  // namespace vokari::audio_setup
