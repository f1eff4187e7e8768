// Every file the program writes, and every folder it makes for them, is the user's alone from
// its creation, whatever the umask; start-up makes what an earlier version left so as well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/credentials.hpp"
#include "settings/settings.hpp"
#include "startup/data_folders.hpp"
#include "test_env.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/archive/srt.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/platform/dpapi.hpp"

namespace fs = std::filesystem;
using namespace vokari;

namespace {

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

// "<path> <mode>" of every folder below `root` (itself included) that is not 0700 and every file
// that is not 0600; links are left out.
std::vector<std::string> not_private(const fs::path& root) {
    std::vector<std::string> out;
    auto check = [&](const fs::path& p) {
        const auto st = fs::symlink_status(p);
        if (fs::is_symlink(st)) return;
        const unsigned want = fs::is_directory(st) ? 0700 : 0600;
        if (mode_of(p) != want) out.push_back(p.string() + " " + octal(mode_of(p)));
    };
    check(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) check(entry.path());
    return out;
}

void write_with_mode(const fs::path& p, unsigned mode) {
    std::ofstream(p) << "x";
    ::chmod(p.c_str(), mode);
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Not the usual 022: a file or folder made without its own mode would show every bit.
        old_umask_ = ::umask(0);
        env_.set("APPDATA", (tmp_.path() / "profile" / "AppData").string());
        env_.set("XDG_DATA_HOME", (tmp_.path() / "share").string());
        env_.set("HOME", (tmp_.path() / "home").string());
        env_.unset("USERPROFILE");
    }
    void TearDown() override { ::umask(old_umask_); }
    fs::path data() const { return app_paths::data_dir(); }
    fs::path key_folder() const { return platform::dpapi_user_key_path().value().parent_path(); }

    mode_t old_umask_ = 0;
    vokari::testing::TempDir tmp_;
    vokari::testing::EnvGuard env_;
};

}  // namespace

TEST_F(DataFolder, EveryWriterCreatesPrivateFilesAndFolders) {
    ASSERT_TRUE(settings::save_settings(Settings{}));
    ASSERT_TRUE(settings::save_settings(Settings{}));  // the second through an existing file
    ASSERT_TRUE(settings::keep_aside(data() / "settings.toml"));
    Credentials keys;
    keys.openai = "sk-1";
    ASSERT_TRUE(credentials::save_credentials(keys));
    const auto base = account::parse_url("https://accounts.example.test").value();
    ASSERT_TRUE(account::save_token_store(base, "refresh"));

    // As start-up opens the archive before its worker reads it.
    auto history = archive::ArchiveHistory::open_empty(data() / "sessions");
    ASSERT_TRUE(history);
    ASSERT_TRUE(archive::begin_meeting_session(*history, "p", "d", "zh", "en"));
    ASSERT_TRUE(history->sync_captions({{"hello", "你好", true}}));
    ASSERT_TRUE(history->close_open_session());
    const fs::path downloads = tmp_.path() / "home" / "Downloads";
    fs::create_directories(downloads);
    auto exported = archive::session_to_srt(*history, history->sessions[0].id, downloads);
    ASSERT_TRUE(exported);

    const std::vector<fs::path> written{data() / "settings.toml", data() / "settings.toml.bad",
                                        data() / "credentials.dpapi", account::token_store_path(base),
                                        data() / "sessions" / (history->sessions[0].id + ".json"),
                                        key_folder() / "user.key"};
    for (const auto& p : written) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(not_private(data()), std::vector<std::string>{});
    EXPECT_EQ(not_private(key_folder()), std::vector<std::string>{});
    // The ancestors the writers had to make, too.
    EXPECT_EQ(octal(mode_of(data().parent_path())), "0700");
    EXPECT_EQ(octal(mode_of(tmp_.path() / "profile")), "0700");
    // The export in the Downloads folder too.
    EXPECT_EQ(octal(mode_of(*exported)), "0600");
}

// A temporary left by an earlier version keeps its mode through the open; the new contents
// must not inherit it.
TEST_F(DataFolder, AReusedTemporaryIsMadePrivateBeforeItIsWritten) {
    fs::create_directories(data());
    write_with_mode(data() / ("settings." + std::to_string(::getpid()) + ".tmp"), 0644);
    auto history = archive::ArchiveHistory::load(data() / "sessions");
    ASSERT_TRUE(history);
    ASSERT_TRUE(archive::begin_meeting_session(*history, "p", "d", "zh", "en"));
    const fs::path session = data() / "sessions" / (history->sessions[0].id + ".json");
    write_with_mode(fs::path(session) += ".tmp", 0666);
    ASSERT_TRUE(settings::save_settings(Settings{}));
    ASSERT_TRUE(history->close_open_session());
    EXPECT_EQ(octal(mode_of(data() / "settings.toml")), "0600");
    EXPECT_EQ(octal(mode_of(session)), "0600");
}

