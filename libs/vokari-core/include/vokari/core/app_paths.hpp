#pragma once
// The per-user data folder, the Downloads folder, and the one way a persistent file is replaced.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::app_paths {

// An I/O error: an OS error code, or a message (for example the producer's error).
struct IoError {
    enum class Kind { Os, InvalidData, Other };
    std::optional<int> os_code;
    std::string message;
    Kind kind = Kind::Other;
    static IoError os(int code);
    static IoError other(std::string message);
    static IoError invalid_data(std::string message);
    // "<system message> (os error N)" or the message.
    std::string to_string() const;
    bool is_not_found() const;
    bool operator==(const IoError&) const = default;
};

// The data folder; read from the environment on every call. Ends the program with
// "APPDATA or USERPROFILE is required for Vokari settings" when no base can be found.
std::filesystem::path data_dir();
std::filesystem::path downloads_dir();

// What a file already lying under the temporary name means.
enum class ExistingTemp { Reuse, Fail };

// Replaces `target` through "<stem>.<middle>.tmp" beside it: folder created, producer called,
// temporary written and flushed, then renamed over the target. The target keeps its old
// contents until the rename succeeds. A temporary file left by a failed step stays on disk.
Result<void, IoError> replace_file(const std::filesystem::path& target,
                                   const std::function<Result<std::string, IoError>()>& middle,
                                   ExistingTemp existing,
                                   const std::function<Result<std::string, IoError>()>& produce);

// The same procedure with an explicit temporary path (for writers whose temporary names
// follow another rule, such as "<id>.json.tmp"). The temporary must lie beside the target.
Result<void, IoError> replace_file_via(const std::filesystem::path& target, const std::filesystem::path& temp,
                                       ExistingTemp existing, std::string_view bytes);

// "<stem>.<middle>.tmp" beside the target: the target's extension replaced by the middle part.
std::filesystem::path temp_path_for(const std::filesystem::path& target, std::string_view middle);

}  // namespace vokari::app_paths
