#include <windows.h>
#include <bcrypt.h>

#include "vokari/driver_setup/setup.hpp"
#include "windows/windows_text.hpp"

namespace vokari::driver_setup {

namespace win = small_programs::win;

void BundleFile::close() {
    if (native_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(native_));
    native_ = kNone;
}

std::optional<BundleFile> open_bundle_file(const std::filesystem::path& path) {
    // Readers may share it; nobody may write, rename or delete it while it is held.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    return BundleFile(reinterpret_cast<std::intptr_t>(h));
}

std::optional<std::string> read_bundle_file(const BundleFile& file) {
    HANDLE h = reinterpret_cast<HANDLE>(file.native());
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (true) {
        DWORD n = 0;
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer, n);
    }
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[32] = {};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0) {
        BCryptHash(algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                   static_cast<ULONG>(bytes.size()), digest, sizeof digest);
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

Result<std::filesystem::path, Error> own_executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            const DWORD code = GetLastError();
            const std::string message = win::system_message(code);
            return Err(failure(message.empty() ? "cannot read the program's own path (error " + std::to_string(code) + ")"
                                               : message));
        }
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

void restrict_library_search() {
    // The program runs elevated from a download folder: nothing may load from beside it.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::vector<std::string> program_arguments(int, char**) { return win::command_line_arguments(); }

void report_failure_line(std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (err != nullptr && err != INVALID_HANDLE_VALUE) {
        WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace vokari::driver_setup
