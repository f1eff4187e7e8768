// The real program, started offscreen on the test sound server with a data folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "program_run.hpp"
#include "rtc_meeting/rtc_installation.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vokari::test::lines_of;
using vokari::test::ProgramRun;
using vokari::test::read_text;

// The cold-start test passes these two through the environment and then searches both output
// streams for them, so each has to be a text that would not turn up there by chance.
constexpr const char* kDoubaoKey = "dbk-5f1e2a9c77d04b1e";
constexpr const char* kQwenKey = "sk-qw-83c1d0aa9e2f4b6c";
// Start-up of an instrumented build on a busy machine; closing has its own, strict bound.
constexpr auto kStartLimit = 120s;

// Gives each test a folder of its own and an environment that points the program into it. A test
// starts the program itself, because several change the environment or put files in place first.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders: process 4711 running HifiSetupMode... gets
        // vokari-startup-4711-HifiSetupMode...
        dir_ = fs::temp_directory_path() /
               ("vokari-startup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a run that died before TearDown may have left a folder
        // of the same name. Removing a folder that is not there is no error.
        fs::remove_all(dir_);
        // Only the parent of the data folder is made. The Vokari folder below it is left out, so a
        // settings.toml found there later was written by the run.
        fs::create_directories(dir_ / "appdata");
        fs::create_directories(dir_ / "home");
    }
    // The ProgramRun is a local of the test body and is destroyed before this runs, so the folder
    // goes last.
    void TearDown() override { fs::remove_all(dir_); }

    // Has to agree with the APPDATA value in env(); the tests look here for what the program wrote
    // or left alone.
    fs::path data_dir() const { return dir_ / "appdata" / "Vokari"; }

    // Each call builds a new map, so a test can change its own without touching another's. An
    // entry with nullopt holds a name without a value, which is not the same as an empty text.
    std::map<std::string, std::optional<std::string>> env() const {
        std::map<std::string, std::optional<std::string>> e{
            {"APPDATA", (dir_ / "appdata").string()},
            {"USERPROFILE", std::nullopt},
            {"HOME", (dir_ / "home").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"VOKARI_RTC_DESKTOP_CONFIG", std::nullopt},
            {"VOKARI_SERVER_URL", std::nullopt},
        };
        // The expected credentials line has gemini=false and qwen_workspace=false, so keys set on
        // the developer's machine must not count. A test that wants a key assigns it after this
        // call, which replaces the nullopt.
        for (const char* name : {"VOKARI_DOUBAO_API_KEY", "DOUBAO_TRANSLATE_API_KEY", "VOKARI_GEMINI_API_KEY",
                                 "GEMINI_TRANSLATE_API_KEY", "VOKARI_OPENAI_API_KEY", "VOKARI_DASHSCOPE_API_KEY",
                                 "QIANWEN_TRANSLATE_API_KEY", "VOKARI_QWEN_WORKSPACE_ID"}) {
            e[name] = std::nullopt;
        }
        return e;
    }

    fs::path dir_;
};

std::ptrdiff_t index_of(const std::vector<std::string>& lines, const std::string& prefix) {
    // rfind with position 0 can match only at the start of the line, so this is a "starts with"
    // test that does not scan the rest. The first match counts: for the lines "A x", "B y" and the
    // prefix "B " the result is 1.
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return it == lines.end() ? -1 : it - lines.begin();
}

// Starts the program, waits for its last start-up line, closes it and checks a clean end.
void run_and_close(ProgramRun& run) {
    // A failed ASSERT returns from this function only; the calling test goes on with its own
    // checks on whatever output there is.
    ASSERT_TRUE(run.started());
    // The newline belongs to the awaited text: it shows that the whole line has arrived, and with
    // it the lines printed earlier.
    ASSERT_TRUE(run.wait_for_output("VOKARI_ENGINE loop=running\n", kStartLimit)) << run.out() << run.err();
    run.terminate();
    const auto code = run.wait_exit(10s);
    ASSERT_TRUE(code.has_value()) << "the program did not end within 10 s of the close\n" << run.err();
    EXPECT_EQ(*code, 0) << run.err();
}

