#pragma once
// Small readers for the services' JSON events. Service messages are read leniently (a
// repeated member keeps its last value), as the services write them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vokari::providers::detail {

using Json = nlohmann::json;

// The parsed value, or nothing when the text is not JSON or nests deeper than 128.
std::optional<Json> parse_json(std::string_view text);

// The value at a path of member names and array indexes ("0"), or nullptr.
const Json* find_path(const Json& root, std::initializer_list<std::string_view> path);
// The string at that path, or nullptr.
const std::string* find_string(const Json& root, std::initializer_list<std::string_view> path);

// Compact JSON, members of every object in byte order of their names; invalid UTF-8 replaced.
std::string dump_compact(const Json& value);

// The compact form of a fixed message with one Base64 string in it, written directly: `head`
// and `tail` are the JSON around the string's contents, which need no escaping. The audio
// messages go out ten times a second per direction; building a document for each cost more
// than the rest of sending them.
// Speech in the commonest service message, an object whose "type" is `audio_type` with the
// samples in a Base64 member "delta": the decoded bytes (none when "delta" is missing, not a
// string or not Base64), read without building a document. Nothing when the text is another
// message or anything the plain scan does not take (non-ASCII text, escapes, fractions); the
// full reading then decides, and it reads every text the scan takes the same way.
std::optional<std::vector<std::uint8_t>> plain_audio_delta(std::string_view text, std::string_view audio_type);

std::string with_base64(std::string_view head, std::span<const std::uint8_t> bytes, std::string_view tail);

}  // namespace vokari::providers::detail
