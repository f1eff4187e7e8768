/*
 * Gives tests a folder that vanishes with its object, environment changes that are undone at the
 * end of the scope, and whole-file read and write helpers. Both guards do their cleanup in the
 * destructor, so a test that returns early from a failed assertion still leaves the system as it
 * was.
 */
#pragma once
// Test helpers: a private temporary folder and environment variables restored on exit. They
// build for both platforms (the platform tests also run under wine).
#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace vokari::testing {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() / ("vokari-test-" + std::to_string(rd()) + std::to_string(rd()));
            // create_directory returns false when the name is already taken, and the loop then
            // draws a new name, so two runs never share a folder. Other failures throw.
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets or clears variables for one test and puts the old values back afterwards.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        // A saved nullopt stands for a variable that was not set, and put removes it again.
        for (auto& [name, value] : saved_) put(name, value);
    }
    void set(const std::string& name, const std::string& value) {
        // The old value has to be saved before it is overwritten.
        remember(name);
        put(name, value);
    }
    void unset(const std::string& name) {
        remember(name);
        put(name, std::nullopt);
    }

private:
    static std::optional<std::string> get(const std::string& name) {
#ifdef _WIN32
        // The call returns 0 both for an empty variable and for a missing one, and only the last
        // error tells them apart, so a stale code is cleared first.
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // The first call counts the terminator and the second does not: for abc they return 4 and
        // 3, and the resize drops the extra character.
        std::string value(n, '\0');
        n = GetEnvironmentVariableA(name.c_str(), value.data(), n);
        value.resize(n);
        return value;
#else
        const char* v = ::getenv(name.c_str());
        return v ? std::optional<std::string>(v) : std::nullopt;
#endif
    }
    static void put(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
        SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
#else
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
#endif
    }
    void remember(const std::string& name) {
        // Only the first change saves a value. Setting a variable from a to b and then to c still
        // restores a.
        if (!saved_.count(name)) saved_[name] = get(name);
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A file that cannot be opened reads as an empty string, so test for existence separately where
// that matters.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void spit(const std::filesystem::path& p, const std::string& bytes) {
    // Binary mode keeps line ends as given, so sizes and contents match on both platforms.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The system's code for "a file of that name exists" when creating a new one.
#ifdef _WIN32
constexpr int kFileExists = ERROR_FILE_EXISTS;
#else
constexpr int kFileExists = EEXIST;
#endif

}  // namespace vokari::testing
