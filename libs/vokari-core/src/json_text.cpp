#include "json_text.hpp"

#include <algorithm>
#include <array>

#include "vokari/core/utf8.hpp"

namespace vokari::json {

std::string short_text(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::string out(utf8::cut(text, limit));
    out += "…";
    return out;
}

std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t nl = before.rfind('\n');
    const std::size_t line_start = nl == std::string_view::npos ? 0 : nl + 1;
    // Past the end there is no byte to count: the column is the length of the last line.
    const std::size_t column = at - line_start + (at < text.size() ? 1 : 0);
    return {line, column};
}

std::string syntax_message(std::string_view what) {
    std::string_view msg = what;
    if (auto p = msg.find("syntax error"); p != std::string_view::npos) msg.remove_prefix(p);
    std::string out;
    const auto excerpt = msg.find("; last read: '");
    if (excerpt == std::string_view::npos) return std::string(msg);
    out = std::string(msg.substr(0, excerpt));
    // The excerpt may be followed by what the parser expected; those names are fixed texts.
    static constexpr std::array<std::string_view, 9> expected = {
        "'; expected '['", "'; expected '{'", "'; expected ']'", "'; expected '}'", "'; expected ':'",
        "'; expected ','", "'; expected end of input", "'; expected '[', '{', or a literal",
        "'; expected string literal"};
    for (std::string_view e : expected) {
        if (msg.ends_with(e)) {
            out += e.substr(1);
            break;
        }
    }
    return out;
}

}  // namespace vokari::json
