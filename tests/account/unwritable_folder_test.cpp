// A data folder that cannot be written (a full disk, then a read-only mount) never costs the
// sign-in: the rotated token lives in memory, the window learns why, and the save is tried again.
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

TEST(UnwritableDataFolder, FullThenReadOnlyThenWritableStaysSignedIn) {
    TempHome home;
    SmallDisk disk(home.data_dir());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
    peers::AccountPeer peer;
    peer.access_lifetime_seconds = 120;
    TestClock clock;
    AccountClient client = testing::make_client(peer.base_url(), &clock);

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

}  // namespace
}  // namespace vokari::account
