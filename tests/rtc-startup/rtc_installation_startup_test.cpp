// The installation file as start-up reads it, in the real program: SDK-device mode starts the
// owner on the bridge and the simulated SDK that lie beside the file, and a file that cannot be
// used stops start-up with one line and exit status 1 before anything else happens.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "program_run.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vokari::test::ProgramRun;

// The longest either test waits on the program: for its running line in one, for its exit in the
// other.
constexpr auto kStartLimit = 120s;
// Thirty-two hexadecimal digits in both letter cases. Each configuration here carries the same id,
// so the cases differ only in what they mean to test.
const std::string kAppId = "0123456789abcdefABCDEF0123456789";

class RtcStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test processes that run at the same time
        // out of each other's folder. Clearing it first matters because a link left by an earlier
        // run under the same id would make create_symlink throw.
        dir_ = fs::temp_directory_path() /
               ("vokari-rtc-startup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "appdata");
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "rtc");
        // The links give the built libraries the plain file names that the configurations use, in
        // the same folder as the configuration file itself.
        fs::create_symlink(VOKARI_RTC_BRIDGE, dir_ / "rtc" / "vokari_rtc_desktop.so");
        fs::create_symlink(VOKARI_RTC_SIM, dir_ / "rtc" / "rtc_sdk.so");
        fs::create_symlink(VOKARI_TEST_BRIDGE_ABI4, dir_ / "rtc" / "old_bridge.so");
        // It exists but cannot be loaded, so its case gets past the check for a missing file and
        // fails later, with RTC_CREATE instead of RTC_INSTALLATION_LIBRARY_MISSING.
        std::ofstream(dir_ / "rtc" / "not_a_library.so") << "text";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The values are optional so that an empty string stays distinct from no value: one table row
    // passes "" for the configuration variable. The data and home folders point into dir_, which
    // TearDown removes.
    std::map<std::string, std::optional<std::string>> env(std::optional<std::string> config) const {
        return {{"APPDATA", (dir_ / "appdata").string()},
                {"USERPROFILE", std::nullopt},
                {"HOME", (dir_ / "home").string()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"VOKARI_RTC_DESKTOP_CONFIG", std::move(config)},
                {"VOKARI_SIM_RTC_SETTINGS", std::nullopt},
                {"VOKARI_SERVER_URL", std::nullopt}};
    }
    // Padding adds spaces after the closing brace, where JSON allows them, so the size changes and
    // the meaning does not. A pad_to at or below the text's length leaves the text alone.
    fs::path write_config(std::string text, std::size_t pad_to = 0) const {
        if (text.size() < pad_to) text.append(pad_to - text.size(), ' ');
        const auto file = dir_ / "rtc" / "rtc-desktop.json";
        // Binary mode keeps the byte count exact, and truncation drops the previous case's text.
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }
    // The names are pasted in without escaping, so they must hold no quotes or backslashes. A
    // non-empty extra has to begin with its own comma, because it follows the last value directly.
    static std::string config_with(const std::string& bridge, const std::string& sdk, const std::string& extra = "") {
        return R"({"app_id":")" + kAppId + R"(","bridge_library":")" + bridge + R"(","sdk_library":")" + sdk + "\"" +
               extra + "}";
    }

    fs::path dir_;
};

TEST_F(RtcStartup, SdkDeviceModeStartsTheOwnerAndTheProgramRuns) {
    // Exactly 8192 bytes is still read.
    const auto file = write_config(config_with("vokari_rtc_desktop.so", "rtc_sdk.so"), 8192);
    // Guards the boundary itself: were the padding off by one, the run below would no longer show
    // that the largest size is accepted.
    ASSERT_EQ(fs::file_size(file), 8192u);
    ProgramRun run(VOKARI_PROGRAM, {}, env(file.string()), dir_);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_output("VOKARI_ENGINE loop=running\n", kStartLimit)) << run.err();
    EXPECT_NE(run.err().find("VOKARI_RTC_INSTALLATION meeting_transport=false sdk_audio_devices=true "
                             "server_url=official_default\n"),
              std::string::npos)
        << run.err();
    run.terminate();
    const auto code = run.wait_exit(10s);
    ASSERT_TRUE(code.has_value()) << run.err();
    EXPECT_EQ(*code, 0) << run.err();
}

TEST_F(RtcStartup, FilesThatStopStartUpAsATable) {
    struct Case {
        const char* name;
        std::optional<std::string> config;  // the variable's value; the file is written first
        std::string text;
        std::size_t pad_to;
        std::string expected;
    };
    const std::string file = (dir_ / "rtc" / "rtc-desktop.json").string();
    // The rows that name a.so and b.so, which do not exist, still expect a server, path or read
    // error. They therefore also fix the order: these checks come before the libraries are looked
    // for.
    const Case cases[] = {
        {"a bridge of another interface version", file, config_with("old_bridge.so", "rtc_sdk.so"), 0,
         "RTC_BRIDGE_ABI:-1"},
        {"an SDK that is not a library", file, config_with("vokari_rtc_desktop.so", "not_a_library.so"), 0,
         "RTC_CREATE:-31"},
        {"an SDK file that is missing", file, config_with("vokari_rtc_desktop.so", "missing.so"), 0,
         "RTC_INSTALLATION_LIBRARY_MISSING"},
        {"one byte over 8192", file, config_with("vokari_rtc_desktop.so", "rtc_sdk.so"), 8193, "RTC_INSTALLATION_SIZE"},
        {"an empty server address", file, config_with("a.so", "b.so", R"(,"sdk_audio_devices":false,"server_url":"")"),
         0, "RTC_INSTALLATION_SERVER"},
        {"the variable set but empty", "", config_with("a.so", "b.so"), 0, "RTC_INSTALLATION_PATH"},
        {"the variable relative", "rtc/rtc-desktop.json", config_with("a.so", "b.so"), 0, "RTC_INSTALLATION_PATH"},
        {"the variable naming a missing file", (dir_ / "nowhere.json").string(), config_with("a.so", "b.so"), 0,
         "RTC_INSTALLATION_READ"},
    };
    for (const auto& c : cases) {
        write_config(c.text, c.pad_to);
        ProgramRun run(VOKARI_PROGRAM, {}, env(c.config), dir_);
        ASSERT_TRUE(run.started()) << c.name;
        const auto code = run.wait_exit(std::chrono::duration_cast<std::chrono::milliseconds>(kStartLimit));
        ASSERT_TRUE(code.has_value()) << c.name;
        EXPECT_EQ(*code, 1) << c.name;
        // The whole error output is compared, not searched, so a second line or a stray warning
        // fails the case too.
        EXPECT_EQ(run.err(), "VOKARI_RTC_STARTUP " + c.expected + "\n") << c.name;
        EXPECT_EQ(run.out(), "") << c.name;
    }
}

}  // namespace
