// Two runs of the local services at once, as two hand runs of scripts/run-local.sh start them:
// each listens on ports of its own with a CA of its own and writes the environment that points a
// program at it; a program started with each environment signs in and shows the captions of a
// session, both sessions running at the same time. Ended with SIGTERM, each run exits cleanly.
#include "journey_fixture.hpp"
#include "journey_steps.hpp"

namespace {

using namespace vokari::journey;

constexpr const char* kLocalSource = "你好，欢迎参加今天的会议";
constexpr const char* kLocalTranslation = "Hello, welcome to today's meeting";

// The lines `export NAME='value'` of the environment file the services write.
std::map<std::string, std::string> read_services_env(const fs::path& file) {
    std::map<std::string, std::string> env;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::string prefix = "export ";
        const auto eq = line.find('=');
        if (line.rfind(prefix, 0) != 0 || eq == std::string::npos) continue;
        std::string value;
        bool quoted = false;
        for (std::size_t i = eq + 1; i < line.size(); ++i) {
            if (line[i] == '\'') {
                quoted = !quoted;
            } else if (line[i] == '\\' && !quoted && i + 1 < line.size()) {
                value += line[++i];
            } else {
                value += line[i];
            }
        }
        env[line.substr(prefix.size(), eq - prefix.size())] = value;
    }
    return env;
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of the local services, and the program pointed at it.
struct ServicesRun {
    std::string name;
    fs::path dir;
    Process services;
    std::map<std::string, std::string> env;
    Process program;
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<Screen> screen;
};

class SideBySide : public JourneyFixture {
protected:
    void TearDown() override {
        for (auto& r : runs) {
            r.program.kill_now();
            r.services.kill_now();
        }
        JourneyFixture::TearDown();
    }

    // Starts the services in a folder of their own; false with why in `failure` when they end
    // before their environment is written.
    bool start_services(ServicesRun& r) {
        r.dir = dir / r.name;
        fs::create_directories(r.dir);
        r.services = Process({VOKARI_LOCAL_SERVICES, (r.dir / "services").string()}, {}, r.dir / "services.out",
                             r.dir / "services.err");
        const fs::path env_file = r.dir / "services" / "env";
        if (!wait_for([&] { return fs::exists(env_file) || !r.services.running(); }, 60s) || !fs::exists(env_file)) {
            failure = r.name + ": the services never wrote their environment: " + file_text(r.dir / "services.err");
            return false;
        }
        r.env = read_services_env(env_file);
        return true;
    }

    // The program with the run's environment, on a home of its own without the first-run wizard.
    bool start_program(ServicesRun& r) {
        const fs::path home = r.dir / "home";
        fs::create_directories(home / ".config" / "Vokari");
        std::ofstream(home / ".config" / "Vokari" / "settings.toml") << "ui_language = \"en\"\n";
        std::map<std::string, std::string> env{
            {"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local" / "share").string()},
            {"APPDATA", ""}, {"USERPROFILE", ""},
            {"VOKARI_AUDIO_HOST", VOKARI_JOURNEY_AUDIO_HOST},
            {"VOKARI_JOURNEY_SOCKET", (r.dir / "agent.sock").string()},
            {"QT_QPA_PLATFORM", offscreen_platform(r.dir)},
            {"HTTPS_PROXY", ""}, {"HTTP_PROXY", ""}, {"https_proxy", ""}, {"http_proxy", ""},
            {"ALL_PROXY", ""}, {"all_proxy", ""}, {"NO_PROXY", ""}, {"no_proxy", ""}};
        for (const auto& [name, value] : r.env) env[name] = value;
        r.program = Process({VOKARI_JOURNEY_PROGRAM}, env, r.dir / "program.out", r.dir / "program.err");
        if (!r.program.started()) return false;
        r.agent = std::make_unique<AgentClient>();
        if (!wait_for([&] { return r.agent->connect_to(r.dir / "agent.sock") || !r.program.running(); }, 60s) ||
            !r.agent->connected())
            return false;
        const fs::path shots = fs::path(VOKARI_JOURNEY_SHOTS) / ("side-by-side-" + r.name);
        fs::remove_all(shots);
        fs::create_directories(shots);
        r.screen = std::make_unique<Screen>(*r.agent, shots);
        return true;
    }

