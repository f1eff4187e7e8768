/*
 * Turns system error codes into Error values and clears away temporary files whose writer has
 * gone. A temporary name carries its writer's pid; temp_owner reads it back, and
 * remove_orphaned_temps deletes the file only when that process no longer runs. The clean-up is
 * best effort and reports nothing to its caller.
 */
#include "vokari/platform/fs.hpp"

#include <optional>
#include <system_error>

#include "vokari/platform/os_error.hpp"

namespace vokari::platform {

Error os_failure(int code) { return Error(ErrorCode::IoOsError, code, os_error_text(code)); }

Error os_failure(int code, const std::filesystem::path& path) {
    auto u8 = path.u8string();
    return os_failure(code).about(std::string(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

WriteFile::WriteFile(WriteFile&&) noexcept = default;
WriteFile& WriteFile::operator=(WriteFile&&) noexcept = default;
WriteFile::~WriteFile() = default;

void WriteFile::close() { handle_.reset(); }

namespace {

// The pid of "<prefix><pid>.tmp" or "<prefix><pid>.<more>.tmp"; nothing for any other name.
std::optional<unsigned long> temp_owner(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < prefix.size() + 1 + kSuffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return std::nullopt;
    // The + 1 keeps the dot of ".tmp", so the digits must end at a dot in both forms: with prefix
    // "user.key.", "user.key.123.tmp" leaves "123." and "user.key.123.ab.tmp" leaves "123.ab.",
    // both giving 123.
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size() + 1);
    std::size_t digits = 0;
    unsigned long pid = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        if (digits == 9) return std::nullopt;  // no real pid has ten digits; keep what we do not understand
        pid = pid * 10 + static_cast<unsigned long>(rest[digits] - '0');
        ++digits;
    }
    if (digits == 0 || rest[digits] != '.') return std::nullopt;
    return pid;
}

void remove_temps_in(const std::filesystem::path& dir, const std::function<bool(std::string_view name)>& ours) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    // A folder that cannot be opened sets ec and skips the loop; a file that cannot be removed is
    // passed over.
    for (; !ec && it != end; it.increment(ec)) {
        const auto u8 = it->path().filename().u8string();
        if (!ours(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()))) continue;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        std::error_code rm_ec;
        std::filesystem::remove(it->path(), rm_ec);
    }
}

}  // namespace

void remove_temps(const std::filesystem::path& dir, const std::function<bool(std::string_view name)>& ours) {
    // A name the UTF-8 conversion cannot take throws; cleaning up must never fail a save.
    try {
        remove_temps_in(dir, ours);
    } catch (...) {
    }
}

void remove_orphaned_temps(const std::filesystem::path& dir, std::string_view prefix) {
    remove_temps(dir, [prefix](std::string_view name) {
        auto pid = temp_owner(name, prefix);
        // A pid since reused by another process keeps the file until a later call finds that
        // process gone.
        return pid && *pid != process_id() && !process_running(*pid);
    });
}

}  // namespace vokari::platform
