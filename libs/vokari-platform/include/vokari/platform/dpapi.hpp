#pragma once
// Protection of secrets at rest for the current user: DPAPI on Windows; on Linux an
// AES-256-GCM stand-in keyed by a per-user key file outside the data folder.
#include <filesystem>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::platform {

// Protects `plain` for the current user; the result is an opaque blob. Inputs must be shorter
// than 4 GiB (callers check; larger inputs fail).
Result<std::string> dpapi_protect(std::string_view plain);

// Gives back what `dpapi_protect` protected. A blob of another user, a damaged blob or
// anything else that does not verify is an error, never empty data.
Result<std::string> dpapi_unprotect(std::string_view blob);
// Whether an unprotect failed because the blob (or, on Linux, the key) is damaged or not this
// user's, rather than because a file could not be read.
bool is_undecryptable(const Error& error);
// Renames a key that is no key at all (the wrong length: it decrypts nothing) to "<key>.bad",
// so that the next protect makes a new one. A key file that reads as a key is never touched.
// Whether one was set aside; always false on Windows.
Result<bool> dpapi_set_aside_damaged_key();

#ifndef _WIN32
// Where the current user's key lives: $XDG_DATA_HOME/Vokari/user.key, else
// $HOME/.local/share/Vokari/user.key.
Result<std::filesystem::path> dpapi_user_key_path();

// The same operations with an explicit key file (created 0600 on first use). A second key file
// stands for a second user.
Result<std::string> dpapi_protect_with_key_file(const std::filesystem::path& key_file,
                                                         std::string_view plain);
Result<std::string> dpapi_unprotect_with_key_file(const std::filesystem::path& key_file,
                                                           std::string_view blob);
Result<bool> dpapi_set_aside_damaged_key_file(const std::filesystem::path& key_file);
#endif

}  // namespace vokari::platform
