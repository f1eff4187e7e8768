/*
 * Checks how the service keys are turned into text, protected on disk and read back, and how each
 * kind of bad file is reported. The CredentialsRecord tests work on text alone, while the
 * CredentialsFile tests go through load_credentials and save_credentials in a temporary data
 * folder that the environment variables point to. To set up files that a save would not produce,
 * those tests write the protected blob themselves with the platform functions. Two rules run
 * through the tests: an error message must not repeat stored text, and a load that fails must
 * leave the file as it was.
 */
#include "settings/credentials.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_env.hpp"
#include "vokari/platform/dpapi.hpp"

namespace fs = std::filesystem;
using namespace vokari;
using vokari::testing::EnvGuard;
using vokari::testing::slurp;
using vokari::testing::spit;
using vokari::testing::TempDir;

namespace {

// Ends in a marker word that the tests search for in file bytes and error messages; a key without
// it would make those searches prove nothing.
constexpr const char* kKey = "sk-live-0123456789abcdefSECRET";

class CredentialsFile : public ::testing::Test {
protected:
    // Only the paths are set; the data folder is not created. NoFileMeansNoKeysAndCreatesNothing
    // depends on that, and tests that write the file directly must create the folder first.
    void SetUp() override {
        env.set("APPDATA", (tmp.path() / "appdata").string());
        env.set("XDG_DATA_HOME", (tmp.path() / "share").string());
        dir = tmp.path() / "appdata" / "Vokari";
        file = dir / "credentials.dpapi";
    }
    // A file as another user would have written it, protected with their key.
    void write_as_other_user(const std::string& plain) {
        // The blob is well formed but made with a key file of its own, so only the key is wrong
        // when load_credentials tries to open it.
        auto blob = platform::dpapi_protect_with_key_file(tmp.path() / "other" / "user.key", plain);
        ASSERT_TRUE(blob);
        fs::create_directories(dir);
        spit(file, *blob);
    }
    // Lists everything in the folder, so a leftover temporary shows up beside the real file. It
    // throws if the folder does not exist, and the order is unspecified, so it suits comparison
    // with a single name.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        return out;
    }

    TempDir tmp;
    EnvGuard env;
    fs::path dir, file;
};

}  // namespace

TEST(CredentialsRecord, PlaintextHoldsThePresentKeysInProviderOrder) {
    Credentials c;
    EXPECT_EQ(*c.serialize(), "");
    c.qwen = "q";
    c.doubao = "d \"quoted\"";
    // An empty key is still a present key: it is written as openai = "", while the unset gemini
    // gets no line at all.
    c.openai = "";
    auto text = c.serialize();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "doubao = \"d \\\"quoted\\\"\"\nopenai = \"\"\nqwen = \"q\"\n");
    EXPECT_EQ(*Credentials::deserialize(*text), c);

    // The unknown entry is a table, not a string, and sits between two known keys. It must neither
    // raise a type error nor stop the keys after it from being read.
    auto with_unknown = Credentials::deserialize("qwen = \"q\"\nunknown = { a = 1 }\nopenai = \"o\"");
    ASSERT_TRUE(with_unknown);
    EXPECT_EQ(with_unknown->openai, std::optional<std::string>("o"));
    EXPECT_EQ(with_unknown->qwen, std::optional<std::string>("q"));
    EXPECT_FALSE(with_unknown->doubao);

    // A value outside the known kinds gives null, so callers with an unchecked kind must test the
    // result. For known kinds the pointer is to the record's own member, and writing through it
    // changes the record.
    ASSERT_EQ(c.field(static_cast<api::ProviderKind>(4)), nullptr);
    EXPECT_EQ(c.field(api::ProviderKind::Qwen), &c.qwen);
    EXPECT_EQ(c.field(api::ProviderKind::Doubao), &c.doubao);
}

TEST(CredentialsRecord, ErrorsNeverQuoteTheText) {
    // A number or an array is valid TOML of the wrong type; an unclosed string or a bare word is
    // not TOML at all. The two groups carry different codes.
    const std::pair<const char*, ErrorCode> cases[] = {
        {"gemini = 12345", ErrorCode::StoredFieldType},
        {"gemini = \"sk-SECRET", ErrorCode::StoredFileSyntax},
        {"sk-SECRET", ErrorCode::StoredFileSyntax},
        {"gemini = [\"sk-SECRET\"]", ErrorCode::StoredFieldType},
    };
    for (const auto& [text, code] : cases) {
        auto r = Credentials::deserialize(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error().code, code) << text;
        EXPECT_EQ(r.error().message.find("SECRET"), std::string::npos) << r.error().message;
        // With the text withheld, the line number is what is left to help someone find the
        // mistake.
        EXPECT_NE(r.error().message.find("line 1"), std::string::npos) << r.error().message;
    }
}

