#pragma once
// Helpers shared by the record readers and writers.
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vokari/api/records.hpp"

namespace vokari::api::detail {

template <class T, class F>
Json array_to_json(const std::vector<T>& items, F write) {
    Json out = Json::array();
    for (const T& item : items) out.push_back(write(item));
    return out;
}

template <class E, std::size_t N>
JsonResult<E> read_enum_as(const Json& value, const std::array<std::string_view, N>& names, std::string_view expected) {
    VOKARI_TRY(std::size_t index, json::read_enum(value, std::span<const std::string_view>(names), expected));
    return static_cast<E>(index);
}

// Runs an ObjectReader body and returns the record once the reader finishes without a fault.
template <class T, class Body>
JsonResult<T> read_record(const Json& value, std::string expected, Body body,
                          json::ObjectReader::Form form = json::ObjectReader::Form::ObjectOrArray) {
    json::ObjectReader reader(value, std::move(expected), form);
    T out{};
    body(reader, out);
    VOKARI_TRY_STATUS(reader.finish());
    return out;
}

// Parses `text` strictly, then reads it with `from_json`.
template <class T>
JsonResult<T> read_text(std::string_view text) {
    VOKARI_TRY(Json value, parse_frame_text(text));
    return T::from_json(value);
}

}  // namespace vokari::api::detail
