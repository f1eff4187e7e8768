/*
 * Translates a text by finding the first table row whose source side matches it and filling the
 * row's other side with the captured pieces. The generated rows are parsed and sorted once, then
 * shared by all threads, while finished answers are kept per thread. When no row yields a result,
 * the text is taken apart at a leading code or at separators, and its pieces go through the same
 * search one level deeper. What still finds no row comes back unchanged.
 */
#include "vokari/runtime_text/runtime_text.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace vokari::runtime_text {

namespace detail {
// Defined in the source that the generator writes from the table.
extern const RuntimeTextRow kRows[];
extern const std::size_t kRowCount;
}  // namespace detail

std::span<const RuntimeTextRow> runtime_text_rows() { return {detail::kRows, detail::kRowCount}; }

namespace {

// A row with both sides parsed, so either can be the source; `literal_length` counts the bytes of
// the Chinese literals alone.
struct Entry {
    std::vector<TextSegment> zh;
    std::vector<TextSegment> en;
    std::size_t literal_length = 0;
    bool translate_args = false;
};

// Built once, read-only afterwards. Longest Chinese literal first, so specific patterns win
// over shorter ones that would also match; equal lengths keep their stored order.
const std::vector<Entry>& table() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> out;
        out.reserve(detail::kRowCount);
        for (const auto& row : runtime_text_rows()) {
            Entry entry{parse_text_pattern(row.zh), parse_text_pattern(row.en), 0, row.translate_args};
            for (const auto& segment : entry.zh) {
                if (const auto* literal = std::get_if<std::string>(&segment)) entry.literal_length += literal->size();
            }
            out.push_back(std::move(entry));
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const Entry& a, const Entry& b) { return a.literal_length > b.literal_length; });
        return out;
    }();
    return entries;
}

// Indexes may arrive in any order: storing 2 first leaves 0 and 1 as empty strings until they are
// filled. A repeated index keeps its last text.
void store(std::vector<std::string>& captures, std::uint64_t index, std::string_view text) {
    if (captures.size() <= index) captures.resize(index + 1);
    captures[index] = std::string(text);
}

// Walks the source side once, left to right, with no backtracking.
std::optional<std::vector<std::string>> match(const std::vector<TextSegment>& source, std::string_view text) {
    std::vector<std::string> captures;
    std::string_view rest = text;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (const auto* literal = std::get_if<std::string>(&source[i])) {
            if (!rest.starts_with(*literal)) return std::nullopt;
            rest.remove_prefix(literal->size());
            continue;
        }
        const auto index = std::get<std::uint64_t>(source[i]);
        // A placeholder at the end takes all that is left, even nothing.
        if (i + 1 == source.size()) {
            store(captures, index, rest);
            rest = {};
            continue;
        }
        const auto* next = std::get_if<std::string>(&source[i + 1]);
        // Two placeholders side by side have no text between them to show where the first ends, so
        // such a source side never matches.
        if (next == nullptr) return std::nullopt;
        // The capture ends at the first occurrence of the next literal, which stays in `rest` for
        // the next round to remove.
        auto at = rest.find(*next);
        if (at == std::string_view::npos) return std::nullopt;
        store(captures, index, rest.substr(0, at));
        rest.remove_prefix(at);
    }
    // Leftover text means no match. With no backtracking, "{}b" fails on "xbyb": the capture is
    // "x", the first "b" is removed and "yb" remains.
    if (!rest.empty()) return std::nullopt;
    return captures;
}

constexpr std::string_view kFullStops[] = {".", "\u3002"};

bool starts_with_stop(std::string_view text) {
    return std::any_of(std::begin(kFullStops), std::end(kFullStops), [&](std::string_view stop) { return text.starts_with(stop); });
}

