// A data folder that cannot be written (a full disk, then a read-only mount) never costs the
// sign-in: the rotated token lives in memory, the window learns why, and the save is tried again.
#include <fstream>

#include "account_fixture.hpp"
#include "small_disk.hpp"
#include "vokari/account/client_ops.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/platform/dpapi.hpp"

namespace vokari::account {
namespace {

using testing::run;
using testing::TempHome;
using testing::TestClock;

using vokari::testing::SmallDisk;

// A signed-out client on a small disk over the data folder; skipped without the right to mount.
class UnwritableDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
        peer.access_lifetime_seconds = 120;
    }
    TempHome home;
    SmallDisk disk{home.data_dir()};
    peers::AccountPeer peer;
    TestClock clock;
    AccountClient client = testing::make_client(peer.base_url(), &clock);
};

TEST_F(UnwritableDataFolder, FullThenReadOnlyThenWritableStaysSignedIn) {

    // A fresh sign-in on a full disk: signed in, the token kept in memory, the reason told.
    disk.fill();
    auto profile = testing::sms_sign_in(client);
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(profile->user.id, "u-1001");
    EXPECT_EQ(account::failure_text(unsaved_sign_in_reason(client).value_or(Error())), "No space left on device (os error 28)");
    EXPECT_FALSE(std::filesystem::exists(token_store_path(client.base())));
    auto temp = token_store_path(client.base());
    temp.replace_extension(".dpapi.tmp");
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the failed save left its temporary";

    // Read-only: the service rotates the token at the next refresh; the refresh still succeeds.
    disk.empty();
    ASSERT_TRUE(disk.remount(true));
    clock.advance(std::chrono::seconds(91));
    auto token = run(refresh_session(client));
    ASSERT_TRUE(token) << token.error();
    EXPECT_EQ(*token, peer.current_access_token());
    EXPECT_EQ(run(fetch_profile(client, std::nullopt, false)).value().user.id, "u-1001");
    EXPECT_EQ(account::failure_text(unsaved_sign_in_reason(client).value_or(Error())), "Read-only file system (os error 30)");
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 1u) << "the token in memory serves until it expires";

    // Writable again: the next refresh saves the token without asking the service.
    ASSERT_TRUE(disk.remount(false));
    clock.advance(std::chrono::seconds(31));
    ASSERT_TRUE(run(refresh_session(client)));
    EXPECT_FALSE(unsaved_sign_in_reason(client));
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 1u);
    auto blob = platform::read_file(token_store_path(client.base())).value();
    EXPECT_EQ(platform::dpapi_unprotect(blob).value(), peer.current_refresh_token());

    // The next start is still signed in.
    AccountClient next = testing::make_client(peer.base_url());
    auto again = run(fetch_profile(next, std::nullopt, false));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->user.id, "u-1001");
}

// A stored sign-in on a folder that turns read-only, and stays so across a restart: the working
// access token serves; the stored refresh token is never spent while the file could not take its
// successor; the refusal says why; once the folder takes a write the renewal goes ahead.
TEST_F(UnwritableDataFolder, AStoredSignInIsNotSpentWhileTheFolderCannotBeWritten) {
    ASSERT_TRUE(testing::sms_sign_in(client));
    const auto path = token_store_path(client.base());
    const auto stored = platform::read_file(path).value();
    const std::string refresh_token = peer.current_refresh_token();
    const std::string access_token = peer.current_access_token();

    ASSERT_TRUE(disk.remount(true));
    clock.advance(std::chrono::seconds(60));
    auto still = run(refresh_session(client));
    ASSERT_TRUE(still) << still.error();
    EXPECT_EQ(*still, access_token) << "the working access token was not kept";

    clock.advance(std::chrono::seconds(31));
    auto held = run(refresh_session(client));
    ASSERT_FALSE(held);
    EXPECT_EQ(held.error().code, ErrorCode::SignInRenewalHeld);
    EXPECT_EQ(account::failure_text(held.error()),
              "数据文件夹无法写入：Read-only file system (os error 30)。为免丢失登录状态，Vokari 在可以写入之前不续期登录，请释放磁盘空间或检查文件夹权限");
    EXPECT_EQ(renewal_held_reason(client).value_or(Error()).code, ErrorCode::SignInRenewalHeld);
    EXPECT_FALSE(unsaved_sign_in_reason(client)) << "nothing was rotated, so nothing is unsaved";
    // Within the remembered 30 s, and after them: still held, nothing spent.
    EXPECT_EQ(run(refresh_session(client)).error().code, ErrorCode::SignInRenewalHeld);
    clock.advance(std::chrono::seconds(31));
    EXPECT_EQ(run(retry_held_renewal(client)).error().code, ErrorCode::SignInRenewalHeld);
    EXPECT_EQ(run(refresh_session(client)).error().code, ErrorCode::SignInRenewalHeld);
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 0u) << "a refresh token was spent that could not be stored";
    EXPECT_EQ(platform::read_file(path).value(), stored);

    // A restart on the same read-only folder: the stored token is read, and not spent either.
    TestClock next_clock;
    AccountClient next = testing::make_client(peer.base_url(), &next_clock);
    auto restored = run(fetch_profile(next, std::nullopt, false));
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().code, ErrorCode::SignInRenewalHeld);
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 0u);
    EXPECT_EQ(peer.current_refresh_token(), refresh_token);

    // Writable: once the remembered failure is over, the held renewal's store takes a write, and
    // the renewal goes ahead with the token the file holds; its successor is saved.
    ASSERT_TRUE(disk.remount(false));
    next_clock.advance(std::chrono::seconds(31));
    ASSERT_TRUE(run(retry_held_renewal(next)));
    EXPECT_FALSE(renewal_held_reason(next));
    auto profile = run(fetch_profile(next, std::nullopt, false));
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 1u);
    EXPECT_NE(peer.current_refresh_token(), refresh_token);
    EXPECT_EQ(platform::dpapi_unprotect(platform::read_file(path).value()).value(), peer.current_refresh_token());
    EXPECT_FALSE(unsaved_sign_in_reason(next));
}