TEST_F(CredentialsFile, NoFileMeansNoKeysAndCreatesNothing) {
    auto c = credentials::load_credentials();
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, Credentials{});
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(CredentialsFile, RoundTripNeverWritesAKeyInClear) {
    Credentials c;
    c.qwen = kKey;
    ASSERT_TRUE(credentials::save_credentials(c));
    std::string bytes = slurp(file);
    EXPECT_EQ(bytes.find("SECRET"), std::string::npos);
    // The name of the service must not be readable either, so the file does not show which keys
    // are held.
    EXPECT_EQ(bytes.find("qwen"), std::string::npos);
    auto back = credentials::load_credentials();
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, c);
    EXPECT_FALSE(back->doubao || back->gemini || back->openai);
    EXPECT_EQ(names(), std::vector<std::string>{"credentials.dpapi"});

    // Quick successive saves use distinct temporary names; the later record wins.
    Credentials later = c;
    // Holds both qwen and gemini. An empty record is saved just before it, so reading back exactly
    // this one shows that a save replaces the whole record.
    later.gemini = "g";
    ASSERT_TRUE(credentials::save_credentials(Credentials{}));
    ASSERT_TRUE(credentials::save_credentials(later));
    EXPECT_EQ(*credentials::load_credentials(), later);
    EXPECT_EQ(names(), std::vector<std::string>{"credentials.dpapi"});
}

TEST_F(CredentialsFile, UnknownKeyIsDroppedAtTheNextSave) {
    fs::create_directories(dir);
    // Protected directly, because a Credentials value has no place for the azure entry.
    spit(file, *platform::dpapi_protect("openai = \"o\"\nazure = \"z\"\n"));
    auto c = credentials::load_credentials();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->openai, std::optional<std::string>("o"));
    ASSERT_TRUE(credentials::save_credentials(*c));
    EXPECT_EQ(*platform::dpapi_unprotect(slurp(file)), "openai = \"o\"\n");
}

TEST_F(CredentialsFile, UnreadableFilesAreErrorsAndStayByteIdentical) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // True where the blob opens but its content is unusable, false where the blob itself
        // cannot be opened.
        bool invalid_data;
    };
    const Case cases[] = {
        {"another user's key", [&] { write_as_other_user("qwen = \"theirs\""); }, false},
        {"tampered blob",
         [&] {
             Credentials c;
             c.doubao = kKey;
             ASSERT_TRUE(credentials::save_credentials(c));
             std::string b = slurp(file);
             // The exclusive or flips one bit, so the byte is certain to differ while the length
             // stays the same.
             b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x40);
             spit(file, b);
         },
         false},
        {"not a blob at all", [&] { fs::create_directories(dir); spit(file, "qwen = \"plain\""); }, false},
        {"key that is not a string", [&] { fs::create_directories(dir); spit(file, *platform::dpapi_protect("gemini = 5")); }, true},
        {"not TOML", [&] { fs::create_directories(dir); spit(file, *platform::dpapi_protect("gemini = \"")); }, true},
        {"not UTF-8", [&] { fs::create_directories(dir); spit(file, *platform::dpapi_protect("qwen = \"\xc3\x28\"")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so each prepare step starts from nothing and has to
        // create the folder itself.
        fs::remove_all(dir);
        c.prepare();
        const std::string before = slurp(file);
        auto loaded = credentials::load_credentials();
        ASSERT_FALSE(loaded);
        // Compares two truth values: a false row only requires some code other than IoInvalidData,
        // not a particular one.
        EXPECT_EQ(loaded.error().code == ErrorCode::IoInvalidData, c.invalid_data)
            << loaded.error().message;
        EXPECT_EQ(loaded.error().message.find("SECRET"), std::string::npos);
        // Reading it left it as it was; the key page then refuses to write over it.
        EXPECT_EQ(slurp(file), before);
        EXPECT_EQ(names(), std::vector<std::string>{"credentials.dpapi"});
    }
}

TEST_F(CredentialsFile, OnlyAMissingFileCountsAsNoKeys) {
    // A path that cannot be inspected (its "folder" is a file) is not the first run.
    fs::create_directories(tmp.path() / "appdata");
    // The path now runs through a plain file, so the system reports something other than "not
    // found". Taking that for a first run would hide the fault behind an empty set of keys.
    spit(dir, "a file where the data folder should be");
    auto loaded = credentials::load_credentials();
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().number.has_value());
    EXPECT_FALSE(app_paths::is_not_found(loaded.error()));

    fs::remove(dir);
    fs::create_directories(file);  // unreadable: a folder
    loaded = credentials::load_credentials();
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().number.has_value());
}

TEST(CredentialsDpapi, HugeInputsAreRefusedBeforeTheSystemIsAsked) {
    // Never read: the length check comes first.
    static const char byte = 0;
    // The length is 4294967296, one more than an unsigned 32-bit length can hold. The view claims
    // that size over a single byte, so no 4 GiB buffer is needed, but reading past the first byte
    // would be out of bounds.
    std::string_view huge(&byte, 0x100000000ull);
    for (auto* op : {&credentials::dpapi_protect, &credentials::dpapi_unprotect}) {
        auto r = (*op)(huge);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "out of range integral type conversion attempted");
    }
}
