/*
 * Declares the conversion of a filesystem path to UTF-8 text.
 */
#pragma once
#include <filesystem>
#include <string>

namespace vokari::archive::detail {

std::string path_utf8(const std::filesystem::path& p);

}  // namespace vokari::archive::detail