    std::vector<ServicesRun> runs;
    std::string failure;
};

std::size_t rows_with(Screen& screen, const std::string& text) {
    std::size_t n = 0;
    for (const auto& t : screen.texts()) n += t.find(text) != std::string::npos;
    return n;
}

TEST_F(SideBySide, TwoRunsOfTheLocalServicesEachCarryASession) {
    runs.resize(2);
    runs[0].name = "first";
    runs[1].name = "second";
    for (auto& r : runs) ASSERT_TRUE(start_services(r)) << failure;
    const auto& a = runs[0].env;
    const auto& b = runs[1].env;
    for (const char* name : {"VOKARI_SERVER_URL", "VOKARI_DEV_TRUST_PEM", "VOKARI_DEV_DOUBAO_HOST", "HTTPS_PROXY"}) {
        ASSERT_TRUE(a.count(name) && b.count(name)) << name << " is not in the environment";
        EXPECT_NE(a.at(name), b.at(name)) << name;
    }
    EXPECT_NE(file_text(a.at("VOKARI_DEV_TRUST_PEM")), file_text(b.at("VOKARI_DEV_TRUST_PEM")))
        << "both runs have the same CA";

    for (auto& r : runs) {
        ASSERT_TRUE(start_program(r)) << r.name << ": the window never came up; see " << r.dir / "program.err";
        // Until the account has started the card says "Restoring your session…" instead of the form.
        ASSERT_TRUE(r.screen->wait_shown("phone_number_field", 60s)) << r.name << ":\n" << r.screen->dump();
        // The fields take typing once the service's sign-in options have come; the send button tells.
        ASSERT_TRUE(wait_for([&] { return r.screen->shown_enabled("send_code_button"); }, 60s))
            << r.name << ":\n" << r.screen->dump();
    }
    for (auto& r : runs) {
        Screen& s = *r.screen;
        EXPECT_EQ(s.fill("phone_number_field", "13800001234"), "") << r.name << ":\n" << s.dump();
        EXPECT_EQ(s.click("send_code_button"), "");
        // The resend countdown starts with the service's answer: the code has been sent.
        ASSERT_TRUE(wait_for([&] { return s.shows_text_containing("s to resend"); }, 30s))
            << r.name << ": the code was never sent:\n" << s.dump();
        EXPECT_EQ(s.fill("code_field", "123456"), "") << r.name << ":\n" << s.dump();
        EXPECT_EQ(s.click("sign_in_button"), "");
    }
    for (auto& r : runs) {
        ASSERT_TRUE(r.screen->wait_shown("WorkspacePage", 60s)) << r.name << ":\n" << r.screen->dump();
        r.screen->shot("signed-in");
        ASSERT_TRUE(r.screen->shown_enabled("session_touch")) << r.name << ":\n" << r.screen->dump();
        EXPECT_EQ(r.screen->click("session_touch"), "");
    }
    // Both sessions at once, each with the captions of both directions from its own services.
    auto both_show = [&] {
        for (auto& r : runs)
            if (rows_with(*r.screen, kLocalSource) < 2 || rows_with(*r.screen, kLocalTranslation) < 2) return false;
        return true;
    };
    ASSERT_TRUE(speak_until(both_show, 120s)) << "the captions never showed in both windows:\n"
                                              << runs[0].name << ":\n" << runs[0].screen->dump() << "\n"
                                              << runs[1].name << ":\n" << runs[1].screen->dump();
    for (auto& r : runs) r.screen->shot("captions");

    for (auto& r : runs) {
        EXPECT_EQ(r.screen->click("session_touch"), "");
        EXPECT_EQ(r.screen->close_window(), "");
        EXPECT_EQ(r.program.wait_exit(30s), std::optional<int>(0)) << r.name;
        r.services.terminate();
        EXPECT_EQ(r.services.wait_exit(30s), std::optional<int>(0))
            << r.name << ": the services did not end cleanly: " << file_text(r.dir / "services.err");
    }
}

}  // namespace
