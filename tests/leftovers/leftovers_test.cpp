// A save killed mid-way leaves its temporary file; the next save of the same file removes it,
// but never a temporary of a process that still runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/credentials.hpp"
#include "settings/settings.hpp"
#include "vokari/archive/history.hpp"
#include "test_env.hpp"
#include "vokari/platform/dpapi.hpp"
#include "vokari/platform/fs.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace vokari;
using namespace std::chrono_literals;

namespace {

pid_t spawn_saver(const std::string& kind, const std::string& folder = {}) {
    std::string program = VOKARI_LEFTOVERS_SAVER;
    std::vector<char*> argv{program.data(), const_cast<char*>(kind.c_str())};
    if (!folder.empty()) argv.push_back(const_cast<char*>(folder.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void kill_and_reap(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Files in `dir` whose names start with `prefix` and end in ".tmp".
std::vector<std::string> temps(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") out.push_back(name);
    }
    return out;
}

// Kills savers at the moment their temporary shows until one is left behind (the kill can also
// land just after the rename). Gives how many kills it took, 0 when none left anything. The
// temporaries of `prefix` carry the saver's pid unless `shared_name`.
int leave_a_temp(const std::string& kind, const fs::path& dir, const std::string& prefix, bool shared_name = false) {
    for (int round = 1; round <= 100; ++round) {
        pid_t pid = spawn_saver(kind, shared_name ? dir.string() : std::string());
        if (pid <= 0) return 0;
        const std::string mine = shared_name ? prefix : prefix + std::to_string(pid) + ".";
        const auto until = std::chrono::steady_clock::now() + 60s;
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < until) {
            for (const auto& name : temps(dir, prefix)) seen = seen || name.rfind(mine, 0) == 0;
            if (!seen) std::this_thread::yield();
        }
        kill_and_reap(pid);
        if (!temps(dir, prefix).empty()) return round;
    }
    return 0;
}

void touch(const fs::path& p) { std::ofstream(p) << "partial"; }

// A pid no process has: a child that has ended and been reaped.
unsigned long ended_pid() {
    pid_t pid = spawn_saver("none");
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<unsigned long>(pid);
}

class Leftovers : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("APPDATA", tmp_.path().string());
        env_.set("XDG_DATA_HOME", (tmp_.path() / "share").string());
    }
    fs::path data() const { return tmp_.path() / "Vokari"; }
    fs::path key_dir() const { return tmp_.path() / "share" / "Vokari"; }

    vokari::testing::TempDir tmp_;
    vokari::testing::EnvGuard env_;
};

}  // namespace

TEST_F(Leftovers, KilledSettingsSaveLeavesNothingAfterTheNextSave) {
    ASSERT_GT(leave_a_temp("settings", data(), "settings."), 0) << "no kill left a temporary";
    ASSERT_TRUE(settings::save_settings(Settings{}));
    EXPECT_EQ(temps(data(), "settings."), std::vector<std::string>{});
    EXPECT_EQ(settings::load_settings(), Settings{});
}

TEST_F(Leftovers, KilledKeyStoreSaveLeavesNothingAfterTheNextSave) {
    ASSERT_GT(leave_a_temp("credentials", data(), "credentials."), 0) << "no kill left a temporary";
    Credentials c;
    c.gemini = "g";
    ASSERT_TRUE(credentials::save_credentials(c));
    EXPECT_EQ(temps(data(), "credentials."), std::vector<std::string>{});
    auto loaded = credentials::load_credentials();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, c);
}

TEST_F(Leftovers, KilledKeyCreationLeavesNoKeyBehind) {
    ASSERT_GT(leave_a_temp("user-key", key_dir(), "user.key."), 0) << "no kill left a temporary";
    ASSERT_TRUE(platform::dpapi_protect("secret"));
    EXPECT_EQ(temps(key_dir(), "user.key."), std::vector<std::string>{});
}

// An archive session's temporary has one name for every writer; the next save of that session
// writes through it and renames it away.
TEST_F(Leftovers, KilledArchiveSaveLeavesNothingAfterTheNextSave) {
    const fs::path sessions = tmp_.path() / "sessions";
    {
        // The session exists before the first kill, which could otherwise land in its creation.
        auto history = archive::ArchiveHistory::load(sessions);
        ASSERT_TRUE(history);
        ASSERT_TRUE(archive::begin_session(*history, "doubao", "zh-en", vokari::api::SessionMode::Meeting, "zh", "en", std::nullopt));
    }
    ASSERT_GT(leave_a_temp("archive", sessions, "", true), 0) << "no kill left a temporary";
    auto history = archive::ArchiveHistory::load(sessions);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->sessions.size(), 1u);
    ASSERT_TRUE(archive::save_session(*history, 0));
    EXPECT_EQ(temps(sessions, ""), std::vector<std::string>{});
}

TEST_F(Leftovers, OnlyTemporariesOfEndedProcessesGo) {
    fs::create_directories(data());
    const std::string dead = std::to_string(ended_pid());
    pid_t running = spawn_saver("idle");
    ASSERT_GT(running, 0);
    const std::string live = std::to_string(running);
    const std::string own = std::to_string(platform::process_id());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"settings." + dead + ".tmp", true},
        {"settings." + dead + ".17.tmp", true},
        {"settings." + live + ".tmp", false},  // another instance is writing it
        {"settings." + own + ".tmp", false},   // this process's own
        {"settings.toml.bad", false},
        {"settings.x" + dead + ".tmp", false},
        {"settings." + dead + "x.tmp", false},
        {"settings." + dead, false},
        {"settings.1234567890.tmp", false},  // no pid is that long
        {"credentials." + dead + ".5.tmp", false},  // another file's
    };
    for (const auto& c : cases) touch(data() / c.name);
    platform::remove_orphaned_temps(data(), "settings.");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(data() / c.name), !c.removed) << c.name;
    kill_and_reap(running);
}
