// The program users run on a data folder that cannot be written: a small tmpfs over it, full when
// the user signs in, then mounted read-only, then writable again. The user stays signed in
// throughout; a token only in memory is renewed, a stored one only once the folder can take its
// successor; the window says in each step's words why, the token is saved once the folder takes
// it, and the next start is still signed in.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "journey_fixture.hpp"
#include "journey_steps.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/node_relay.hpp"

namespace {

using namespace vokari::journey;
namespace peers = vokari::peers;

constexpr const char* kCannotWrite = "The data folder cannot be written: ";
constexpr const char* kFull = "No space left on device (os error 28)";
constexpr const char* kReadOnly = "Read-only file system (os error 30)";
constexpr const char* kCouldNotStart = "Couldn't start: the settings could not be saved (No space left on device (os error 28))";

class UnwritableDataFolder : public JourneyFixture {
protected:
    void TearDown() override {
        if (program.started()) program.kill_now();
        if (mounted_) ::umount2(data().c_str(), MNT_DETACH);
        JourneyFixture::TearDown();
    }

    // A tmpfs of 1 MiB over the data folder; needs the right to mount. Empty when mounted, else why not.
    std::string mount_small_disk() {
        fs::create_directories(data());
        if (::mount("tmpfs", data().c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0) return std::strerror(errno);
        mounted_ = true;
        return "";
    }
    bool remount(bool read_only) {
        return ::mount("tmpfs", data().c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0), "size=1m,mode=0700") == 0;
    }
    void fill() {
        std::ofstream out(data() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    // The token store's files in the data folder: the store itself, and any temporary of a save.
    std::vector<std::string> token_files() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(data())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("auth")) out.push_back(name);
        }
        return out;
    }

    // Clicks the account page's refresh, whenever it can be clicked, until `done` holds.
    bool refresh_until(Screen& screen, const std::function<bool()>& done) {
        return wait_for(
            [&] {
                if (done()) return true;
                if (screen.shown_enabled("AccountRefreshButton")) screen.click("AccountRefreshButton");
                return false;
            },
            90s, 1s);
    }

private:
    bool mounted_ = false;
};

