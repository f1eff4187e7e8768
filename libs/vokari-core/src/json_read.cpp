/*
 * Turns parsed JSON values into typed results, and words the error for each value it refuses. The
 * plain readers check a value's kind first and return either the value or one error, built through
 * data_error without a text position. ObjectReader spreads the same work over several calls:
 * take() finds a field's value and notes that it was asked for, fail() keeps the fault that stands
 * earliest, and finish() weighs that fault against unknown, missing and surplus members. finish()
 * therefore has to come after the last field, or a member not asked for yet counts as unknown.
 */
#include <limits>
#include <utility>

#include "json_text.hpp"
#include "vokari/core/quote.hpp"
#include "vokari/core/strict_json.hpp"

namespace vokari::json {

namespace {

JsonError data_error(std::string message, ErrorCode why = ErrorCode::JsonData) {
    return JsonError(why, std::move(message));
}

std::string tick(std::string_view name) {
    std::string out = "`";
    out += short_text(name);
    out += '`';
    return out;
}

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
    // An empty list would fall through to a bare "one of ", so unknown_field and unknown_variant
    // handle that case before calling this.
    if (names.size() == 1) return tick(names[0]);
    if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += tick(names[i]);
    }
    return out;
}

// The members as the vector they are: ordered_map hides positional access.
const Json::object_t::Container& members_of(const Json& v) { return v.get_ref<const Json::object_t&>(); }

// Sorts a number by how it is stored, then checks its range before the cast, so no value is
// silently cut. For u8, 300 passes the unsigned test but fails in_range and is an invalid value;
// -1 does the same through the signed branch; 1.0 is stored as a float, matches neither branch and
// is an invalid type.
template <class T>
JsonResult<T> read_integer(const Json& v, std::string_view expected) {
    // The unsigned test has to come first: is_number_integer() is also true for unsigned values,
    // and reading one above the int64 maximum as int64_t would turn it negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (!std::in_range<T>(u)) return Err(invalid_value(v, expected));
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (!std::in_range<T>(i)) return Err(invalid_value(v, expected));
        return static_cast<T>(i);
    }
    return Err(invalid_type(v, expected));
}

}  // namespace

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        // dump() writes a whole float with its fraction, as `1.0`, so the text shows why a value
        // that looks like an integer was refused as one.
        case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case Json::value_t::string: return "string " + debug_quote(short_text(v.get_ref<const std::string&>()));
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

JsonError invalid_type(const Json& value, std::string_view expected) {
    return data_error("invalid type: " + describe(value) + ", expected " + std::string(expected), ErrorCode::JsonInvalidType);
}

JsonError invalid_value(const Json& value, std::string_view expected) {
    return data_error("invalid value: " + describe(value) + ", expected " + std::string(expected), ErrorCode::JsonInvalidValue);
}

JsonError invalid_length(std::size_t length, std::string_view expected) {
    return data_error("invalid length " + std::to_string(length) + ", expected " + std::string(expected),
                      ErrorCode::JsonInvalidLength);
}

JsonError missing_field(std::string_view name) {
    return data_error("missing field " + tick(name), ErrorCode::JsonMissingField);
}

JsonError duplicate_field(std::string_view name) {
    return data_error("duplicate field " + tick(name), ErrorCode::JsonDuplicate);
}

JsonError unknown_field(std::string_view name, std::span<const std::string_view> fields) {
    if (fields.empty()) {
        return data_error("unknown field " + tick(name) + ", there are no fields", ErrorCode::JsonUnknownField);
    }
    return data_error("unknown field " + tick(name) + ", expected " + one_of(fields), ErrorCode::JsonUnknownField);
}

JsonError unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
    if (variants.empty()) {
        return data_error("unknown variant " + tick(name) + ", there are no variants", ErrorCode::JsonUnknownVariant);
    }
    return data_error("unknown variant " + tick(name) + ", expected " + one_of(variants), ErrorCode::JsonUnknownVariant);
}

JsonError custom_error(std::string message) { return data_error(std::move(message)); }

template <>
JsonResult<std::string> read<std::string>(const Json& v) {
    if (!v.is_string()) return Err(invalid_type(v, "a string"));
    return v.get<std::string>();
}

template <>
JsonResult<bool> read<bool>(const Json& v) {
    if (!v.is_boolean()) return Err(invalid_type(v, "a boolean"));
    return v.get<bool>();
}

template <> JsonResult<std::uint8_t> read<std::uint8_t>(const Json& v) { return read_integer<std::uint8_t>(v, "u8"); }
template <> JsonResult<std::uint16_t> read<std::uint16_t>(const Json& v) { return read_integer<std::uint16_t>(v, "u16"); }
template <> JsonResult<std::uint32_t> read<std::uint32_t>(const Json& v) { return read_integer<std::uint32_t>(v, "u32"); }
template <> JsonResult<std::uint64_t> read<std::uint64_t>(const Json& v) { return read_integer<std::uint64_t>(v, "u64"); }
template <> JsonResult<std::int32_t> read<std::int32_t>(const Json& v) { return read_integer<std::int32_t>(v, "i32"); }
template <> JsonResult<std::int64_t> read<std::int64_t>(const Json& v) { return read_integer<std::int64_t>(v, "i64"); }

template <>
JsonResult<double> read<double>(const Json& v) {
    // Integers pass is_number() too; those beyond 2^53 may be rounded to the nearest double.
    if (!v.is_number()) return Err(invalid_type(v, "f64"));
    return v.get<double>();
}

template <>
JsonResult<Json> read<Json>(const Json& v) {
    return v;
}