TEST_F(DataFolder, StartUpMakesWhatAnEarlierVersionLeftPrivate) {
    fs::create_directories(data() / "sessions");
    fs::create_directories(key_folder());
    for (const auto& dir : {data(), data() / "sessions", key_folder()}) ::chmod(dir.c_str(), 0755);
    write_with_mode(data() / "settings.toml", 0644);
    write_with_mode(data() / "credentials.dpapi", 0664);
    write_with_mode(data() / "auth.dpapi", 0644);
    write_with_mode(data() / "sessions" / "a.json", 0644);
    write_with_mode(data() / "runnable", 0755);  // its owner's bits stay
    write_with_mode(key_folder() / "user.key", 0644);
    // A link and what it names outside are not the program's to change.
    const fs::path outside = tmp_.path() / "outside.txt";
    write_with_mode(outside, 0644);
    fs::create_symlink(outside, data() / "link");

    startup::tidy_data_folders();

    EXPECT_EQ(octal(mode_of(data())), "0700");
    EXPECT_EQ(octal(mode_of(data() / "sessions")), "0700");
    EXPECT_EQ(octal(mode_of(key_folder())), "0700");
    for (const auto& name : {"settings.toml", "credentials.dpapi", "auth.dpapi"})
        EXPECT_EQ(octal(mode_of(data() / name)), "0600") << name;
    EXPECT_EQ(octal(mode_of(data() / "sessions" / "a.json")), "0600");
    EXPECT_EQ(octal(mode_of(data() / "runnable")), "0700");
    EXPECT_EQ(octal(mode_of(key_folder() / "user.key")), "0600");
    EXPECT_EQ(octal(mode_of(outside)), "0644");
}

TEST_F(DataFolder, StartUpWithNoFoldersYetMakesNone) {
    startup::tidy_data_folders();
    EXPECT_FALSE(fs::exists(data()));
    EXPECT_FALSE(fs::exists(key_folder()));
}

namespace {

// A pid no process has: a child that has ended and been reaped.
unsigned long ended_pid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return static_cast<unsigned long>(pid);
}

}  // namespace

// What saves killed in an earlier run left goes at start-up; anything else stays, and so do the
// temporaries of processes that still run (another instance may be writing them).
TEST_F(DataFolder, StartUpRemovesWhatKilledSavesLeft) {
    fs::create_directories(data() / "sessions");
    fs::create_directories(key_folder());
    const std::string dead = std::to_string(ended_pid());
    const std::string running = std::to_string(::getppid());
    const std::string hash(64, 'c');
    const std::string id = "20250301T081502.123Z-5d0c2a4e8f314b6a9e271c3d5f7a9b0d";
    struct Case {
        fs::path path;
        bool removed;
    };
    const Case cases[] = {
        {data() / ("settings." + dead + ".tmp"), true},
        {data() / ("settings." + running + ".tmp"), false},
        {data() / ("credentials." + dead + ".1766880000000000000.tmp"), true},
        {data() / ("credentials." + running + ".17.tmp"), false},
        {data() / "auth.dpapi.tmp", true},
        {data() / ("auth-" + hash + ".dpapi.tmp"), true},
        {data() / ("auth-" + hash.substr(1) + ".dpapi.tmp"), false},
        {data() / ("auth-" + std::string(64, 'C') + ".dpapi.tmp"), false},
        {data() / "auth.tmp", false},
        {data() / "settings.toml", false},
        {data() / "settings.toml.bad", false},
        {data() / "auth.dpapi", false},
        {data() / "notes.tmp", false},
        {data() / "sessions" / (id + ".json.tmp"), true},
        {data() / "sessions" / (id + ".json"), false},
        {data() / "sessions" / "has space.json.tmp", false},
        {data() / "sessions" / ".json.tmp", false},
        {key_folder() / ("user.key." + dead + ".0a1b2c3d4e5f6071.tmp"), true},
        {key_folder() / ("user.key." + running + ".0a1b2c3d4e5f6071.tmp"), false},
        {key_folder() / "user.key", false},
    };
    for (const auto& c : cases) write_with_mode(c.path, 0600);
    // A folder of a temporary's name is nobody's save.
    fs::create_directories(data() / "sessions" / (id.substr(0, id.size() - 1) + "e.json.tmp"));

    startup::tidy_data_folders();

    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
    EXPECT_TRUE(fs::is_directory(data() / "sessions" / (id.substr(0, id.size() - 1) + "e.json.tmp")));
}
