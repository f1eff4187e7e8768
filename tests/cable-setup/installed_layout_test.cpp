// The program as `cmake --install` lays it out: the cable install run from the installed folder,
// with the digest the build took of its installer, adds the removed cable on the test sound server;
// an installer changed after the build is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cables/driver_setup.hpp"
#include "vokari/cables/routes.hpp"

namespace vokari::audio_setup {
namespace {

namespace fs = std::filesystem;

// Runs a fixed command line and returns its standard output (no shell input from outside).
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// The modules whose argument names the device.
std::vector<std::string> modules_naming(const std::string& name) {
    std::vector<std::string> ids;
    const std::string listing = output_of("pactl list modules short");
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find("_name=" + name + " ") != std::string::npos) ids.push_back(line.substr(0, line.find('\t')));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return ids;
}

void remove_device(const std::string& name) {
    for (const auto& id : modules_naming(name)) output_of("pactl unload-module " + id);
}

class InstalledLayout : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
        root = fs::temp_directory_path() / ("vokari-installed-" + std::to_string(::getpid()));
        fs::remove_all(root);
        ::setenv("APPDATA", (root / "data").c_str(), 1);
        const std::string install = std::string("\"") + VOKARI_CMAKE + "\" --install \"" + VOKARI_BUILD_DIR +
                                    "\" --component program --prefix \"" + (root / "prefix").string() + "\"";
        ASSERT_EQ(std::system((install + " >/dev/null").c_str()), 0) << install;
        bin = root / "prefix" / "bin";
    }
    void TearDown() override {
        // The stand-in cable as the start script loads it, should a failure have left it out.
        if (modules_naming("vb_cable_input").empty()) {
            output_of("pactl load-module module-null-sink sink_name=vb_cable_input rate=48000 channels=2 "
                      "\"sink_properties=\\\"device.description='CABLE Input (VB-Audio Virtual Cable)' "
                      "device.form_factor=speaker vokari.hardware_id=VBAudioVACWDM\\\"\"");
        }
        if (modules_naming("vb_cable_output").empty()) {
            output_of("pactl load-module module-remap-source source_name=vb_cable_output master=vb_cable_input.monitor "
                      "\"source_properties=\\\"device.description='CABLE Output (VB-Audio Virtual Cable)' "
                      "device.form_factor=microphone vokari.hardware_id=VBAudioVACWDM\\\"\"");
        }
        (void)cables::publish_routes({});
        if (!root.empty()) fs::remove_all(root);
    }
    fs::path root;
    fs::path bin;
};

TEST_F(InstalledLayout, TheInstalledProgramsCableInstallAddsTheRemovedCable) {
    for (const char* file : {"vokari", "vokari-audio-host", "vokari-driver-setup"}) {
        EXPECT_TRUE(fs::is_regular_file(bin / file)) << file;
    }
    EXPECT_TRUE(fs::is_regular_file(bin / "drivers" / "vbcable" / "VBCABLE_Setup_x64.exe"));
    ASSERT_FALSE(built_installer_sha256().empty()) << "the build took the installer's digest";

    remove_device("vb_cable_output");
    remove_device("vb_cable_input");
    ASSERT_TRUE(modules_naming("vb_cable_input").empty());
    auto settings = make_shared_settings(Settings{});
    DriverSetupOptions options;
    options.program_dir = bin;
    options.installer_sha256 = built_installer_sha256();
    auto outcome = launch_driver_setup(settings, options);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(*outcome, DriverSetupOutcome::Installed);
    EXPECT_EQ(modules_naming("vb_cable_input").size(), 1u);
    EXPECT_EQ(modules_naming("vb_cable_output").size(), 1u);
    EXPECT_EQ(settings->lock()->windows_audio.speak_capture_id, "vb_cable_output");
}

// Only the cable's capture end removed: on the sound server the install puts that end back on the
// cable that is there and succeeds; where a restart brings endpoints back, nothing is run.
TEST_F(InstalledLayout, TheInstallPutsBackTheMissingCableEnd) {
    remove_device("vb_cable_output");
    ASSERT_EQ(modules_naming("vb_cable_input").size(), 1u);
    const std::string sink_module = modules_naming("vb_cable_input").front();
    DriverSetupOptions options;
    options.program_dir = bin;
    options.installer_sha256 = built_installer_sha256();
    auto refused = launch_driver_setup(make_shared_settings(Settings{}), options);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, ErrorCode::CableRegisteredNotReady);
    EXPECT_TRUE(modules_naming("vb_cable_output").empty());

    options.sound_server = true;
    auto settings = make_shared_settings(Settings{});
    auto outcome = launch_driver_setup(settings, options);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_EQ(*outcome, DriverSetupOutcome::Installed);
    EXPECT_EQ(modules_naming("vb_cable_input"), std::vector<std::string>{sink_module}) << "the sink is never replaced";
    EXPECT_EQ(modules_naming("vb_cable_output").size(), 1u);
    EXPECT_EQ(settings->lock()->windows_audio.speak_capture_id, "vb_cable_output");
}

TEST_F(InstalledLayout, AnInstallerChangedAfterTheBuildIsRefused) {
    std::ofstream(bin / driver_installer_name(), std::ios::app | std::ios::binary) << '\0';
    remove_device("vb_cable_output");
    remove_device("vb_cable_input");
    DriverSetupOptions options;
    options.program_dir = bin;
    options.installer_sha256 = built_installer_sha256();
    auto outcome = launch_driver_setup(make_shared_settings(Settings{}), options);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().code, ErrorCode::DriverInstallerAltered);
    EXPECT_TRUE(modules_naming("vb_cable_input").empty()) << "nothing was installed";
}

// The real installer where no sound server answers: it fails with its own exit code, which reads
// as devices not added, not as a Windows prompt.
TEST_F(InstalledLayout, TheInstallerWithoutASoundServerFailsWithItsExitCode) {
    const std::string server = std::getenv("PULSE_SERVER");
    ::setenv("PULSE_SERVER", ("unix:" + (root / "no-server").string()).c_str(), 1);
    DriverSetupOptions options;
    options.program_dir = bin;
    options.installer_sha256 = built_installer_sha256();
    options.detect = [] {
        cables::CableDetection none;
        return Result<cables::CableDetection, Error>(none);
    };
    auto outcome = launch_driver_setup(make_shared_settings(Settings{}), options);
    ::setenv("PULSE_SERVER", server.c_str(), 1);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), Error(ErrorCode::DriverInstallerFailed, 1, {}));
    EXPECT_EQ(driver_setup_failure_text(outcome.error(), true),
              "虚拟设备未能加入声音服务（1），请确认声音服务（PulseAudio）正在运行后重试");
}

}  // namespace
}  // namespace vokari::audio_setup
