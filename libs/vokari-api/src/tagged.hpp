#pragma once
// Reading internally tagged records.
#include <span>
#include <string>
#include <string_view>

#include "vokari/api/records.hpp"

namespace vokari::api::detail {

// The variant named by the tag member `tag` of an object (anywhere among its members) or by the
// first element of an array. `integer_tags` also takes a non-negative integer as the variant's
// index. `expected` names the record in invalid-type errors.
JsonResult<std::size_t> read_variant_tag(const Json& value, std::string_view tag,
                                         std::span<const std::string_view> variants, std::string_view expected,
                                         bool integer_tags);

// Reads a struct variant's members: the object without its tag, or the array after its tag.
template <class T, class Body>
JsonResult<T> read_struct_variant(const Json& value, std::string_view tag, std::string expected, Body body) {
    if (value.is_array()) {
        Json rest(value.begin() + 1, value.end());
        json::ObjectReader reader(rest, std::move(expected));
        T out{};
        body(reader, out);
        VOKARI_TRY_STATUS(reader.finish());
        return out;
    }
    json::ObjectReader reader(value, std::move(expected), json::ObjectReader::Form::ObjectOnly);
    reader.skip(tag);
    T out{};
    body(reader, out);
    VOKARI_TRY_STATUS(reader.finish());
    return out;
}

// A variant without members ignores the object's other members; in the array form nothing may
// follow the tag.
JsonResult<void> check_unit_variant(const Json& value, std::string_view expected);

}  // namespace vokari::api::detail
