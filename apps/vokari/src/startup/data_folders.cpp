#include "startup/data_folders.hpp"

#include "vokari/account/token_store.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/platform/dpapi.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::startup {

void tidy_data_folders() {
    const auto data = app_paths::data_dir();
    platform::make_private(data);
    // What saves killed in an earlier run left: only this program's own temporary names, and of
    // those with a process id only the ones whose process has ended.
    platform::remove_orphaned_temps(data, "settings.");
    platform::remove_orphaned_temps(data, "credentials.");
    account::remove_token_store_leftovers();
    archive::remove_session_leftovers(data / "sessions");
#ifndef _WIN32
    if (auto key = platform::dpapi_user_key_path()) {
        platform::make_private(key->parent_path());
        platform::remove_orphaned_temps(key->parent_path(), key->filename().string() + ".");
    }
#endif
}

}  // namespace vokari::startup
