#include "vokari/core/quote.hpp"

#include <cstdio>

namespace vokari {

std::string debug_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

std::string debug_option(const std::optional<std::string>& value) {
    return value ? "Some(" + debug_quote(*value) + ")" : std::string("None");
}

std::string debug_option(const std::optional<std::string_view>& value) {
    return value ? "Some(" + debug_quote(*value) + ")" : std::string("None");
}

}  // namespace vokari
