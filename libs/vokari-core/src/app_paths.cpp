#include "vokari/core/app_paths.hpp"

#include <cstdlib>

#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/platform/os_error.hpp"

namespace vokari::app_paths {

namespace fs = std::filesystem;
namespace platform = vokari::platform;

Error os_failure(int code) { return platform::os_failure(code); }
Error io_failure(std::string message) { return Error(ErrorCode::IoOther, std::move(message)); }
Error invalid_data(std::string message) { return Error(ErrorCode::IoInvalidData, std::move(message)); }

bool is_not_found(const Error& error) { return platform::is_not_found(error); }

namespace {

std::optional<fs::path> data_base() {
    if (auto appdata = platform::env_path("APPDATA")) return *appdata;
    if (auto profile = platform::env_path("USERPROFILE")) return *profile / "AppData/Roaming";
#ifndef _WIN32
    // Linux has neither variable by default; follow the base-directory rules, which ignore
    // empty and relative values.
    if (auto xdg = platform::env_path("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) return *xdg;
    if (auto home = platform::env_path("HOME")) return *home / ".config";
#endif
    return std::nullopt;
}

// Steps 4 to 9 of a replacement: the rename runs while the temporary is still open, which the
// delete sharing of the open permits on Windows.
Status write_and_rename(const fs::path& target, const fs::path& temp, ExistingTemp existing,
                                       std::string_view bytes) {
    auto mode = existing == ExistingTemp::Reuse ? platform::CreateMode::TruncateOrCreate
                                                : platform::CreateMode::CreateNew;
    auto file = platform::WriteFile::open(temp, mode);
    if (!file) return Err(file.error());
    // What this save wrote is of no use once it fails, and on a full disk it holds the space the
    // next save needs; a file the open refused is someone else's and stays.
    const auto discard = [&](const Error& e) {
        file->close();
        std::error_code ec;
        fs::remove(temp, ec);
        return Err(e);
    };
    if (auto r = file->write_all(bytes); !r) return discard(r.error());
    if (auto r = file->flush(); !r) return discard(r.error());
    auto renamed = platform::rename_replace(temp, target);
    if (!renamed) return discard(renamed.error());
    file->close();
    return {};
}

Status create_parent(const fs::path& target) {
    auto parent = target.parent_path();
    if (parent.empty()) return {};
    if (auto r = platform::create_directories(parent); !r) return Err(r.error());
    return {};
}

}  // namespace

fs::path data_dir() {
    auto base = data_base();
    if (!base) {
        log::err("APPDATA or USERPROFILE is required for Vokari settings");
        std::exit(1);
    }
    return *base / "Vokari";
}

fs::path downloads_dir() {
    if (auto profile = platform::env_path("USERPROFILE")) return *profile / "Downloads";
    if (auto home = platform::env_path("HOME")) return *home / "Downloads";
    return data_dir() / "Downloads";
}

fs::path temp_path_for(const fs::path& target, std::string_view middle) {
    fs::path temp = target;
    temp.replace_extension(fs::path(std::string(middle) + ".tmp"));
    return temp;
}

Status replace_file(const fs::path& target, const std::function<Result<std::string>()>& middle,
                                   ExistingTemp existing,
                                   const std::function<Result<std::string>()>& produce) {
    VOKARI_TRY_STATUS(create_parent(target));
    VOKARI_TRY(std::string mid, middle());
    fs::path temp = temp_path_for(target, mid);
    VOKARI_TRY(std::string bytes, produce());
    return write_and_rename(target, temp, existing, bytes);
}

Status replace_file_via(const fs::path& target, const fs::path& temp, ExistingTemp existing,
                                       std::string_view bytes) {
    VOKARI_TRY_STATUS(create_parent(target));
    return write_and_rename(target, temp, existing, bytes);
}

}  // namespace vokari::app_paths
