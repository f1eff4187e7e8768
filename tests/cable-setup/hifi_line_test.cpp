// The Hi-Fi Cable's line test as the user runs it, against the test sound server: at the
// cable's own rate, and after "Use Hi-Fi Cable" set it to stereo 48 kHz; and the words the window
// shows when the test fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cables/cable_check.hpp"
#include "cables/cable_texts.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/cable_fault.hpp"
#include "vokari/cables/hifi_format.hpp"

namespace vokari::audio_setup {
namespace {

// Runs the real line test once for each of three starting formats. A case sets the cable's format,
// optionally applies the Hi-Fi set-up, reads both ends back and then calls check_cables. The
// formats are confirmed before the check, so a wrong rate shows up as its own failure and not as a
// failed line test.
TEST(HifiLineTest, PassesAtTheCablesRateAndAfterUseHifiCable) {
    // GTEST_SKIP returns from the test body, so without a server no policy is opened and no format
    // is changed.
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
    auto policy = platform::open_format_policy();
    ASSERT_TRUE(policy.has_value());
    struct Case {
        const char* name;
        std::uint32_t rate;
        bool use_hifi_cable;  // the button sets the format before the test
        // Both ends must report this rate before the line test runs. In the second case the cable
        // is set to 44100, configure_hifi_cable moves it, and 48000 is expected; in the other two
        // it equals the starting rate.
        std::uint32_t rate_after;
    };
    for (const auto& c : {Case{"44.1 kHz as the user left it", 44100, false, 44100},
                          Case{"44.1 kHz, then Use Hi-Fi Cable", 44100, true, 48000},
                          Case{"48 kHz", 48000, false, 48000}}) {
        // Names the case in the failure messages below, since the three cases share the same
        // assertions.
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly loaded cable, idle as the sound server starts it.
        ASSERT_TRUE((*policy)->set_format("hifi_cable_input", platform::WaveFormat::pcm(2, c.rate, 16),
                                          platform::WaveFormat::pcm(2, c.rate, 16))
                        .has_value());
        // Without the button the format set above must stay as it is, so the first case proves
        // that the line test also passes at 44.1 kHz.
        if (c.use_hifi_cable) {
            auto configured = cables::configure_hifi_cable();
            ASSERT_TRUE(configured.has_value()) << configured.error().message;
        }
        // The format was set through the input's id alone, yet the output is read as well: the two
        // ends must agree on the rate before a signal is sent through them.
        for (const char* id : {"hifi_cable_input", "hifi_cable_output"}) {
            auto format = (*policy)->device_format(id);
            ASSERT_TRUE(format.has_value()) << id;
            EXPECT_EQ(format->rate(), c.rate_after) << id;
        }
        // check_cables takes no arguments and finds the cables on the server itself, so what it
        // tests is the state left by the steps above.
        auto checked = check_cables();
        EXPECT_TRUE(checked.has_value()) << checked.error().message;
    }
    // Leaves the cable on the shared server at stereo 48 kHz, whatever the last case in the table
    // used.
    ASSERT_TRUE((*policy)->set_format("hifi_cable_input", platform::WaveFormat::pcm(2, 48000, 16),
                                      platform::WaveFormat::pcm(2, 48000, 16))
                    .has_value());
}

// Goes through a table of error, language and desktop, and compares the whole text shown. The
// second half takes the fault codes in turn and checks a property of the Linux texts instead of
// their exact words.
TEST(HifiLineTest, FailuresReadInTheInterfaceLanguageAndTheDesktopsWords) {
    using cables::CableFault;
    using cables::cable_fault_error;
    // Used in two roles: as the English Windows text of the Busy fault, and further down as the
    // message of an error that carries no fault code. The second use shows that matching words
    // alone do not select a translation.
    const std::string busy =
        "Cable is busy or capture is unavailable. Stop meeting audio and disable Windows 'Listen to this device', "
        "then retry";
    // One expectation: the error as raised, the language and desktop it is shown on, and the
    // complete text that must come out.
    struct Case {
        Error error;
        bool english;
        platform::Desktop desktop;
        std::string shown;
    };
    using D = platform::Desktop;
    // Expected on Windows even with the interface in Chinese, where the text is passed through
    // untranslated; on Linux the same fault has a text in each language.
    const std::string not_ready = "Hi-Fi Cable endpoints are not ready; detect again after installing or restarting Windows";
    for (const auto& c : {
             Case{cable_fault_error(CableFault::Busy), true, D::Windows, busy},
             Case{cable_fault_error(CableFault::Busy), false, D::Windows,
                  "线路正被占用或无法录音。请停止会议音频，并关闭 Windows 的“侦听此设备”，然后重试。"},
             Case{cable_fault_error(CableFault::Busy), true, D::Linux,
                  "Cable is busy or capture is unavailable. Stop meeting audio and remove any loopback on the two "
                  "cables (for example in pavucontrol), then retry."},
             Case{cable_fault_error(CableFault::Busy), false, D::Linux,
                  "线路正被占用或无法录音。请停止会议音频，并移除连到这两条线缆的回环（例如在 pavucontrol 中），然后重试。"},
             Case{cable_fault_error(CableFault::SignalFailed), true, D::Windows,
                  "Cable signal/isolation test failed. Check both cables, sample rates and Windows 'Listen to this "
                  "device'"},
             Case{cable_fault_error(CableFault::SignalFailed), false, D::Linux,
                  "线路信号/隔离检测未通过。请检查两条线缆都在，且没有回环把一条线缆的声音送进另一条。"},
             Case{cable_fault_error(CableFault::HifiRatesDiffer), true, D::Linux,
                  "Hi-Fi Cable input and output sample rates must match; \"Use Hi-Fi Cable\" sets both to stereo 48 kHz."},
             Case{cable_fault_error(CableFault::HifiRatesDiffer), false, D::Windows,
                  "Hi-Fi Cable 输入与输出的采样率必须一致；请使用立体声 48 kHz。"},
             Case{cable_fault_error(CableFault::CablesNotReady), true, D::Linux,
                  "Both cables must be ready; check driver status and sample rates"},
             Case{cable_fault_error(CableFault::CablesNotReady), false, D::Linux, "两条线缆都须就绪；请检查驱动状态和采样率。"},
             Case{cable_fault_error(CableFault::DevicesChanged), true, D::Linux,
                  "Audio devices changed during the test; detect again"},
             Case{cable_fault_error(CableFault::DevicesChanged), false, D::Linux, "检测期间音频设备有变化；请重新检测。"},
             // The set-up's own words on Windows, in either language; the sound server's on Linux.
             Case{cable_fault_error(CableFault::HifiEndpointsNotReady), false, D::Windows, not_ready},
             Case{cable_fault_error(CableFault::HifiEndpointsNotReady), true, D::Linux,
                  "Hi-Fi Cable endpoints are not ready; detect again after installing it."},
             Case{cable_fault_error(CableFault::HifiEndpointsNotReady), false, D::Linux,
                  "Hi-Fi Cable 的设备尚未就绪；请安装后重新检测。"},
             Case{Error(ErrorCode::CableDetect, "device tree unavailable"), false, D::Linux, "device tree unavailable"},
             // The text decides nothing: a fault's words without its code are shown as they came,
             Case{Error(ErrorCode::CableCheck, busy), false, D::Linux, busy},
             // and another area's code is not a fault of the check.
             Case{Error(ErrorCode::DeviceMissing, "configured Output endpoint vb-out is unavailable"),
                  false, D::Windows, "configured Output endpoint vb-out is unavailable"},
         }) {
        SCOPED_TRACE(c.error.to_string());
        EXPECT_EQ(cable_error_text(c.error, c.english, c.desktop), c.shown);
    }
    // No Linux text names Windows.
    for (bool english : {true, false}) {
        // Counts through the numeric values from Busy to HifiEndpointsNotReady, so those two must
        // stay the first and last faults. A fault numbered outside that range would not be covered
        // here.
        for (auto code = static_cast<std::int64_t>(CableFault::Busy);
             code <= static_cast<std::int64_t>(CableFault::HifiEndpointsNotReady); ++code) {
            const Error fault = cable_fault_error(static_cast<CableFault>(code));
            // A round trip: the fault put into the error must be read back from it, because the
            // choice of text depends on that code and not on the message.
            EXPECT_EQ(cables::cable_fault_of(fault), static_cast<CableFault>(code));
            EXPECT_EQ(cable_error_text(fault, english, D::Linux).find("Windows"), std::string::npos) << fault.message;
        }
    }
}

}  // namespace
}  // namespace vokari::audio_setup
