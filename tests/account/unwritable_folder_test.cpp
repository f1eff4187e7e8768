// A data folder that cannot be written (a full disk, then a read-only mount) never costs the
// sign-in: the rotated token lives in memory, the window learns why, and the save is tried again.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "account_fixture.hpp"
#include "vokari/account/client_ops.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/platform/dpapi.hpp"

namespace vokari::account {
namespace {

using testing::run;
using testing::TempHome;
using testing::TestClock;

// A small tmpfs over the data folder; needs the right to mount (root), else the test is skipped.
class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path at) : at_(std::move(at)) {
        std::filesystem::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Why the mount was refused (no right to mount: not root, or a container without it).
    const std::string& why() const { return why_; }
    void fill() {
        std::ofstream out(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }
    void empty() { std::filesystem::remove(at_ / "filler"); }
    bool remount(bool read_only) {
        return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0), "size=64k") == 0;
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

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
    EXPECT_EQ(unsaved_sign_in_reason(client), "No space left on device (os error 28)");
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
    EXPECT_EQ(unsaved_sign_in_reason(client), "Read-only file system (os error 30)");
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
