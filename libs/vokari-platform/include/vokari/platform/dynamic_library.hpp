#pragma once
// Loading a shared library for the rest of the process's life (the RTC bridge): the path checks
// that come before the load, the load itself and symbol look-up. Nothing here unloads.
#include <filesystem>
#include <optional>

namespace vokari::platform {

// Absolute by this platform's rules: on Windows a drive or network-share prefix followed by a
// root, or the extended-length prefix; a drive-relative or rooted-without-drive path is not.
bool is_absolute_path(const std::filesystem::path& path);

// The path the operating system gives for the opened file (links resolved); none when the path
// does not exist or cannot be opened.
std::optional<std::filesystem::path> final_path(const std::filesystem::path& path);

// Loads the library; its dependencies are searched for in its own folder and the system folder
// only. Null when it does not load.
void* load_library(const std::filesystem::path& path);

// Null when the library has no such symbol.
void* library_symbol(void* library, const char* name);

}  // namespace vokari::platform
