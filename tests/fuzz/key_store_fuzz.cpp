// The key store: the encrypted blob read from credentials.dpapi and the text inside it. The
// environment picks the reader: VOKARI_FUZZ_READER=0 the text, 1 the blob.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/credentials.hpp"
#include "settings/toml_io.hpp"
#include "vokari/platform/dpapi.hpp"

namespace {

int reader() {
    static const int r = [] {
        const char* v = std::getenv("VOKARI_FUZZ_READER");
        return v ? std::atoi(v) : 0;
    }();
    return r;
}

// Key files of the fuzzer's own, in one folder that every run reuses (a run may end without
// exit handlers, so a folder per run would pile up). A second file stands for another user.
const std::filesystem::path& key_file(int which) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "vokari-key-store-fuzz";
        std::filesystem::create_directories(d);
        return d;
    }();
    static const std::filesystem::path files[2] = {dir / "user.key", dir / "other.key"};
    return files[which];
}

void text_reader(std::string_view text) {
    if (!vokari::toml_io::check_utf8(text)) return;
    auto record = vokari::Credentials::deserialize(text);
    if (!record) return;
    auto written = record->serialize();
    if (!written) std::abort();
    auto again = vokari::Credentials::deserialize(*written);
    if (!again || !(*again == *record)) {
        std::fprintf(stderr, "the written key store reads back differently:\n%s\n", written->c_str());
        std::abort();
    }
}

void blob_reader(std::string_view blob) {
    namespace platform = vokari::platform;
    // Whatever the bytes, a blob of our key verifies only when we made it, and never for another key.
    if (platform::dpapi_unprotect_with_key_file(key_file(0), blob)) {
        std::fprintf(stderr, "a blob the fuzzer made up verified\n");
        std::abort();
    }
    auto sealed = platform::dpapi_protect_with_key_file(key_file(0), blob);
    if (!sealed) std::abort();
    auto opened = platform::dpapi_unprotect_with_key_file(key_file(0), *sealed);
    if (!opened || *opened != blob) std::abort();
    if (platform::dpapi_unprotect_with_key_file(key_file(1), *sealed)) std::abort();
    // Any one flipped byte of a sealed blob must fail to verify.
    if (!sealed->empty()) {
        std::string damaged = *sealed;
        damaged[blob.size() % damaged.size()] ^= 0x20;
        if (platform::dpapi_unprotect_with_key_file(key_file(0), damaged)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (reader() == 1) blob_reader(bytes);
    else text_reader(bytes);
    return 0;
}
