// Start-up's device steps against the test sound server: the cable routes decide where the
// virtual microphone plays, and a saved microphone key opens the device it names.
#include "startup/devices_startup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "session/window/audio_controls.hpp"
#include "eventually.hpp"
#include "settings/settings.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/cables/routes.hpp"

namespace {

using namespace vokari;
namespace startup = wiring::device_startup;
namespace fs = std::filesystem;

// The settings saves of these steps land in a data folder of the test's own.
class DevicesStartup : public ::testing::Test {
protected:
    // GoogleTest runs TearDown even when SetUp skips. The skip comes before dir_ is set, so an
    // empty dir_ later means that the environment was never touched.
    void SetUp() override {
        if (!std::getenv("VOKARI_TEST_AUDIO")) GTEST_SKIP() << "needs the test sound server";
        // The process id keeps test programs running at the same time apart. Tests within one
        // process get the same path again, which works because TearDown removes the folder after
        // each of them.
        dir_ = fs::temp_directory_path() / ("vokari-devices-startup-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        if (const char* was = std::getenv("APPDATA")) appdata_ = was;
        ::setenv("APPDATA", dir_.c_str(), 1);
    }
    void TearDown() override {
        (void)cables::publish_routes({});
        // Without this return, a skipped test would go on to unset APPDATA, since appdata_ is also
        // empty then, although SetUp had changed nothing.
        if (dir_.empty()) return;
        if (appdata_) {
            ::setenv("APPDATA", appdata_->c_str(), 1);
        } else {
            ::unsetenv("APPDATA");
        }
        // Removal comes last, once APPDATA no longer points into the folder.
        fs::remove_all(dir_);
    }
    // Empty until SetUp gets past its skip.
    fs::path dir_;
    std::optional<std::string> appdata_;
};

TEST_F(DevicesStartup, TheVirtualMicrophonePlaysIntoTheSpeakCableOfTheRoutesInEffect) {
    using Detect = std::function<Result<cables::CableDetection, Error>()>;
    // Each case swaps only the detection function. A failed detection must surface its message
    // from apply_cable_routes and also leave the microphone without a device to open, so both
    // steps are checked in each case.
    const struct {
        const char* name;
        Detect detect;
        std::optional<std::string> error;
        bool opened;
    } cases[] = {
        {"cables detected", [] { return cables::detect_virtual_cables(); }, std::nullopt, true},
        {"detection fails", [] { return Result<cables::CableDetection, Error>(Err(Error(ErrorCode::CableDetect, "no device tree"))); },
         std::string("no device tree"), false},
    };
    for (const auto& c : cases) {
        // Routes outlive a loop pass, so they are cleared here. Otherwise the failing case could
        // open the cable that the first case had put in effect.
        SCOPED_TRACE(c.name);
        (void)cables::publish_routes({});
        Settings settings;
        const auto applied = startup::apply_cable_routes(settings, c.detect);
        // Success becomes nullopt and failure becomes its message, so one comparison covers both:
        // the first case expects nullopt, the second "no device tree".
        EXPECT_EQ(applied ? std::nullopt : std::optional<std::string>(applied.error().message), c.error);
        // The call receives only the queue, no settings or routes, so where it plays depends on
        // what apply_cable_routes did just before. The order of the two calls matters.
        const auto mic = startup::start_virtual_mic(audio::PlaybackQueue::create(48'000, 1000, 1000));
        // A follower is expected even when the open failed, because its status carries the error.
        // The check is fatal since the pointer is dereferenced below.
        ASSERT_TRUE(mic.follower);
        EXPECT_EQ(mic.opened, c.opened);
        const auto status = mic.follower->status();
        if (c.opened) {
            EXPECT_EQ(settings.windows_audio.speak_render_id, "vb_cable_input");
            EXPECT_EQ(status.rate, 48'000u);
        } else {
            EXPECT_TRUE(status.error.has_value()) << "the open failure is kept for the window";
        }
    }
}

TEST_F(DevicesStartup, ASavedMicrophoneKeyIsResolvedAndOpensOnlyWhenAStartAsksForIt) {
    Settings routed;
    ASSERT_TRUE(startup::apply_cable_routes(routed).has_value());
    // The first three keys, by id, by name and default, must all end at the same device, test_mic.
    // A key whose device is gone keeps its id as a missing choice instead of falling back to the
    // default: "uid:usb-mic-gone" gives missing_by_id("usb-mic-gone") and is not ready, just like
    // "off".
    const struct {
        const char* name;
        std::string saved;
        devices::DeviceChoice chosen;
        bool active;
    } cases[] = {
        {"by id", "uid:test_mic", devices::DeviceChoice::device("test_mic", "Test Microphone"), true},
        {"by name", "device:Test Microphone", devices::DeviceChoice::device("test_mic", "Test Microphone"), true},
        {"the default", "default", devices::DeviceChoice::device("test_mic", "Test Microphone"), true},
        {"unplugged", "uid:usb-mic-gone", devices::DeviceChoice::missing_by_id("usb-mic-gone"), false},
        {"off", "off", devices::DeviceChoice::off(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [tx, rx] = async::make_channel<audio::CaptureBlock>(128);
        startup::DeviceStartupInputs in;
        in.settings.mic_source = MicChoice::from_key(c.saved);
        in.microphone_channel = tx;
        // Listing the processes fails on purpose. Start-up must report this on stderr and still
        // offer the fallback sources, so the error is checked as text and not as a failed start.
        in.list_processes = [] {
            return Result<std::vector<devices::ListenSource>, Error>(Err(Error(ErrorCode::Devices, "audio host missing")));
        };
        in.listen_capture = [](audio::GenerationCell) {
            wiring::SourceCapture capture;
            capture.apply = [](std::uint64_t, const devices::ListenSource&) -> Result<bool, Error> { return true; };
            return capture;
        };
        // GoogleTest allows one stderr capture at a time, so it must be ended by GetCapturedStderr
        // before the next pass. Only start_devices stands between the two, and no fatal check may
        // be put there that could leave early.
        testing::internal::CaptureStderr();
        auto out = startup::start_devices(std::move(in));
        const auto err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("VOKARI_SOURCES audio host missing"), std::string::npos) << err;
        ASSERT_TRUE(out.microphone && out.listen_source);
        const auto& sel = *out.selection;
        EXPECT_EQ(sel.chosen_microphone(), c.chosen);
        EXPECT_EQ(sel.speak_input_ready, c.active);
        // The fallback sources: off first, the whole system last, the saved "system" chosen.
        ASSERT_GE(sel.listen_sources.size(), 2u);
        EXPECT_EQ(sel.listen_sources.front(), devices::ListenSource::off());
        EXPECT_EQ(sel.listen_sources.back(), devices::ListenSource::system());
        EXPECT_EQ(sel.chosen_listen_source(), devices::ListenSource::system());
        EXPECT_TRUE(sel.listen_source_ready);

        // Idle, the microphone stays closed.
        EXPECT_EQ(out.microphone->status().selection, std::nullopt);
        // A missing or switched-off microphone has nothing to open, so those two cases end with
        // the idle check.
        if (!c.active) continue;
        // A start sends the chosen device's key; its audio reaches the engine's channel.
        const auto send = startup::microphone_command(out.microphone);
        EXPECT_TRUE(send(actions::microphone_request_key(sel.chosen_microphone())));
        EXPECT_TRUE(test::eventually([&] { return out.microphone->status().ready; }))
            << out.microphone->status().error.value_or(Error()).message;
        // One received block is enough, and each successful poll takes it off the channel. The
        // init-capture gives the lambda an ordinary reference, as not every compiler lets a
        // structured binding be captured directly.
        EXPECT_TRUE(test::eventually([&rx = rx] { return rx.try_receive().has_value(); }));
        // An empty key is the stop request; the microphone gives up its ready state some time
        // later, hence the polling.
        EXPECT_TRUE(send(std::nullopt));
        EXPECT_TRUE(test::eventually([&] { return !out.microphone->status().ready; }));
    }
}

// The meeting bus is chosen; one start finds the Hi-Fi Cable gone and listens to the whole system;
// the next start, with the cable back, listens to the meeting bus again.
TEST_F(DevicesStartup, TheMeetingBusComesBackAfterARestartWithoutItsCable) {
    auto back = cables::detect_virtual_cables();
    ASSERT_TRUE(back.has_value()) << back.error().message;
    ASSERT_TRUE(back->hifi.ready()) << "the test sound server carries the Hi-Fi Cable";
    // Only the Hi-Fi state and the two listen routes change in the copy. The speak route stays as
    // detected, so this start differs from the others in the listening side alone.
    cables::CableDetection gone = *back;
    gone.hifi = cables::CableState::of(cables::CableState::Kind::NotInstalled);
    gone.routes.listen_render_id.clear();
    gone.routes.listen_capture_id.clear();
    using Detection = Result<cables::CableDetection, Error>;

    Settings first;
    ASSERT_TRUE(startup::apply_cable_routes(first, [&] { return Detection(*back); }).has_value());
    ASSERT_EQ(first.listen_source, ListenChoice::meeting_bus());
    ASSERT_TRUE(settings::save_settings(first).has_value());

    // Each start reads its settings from the file, as a new process would, and takes nothing over
    // from the objects of the start before.
    Settings without = settings::load_settings();
    ASSERT_TRUE(startup::apply_cable_routes(without, [&] { return Detection(gone); }).has_value());
    EXPECT_EQ(without.listen_source, ListenChoice::system());

    // The test saved only the first settings, with the meeting bus. Reading system here therefore
    // shows that apply_cable_routes wrote the fallback itself.
    Settings restarted = settings::load_settings();
    EXPECT_EQ(restarted.listen_source, ListenChoice::system()) << "the file says what is listened to now";
    ASSERT_TRUE(startup::apply_cable_routes(restarted, [&] { return Detection(*back); }).has_value());
    // The loaded value was system, so the return to the meeting bus cannot come from listen_source
    // alone.
    EXPECT_EQ(restarted.listen_source, ListenChoice::meeting_bus());
    EXPECT_EQ(settings::load_settings().listen_source, ListenChoice::meeting_bus()) << "and is saved so";
}

}  // namespace