// The user's "try again now" after freeing the folder: the store is asked again at once, not
// only once its remembered failure is over, and the held renewal goes ahead.
// A sign-out on a folder turned read-only: the service revokes the sign-in and this run is signed
// out at once though the file stays; nothing of it is read back in this run nor restored at the
// next start; once the folder takes writes the file left is removed when asked again.
TEST_F(UnwritableDataFolder, ASignOutTheFolderRefusesStillEndsTheSignIn) {
    ASSERT_TRUE(testing::sms_sign_in(client));
    const auto path = token_store_path(client.base());
    ASSERT_TRUE(disk.remount(true));
    auto out = run(logout(client));
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message,
              "已退出登录，但本机保存的登录状态未能清除（Read-only file system），请检查数据文件夹后重试清除");
    EXPECT_EQ(peer.requests_to("/v1/auth/logout").size(), 1u);
    EXPECT_FALSE(client.session_snapshot()) << "still signed in in this run";
    EXPECT_FALSE(valid_access_token(client));
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(sign_in_left_reason(client));
    const std::size_t refreshes = peer.requests_to("/v1/auth/refresh").size();
    EXPECT_FALSE(run(fetch_profile(client, std::nullopt, false)));
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), refreshes) << "the ended sign-in was read back";

    // Asked again while the folder still refuses: still said, still signed out.
    auto again = run(clear_left_sign_in(client));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, out.error().message);
    {
        AccountClient next = testing::make_client(peer.base_url());
        EXPECT_FALSE(run(fetch_profile(next, std::nullopt, false))) << "the next start restored the ended sign-in";
        EXPECT_FALSE(next.session_snapshot());
    }

    ASSERT_TRUE(disk.remount(false));
    ASSERT_TRUE(run(clear_left_sign_in(client)));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(sign_in_left_reason(client));
    AccountClient next = testing::make_client(peer.base_url());
    EXPECT_EQ(run(fetch_profile(next, std::nullopt, false)).error().code, ErrorCode::SignInRequired);
}

// A store marked in place (a folder that refused its removal but let the file be written) holds
// no sign-in; an empty one is still a damaged store.
TEST(MarkedTokenStore, HoldsNoSignIn) {
    TempHome home;
    const auto base = parse_url("https://accounts.example.test").value();
    std::filesystem::create_directories(token_store_path(base).parent_path());
    { std::ofstream(token_store_path(base), std::ios::binary) << kSignedOutMark; }
    auto loaded = load_token_store(base);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(*loaded);
    { std::ofstream(token_store_path(base), std::ios::binary) << "vokari-signed-out"; }
    EXPECT_FALSE(load_token_store(base)) << "a cut-short mark read as a sign-in";
}

TEST_F(UnwritableDataFolder, AFreedFolderIsNoticedAtTheUsersWordWithoutWaiting) {
    ASSERT_TRUE(testing::sms_sign_in(client));
    ASSERT_TRUE(disk.remount(true));
    TestClock next_clock;
    AccountClient next = testing::make_client(peer.base_url(), &next_clock);
    auto restored = run(fetch_profile(next, std::nullopt, false));
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().code, ErrorCode::SignInRenewalHeld);

    ASSERT_TRUE(disk.remount(false));
    // Without the user's word the failure is still answered from memory.
    EXPECT_EQ(run(fetch_profile(next, std::nullopt, false)).error().code, ErrorCode::SignInRenewalHeld);
    forget_token_store_failure(next);
    EXPECT_FALSE(token_store_failure_remembered(next));
    auto profile = run(fetch_profile(next, std::nullopt, false));
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_FALSE(renewal_held_reason(next));
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 1u);
    EXPECT_EQ(platform::dpapi_unprotect(platform::read_file(token_store_path(next.base())).value()).value(),
              peer.current_refresh_token());
}

}  // namespace
}  // namespace vokari::account