TEST_F(ProgramTest, EnglishColdStartWritesItsLinesInOrderHidesKeysAndClosesCleanly) {
    auto e = env();
    // Exactly two keys are set; the credentials line below has to show these two as true and the
    // rest as false.
    e["VOKARI_DOUBAO_API_KEY"] = kDoubaoKey;
    e["VOKARI_DASHSCOPE_API_KEY"] = kQwenKey;
    ProgramRun run(VOKARI_PROGRAM, {}, e, dir_);
    run_and_close(run);

    // Read after the close, so the search for keys also covers what the program writes while it
    // ends.
    const auto out = run.out();
    const auto err = run.err();
    const auto lines = lines_of(out);
    // size() is unsigned: with fewer than two lines, size() - 2 would wrap round to a huge index.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "VOKARI_WINDOW title=Vokari");
    EXPECT_EQ(lines[lines.size() - 1], "VOKARI_ENGINE loop=running");

    // The prefix stops after the first provider's comma, so the providers behind it can change
    // without breaking this test.
    const auto ui = index_of(lines, "VOKARI_UI speak=我说 listen=我听 providers=豆包同声传译 2.0,");
    const auto devices = index_of(lines, "VOKARI_DEVICES speak_inputs=");
    const auto helper = index_of(lines, "VOKARI_HELPER ");
    // Ends at "rate=", so any sample rate is accepted.
    const auto output = index_of(lines, "VOKARI_OUTPUT opened=VokariVirtualMic rate=");
    const auto creds = index_of(lines, "VOKARI_CREDENTIALS ");
    // index_of gives -1 for a missing line. With ui known to be 0 or more, a missing devices line
    // fails ui < devices, and a missing helper line fails devices < helper, since no index lies
    // below -1.
    ASSERT_GE(ui, 0) << out;
    ASSERT_GE(output, 0) << out << err;
    EXPECT_LT(ui, devices);
    EXPECT_LT(devices, helper);
    EXPECT_LT(helper, output);
    EXPECT_LT(output, creds);
    // The line carries flags and no key text. The DashScope variable is the one that turns qwen to
    // true.
    EXPECT_EQ(lines[creds], "VOKARI_CREDENTIALS doubao=true qwen=true qwen_workspace=false gemini=false");
    // The position check above would not notice a second window line further up.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VOKARI_WINDOW title=Vokari"), 1);

    for (const char* key : {kDoubaoKey, kQwenKey}) {
        EXPECT_EQ(out.find(key), std::string::npos) << key;
        EXPECT_EQ(err.find(key), std::string::npos) << key;
    }
    // An idle engine confirms at once: no archive complaint on the way out.
    EXPECT_EQ(err.find("VOKARI_ARCHIVE"), std::string::npos) << err;
    // The cables found before the window became the saved routes the virtual microphone uses.
    EXPECT_NE(read_text(data_dir() / "settings.toml").find("\"vb_cable_input\""), std::string::npos);
}

// Names of the running program's threads, as the system shows them (cut to 15 bytes).
std::vector<std::string> thread_names(pid_t pid) {
    std::vector<std::string> names;
    std::error_code ec;
    // Linux keeps one folder per thread under /proc/<pid>/task, with the thread's name in its comm
    // file. With the error code passed in, a process that is already gone gives an empty loop here
    // instead of an exception.
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
        auto lines = lines_of(read_text(task.path() / "comm"));
        // When comm yields no line, lines[0] would be out of range, so that thread is passed over.
        if (!lines.empty()) names.push_back(lines[0]);
    }
    return names;
}

// Does not use run_and_close, because the names can be read only between the engine line and the
// close.
TEST_F(ProgramTest, TheLongLivedThreadsRunUnderTheirNames) {
    ProgramRun run(VOKARI_PROGRAM, {}, env(), dir_);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for_output("VOKARI_ENGINE loop=running\n", kStartLimit)) << run.out() << run.err();
    const auto names = thread_names(run.pid());
    for (const char* name : {"vokari-virtual-mic-follow", "vokari-output-follow", "vokari-source-control",
                             "vokari-audio-catalog", "vokari-microphone-follow", "vokari-venue-catalog"}) {
        // Linux holds 15 bytes of a thread name plus the closing zero, so vokari-microphone-follow
        // shows as vokari-micropho. Two threads can be told apart here only if their names differ
        // within those 15 bytes, as these six do.
        const std::string shown = std::string(name).substr(0, 15);
        EXPECT_NE(std::find(names.begin(), names.end(), shown), names.end()) << name;
    }
    run.terminate();
    const auto code = run.wait_exit(10s);
    ASSERT_TRUE(code.has_value()) << run.err();
    EXPECT_EQ(*code, 0);
}