TEST_F(UnwritableDataFolder, FullThenReadOnlyThenWritableStaysSignedIn) {
    if (const auto why = mount_small_disk(); !why.empty()) {
        GTEST_SKIP() << "cannot mount a small tmpfs over the data folder (" << why
                     << "): the case needs root with the right to mount";
    }
    peers::AccountPeer account;
    account.set_user("unwritable-user", {"sms"});
    // The program takes 30 s off every access token's life: each account step refreshes, and the
    // service rotates the refresh token each time.
    account.access_lifetime_seconds = 31;
    // A settings file of an earlier run: no setup wizard, the English window.
    std::ofstream(data() / "settings.toml") << "ui_language = \"en\"\n";

    // Full: the sign-in goes through, and the window says it lives only as long as the program.
    fill();
    auto screen = start_program(account.base_url(), "first", "unwritable-folder");
    ASSERT_TRUE(screen) << "the window never came up; see " << dir / "first.err";
    ASSERT_TRUE(screen->wait_shown("LandingScreen", 60s)) << screen->dump();
    screen->shot("full-landing");
    sign_in_on_landing(*screen, account);
    ASSERT_TRUE(screen->shown("WorkspacePage")) << screen->dump();
    // Whole, on the line under the controls of this 1280 px window.
    EXPECT_TRUE(wait_for([&] { return screen->shows_whole_text_containing(std::string(kCannotWrite) + kFull); }, 30s))
        << screen->dump();
    screen->shot("full-signed-in");
    EXPECT_EQ(token_files(), std::vector<std::string>{}) << "a failed save left a file behind";

    // A start on the full disk says why in its own words, whole, with no link to the sound
    // settings (the sound devices are fine); a sync that says the sign-in warning again leaves
    // the newer words on the line.
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("session_touch"); }, 30s)) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shows_whole_text_containing(kCouldNotStart); }, 30s)) << screen->dump();
    EXPECT_FALSE(screen->shows_text_containing("sound settings")) << screen->dump();
    screen->shot("full-start");
    EXPECT_EQ(screen->click("account_chip"), "");
    ASSERT_TRUE(wait_for([&] { return screen->shown_enabled("AccountRefreshButton"); }, 30s)) << screen->dump();
    const std::size_t syncs_before = account.requests_to("/v1/me").size();
    EXPECT_EQ(screen->click("AccountRefreshButton"), "");
    EXPECT_TRUE(wait_for([&] { return account.requests_to("/v1/me").size() > syncs_before && screen->shown_enabled("AccountRefreshButton"); }, 30s))
        << screen->dump();
    EXPECT_EQ(screen->click("SettingsCloseButton"), "");
    ASSERT_TRUE(screen->wait_gone("AccountRefreshButton", 10s)) << screen->dump();
    EXPECT_TRUE(screen->shows_whole_text_containing(kCouldNotStart)) << "the sync's older warning took the line:\n"
                                                                     << screen->dump();

    // A language switch on the full disk: its failed save is the newest word, in the new
    // language, and so on the way back; the warning that still holds stays in view below it.
    EXPECT_EQ(screen->click("LanguageToggle"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shows_whole_text_containing(std::string("保存设置失败：") + kFull); }, 30s))
        << screen->dump();
    // The sign-in that cannot be saved is still said, under the newer failure.
    EXPECT_TRUE(screen->shows_whole_text_containing(std::string("数据文件夹无法写入：") + kFull)) << screen->dump();
    screen->shot("full-language-switch");
    EXPECT_EQ(screen->click("LanguageToggle"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shows_whole_text_containing(std::string("Could not save settings: ") + kFull); }, 30s))
        << screen->dump();
    EXPECT_TRUE(screen->shows_whole_text_containing(std::string(kCannotWrite) + kFull)) << screen->dump();

    // Read-only: the account page refreshes and the service rotates the token; the failure of the
    // full disk is told for its 30 s, then the read-only folder's.
    fs::remove(data() / "filler");
    ASSERT_TRUE(remount(true)) << std::strerror(errno);
    const std::size_t refreshes_before = account.requests_to("/v1/auth/refresh").size();
    EXPECT_EQ(screen->click("account_chip"), "");
    ASSERT_TRUE(screen->wait_shown("AccountRefreshButton", 10s)) << "the account page did not open:\n" << screen->dump();
    EXPECT_TRUE(refresh_until(*screen, [&] { return screen->shows_text_containing(std::string(kCannotWrite) + kReadOnly); }))
        << screen->dump();
    screen->shot("read-only");
    EXPECT_GT(account.requests_to("/v1/auth/refresh").size(), refreshes_before) << "no token was rotated meanwhile";
    EXPECT_FALSE(screen->shown("LandingScreen")) << screen->dump();

    // Writable again: a later refresh saves the token of the last rotation, and the words go.
    ASSERT_TRUE(remount(false)) << std::strerror(errno);
    EXPECT_TRUE(refresh_until(*screen, [&] { return !screen->shows_text_containing(kCannotWrite) && !token_files().empty(); }))
        << screen->dump();
    // The settings save the full disk refused is written again by itself, and its words go too.
    EXPECT_TRUE(wait_for([&] { return !screen->shows_text_containing("Could not save settings"); }, 30s))
        << screen->dump();
    screen->shot("writable");
    ASSERT_EQ(token_files().size(), 1u);
    EXPECT_TRUE(token_files()[0].ends_with(".dpapi")) << token_files()[0];

    // Read-only once more, with the token saved: a renewal would spend the stored token for one
    // the folder cannot take, so none is sent and the window says why; then writable, and the
    // window closed before any refresh: the stored token is the one the service still takes.
    ASSERT_TRUE(remount(true)) << std::strerror(errno);
    const std::size_t refreshes_held = account.requests_to("/v1/auth/refresh").size();
    EXPECT_TRUE(refresh_until(*screen, [&] { return screen->shows_text_containing(std::string(kCannotWrite) + kReadOnly); }))
        << screen->dump();
    EXPECT_EQ(account.requests_to("/v1/auth/refresh").size(), refreshes_held) << "the stored token was spent";
    ASSERT_TRUE(remount(false)) << std::strerror(errno);
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
    ASSERT_EQ(token_files().size(), 1u);
    EXPECT_TRUE(token_files()[0].ends_with(".dpapi")) << token_files()[0];

    // The next start restores the sign-in from the saved token: the service takes only the last one.
    screen = start_program(account.base_url(), "second", "unwritable-folder-next-start");
    ASSERT_TRUE(screen) << "the window never came up again; see " << dir / "second.err";
    // The landing shows while the sign-in is restored; the workspace once it is.
    ASSERT_TRUE(screen->wait_shown("WorkspacePage", 60s)) << "signed out at the next start:\n" << screen->dump();
    EXPECT_EQ(screen->click("account_chip"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shown_enabled("AccountRefreshButton"); }, 30s))
        << "the account page does not show a signed-in user:\n" << screen->dump();
    screen->shot("next-start");
    EXPECT_FALSE(screen->shows_text_containing(kCannotWrite)) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

