#pragma once
// What every journey case sets up around the program: its own folder, the test CA the program
// trusts, the speech that the microphone and the meeting play, recordings of the sinks, and the
// program's process, ended with the case.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "journey_steps.hpp"
#include "journey_support.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/test_ca.hpp"

namespace vokari::journey {

class JourneyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test audio server (scripts/start-test-audio.sh)";
        if (!fs::exists(VOKARI_JOURNEY_PROGRAM)) {
            if (std::getenv("VOKARI_JOURNEY_REQUIRED")) FAIL() << "no journey program: run scripts/journey-build.sh";
            GTEST_SKIP() << "no journey program at " << VOKARI_JOURNEY_PROGRAM << " (scripts/journey-build.sh)";
        }
        dir = fs::temp_directory_path() / ("vokari-journey-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "home");
        start_own_sound_server();
        // The program trusts the file VOKARI_DEV_TRUST_PEM names: the CA of this process's fakes.
        std::ofstream(dir / "trust.pem") << vokari::peers::TestCa::shared().cert_pem();
        speech = dir / "speech.wav";
        meeting = dir / "meeting.wav";
        ASSERT_EQ(run({"espeak-ng", "-w", speech.string(), "你好，今天的会议现在开始。"}), 0);
        ASSERT_EQ(run({"espeak-ng", "-v", "en", "-w", meeting.string(), "Good morning, can you hear me?"}), 0);
    }
    void TearDown() override {
        if (program.started()) program.kill_now();
        for (auto& r : recorders) r.second.terminate();
        if (!audio.empty()) {
            Process({"bash", VOKARI_JOURNEY_STOP_AUDIO}, {{"VOKARI_AUDIO_DIR", audio.string()}}, dir / "audio-stop.out",
                    dir / "audio-stop.err", true)
                .wait_exit(30s);
        }
        if (!dir.empty()) {
            for (const auto& line : qml_warnings_in(dir)) ADD_FAILURE() << "the window's QML code failed: " << line;
        }
        if (!dir.empty() && !std::getenv("VOKARI_JOURNEY_KEEP") && !HasFailure()) fs::remove_all(dir);
        if (!dir.empty() && HasFailure()) std::cout << "journey files kept in " << dir << std::endl;
    }