// The engine line has to stay the last one with the switch given too, since run_and_close waits
// for it.
TEST_F(ProgramTest, HifiSetupModeOpensTheGuideAndStillClosesCleanly) {
    ProgramRun run(VOKARI_PROGRAM, {"--hifi-setup"}, env(), dir_);
    run_and_close(run);
    const auto lines = lines_of(run.out());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "VOKARI_ENGINE loop=running");
}

TEST_F(ProgramTest, BrokenRtcInstallationEndsWithOneLineBeforeSettingsAreRead) {
    const auto config = dir_ / "rtc-desktop.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program starts. The JSON breaks off where the value should begin.
    std::ofstream(config) << "{\"app_id\": ";
    auto e = env();
    e["VOKARI_RTC_DESKTOP_CONFIG"] = config.string();
    ProgramRun run(VOKARI_PROGRAM, {}, e, dir_);
    ASSERT_TRUE(run.started());
    // The program has to end by itself here, with no terminate(). The wait covers a start-up,
    // hence the long limit and not the 10 s for closing.
    const auto code = run.wait_exit(std::chrono::duration_cast<std::chrono::milliseconds>(kStartLimit));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    // The whole error output is compared, so one extra line fails the test. Together with the
    // empty standard output and the absent settings file this pins the installation check before
    // the settings.
    EXPECT_EQ(run.err(), "VOKARI_RTC_STARTUP RTC_INSTALLATION_FORMAT\n");
    EXPECT_EQ(run.out(), "");
    EXPECT_FALSE(fs::exists(data_dir() / "settings.toml"));
}

TEST_F(ProgramTest, ListingAudioDevicesPrintsCaptureEndpointsAndStartsNothingElse) {
    ProgramRun run(VOKARI_PROGRAM, {"--list-audio-devices"}, env(), dir_);
    ASSERT_TRUE(run.started());
    const auto code = run.wait_exit(std::chrono::duration_cast<std::chrono::milliseconds>(kStartLimit));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    const auto lines = lines_of(run.out());
    // Without this an empty list would pass, because the loop below would check nothing.
    ASSERT_FALSE(lines.empty()) << run.err();
    for (const auto& l : lines) {
        EXPECT_EQ(l.rfind("VOKARI_DEVICE direction=Input id=\"", 0), 0u) << l;
    }
    // The test microphone is one of them, with its label quoted.
    EXPECT_NE(run.out().find("id=\"test_mic\""), std::string::npos) << run.out();
    // A normal start writes this file, as the cold-start test shows; its absence means the listing
    // ended before that.
    EXPECT_FALSE(fs::exists(data_dir() / "settings.toml"));
}

TEST_F(ProgramTest, UnreadableCredentialsFileIsReportedAndLeftUntouched) {
    // The program has not run yet, so its data folder must be made here for the file to go in.
    fs::create_directories(data_dir());
    const std::string garbage = "not a protected blob \x01\x02\xff";
    std::ofstream(data_dir() / "credentials.dpapi", std::ios::binary) << garbage;
    ProgramRun run(VOKARI_PROGRAM, {}, env(), dir_);
    // An unreadable file must not stop the start: the engine line still has to come and the exit
    // code has to be 0.
    run_and_close(run);
    EXPECT_NE(run.err().find("VOKARI_CREDENTIALS file unreadable: "), std::string::npos) << run.err();
    EXPECT_EQ(read_text(data_dir() / "credentials.dpapi"), garbage);
}

// ---- the installation file's rules ----------------------------------------------------------

struct InstallationCase {
    // Printed with each failure, since all cases share one loop and one set of checks.
    const char* name;
    std::string text;
    std::string expected;  // the error kind, or "" for a good file
};

