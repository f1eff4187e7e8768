// The audio host's "--list" answer, the processes that play audio: read into rows, then into the
// listen sources the picker offers. Whatever the bytes, reading must not crash, and every row
// read must carry valid UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "devices/process_list.hpp"
#include "vokari/core/utf8.hpp"

namespace {

void require_utf8(const std::string& text) {
    if (vokari::utf8::first_error(text)) {
        std::fprintf(stderr, "a row's text is not UTF-8\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto rows = vokari::devices::parse_process_rows(bytes);
    if (!rows) return 0;
    for (const auto& row : *rows) {
        require_utf8(row.id);
        require_utf8(row.label);
        require_utf8(row.exe);
        (void)vokari::devices::parse_row_pid(row.id);
    }
    for (const bool cable : {false, true}) (void)vokari::devices::sources_from_rows(*rows, 4242, cable);
    return 0;
}
