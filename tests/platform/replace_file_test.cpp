/*
 * Exercises replacing a file through a temporary beside it, then the file and environment calls in
 * platform. The replace tests set up a folder in a known state, call replace_file or
 * replace_file_via, and look at both the returned error and what is left on disk. A failed
 * replacement must leave the old target as it was. Each test works in its own TempDir, so the
 * fixed temporary name cannot clash between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "test_env.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/platform/fs.hpp"

namespace fs = std::filesystem;
using namespace vokari;
using app_paths::ExistingTemp;
using vokari::testing::slurp;
using vokari::testing::spit;
using vokari::testing::TempDir;

namespace {

// Builds a producer that succeeds with the same text on each call, for the places where
// replace_file takes a callback.
std::function<Result<std::string>()> fixed(std::string s) {
    return [s]() -> Result<std::string> { return s; };
}

// The first producer gives the middle part of the temporary's name: with 812, settings.toml is
// written through settings.812.tmp. The second gives the contents.
Status replace(const fs::path& target, std::string contents, ExistingTemp mode = ExistingTemp::Reuse) {
    return app_paths::replace_file(target, fixed("812"), mode, fixed(std::move(contents)));
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted before they are compared with
    // a list.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ReplaceFile, CreatesMissingFoldersAndReplacesContents) {
    TempDir tmp;
    auto target = tmp.path() / "a" / "b" / "settings.toml";
    ASSERT_TRUE(replace(target, "first"));
    EXPECT_EQ(slurp(target), "first");
    ASSERT_TRUE(replace(target, "second, longer contents"));
    // Shorter than what it replaces, so any tail of the earlier contents would show up in the
    // comparison.
    ASSERT_TRUE(replace(target, "3"));
    EXPECT_EQ(slurp(target), "3");
    // The target being the only name also proves that no temporary was left by the three saves.
    EXPECT_EQ(names_in(target.parent_path()), std::vector<std::string>{"settings.toml"});
}

TEST(ReplaceFile, TargetThatIsAFolderFailsAndKeepsIt) {
    TempDir tmp;
    auto target = tmp.path() / "settings.toml";
    fs::create_directory(target);
    // The file inside shows that the folder was neither emptied nor swapped for a new one.
    spit(target / "inside", "kept");
    auto r = replace(target, "new");
    ASSERT_FALSE(r);
    // The failure has to carry the system's error number as well as a message that mentions it.
    ASSERT_TRUE(r.error().number.has_value());
    EXPECT_NE(r.error().message.find("(os error"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(slurp(target / "inside"), "kept");
    // The written temporary goes with the failed rename.
    EXPECT_FALSE(fs::exists(tmp.path() / "settings.812.tmp"));
}

TEST(ReplaceFile, ParentThatIsAFileFailsBeforeAnythingIsWritten) {
    TempDir tmp;
    auto blocker = tmp.path() / "data";
    spit(blocker, "not a folder");
    // Records whether the contents were asked for. The folder step has to fail first, so the
    // producer must not run at all.
    bool produced = false;
    auto r = app_paths::replace_file(blocker / "settings.toml", fixed("812"), ExistingTemp::Reuse,
                                     [&]() -> Result<std::string> {
                                         produced = true;
                                         return std::string("x");
                                     });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().number.has_value());
    EXPECT_FALSE(produced);
    EXPECT_EQ(slurp(blocker), "not a folder");
    EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{"data"});
}

TEST(ReplaceFile, FailingProducerOrMiddleLeavesNoTemporaryButTheFolder) {
    TempDir tmp;
    auto dir = tmp.path() / "new";
    auto target = dir / "settings.toml";
    // Serves below first as the contents producer and then as the producer of the name's middle
    // part, as both have the same signature.
    auto fail = []() -> Result<std::string> { return Err(app_paths::io_failure("writer refused")); };

    auto r = app_paths::replace_file(target, fixed("812"), ExistingTemp::Reuse, fail);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "writer refused");
    // The missing folder is made before the contents are produced, and it is not removed again
    // when the producer fails.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(names_in(dir).empty());

    bool produced = false;
    // Without a middle part there is no temporary name, so the call ends before the contents are
    // requested.
    r = app_paths::replace_file(target, fail, ExistingTemp::Reuse, [&]() -> Result<std::string> {
        produced = true;
        return std::string("x");
    });
    ASSERT_FALSE(r);
    EXPECT_FALSE(produced);
    EXPECT_TRUE(names_in(dir).empty());
}

TEST(ReplaceFile, LeftoverTemporaryIsReusedOrRefused) {
    TempDir tmp;
    auto target = tmp.path() / "credentials.dpapi";
    spit(target, "old target");
    auto temp = tmp.path() / "credentials.812.tmp";
    // Longer than the new contents, so reusing the file without cutting it off would leave old
    // text behind the new.
    spit(temp, "a much longer leftover from a crashed save");

    // Fail mode stops at the existing name with the system's own number, leaving both the target
    // and the leftover unchanged.
    auto refused = replace(target, "new", ExistingTemp::Fail);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().number, std::optional<std::int64_t>(vokari::testing::kFileExists));
    EXPECT_EQ(slurp(target), "old target");
    EXPECT_EQ(slurp(temp), "a much longer leftover from a crashed save");

    ASSERT_TRUE(replace(target, "new", ExistingTemp::Reuse));
    EXPECT_EQ(slurp(target), "new");
    EXPECT_FALSE(fs::exists(temp));
}

TEST(ReplaceFile, TemporaryNameThatIsAFolderFailsAndKeepsTheTarget) {
    TempDir tmp;
    auto target = tmp.path() / "settings.toml";
    spit(target, "old");
    fs::create_directory(tmp.path() / "settings.812.tmp");
    // A folder cannot be opened as the temporary file, so even Reuse has to fail here, before the
    // target is touched.
    for (auto mode : {ExistingTemp::Reuse, ExistingTemp::Fail}) {
        auto r = replace(target, "new", mode);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().number.has_value());
        EXPECT_EQ(slurp(target), "old");
    }
}

// replace_file_via takes the temporary's full path and the contents directly, with no producers.
// The sessions folder does not exist yet, so the first call also has to create it.
TEST(ReplaceFile, ExplicitTemporaryPath) {
    TempDir tmp;
    auto target = tmp.path() / "sessions" / "abc.json";
    auto temp = tmp.path() / "sessions" / "abc.json.tmp";
    ASSERT_TRUE(app_paths::replace_file_via(target, temp, ExistingTemp::Reuse, "{}"));
    EXPECT_EQ(slurp(target), "{}");
    EXPECT_FALSE(fs::exists(temp));

    spit(temp, "leftover");
    auto r = app_paths::replace_file_via(target, temp, ExistingTemp::Fail, "{\"a\":1}");
    ASSERT_FALSE(r);
    // Still the contents of the first save, as the refused call did not reach the target.
    EXPECT_EQ(slurp(target), "{}");
    ASSERT_TRUE(app_paths::replace_file_via(target, temp, ExistingTemp::Reuse, "{\"a\":1}"));
    EXPECT_EQ(slurp(target), "{\"a\":1}");
}

TEST(PlatformFs, ReadAndInspectFiles) {
    TempDir tmp;
    auto file = tmp.path() / "f";
    // The explicit length keeps the NUL byte and what follows it; built from the literal alone,
    // the string would end after the first letter.
    spit(file, std::string("a\0b", 3));
    auto info = platform::file_info(file);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->is_directory);
    EXPECT_EQ(info->size, 3u);
    auto bytes = platform::read_file(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string("a\0b", 3));

    auto missing = platform::file_info(tmp.path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(platform::is_not_found(missing.error()));
    auto under_file = platform::read_file(file / "child");
    ASSERT_FALSE(under_file);
#ifndef _WIN32
    EXPECT_FALSE(platform::is_not_found(under_file.error()));  // ENOTDIR is not "missing"
#endif
    // Reading a folder is an error, but not the kind that callers may take for a missing file.
    auto folder = platform::read_file(tmp.path());
    ASSERT_FALSE(folder);
    EXPECT_FALSE(platform::is_not_found(folder.error()));
}

TEST(PlatformFs, CreateNewRefusesAnExistingName) {
    TempDir tmp;
    auto file = tmp.path() / "f";
    {
        // The inner scope ends the first writer's life before the name is tried again, so the
        // second open meets a finished file.
        auto w = platform::WriteFile::open(file, platform::CreateMode::CreateNew);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->write_all("one"));
        ASSERT_TRUE(w->flush());
    }
    auto again = platform::WriteFile::open(file, platform::CreateMode::CreateNew);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().number, std::optional<std::int64_t>(vokari::testing::kFileExists));
    // The failure is the system's, about the file it was asked to make.
    EXPECT_EQ(again.error().code, ErrorCode::IoOsError);
    EXPECT_EQ(again.error().subject, file.string());
    // The refused open must not have truncated the file.
    EXPECT_EQ(slurp(file), "one");
}

TEST(PlatformFs, EnvironmentValues) {
    vokari::testing::EnvGuard env;
    env.set("VOKARI_TEST_EMPTY", "");
    env.unset("VOKARI_TEST_UNSET");
    // A variable set to nothing is a value, distinct from one that is not set.
    EXPECT_EQ(platform::env_var("VOKARI_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(platform::env_var("VOKARI_TEST_UNSET"), std::nullopt);
    EXPECT_EQ(platform::env_path("VOKARI_TEST_UNSET"), std::nullopt);
    EXPECT_GT(platform::process_id(), 0u);
}