TEST(RtcInstallation, FormatRulesAsATable) {
    // 32 hex digits in mixed case. The non-hex case is also 32 characters long and differs in its
    // final g, so its length cannot be what rejects it.
    const std::string id = "0123456789abcdefABCDEF0123456789";
    // The good cases switch the modes off, because the libraries they name do not exist; the last
    // case turns meeting_transport on and gets the missing-library error. The array form takes six
    // values in a fixed order, and the cases with seven and with two are format errors.
    const std::vector<InstallationCase> cases{
        {"minimal object", R"({"app_id":")" + id + R"(","bridge_library":"b.so","sdk_library":"s.so","sdk_audio_devices":false})", ""},
        {"array form", R"([")" + id + R"(","b.so","s.so",false,false,null])", ""},
        {"array too long", R"([")" + id + R"(","b.so","s.so",false,false,null,1])", "RTC_INSTALLATION_FORMAT"},
        {"array too short", R"([")" + id + R"(","b.so"])", "RTC_INSTALLATION_FORMAT"},
        {"unknown key", R"({"app_id":")" + id + R"(","bridge_library":"b","sdk_library":"s","extra":1})", "RTC_INSTALLATION_FORMAT"},
        {"duplicate key", R"({"app_id":")" + id + R"(","app_id":")" + id + R"(","bridge_library":"b","sdk_library":"s"})", "RTC_INSTALLATION_FORMAT"},
        {"null flag", R"({"app_id":")" + id + R"(","bridge_library":"b","sdk_library":"s","meeting_transport":null})", "RTC_INSTALLATION_FORMAT"},
        {"trailing text", R"({"app_id":")" + id + R"(","bridge_library":"b","sdk_library":"s"} x)", "RTC_INSTALLATION_FORMAT"},
        {"empty", "", "RTC_INSTALLATION_FORMAT"},
        {"server url", R"({"app_id":")" + id + R"(","bridge_library":"b","sdk_library":"s","sdk_audio_devices":false,"server_url":"https://x"})", "RTC_INSTALLATION_SERVER"},
        {"short app id", R"({"app_id":"0123","bridge_library":"b","sdk_library":"s","sdk_audio_devices":false})", "RTC_INSTALLATION_APP_ID"},
        {"non-hex app id", R"({"app_id":"0123456789abcdefABCDEF012345678g","bridge_library":"b","sdk_library":"s","sdk_audio_devices":false})", "RTC_INSTALLATION_APP_ID"},
        {"parent folder", R"({"app_id":")" + id + R"(","bridge_library":"../b.so","sdk_library":"s","sdk_audio_devices":false})", "RTC_INSTALLATION_LIBRARY_PATH"},
        {"current folder first", R"({"app_id":")" + id + R"(","bridge_library":"./b.so","sdk_library":"s","sdk_audio_devices":false})", "RTC_INSTALLATION_LIBRARY_PATH"},
        {"empty library", R"({"app_id":")" + id + R"(","bridge_library":"","sdk_library":"s","sdk_audio_devices":false})", "RTC_INSTALLATION_LIBRARY_PATH"},
        {"missing library with a mode on", R"({"app_id":")" + id + R"(","bridge_library":"b.so","sdk_library":"s.so","meeting_transport":true,"sdk_audio_devices":false})", "RTC_INSTALLATION_LIBRARY_MISSING"},
    };
    // Never created by this test; parse_installation gets it as the folder that relative library
    // names start from.
    const fs::path base = fs::temp_directory_path() / "vokari-rtc-none";
    for (const auto& c : cases) {
        auto got = vokari::startup::parse_installation(c.text, base);
        if (c.expected.empty()) {
            ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().kind;
            // Both good cases name "b.so", which has to come back joined to the base folder.
            EXPECT_EQ(got->bridge_library, base / "b.so") << c.name;
            // The minimal object leaves this key out, so the check also shows that an absent
            // meeting_transport means off.
            EXPECT_FALSE(got->meeting_transport) << c.name;
        } else {
            // Must be an ASSERT: error() may be read only when there is no value.
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error().kind, c.expected) << c.name;
            // The kind must be known to find_error_code and lead to the code the error carries, so
            // that text and code cannot drift apart.
            EXPECT_EQ(vokari::find_error_code(c.expected), got.error().code) << c.name;
        }
    }
}

TEST(RtcInstallation, SdkDeviceModeIsOnUnlessSaidOtherwise) {
    const std::string id = "0123456789abcdefABCDEF0123456789";
    // The sdk_audio_devices key is left out on purpose. Both libraries name a file that exists, so
    // the missing-library rule cannot reject the text first.
    auto got = vokari::startup::parse_installation(
        R"({"app_id":")" + id + R"(","bridge_library":"/bin/sh","sdk_library":"/bin/sh"})", "/tmp");
    ASSERT_TRUE(got.has_value()) << got.error().kind;
    EXPECT_TRUE(got->sdk_audio_devices);
    // Joining an absolute path to a folder gives the absolute path alone, so "/tmp" has no part in
    // the result.
    EXPECT_EQ(got->sdk_library, fs::path("/bin/sh"));
}

}  // namespace