// A sentence put into a pattern whose next word is its own full stop keeps only that one: a
// reason that ends with a stop never reads "permissions.. Retrying…".
void drop_stop_before(std::string& out, std::string_view literal) {
    // The two stops need not be the same: a capture ending in the Chinese stop before a literal
    // that starts with "." loses its own and keeps the literal's.
    if (!starts_with_stop(literal)) return;
    for (const std::string_view stop : kFullStops) {
        if (out.ends_with(stop)) {
            out.resize(out.size() - stop.size());
            return;
        }
    }
}

std::optional<std::string> build(const std::vector<TextSegment>& target, const std::vector<std::string>& captures) {
    std::string out;
    // True only while the last piece added was a capture, so stops between two literals are left
    // alone.
    bool after_capture = false;
    for (const auto& segment : target) {
        if (const auto* literal = std::get_if<std::string>(&segment)) {
            if (after_capture) drop_stop_before(out, *literal);
            after_capture = false;
            out += *literal;
            continue;
        }
        after_capture = true;
        const auto index = std::get<std::uint64_t>(segment);
        // The target asks for an argument the source never captured; the caller then tries the
        // next row.
        if (index >= captures.size()) return std::nullopt;
        out += captures[index];
    }
    return out;
}

// Capitals, digits and underscores only, at least one: "NET_01" passes, "Error" does not.
bool is_code(std::string_view prefix) {
    return !prefix.empty() && std::all_of(prefix.begin(), prefix.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

constexpr std::string_view kSeparator = " \u00B7 ";
constexpr std::uint64_t kMaxDepth = 5;

}  // namespace

std::string translate_with_depth(std::string_view text, bool to_english, std::uint64_t depth) {
    // The depth limit ends the recursion even where a row's capture is the whole text again, as
    // with a bare "{}" whose arguments are translated; at the limit the piece stays as it is.
    if (text.empty() || depth >= kMaxDepth) return std::string(text);
    for (const auto& entry : table()) {
        const auto& source = to_english ? entry.zh : entry.en;
        const auto& target = to_english ? entry.en : entry.zh;
        auto captures = match(source, text);
        if (!captures) continue;
        if (entry.translate_args) {
            for (auto& capture : *captures) capture = translate_with_depth(capture, to_english, depth + 1);
        }
        if (auto out = build(target, *captures)) return std::move(*out);
    }

    // Runs after the rows, so a row that covers the code as well wins. The code and ": " are
    // copied as they stand and only the remainder is translated.
    if (auto colon = text.find(": "); colon != std::string_view::npos && is_code(text.substr(0, colon))) {
        return std::string(text.substr(0, colon + 2)) + translate_with_depth(text.substr(colon + 2), to_english, depth + 1);
    }
    if (text.find(kSeparator) != std::string_view::npos) {
        std::string out;
        std::string_view rest = text;
        while (true) {
            auto at = rest.find(kSeparator);
            // For the last part `at` is npos and substr takes everything left. Parts are
            // translated independently, so one without a row stays as it is between translated
            // neighbours.
            out += translate_with_depth(rest.substr(0, at), to_english, depth + 1);
            if (at == std::string_view::npos) break;
            out += kSeparator;
            rest.remove_prefix(at + kSeparator.size());
        }
        return out;
    }
    return std::string(text);
}

std::string translate_runtime_text(std::string_view text, bool to_english) {
    // The window asks for the same few texts again and again (a level line four times a second,
    // the queue lines ten), and each look walks the whole table: the answers are kept, a bounded
    // number per thread, since the table never changes.
    constexpr std::size_t kKept = 512;
    // One map for each direction, since the same text can have a different answer in each; being
    // thread_local, they need no lock.
    thread_local std::unordered_map<std::string, std::string> kept[2];
    auto& answers = kept[to_english ? 1 : 0];
    if (auto it = answers.find(std::string(text)); it != answers.end()) return it->second;
    std::string out = translate_with_depth(text, to_english, 0);
    // A full map is emptied whole before the new answer goes in, so it never holds more than kKept
    // entries; dropped answers are simply worked out again.
    if (answers.size() >= kKept) answers.clear();
    answers.emplace(std::string(text), out);
    return out;
}

}  // namespace vokari::runtime_text
