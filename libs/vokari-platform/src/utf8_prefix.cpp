#include "vokari/platform/thread.hpp"

namespace vokari::platform {

std::string_view utf8_prefix(std::string_view name, std::size_t max_bytes) {
    if (name.size() <= max_bytes) return name;
    std::size_t cut = max_bytes;
    // Back up over continuation bytes to the start of the character that crosses the limit.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

}  // namespace vokari::platform
