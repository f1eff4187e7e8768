/*
 * Wraps the dynamic loader and path resolution, answering failure with a null pointer or an empty
 * optional.
 */
#include "vokari/platform/dynamic_library.hpp"

#include <dlfcn.h>

#include <system_error>

namespace vokari::platform {

bool is_absolute_path(const std::filesystem::path& path) { return path.is_absolute(); }

std::optional<std::filesystem::path> final_path(const std::filesystem::path& path) {
    std::error_code ec;
    // canonical follows symbolic links and needs the path to exist.
    auto canonical = std::filesystem::canonical(path, ec);
    if (ec) return std::nullopt;
    return canonical;
}

// RTLD_NOW resolves undefined symbols here, so a missing one fails the load and not a later call.
void* load_library(const std::filesystem::path& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* library_symbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

}  // namespace vokari::platform
