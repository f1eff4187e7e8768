/*
 * Pins how the data and downloads folders are derived from environment variables, how temporary
 * names are built beside a target, and how file errors are worded. The folder test runs a table of
 * environments, setting or clearing all four variables for each row so that the outcome does not
 * depend on the machine. When no variable gives a base, the program is expected to exit, which
 * needs a death test.
 */
#include "vokari/core/app_paths.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_env.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/platform/os_error.hpp"

namespace fs = std::filesystem;
using namespace vokari;
using vokari::testing::EnvGuard;

namespace {

// nullopt means the variable is unset, which differs from an empty string: the row with an empty
// APPDATA depends on that.
struct DirCase {
    const char* name;
    std::optional<std::string> appdata, userprofile, xdg_config, home;
    std::string data_dir;
    std::string downloads_dir;
};

void apply(EnvGuard& env, const char* var, const std::optional<std::string>& value) {
    if (value) env.set(var, *value);
    else env.unset(var);
}

}  // namespace

TEST(AppPaths, FoldersFollowTheEnvironment) {
    // The rows fix the precedence for data: APPDATA, USERPROFILE, XDG_CONFIG_HOME, HOME. Downloads
    // use USERPROFILE, then HOME, then the data folder. An empty APPDATA still wins over
    // USERPROFILE and gives the relative "Vokari", while the relative XDG value "rel" is passed
    // over for HOME.
    const DirCase cases[] = {
        {"appdata", "/u1/AppData/Roaming", "/u1", std::nullopt, "/home/u1", "/u1/AppData/Roaming/Vokari", "/u1/Downloads"},
        {"appdata trailing separator", "/r/", std::nullopt, std::nullopt, "/home/u1", "/r/Vokari", "/home/u1/Downloads"},
        {"empty appdata is used as given", "", "/u1", std::nullopt, std::nullopt, "Vokari", "/u1/Downloads"},
        {"userprofile keeps the forward slash", std::nullopt, "/u1", "/xdg", "/home/u1", "/u1/AppData/Roaming/Vokari",
         "/u1/Downloads"},
        {"downloads fall back to the data folder", "/x", std::nullopt, std::nullopt, std::nullopt, "/x/Vokari",
         "/x/Vokari/Downloads"},
#ifndef _WIN32
        {"xdg config home", std::nullopt, std::nullopt, "/xdg", "/home/u1", "/xdg/Vokari", "/home/u1/Downloads"},
        {"relative xdg is ignored", std::nullopt, std::nullopt, "rel", "/home/u1", "/home/u1/.config/Vokari",
         "/home/u1/Downloads"},
        {"home only", std::nullopt, std::nullopt, std::nullopt, "/home/u1", "/home/u1/.config/Vokari",
         "/home/u1/Downloads"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard env;
        apply(env, "APPDATA", c.appdata);
        apply(env, "USERPROFILE", c.userprofile);
        apply(env, "XDG_CONFIG_HOME", c.xdg_config);
        apply(env, "HOME", c.home);
        EXPECT_EQ(app_paths::data_dir(), fs::path(c.data_dir));
        EXPECT_EQ(app_paths::downloads_dir(), fs::path(c.downloads_dir));
    }
}

#ifndef _WIN32
TEST(AppPathsDeathTest, NoBaseEndsTheProgram) {
    // The threadsafe style runs the test again in a fresh process instead of continuing in a plain
    // fork. The exit happens in that child, and its stderr must match the message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EnvGuard env;
    for (const char* v : {"APPDATA", "USERPROFILE", "XDG_CONFIG_HOME", "HOME"}) env.unset(v);
    EXPECT_EXIT(app_paths::data_dir(), ::testing::ExitedWithCode(1),
                "APPDATA or USERPROFILE is required for Vokari settings");
}
#endif

TEST(AppPaths, TemporaryNameReplacesTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/d/settings.toml", "/d/settings.812.tmp"},
        {"/d/credentials.dpapi", "/d/credentials.812.tmp"},
        {"/d/noext", "/d/noext.812.tmp"},
        {"/d/archive.json", "/d/archive.812.tmp"},
    };
    for (auto [target, temp] : cases) EXPECT_EQ(app_paths::temp_path_for(target, "812"), fs::path(temp)) << target;
    // The dot inside the longer token must survive: only the target's own extension is replaced.
    EXPECT_EQ(app_paths::temp_path_for("/d/credentials.dpapi", "812.1765800000123456789"),
              fs::path("/d/credentials.812.1765800000123456789.tmp"));
}

TEST(AppPaths, ErrorsRenderAsTheirOrigin) {
    auto os = app_paths::os_failure(2);  // ENOENT and ERROR_FILE_NOT_FOUND alike
    EXPECT_EQ(os.message, platform::os_error_text(2));
    EXPECT_NE(os.message.find(" (os error 2)"), std::string::npos);
    EXPECT_TRUE(app_paths::is_not_found(os));
    // Another system error must not pass for a missing file; below, neither may a failure that
    // carries only text.
    EXPECT_FALSE(app_paths::is_not_found(app_paths::os_failure(vokari::testing::kFileExists)));
    EXPECT_EQ(app_paths::io_failure("producer failed").message, "producer failed");
    EXPECT_FALSE(app_paths::is_not_found(app_paths::io_failure("x")));
    EXPECT_EQ(platform::os_failure(5).message, platform::os_error_text(5));
}
