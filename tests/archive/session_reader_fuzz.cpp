// The archive reader takes files that other programs or a crash may have left: whatever the
// bytes, it must not crash, and what it accepts must write back to a file it reads the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vokari/archive/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto session = vokari::archive::Session::from_json(bytes);
    if (!session) return 0;
    const std::string written = session->to_json();
    auto again = vokari::archive::Session::from_json(written);
    if (!again || again->to_json() != written) std::abort();
    return 0;
}
