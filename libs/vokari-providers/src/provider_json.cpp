#include "provider_json.hpp"

#include "vokari/providers/base64.hpp"

namespace vokari::providers::detail {
namespace {

// Nesting is bounded before parsing so that hostile input cannot build huge trees of arrays.
bool depth_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
    if (!depth_within(text, 128)) return std::nullopt;
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

const Json* find_path(const Json& root, std::initializer_list<std::string_view> path) {
    const Json* at = &root;
    for (std::string_view step : path) {
        if (at->is_object()) {
            auto it = at->find(step);
            if (it == at->end()) return nullptr;
            at = &*it;
        } else if (at->is_array()) {
            std::size_t index = 0;
            if (step.empty()) return nullptr;
            for (char c : step) {
                if (c < '0' || c > '9') return nullptr;
                index = index * 10 + static_cast<std::size_t>(c - '0');
                if (index > at->size()) return nullptr;
            }
            if (index >= at->size()) return nullptr;
            at = &(*at)[index];
        } else {
            return nullptr;
        }
    }
    return at;
}

const std::string* find_string(const Json& root, std::initializer_list<std::string_view> path) {
    const Json* v = find_path(root, path);
    return v && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string with_base64(std::string_view head, std::span<const std::uint8_t> bytes, std::string_view tail) {
    const std::string encoded = base64::encode(bytes);
    std::string out;
    out.reserve(head.size() + encoded.size() + tail.size());
    out.append(head).append(encoded).append(tail);
    return out;
}

}  // namespace vokari::providers::detail
