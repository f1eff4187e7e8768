#pragma once
// Text helpers shared by the strict JSON parser and the record readers.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace vokari::json {

// At most `limit` bytes of `text`, cut on a UTF-8 boundary, with "…" when cut. Keeps error
// texts short whatever the input holds.
std::string short_text(std::string_view text, std::size_t limit = 64);

// 1-based line and the column of byte `at` (bytes of its line up to and including it);
// `at` == text.size() gives the position just after the last byte.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t at);

// nlohmann's parse error text without its prefix and without the excerpt of input it quotes.
std::string syntax_message(std::string_view what);

}  // namespace vokari::json
