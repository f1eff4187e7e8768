#pragma once
// The fuzz property of every reader: never crash, and whatever is accepted comes back unchanged
// from a write and a second read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vokari/api/records.hpp"

namespace vokari::api::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Reads the written text back with `read` (a function from a parsed value to the record).
template <class T, class Read>
void check_round_trip(const T& record, Read read) {
    auto text = to_text(record.to_json());
    if (!text) fail("an accepted record could not be written", text.error().message);
    auto parsed = parse_frame_text(*text);
    if (!parsed) fail("the written text does not parse", *text);
    auto again = read(*parsed);
    if (!again) fail("the written text does not read back", again.error().message);
    if (!(*again == record)) fail("the record changed on a round trip", *text);
}

}  // namespace vokari::api::fuzz