// A stored sign-in, then a start on a folder that stays read-only until the program closes: the
// restore would spend the stored refresh token for one the folder cannot take, so it is held
// back, the landing says why with its ways on, and the token on disk is the one the service still
// takes. The next start, on a writable folder, is signed in.
TEST_F(UnwritableDataFolder, AStoredSignInSurvivesAStartReadOnlyUntilExit) {
    if (const auto why = mount_small_disk(); !why.empty()) {
        GTEST_SKIP() << "cannot mount a small tmpfs over the data folder (" << why
                     << "): the case needs root with the right to mount";
    }
    peers::AccountPeer account;
    account.set_user("read-only-start-user", {"sms"});
    auto screen = start_signed_in(account, "first", "read-only-start");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
    ASSERT_EQ(token_files().size(), 1u);
    const auto file_bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const fs::path store = data() / token_files()[0];
    const std::string stored = file_bytes(store);

    ASSERT_TRUE(remount(true)) << std::strerror(errno);
    const std::size_t refreshes_before = account.requests_to("/v1/auth/refresh").size();
    screen = start_program(account.base_url(), "second", "read-only-start-held");
    ASSERT_TRUE(screen) << "the window never came up again; see " << dir / "second.err";
    EXPECT_TRUE(screen->wait_text("Restoring your session…", 60s)) << screen->dump();
    EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing(std::string(kCannotWrite) + kReadOnly); }, 60s))
        << "the held restore does not say why:\n" << screen->dump();
    EXPECT_TRUE(screen->shown_enabled("restore_retry_button")) << screen->dump();
    EXPECT_TRUE(screen->shown_enabled("restore_sign_out_button")) << screen->dump();
    EXPECT_TRUE(screen->shows_text_containing("Sign out forgets the sign-in stored on this computer")) << screen->dump();
    screen->shot("held");
    // Asked again by the user: still held, still unspent.
    EXPECT_EQ(screen->click("restore_retry_button"), "");
    EXPECT_TRUE(wait_for([&] { return screen->shows_text_containing(std::string(kCannotWrite) + kReadOnly); }, 30s))
        << screen->dump();
    EXPECT_EQ(account.requests_to("/v1/auth/refresh").size(), refreshes_before) << "the stored token was spent";
    EXPECT_FALSE(screen->shown("WorkspacePage")) << screen->dump();
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
    EXPECT_EQ(account.requests_to("/v1/auth/refresh").size(), refreshes_before) << "the stored token was spent at exit";
    ASSERT_EQ(token_files(), std::vector<std::string>{store.filename().string()});
    EXPECT_EQ(file_bytes(store), stored);

    ASSERT_TRUE(remount(false)) << std::strerror(errno);
    screen = start_program(account.base_url(), "third", "read-only-start-writable");
    ASSERT_TRUE(screen) << "the window never came up a third time; see " << dir / "third.err";
    ASSERT_TRUE(screen->wait_shown("WorkspacePage", 60s)) << "signed out after the read-only run:\n" << screen->dump();
    screen->shot("writable-again");
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

// A meeting stopped while the disk is full: its record cannot be finished. The window says so on
// the session line, and once the disk takes it the record is finished with the end it was given,
// and the words go.
TEST_F(UnwritableDataFolder, ARecordStoppedOnAFullDiskIsFinishedOnceTheDiskTakesIt) {
    if (const auto why = mount_small_disk(); !why.empty()) {
        GTEST_SKIP() << "cannot mount a small tmpfs over the data folder (" << why
                     << "): the case needs root with the right to mount";
    }
    peers::AccountPeer account;
    account.set_user("unfinished-record-user", {"sms"});
    peers::DoubaoPeer::Script script;
    script.captions = {{"Good morning", "早上好"}};
    peers::DoubaoPeer doubao(script);
    peers::NodeRelay node;
    node.route("doubao", doubao.url());
    account.set_service_nodes(node.service_nodes_body());
    auto screen = start_signed_in(account, "first", "unfinished-record");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->shown_enabled("session_touch")) << screen->dump();
    EXPECT_EQ(screen->click("session_touch"), "");
    const auto record = [&]() -> std::optional<fs::path> {
        if (!fs::exists(data() / "sessions")) return std::nullopt;
        for (const auto& entry : fs::directory_iterator(data() / "sessions"))
            if (entry.path().extension() == ".json") return entry.path();
        return std::nullopt;
    };
    const auto file_text = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(wait_for([&] { return record().has_value(); }, 60s)) << "the session was never recorded:\n" << screen->dump();
    ASSERT_TRUE(wait_for([&] { return screen->shows_text_containing("Translating"); }, 60s)) << screen->dump();

    fill();
    EXPECT_EQ(screen->click("session_touch"), "");
    EXPECT_TRUE(wait_for(
        [&] { return screen->shows_whole_text_containing(std::string("The session record cannot be saved right now: ") + kFull); },
        30s))
        << screen->dump();
    screen->shot("record-unfinished");
    EXPECT_NE(file_text(*record()).find("\"ended_at\": null"), std::string::npos) << "the disk took the end after all";

    fs::remove(data() / "filler");
    EXPECT_TRUE(wait_for([&] { return file_text(*record()).find("\"ended_at\": null") == std::string::npos; }, 30s))
        << "the record was never finished";
    EXPECT_TRUE(wait_for([&] { return !screen->shows_text_containing("The session record cannot be saved"); }, 30s))
        << screen->dump();
    screen->shot("record-finished");
    EXPECT_EQ(screen->close_window(), "");
    EXPECT_EQ(program.wait_exit(30s), std::optional<int>(0));
}

}  // namespace
