// settings.toml is edited by hand and left by older versions: whatever the bytes, reading must
// not crash, and a record it accepts must write a file that reads back as the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "settings/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!vokari::toml_io::check_utf8(text)) return 0;  // the loader refuses these before parsing
    auto record = vokari::settings::from_text(text);
    if (!record) return 0;
    auto written = vokari::settings::to_text(*record);
    if (!written) {
        std::fprintf(stderr, "an accepted record does not write: %s\n", written.error().to_string().c_str());
        std::abort();
    }
    auto again = vokari::settings::from_text(*written);
    if (!again || !(*again == *record)) {
        std::fprintf(stderr, "the written file reads back differently:\n%s\n", written->c_str());
        std::abort();
    }
    return 0;
}
