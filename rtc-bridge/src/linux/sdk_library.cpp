/*
 * Converts the UTF-16 path to strict UTF-8, loads that library with dlopen and looks its symbols
 * up by name. A path that is null, malformed, empty or relative gives null before dlopen is
 * reached, and a null library passes through the lookup as null.
 */
#include "sdk_library.hpp"

#include <dlfcn.h>

#include <string>

namespace vokari::rtc_bridge {
namespace {

// UTF-16 to UTF-8; false on a lone surrogate.
bool to_utf8(const std::uint16_t* p, std::string& out) {
    for (; *p; ++p) {
        std::uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // At the end of the string this reads the terminator, 0, which fails the range test,
            // so the scan stops inside the buffer. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            const std::uint32_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

}  // namespace

void* open_sdk_library(const std::uint16_t* path) {
    std::string utf8;
    // Without a slash dlopen would search the library path instead.
    if (!path || !to_utf8(path, utf8) || utf8.empty() || utf8.front() != '/') return nullptr;
    return ::dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* sdk_symbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

}  // namespace vokari::rtc_bridge
