#include "startup/data_folders.hpp"

#include "vokari/core/app_paths.hpp"
#include "vokari/platform/dpapi.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::startup {

void tidy_data_folders() {
    const auto data = app_paths::data_dir();
    platform::make_private(data);
#ifndef _WIN32
    if (auto key = platform::dpapi_user_key_path()) platform::make_private(key->parent_path());
#endif
}

}  // namespace vokari::startup
