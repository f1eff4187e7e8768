// The program users run, killed with SIGKILL during a session: a signed-in user starts a meeting,
// captions show, the speakers fall silent, and the program is killed. Started again, it lists the
// session in the history with the captions that were shown, its data folder and every file in it
// are private (a settings file left readable by an earlier version included), and the
// temporaries that an earlier killed save left are gone.
#include <sys/stat.h>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/node_relay.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kSource = "早上好各位";
constexpr const char* kTranslation = "Good morning everyone";

// Permission bits of a path, not following a link.
unsigned mode_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// Every folder and file under `root` (itself included) whose permission bits are not the
// private ones: 0700 for folders, 0600 for files.
std::vector<std::string> readable_by_others(const fs::path& root) {
    std::vector<std::string> out;
    auto check = [&](const fs::path& p) {
        const bool dir = fs::is_directory(fs::symlink_status(p));
        const unsigned want = dir ? 0700 : 0600;
        if (mode_of(p) != want) {
            char text[16];
            std::snprintf(text, sizeof text, "%04o", mode_of(p));
            out.push_back(p.string() + " " + text);
        }
    };
    check(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) check(entry.path());
    return out;
}

// Session records on disk and their captions' originals.
std::vector<std::vector<std::string>> recorded_captions(const fs::path& sessions) {
    std::vector<std::vector<std::string>> out;
    std::error_code ec;
    for (fs::directory_iterator it(sessions, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        std::ifstream in(it->path());
        const auto record = Json::parse(in, nullptr, false);
        std::vector<std::string> originals;
        if (record.is_object() && record.contains("captions") && record["captions"].is_array())
            for (const auto& c : record["captions"]) originals.push_back(c.value("original", ""));
        out.push_back(std::move(originals));
    }
    return out;
}

class KilledSession : public JourneyFixture {
protected:
    fs::path data() const { return dir / "home" / ".config" / "Vokari"; }
    fs::path key_folder() const { return dir / "home" / ".local" / "share" / "Vokari"; }

    // The program, started afresh on the same home; gives its screen once the window is up.
    std::unique_ptr<Screen> start(const std::string& account_url, const std::string& run) {
        const std::map<std::string, std::string> env{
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
        program = Process({VOKARI_JOURNEY_PROGRAM}, env, dir / (run + ".out"), dir / (run + ".err"));
        if (!program.started()) return nullptr;
        agent = std::make_unique<AgentClient>();
        if (!wait_for([&] { return agent->connect_to(dir / (run + ".sock")) || !program.running(); }, 60s) ||
            !agent->connected())
            return nullptr;
        const fs::path shots = fs::path(VOKARI_JOURNEY_SHOTS) / "killed-session";
        fs::create_directories(shots);
        return std::make_unique<Screen>(*agent, shots);
    }

    std::unique_ptr<AgentClient> agent;
};

TEST_F(KilledSession, IsInTheHistoryWithItsCaptionsAfterARestart) {
    peers::AccountPeer account;
    account.set_user("kill-user", {"sms"});
    peers::DoubaoPeer::Script script;
    script.captions = {{kSource, kTranslation}};
    script.tone_ms = 300;
    peers::DoubaoPeer doubao(script);
    peers::NodeRelay node;
    node.route("doubao", doubao.url());
    account.set_service_nodes(node.service_nodes_body());

    // A settings file an earlier version left readable, without the first-run wizard to go through.
    fs::create_directories(data());
    ::chmod(data().c_str(), 0755);
    std::ofstream(data() / "settings.toml") << "ui_language = \"en\"\n";
    ::chmod((data() / "settings.toml").c_str(), 0644);

    auto screen = start(account.base_url(), "first");
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "first.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    EXPECT_EQ(screen->click("phone_number_field"), "");
    EXPECT_EQ(screen->type("13800001234"), "");
    EXPECT_EQ(screen->click("send_code_button"), "");
    ASSERT_TRUE(account.wait_requests("/v1/auth/sms/send", 1)) << "the code was never asked for";
    EXPECT_EQ(screen->click("code_field"), "");
    EXPECT_EQ(screen->type("123456"), "");
    EXPECT_EQ(screen->click("sign_in_button"), "");
    ASSERT_TRUE(screen->wait_shown("WorkspacePage", 60s)) << screen->dump();
    screen->shot("signed-in");

    ASSERT_TRUE(screen->shown_enabled("session_touch")) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");
    auto rows_of = [&](const std::string& text) {
        std::size_t n = 0;
        for (const auto& t : screen->texts()) n += t.find(text) != std::string::npos;
        return n;
    };
    // Captions of both directions on screen; then nobody speaks, so no later caption comes to
    // carry them to the disk.
    ASSERT_TRUE(speak_until([&] { return rows_of(kSource) >= 2 && rows_of(kTranslation) >= 2; }, 120s))
        << "the captions never showed:\n" << screen->dump();
    screen->shot("captions");
    const fs::path sessions = data() / "sessions";
    auto kept = [&] {
        const auto records = recorded_captions(sessions);
        return records.size() == 1 && records[0].size() >= 2;
    };
    EXPECT_TRUE(wait_for(kept, 30s)) << "the running session's file never took the captions shown";
    EXPECT_EQ(readable_by_others(data()), std::vector<std::string>{});

    // Killed where it stands; a settings save killed earlier left its temporary, and a token
    // store save its own.
    program.kill_now();
    Process ended({"true"}, {}, dir / "true.out", dir / "true.err", true);
    ASSERT_EQ(ended.wait_exit(30s), std::optional<int>(0));
    const std::string settings_temp = "settings." + std::to_string(ended.pid()) + ".tmp";
    std::ofstream(data() / settings_temp) << "partial";
    const std::string store_temp = "auth-" + std::string(64, 'a') + ".dpapi.tmp";
    std::ofstream(data() / store_temp) << "partial";

    screen = start(account.base_url(), "second");
    ASSERT_TRUE(screen) << "the window never came up again; see " << dir / "second.err";
    ASSERT_TRUE(screen->wait_shown("WorkspacePage", 60s)) << screen->dump();
    EXPECT_FALSE(fs::exists(data() / settings_temp));
    EXPECT_FALSE(fs::exists(data() / store_temp));
    EXPECT_EQ(readable_by_others(data()), std::vector<std::string>{});
    EXPECT_EQ(readable_by_others(key_folder()), std::vector<std::string>{});

    EXPECT_EQ(screen->click("mode_history"), "");
    ASSERT_TRUE(screen->wait_shown("ArchiveSessionItem", 30s)) << "the killed session is not in the history:\n"
                                                               << screen->dump();
    screen->shot("history");
    EXPECT_EQ(screen->shown_count("ArchiveSessionItem"), 1u);
    EXPECT_TRUE(screen->shows_text(kSource)) << "the session's title is its first caption:\n" << screen->dump();
    EXPECT_EQ(screen->click("ArchiveSessionItem"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shown_count("ArchiveCaptionEntry") >= 2; }, 30s)) << screen->dump();
    screen->shot("history-captions");
    EXPECT_GE(rows_of(kTranslation), 2u) << screen->dump();

    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
    EXPECT_EQ(readable_by_others(data()), std::vector<std::string>{});
}

}  // namespace