    // Each case runs on a sound server of its own with the test devices, as the test command's
    // shared one has them: the journeys need not wait for the other audio tests, and no case meets
    // what an earlier one left on the devices. This process's environment then names it, so the
    // program, the recorders and pactl all reach it.
    void start_own_sound_server() {
        audio = dir / "audio";
        Process start({"bash", VOKARI_JOURNEY_START_AUDIO}, {{"VOKARI_AUDIO_DIR", audio.string()}},
                      dir / "audio-start.out", dir / "audio-start.err", true);
        ASSERT_EQ(start.wait_exit(60s).value_or(-1), 0) << "the case's sound server did not start; see " << dir;
        std::ifstream env(audio / "env");
        std::string line;
        int named = 0;
        while (std::getline(env, line)) {
            // export NAME="VALUE"
            const auto eq = line.find('=');
            if (line.rfind("export ", 0) != 0 || eq == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            ::setenv(line.substr(7, eq - 7).c_str(), value.c_str(), 1);
            ++named;
        }
        ASSERT_GT(named, 0) << "no environment in " << audio / "env";
    }

    int run(const std::vector<std::string>& args) {
        Process p(args, {}, dir / "tool.out", dir / "tool.err", true);
        return p.wait_exit(60s).value_or(-1);
    }

    // The program's data folder and key folder under this case's home.
    fs::path data() const { return dir / "home" / ".config" / "Vokari"; }
    fs::path key_folder() const { return dir / "home" / ".local" / "share" / "Vokari"; }

    // The program, started afresh on this case's home against the account service at
    // `account_url` and no translation service; gives its screen once the window is up, its
    // screenshots in the folder `shots_folder`, its output in "<run>.out" and "<run>.err";
    // `extra` adds to its environment or replaces what is set here; `args` are its arguments.
    std::unique_ptr<Screen> start_program(const std::string& account_url, const std::string& run,
                                          const std::string& shots_folder,
                                          const std::map<std::string, std::string>& extra = {},
                                          const std::vector<std::string>& args = {}) {
        std::map<std::string, std::string> env{
            {"HOME", (dir / "home").string()},
            {"XDG_CONFIG_HOME", (dir / "home" / ".config").string()},
            {"XDG_DATA_HOME", (dir / "home" / ".local" / "share").string()},
            {"APPDATA", ""}, {"USERPROFILE", ""},
            {"VOKARI_SERVER_URL", account_url},
            {"VOKARI_DEV_TRUST_PEM", (dir / "trust.pem").string()},
            {"VOKARI_AUDIO_HOST", VOKARI_JOURNEY_AUDIO_HOST},
            {"VOKARI_JOURNEY_SOCKET", (dir / (run + ".sock")).string()},
            {"QT_QPA_PLATFORM", offscreen_platform(dir)},
            {"HTTPS_PROXY", ""}, {"HTTP_PROXY", ""}, {"https_proxy", ""}, {"http_proxy", ""},
            {"ALL_PROXY", ""}, {"all_proxy", ""}, {"NO_PROXY", ""}, {"no_proxy", ""}};
        for (const auto& [name, value] : extra) env[name] = value;
        std::vector<std::string> command{VOKARI_JOURNEY_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        program = Process(command, env, dir / (run + ".out"), dir / (run + ".err"));
        if (!program.started()) return nullptr;
        agent = std::make_unique<AgentClient>();
        if (!wait_for([&] { return agent->connect_to(dir / (run + ".sock")) || !program.running(); }, 60s) ||
            !agent->connected())
            return nullptr;
        const fs::path shots = fs::path(VOKARI_JOURNEY_SHOTS) / shots_folder;
        fs::create_directories(shots);
        return std::make_unique<Screen>(*agent, shots);
    }

    // Sign-in with a code by SMS on the landing screen, up to the workspace.
    // `lands_on`: what the window shows once signed in (the setup wizard for a new user).
    void sign_in_on_landing(Screen& screen, const vokari::peers::AccountPeer& account,
                            const std::string& lands_on = "WorkspacePage") {
        // The form takes input once the service's sign-in options have come; the send button
        // tells, the field's box being enabled all along.
        EXPECT_TRUE(wait_for([&] { return screen.shown_enabled("send_code_button"); }, 60s)) << screen.dump();
        EXPECT_EQ(screen.fill("phone_number_field", "13800001234"), "") << screen.dump();
        EXPECT_EQ(screen.click("send_code_button"), "");
        EXPECT_TRUE(account.wait_requests("/v1/auth/sms/send", 1)) << "the code was never asked for";
        EXPECT_EQ(screen.fill("code_field", "123456"), "") << screen.dump();
        EXPECT_EQ(screen.click("sign_in_button"), "");
        EXPECT_TRUE(screen.wait_shown(lands_on, 60s)) << "still signing in:\n" << screen.dump();
    }

    // The English window without its setup wizard (the settings file of an earlier run, `settings`),
    // started and signed in by SMS; its screen on the workspace, or none when it never got there.
    std::unique_ptr<Screen> start_signed_in(const vokari::peers::AccountPeer& account, const std::string& run,
                                            const std::string& shots_folder,
                                            const std::string& settings = "ui_language = \"en\"\n",
                                            const std::map<std::string, std::string>& extra = {}) {
        fs::create_directories(data());
        std::ofstream(data() / "settings.toml") << settings;
        auto screen = start_program(account.base_url(), run, shots_folder, extra);
        if (!screen) {
            ADD_FAILURE() << "the window never came up; see " << dir / (run + ".err");
            return nullptr;
        }
        if (!screen->wait_shown("LandingScreen", 60s)) {
            ADD_FAILURE() << "no landing:\n" << screen->dump();
            return nullptr;
        }
        sign_in_on_landing(*screen, account);
        if (!screen->shown("WorkspacePage")) return nullptr;
        return screen;
    }

    // A recording of what a sink plays, raw 48 kHz mono.
    void record(const std::string& monitor) {
        recorders.emplace(monitor, Process({"parec", "--raw", "--format=s16le", "--rate=48000", "--channels=1",
                                            "--latency-msec=20", "--device=" + monitor},
                                           {}, dir / (monitor + ".raw"), dir / (monitor + ".err"), true));
    }
    std::size_t heard(const std::string& monitor, double hz) {
        return tone_frames(read_raw(dir / (monitor + ".raw")), hz);
    }

    // The speaker talks into the microphone and the meeting plays on the headphones (unless
    // `meeting_too` is false: the headphones then play the program's output alone), again and
    // again while `until` does not hold.
    bool speak_until(const std::function<bool()>& until, Clock::duration limit, bool meeting_too = true) {
        std::optional<Process> mic, bus;
        return wait_for(
            [&] {
                if (until()) return true;
                if (!mic || !mic->running())
                    mic.emplace(std::vector<std::string>{"paplay", "--device=test_mic_feed", speech.string()},
                                std::map<std::string, std::string>{}, dir / "mic.out", dir / "mic.err", true);
                if (meeting_too && (!bus || !bus->running()))
                    bus.emplace(std::vector<std::string>{"paplay", "--device=headset_a", meeting.string()},
                                std::map<std::string, std::string>{}, dir / "bus.out", dir / "bus.err", true);
                return false;
            },
            limit, 250ms);
    }

    // The user's own Qwen key, saved in Settings; the settings window stays open.
    void save_qwen_key(Screen& screen, const std::string& key) {
        EXPECT_EQ(screen.click("settings_entry"), "");
        ASSERT_TRUE(screen.wait_shown("SettingsWindow", 10s)) << screen.dump();
        EXPECT_EQ(screen.click("card_touch", "ServiceCard_3"), "") << screen.dump();
        EXPECT_EQ(screen.scroll_to("ServiceKeyButton", "settings_page_viewport"), "") << screen.dump();
        EXPECT_EQ(screen.click("ServiceKeyButton"), "");
        ASSERT_TRUE(screen.wait_shown("ApiKeyDialog", 10s)) << screen.dump();
        EXPECT_EQ(screen.click("key_field", "ApiKeyDialog"), "");
        EXPECT_EQ(screen.type(key), "");
        EXPECT_EQ(screen.click("save_button", "ApiKeyDialog"), "");
        EXPECT_TRUE(screen.wait_gone("ApiKeyDialog", 10s)) << screen.dump();
        EXPECT_TRUE(screen.wait_text("Key configured", 10s)) << screen.dump();
    }

    // Started and signed in with Qwen at `qwen_host` (a name only the proxy at `proxy` knows, as on
    // the program's own road to it), the user's own Qwen key saved in Settings and the console on
    // the personal API; none when it never got there.
    std::unique_ptr<Screen> start_on_own_qwen_key(const vokari::peers::AccountPeer& account, const std::string& run,
                                                  const std::string& shots_folder, const std::string& settings,
                                                  const std::string& qwen_host, const std::string& proxy,
                                                  const std::string& key) {
        auto screen = start_signed_in(account, run, shots_folder, settings,
                                      {{"VOKARI_DEV_QWEN_HOST", qwen_host}, {"HTTPS_PROXY", proxy}});
        if (!screen) return nullptr;
        save_qwen_key(*screen, key);
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(screen->click("SettingsCloseButton"), "");
        EXPECT_TRUE(screen->wait_gone("SettingsWindow", 10s)) << screen->dump();
        EXPECT_EQ(screen->click("own_keys_button"), "");
        EXPECT_TRUE(screen->wait_text("Personal API · direct", 10s)) << screen->dump();
        return screen;
    }

    fs::path dir, speech, meeting;
    fs::path audio;
    Process program;
    std::unique_ptr<AgentClient> agent;
    std::map<std::string, Process> recorders;
};

}  // namespace vokari::journey
