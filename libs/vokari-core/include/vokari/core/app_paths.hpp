#pragma once
// The per-user data folder, the Downloads folder, and the one way a persistent file is replaced.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::app_paths {

// An I/O failure is an Error: ErrorCode::IoOsError with the system's number and its text as the
// message ("<system message> (os error N)"), or IoInvalidData / IoOther with the message (for
// example the producer's).
Error os_failure(int code);
Error io_failure(std::string message);
Error invalid_data(std::string message);
// A system failure that says the file or folder is not there.
bool is_not_found(const Error& error);

// The data folder; read from the environment on every call. Ends the program with
// "APPDATA or USERPROFILE is required for Vokari settings" when no base can be found.
std::filesystem::path data_dir();
std::filesystem::path downloads_dir();

// What a file already lying under the temporary name means.
enum class ExistingTemp { Reuse, Fail };

// Replaces `target` through "<stem>.<middle>.tmp" beside it: folder created, producer called,
// temporary written and flushed, then renamed over the target. The target keeps its old
// contents until the rename succeeds. A temporary file left by a failed step stays on disk.
Status replace_file(const std::filesystem::path& target,
                                   const std::function<Result<std::string>()>& middle,
                                   ExistingTemp existing,
                                   const std::function<Result<std::string>()>& produce);

// The same procedure with an explicit temporary path (for writers whose temporary names
// follow another rule, such as "<id>.json.tmp"). The temporary must lie beside the target.
Status replace_file_via(const std::filesystem::path& target, const std::filesystem::path& temp,
                                       ExistingTemp existing, std::string_view bytes);

// "<stem>.<middle>.tmp" beside the target: the target's extension replaced by the middle part.
std::filesystem::path temp_path_for(const std::filesystem::path& target, std::string_view middle);

}  // namespace vokari::app_paths
