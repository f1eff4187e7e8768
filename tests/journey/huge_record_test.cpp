// The program users run on a sessions folder that holds a record of 64 MB and a long one below the
// size a record may have: the history lists the long one and says the huge one was not loaded;
// the long one opens with a bounded part of its captions and a note, and the program's memory
// stays far below what the records would take as rows.
#include <fstream>
#include <sstream>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kNotLoaded = "A session record is larger than 16 MB and was not loaded";
constexpr const char* kFirstShown = "This record is long: only its first 2000 captions are shown. Export it for all of them.";

// A finished record of the sessions folder with `first` as its first caption and `more` short ones after it.
void write_record(const fs::path& folder, const std::string& id, const std::string& started_at, const std::string& first,
                  int more) {
    std::ofstream out(folder / (id + ".json"), std::ios::binary);
    out << R"({"mode":"meeting","id":")" << id << R"(","started_at":")" << started_at
        << R"(","ended_at":")" << started_at << R"(","provider":"Doubao","direction":"中文 ⇄ English","captions":[)";
    out << R"({"mine":true,"original":")" << first << R"(","translation":"译文","elapsed_ms":0})";
    for (int i = 0; i < more; ++i)
        out << R"(,{"mine":false,"original":"line )" << i << R"(","translation":"行","elapsed_ms":10})";
    out << "]}";
}

// The peak resident memory of a process in KiB, from /proc.
std::size_t peak_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6));
    return 0;
}

using HugeRecord = JourneyFixture;

TEST_F(HugeRecord, TheHistoryOpensBoundedAndSaysWhatIsLeftOut) {
    peers::AccountPeer account;
    account.set_user("huge-record-user", {"sms"});
    const fs::path sessions = data() / "sessions";
    fs::create_directories(sessions);
    write_record(sessions, "huge-record", "2026-12-01T09:00:00Z", std::string(64u << 20, 'x'), 0);
    // Below the limit of a record's file, with a first caption far longer than a row shows.
    write_record(sessions, "long-record", "2026-12-02T09:00:00Z", std::string(6u << 20, 'y'), 2500);

    auto screen = start_signed_in(account, "first", "huge-record");
    ASSERT_TRUE(screen);

    EXPECT_EQ(screen->click("mode_history"), "");
    ASSERT_TRUE(screen->wait_shown("ArchiveSessionItem", 60s)) << screen->dump();
    EXPECT_EQ(screen->shown_count("ArchiveSessionItem"), 1u) << "the huge record is listed:\n" << screen->dump();
    EXPECT_TRUE(screen->shows_text_containing(kNotLoaded)) << screen->dump();
    screen->shot("list");

    EXPECT_EQ(screen->click("ArchiveSessionItem"), "");
    ASSERT_TRUE(wait_for([&] { return screen->shows_text(kFirstShown); }, 60s)) << screen->dump();
    // The notice can be shown before the list has laid out its first rows.
    EXPECT_TRUE(screen->wait_shown("ArchiveCaptionEntry", 60s)) << screen->dump();
    EXPECT_GE(screen->shown_count("ArchiveCaptionEntry"), 1u) << screen->dump();
    screen->shot("long-record");
    // The window still takes the user's clicks.
    EXPECT_EQ(screen->click("mode_meeting"), "");
    EXPECT_TRUE(screen->wait_shown("WorkspacePage", 30s)) << screen->dump();

    const std::size_t peak = peak_kib(program.pid());
    std::cout << "peak resident memory: " << peak / 1024 << " MiB" << std::endl;
    EXPECT_LT(peak, 512u * 1024u) << "more than 512 MiB at its peak";

    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
