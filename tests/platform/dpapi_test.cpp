/*
 * Checks that protected data comes back unchanged, that damaged blobs and foreign keys are
 * refused, and how the user's key file is found and created. Each test gets its own temporary
 * folder through the fixture, so a key is made afresh and the real user's key stays untouched. The
 * tests of key files, blob layout and error numbers are built only outside Windows.
 */
#include "vokari/platform/dpapi.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <thread>
#include <vector>

#include "test_env.hpp"

namespace fs = std::filesystem;
using namespace vokari;
using vokari::testing::EnvGuard;
using vokari::testing::slurp;
using vokari::testing::TempDir;

namespace {

// Linux keeps the user's key under XDG_DATA_HOME (else HOME); point both at a private folder.
class Dpapi : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("XDG_DATA_HOME", (tmp.path() / "share").string());
        env.set("HOME", (tmp.path() / "home").string());
    }
    // Members are destroyed in reverse order, so env goes before the folder its variables point
    // into.
    TempDir tmp;
    EnvGuard env;
};

// Flips the lowest bit, so the byte always changes. The index must lie inside the string.
std::string flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

}  // namespace

TEST_F(Dpapi, RoundTrip) {
    // The explicit length 8 keeps the bytes after the embedded NUL. 70000 is above 65535, so a
    // length cut to 16 bits would show.
    const std::string inputs[] = {"", "k", std::string("bin\0ary\xff", 8), std::string(70000, 'x')};
    for (const auto& plain : inputs) {
        auto blob = platform::dpapi_protect(plain);
        ASSERT_TRUE(blob) << blob.error().message;
        // A one-byte text can turn up in a blob by chance, and searching for an empty one always
        // succeeds, so only longer inputs are checked.
        if (plain.size() > 4) {
            EXPECT_EQ(blob->find(plain), std::string::npos);
        }
        auto back = platform::dpapi_unprotect(*blob);
        ASSERT_TRUE(back) << back.error().message;
        EXPECT_EQ(*back, plain);
    }
}

TEST_F(Dpapi, SamePlaintextGivesDifferentBlobs) {
    auto a = platform::dpapi_protect("secret");
    auto b = platform::dpapi_protect("secret");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
}

TEST_F(Dpapi, DamagedBlobIsAnErrorNotEmptyData) {
    auto blob = platform::dpapi_protect("the key material");
    ASSERT_TRUE(blob);
    for (const std::string& bad : {flipped(*blob, blob->size() - 1), std::string()}) {
        auto r = platform::dpapi_unprotect(bad);
        EXPECT_FALSE(r);
    }
}

#ifndef _WIN32

TEST_F(Dpapi, FirstUseCreatesAPrivateUserKey) {
    auto blob = platform::dpapi_protect("abc");
    ASSERT_TRUE(blob);
    // The sum is magic, nonce, ciphertext as long as the text, and tag: 35 bytes for "abc".
    EXPECT_EQ(blob->size(), 4 + 12 + 3 + 16u);
    auto key = tmp.path() / "share" / "Vokari" / "user.key";
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(*platform::dpapi_user_key_path(), key);
}

TEST_F(Dpapi, KeyPathFallsBackToHome) {
    // An empty or relative XDG_DATA_HOME counts as unset, so the path comes from HOME.
    for (const char* xdg : {"", "relative/share"}) {
        env.set("XDG_DATA_HOME", xdg);
        EXPECT_EQ(*platform::dpapi_user_key_path(), tmp.path() / "home" / ".local" / "share" / "Vokari" / "user.key");
    }
    env.unset("XDG_DATA_HOME");
    ASSERT_TRUE(platform::dpapi_protect("x"));
    EXPECT_TRUE(fs::exists(tmp.path() / "home" / ".local" / "share" / "Vokari" / "user.key"));
    // XDG_DATA_HOME is already unset here, so no base is left and the path must be an error.
    env.unset("HOME");
    EXPECT_FALSE(platform::dpapi_user_key_path());
}

TEST_F(Dpapi, EveryDamagedPartIsRefused) {
    auto blob = platform::dpapi_protect("the key material");
    ASSERT_TRUE(blob);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The text has 16 bytes, so the blob has 48: magic 0 to 3, nonce 4 to 15, ciphertext 16 to 31,
    // tag 32 to 47. Offsets 5 and 20 therefore hit the nonce and the ciphertext. A cut to 20 bytes
    // leaves 4 after the nonce, too few for a tag.
    auto flip = [&](std::size_t at) { return flipped(*blob, at); };
    const Case cases[] = {
        {"magic", flip(0)},
        {"nonce", flip(5)},
        {"ciphertext", flip(20)},
        {"tag", flip(blob->size() - 1)},
        {"truncated", blob->substr(0, blob->size() - 1)},
        {"too short for a tag", blob->substr(0, 20)},
        {"empty", ""},
        {"appended byte", *blob + "x"},
    };
    for (const auto& c : cases) {
        auto r = platform::dpapi_unprotect(c.bytes);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().number, std::optional<std::int64_t>(EBADMSG)) << c.name;
    }
}

TEST_F(Dpapi, AnotherUsersKeyIsRefused) {
    auto other_key = tmp.path() / "other-user" / "user.key";
    auto theirs = platform::dpapi_protect_with_key_file(other_key, "their secret");
    ASSERT_TRUE(theirs);
    // Nothing has created this user's own key yet, and the refusal must still be EBADMSG.
    auto mine = platform::dpapi_unprotect(*theirs);
    ASSERT_FALSE(mine);
    EXPECT_EQ(mine.error().number, std::optional<std::int64_t>(EBADMSG));
    auto back = platform::dpapi_unprotect_with_key_file(other_key, *theirs);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "their secret");
}

TEST_F(Dpapi, DamagedKeyFileIsAnErrorNotANewKey) {
    auto key_file = tmp.path() / "k" / "user.key";
    auto blob = platform::dpapi_protect_with_key_file(key_file, "x");
    ASSERT_TRUE(blob);
    vokari::testing::spit(key_file, "short");
    EXPECT_FALSE(platform::dpapi_unprotect_with_key_file(key_file, *blob));
    // Writing a new key over the damaged file would make every earlier blob unreadable, so
    // protecting must fail too and leave the 5 bytes as they are.
    EXPECT_FALSE(platform::dpapi_protect_with_key_file(key_file, "y"));
    EXPECT_EQ(slurp(key_file), "short");
}

TEST_F(Dpapi, ConcurrentFirstUseAgreesOnOneKey) {
    auto key_file = tmp.path() / "race" / "user.key";
    constexpr int kThreads = 8;
    // Sized up front, so each thread writes only its own element and the vector never reallocates.
    std::vector<std::string> blobs(kThreads);
    std::vector<char> ok(kThreads, 0);  // not vector<bool>: its bits share words across threads
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                auto r = platform::dpapi_protect_with_key_file(key_file, "p" + std::to_string(i));
                ok[i] = r.has_value();
                if (r) blobs[i] = *r;
            });
        // Joining before the checks makes the results visible here and keeps the assertions on the
        // test's own thread.
        for (auto& t : threads) t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(ok[i]);
        // Reading every blob with the one key left on disk shows that no thread used a key that
        // lost the race.
        auto back = platform::dpapi_unprotect_with_key_file(key_file, blobs[i]);
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(*back, "p" + std::to_string(i));
    }
    // The key must be the only file left, so a thread that lost the race may not leave a temporary
    // file behind.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(key_file.parent_path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"user.key"});
}
#endif
