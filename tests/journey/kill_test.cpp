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

using KilledSession = JourneyFixture;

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

    auto screen = start_program(account.base_url(), "first", "killed-session");
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "first.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    sign_in_on_landing(*screen, account);
    ASSERT_TRUE(screen->shown("WorkspacePage")) << screen->dump();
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

    screen = start_program(account.base_url(), "second", "killed-session");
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
