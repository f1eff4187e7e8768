#pragma once
// Translation of the texts the application builds at run time. They are written in Chinese and
// matched against a fixed table of (Chinese, English) patterns with placeholders; the same
// table also turns English texts back into Chinese.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vokari::runtime_text {

struct RuntimeTextRow {
    std::string_view zh;
    std::string_view en;
    bool translate_args = false;
};

// A literal that must occur exactly, or the index of a placeholder.
using TextSegment = std::variant<std::string, std::uint64_t>;

// "{}" takes the next automatic index, "{N}" index N; a malformed placeholder stays literal text.
std::vector<TextSegment> parse_text_pattern(std::string_view pattern);

// The text in the other language, or the text itself when nothing matches. Any thread.
std::string translate_runtime_text(std::string_view text, bool to_english);
std::string translate_with_depth(std::string_view text, bool to_english, std::uint64_t depth);

// The rows in their stored order.
std::span<const RuntimeTextRow> runtime_text_rows();

}  // namespace vokari::runtime_text
