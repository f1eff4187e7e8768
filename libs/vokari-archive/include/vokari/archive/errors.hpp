#pragma once
// The archive's failures. `Error::message` holds the text shown to the user and written after
// the archive's log prefixes: the system's own message for file-system failures. Its codes are
// ArchiveNotFound, ArchivePermissionDenied and ArchiveIo.
#include <string_view>
#include <system_error>

#include "vokari/core/app_paths.hpp"
#include "vokari/core/result.hpp"

namespace vokari::archive {

inline constexpr std::string_view kSessionNotFoundText = "会话不存在";
inline constexpr std::string_view kDeleteOpenSessionText = "不能删除进行中的会话";

Error session_not_found();
Error io_error(const std::error_code& ec);
Error io_error(const Error& e);

}  // namespace vokari::archive