JsonResult<std::size_t> find_variant(std::string_view name, std::span<const std::string_view> variants) {
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (variants[i] == name) return i;
    }
    return Err(unknown_variant(name, variants));
}

// The span only borrows the list's array, which lives until the caller's full expression ends.
// That is long enough, since the result is an index or an error holding its own copy of the names.
JsonResult<std::size_t> find_variant(std::string_view name, std::initializer_list<std::string_view> variants) {
    return find_variant(name, std::span<const std::string_view>(variants.begin(), variants.size()));
}

JsonResult<std::size_t> read_enum(const Json& v, std::span<const std::string_view> variants, std::string_view expected) {
    if (v.is_string()) return find_variant(v.get_ref<const std::string&>(), variants);
    if (v.is_object()) {
        // An empty object is refused here as well, so begin() below always has a member to point
        // at.
        if (v.size() != 1) return Err(invalid_value(v, "map with a single key"));
        auto member = v.begin();
        // The name is judged before its value: an unknown name with a non-null value is reported
        // as an unknown variant, not as a wrong type.
        VOKARI_TRY(std::size_t index, find_variant(member.key(), variants));
        if (!member.value().is_null()) return Err(invalid_type(member.value(), "unit variant"));
        return index;
    }
    return Err(invalid_type(v, expected));
}

JsonResult<std::size_t> read_enum(const Json& v, std::initializer_list<std::string_view> variants,
                                  std::string_view expected) {
    return read_enum(v, std::span<const std::string_view>(variants.begin(), variants.size()), expected);
}

JsonResult<std::string> read_tag(const Json& v, std::string_view tag, std::string_view expected) {
    if (!v.is_object()) return Err(invalid_type(v, expected));
    for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
        if (key != tag) continue;
        if (!value.is_string()) return Err(invalid_type(value, "variant identifier"));
        return value.get<std::string>();
    }
    return Err(missing_field(tag));
}

// consumed_ runs parallel to the object's members by position. An array under ObjectOnly leaves
// both flags false, so it is treated like a scalar: take() yields nothing and finish() reports the
// invalid type.
ObjectReader::ObjectReader(const Json& value, std::string expected, Form form)
    : value_(value), expected_(std::move(expected)) {
    is_object_ = value.is_object();
    is_array_ = value.is_array() && form == Form::ObjectOrArray;
    if (is_object_) consumed_.assign(value.size(), false);
}

void ObjectReader::skip(std::string_view name) {
    if (!is_object_) return;
    const auto& members = members_of(value_);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].first == name) consumed_[i] = true;
    }
}

// The name is recorded even when no value comes back, because finish() lists these names in an
// unknown-field error and counts them for the array length.
ObjectReader::Slot ObjectReader::take(std::string_view name, bool optional) {
    fields_.emplace_back(name);
    Slot slot;
    if (is_array_) {
        const auto& elements = value_.get_ref<const Json::array_t&>();
        const std::size_t index = next_element_++;
        if (index >= elements.size()) {
            // Only the first shortfall is kept, and its index equals the array's size: with 2
            // elements and 3 fields, the third call stores 2. An optional field counts as short
            // here too.
            if (!short_at_) short_at_ = index;
            return {};
        }
        slot = {&elements[index], index};
    } else if (is_object_) {
        const auto& members = members_of(value_);
        for (std::size_t i = 0; i < members.size() && !slot.value; ++i) {
            if (members[i].first == name) {
                consumed_[i] = true;
                slot = {&members[i].second, i};
            }
        }
        if (!slot.value) {
            if (!optional && !first_missing_) first_missing_ = std::string(name);
            return {};
        }
    } else {
        // The value is neither form; nothing is noted here because finish() checks for this before
        // anything else.
        return {};
    }
    // A fault earlier in the text decides the outcome; later members need no reading.
    if (fault_ && fault_->first < slot.rank) return {};
    return slot;
}

// Fields are read in declaration order but faults are ranked by place in the text. With members b,
// a and both refused, reading a stores rank 1, then b at rank 0 replaces it. On equal ranks the
// first fault stays.
void ObjectReader::fail(std::size_t rank, JsonError error) {
    if (!fault_ || rank < fault_->first) fault_.emplace(rank, std::move(error));
}

JsonResult<void> ObjectReader::finish() {
    if (!is_object_ && !is_array_) return Err(invalid_type(value_, expected_));
    // Working on a copy leaves fault_ as it was, so a second finish() gives the same answer.
    std::optional<std::pair<std::size_t, JsonError>> first = fault_;
    if (is_object_) {
        const auto& members = members_of(value_);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (consumed_[i]) continue;
            // Only the first member nobody asked for can matter, hence the break below. At
            // position 0 it displaces a fault of rank 2; at position 3 that fault stands.
            if (!first || i < first->first) {
                std::vector<std::string_view> names(fields_.begin(), fields_.end());
                first.emplace(i, unknown_field(members[i].first, names));
            }
            break;
        }
    }
    // Faults tied to a member win over a missing field. The length checks come last and concern
    // arrays only, for which first_missing_ is never set.
    if (first) return Err(std::move(first->second));
    if (first_missing_) return Err(missing_field(*first_missing_));
    if (is_array_) {
        const std::size_t count = fields_.size();
        if (short_at_) {
            return Err(invalid_length(*short_at_, expected_ + " with " + std::to_string(count) +
                                                      (count == 1 ? " element" : " elements")));
        }
        // Surplus elements were never handed out by take(), so only the size shows them: 4
        // elements for 3 fields give "invalid length 4".
        if (value_.size() > count) return Err(invalid_length(value_.size(), "fewer elements in array"));
    }
    return {};
}

}  // namespace vokari::json
