#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>

#include "vokari/driver_setup/setup.hpp"
#include "vokari/platform/os_error.hpp"

namespace vokari::driver_setup {

void BundleFile::close() {
    if (native_ != kNone) ::close(static_cast<int>(native_));
    native_ = kNone;
}

std::optional<BundleFile> open_bundle_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return BundleFile(fd);
}

std::optional<std::string> read_bundle_file(const BundleFile& file) {
    std::string bytes;
    char buffer[65536];
    std::uint64_t offset = 0;
    while (true) {
        const ssize_t n = ::pread(static_cast<int>(file.native()), buffer, sizeof buffer, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

Result<std::filesystem::path, Error> own_executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Err(failure(platform::os_error_text(ec.value())));
    return path;
}

void restrict_library_search() {}

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void report_failure_line(std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace vokari::driver_setup
