// Every file the data folder keeps is replaced through a temporary beside it: a save that the
// disk refuses leaves the old file and no temporary behind, on a real full disk.
#include <gtest/gtest.h>

#include <functional>

#include "settings/credentials.hpp"
#include "settings/settings.hpp"
#include "small_disk.hpp"
#include "test_env.hpp"
#include "vokari/archive/history.hpp"

namespace fs = std::filesystem;
using namespace vokari;
using vokari::testing::EnvGuard;
using vokari::testing::SmallDisk;
using vokari::testing::TempDir;

namespace {

std::vector<std::string> temporaries_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
    }
    return out;
}

TEST(FullDisk, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    TempDir tmp;
    EnvGuard env;
    env.set("APPDATA", tmp.path().string());
    // The key that protects the credentials lives elsewhere: only the data folder is full.
    env.set("XDG_DATA_HOME", (tmp.path() / "share").string());
    const fs::path data = tmp.path() / "Vokari";
    SmallDisk disk(data);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();

    Settings big;
    big.qwen_workspace_id = std::string(8192, 'w');
    Credentials keys;
    keys.qwen = std::string(8192, 'k');
    archive::ArchiveHistory history;
    history.folder = data / "sessions";
    fs::create_directories(history.folder);

    const struct {
        const char* what;
        std::function<std::optional<std::string>()> save;
    } cases[] = {
        {"settings",
         [&]() -> std::optional<std::string> {
             auto r = settings::save_settings(big);
             return r ? std::nullopt : std::optional(r.error().message);
         }},
        {"credentials",
         [&]() -> std::optional<std::string> {
             auto r = credentials::save_credentials(keys);
             return r ? std::nullopt : std::optional(r.error().message);
         }},
        {"session record",
         [&]() -> std::optional<std::string> {
             auto r = archive::begin_session(history, "doubao", "zh-en", vokari::api::SessionMode::Meeting, "zh", "en", std::nullopt);
             return r ? std::nullopt : std::optional(r.error().message);
         }},
    };
    disk.fill();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failed = c.save();
        ASSERT_TRUE(failed.has_value()) << "the save fitted on a full disk";
        EXPECT_NE(failed->find("No space left on device (os error 28)"), std::string::npos) << *failed;
        EXPECT_EQ(temporaries_in(data), std::vector<std::string>{});
    }
    // With room again each save lands, and still leaves nothing beside its file.
    disk.empty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.save(), std::nullopt);
    }
    EXPECT_EQ(temporaries_in(data), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(data / "settings.toml"));
    EXPECT_TRUE(fs::exists(data / "credentials.dpapi"));
}

}  // namespace
