/*
 * Copies the path's char8_t bytes into a std::string, whatever the platform's narrow encoding.
 */
#include "paths.hpp"

namespace vokari::archive::detail {

std::string path_utf8(const std::filesystem::path& p) {
    const std::u8string u8 = p.u8string();
    return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

}  // namespace vokari::archive::detail
