#pragma once
// Strict JSON reading: a parser that refuses what a lenient reader would quietly accept, and
// member readers for records that must be read whole or not at all.
//
// Error texts follow the wording of the common Rust JSON reader ("missing field `x`",
// "invalid type: floating point `1.0`, expected u64", ...) because the wire peers and stored
// files were specified against it. Texts never carry more than a short excerpt of the input.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vokari/core/result.hpp"

namespace vokari::json {

// Keeps member order, and the integer / unsigned / float kind of every number.
using Json = nlohmann::ordered_json;

// A JSON text or value refused: a kind of Error whose code says why, one of ErrorCode's Json*
// values (JsonSyntax: malformed text, invalid UTF-8; JsonEof: the text ended inside a value or was
// empty; JsonTrailing: something other than whitespace after the value; JsonDuplicate: a member
// name given twice in one object, or a record's field twice; JsonDepth: nesting over the limit;
// JsonBom: a byte order mark where none is allowed; for a well-formed value that a reader refused,
// JsonInvalidType, JsonInvalidValue, JsonInvalidLength, JsonMissingField, JsonUnknownField,
// JsonUnknownVariant, or JsonData for the reader's own reason), and where in the text it stopped.
struct JsonError : Error {
    // 1-based line; the column counts bytes of that line up to and including the offending
    // byte (0 for empty input). Both are 0 for errors found in an already parsed value.
    std::size_t line = 0;
    std::size_t column = 0;

    JsonError() : Error(ErrorCode::JsonData) {}
    JsonError(ErrorCode why, std::string message_, std::size_t line_ = 0, std::size_t column_ = 0)
        : Error(why, std::move(message_)), line(line_), column(column_) {}

    // "<message> at line L column C", or the message alone when there is no position.
    std::string to_string() const;
    bool operator==(const JsonError&) const = default;
};

template <class T>
using JsonResult = Result<T, JsonError>;

struct ParseOptions {
    // Most arrays and objects open at once. The outermost container is depth 1, so "[[1]]" has
    // depth 2 and a bare scalar depth 0; a container opened at depth max_depth + 1 is refused.
    // (A limit counted the Rust reader's way, "refused at 128", is max_depth 127.)
    std::size_t max_depth = 128;
    // A leading UTF-8 byte order mark is skipped when allowed, else refused.
    bool allow_bom = false;
    // In the object that is the value of the root object's member of this name (when not empty),
    // a member named twice keeps its later value instead of failing the parse.
    std::string_view keep_last_duplicates_in;
};

// Parses exactly one JSON value surrounded by optional whitespace (space, tab, LF, CR).
// Refuses duplicate members at any depth, nesting over the limit, trailing text, invalid UTF-8,
// comments, and a byte order mark unless allowed.
JsonResult<Json> parse_strict(std::string_view text, const ParseOptions& options = {});

// ---- Error texts, for readers built on this one -------------------------------------------

// What a value is, for error texts: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"abc\"" (long strings cut), "sequence", "map".
std::string describe(const Json& value);
JsonError invalid_type(const Json& value, std::string_view expected);   // "invalid type: <describe>, expected <e>"
JsonError invalid_value(const Json& value, std::string_view expected);  // "invalid value: <describe>, expected <e>"
JsonError invalid_length(std::size_t length, std::string_view expected);  // "invalid length N, expected <e>"
JsonError missing_field(std::string_view name);    // "missing field `name`"
JsonError duplicate_field(std::string_view name);  // "duplicate field `name`"
// "unknown field `x`, expected `a`" / "expected `a` or `b`" / "expected one of `a`, `b`, `c`"
// / "there are no fields".
JsonError unknown_field(std::string_view name, std::span<const std::string_view> fields);
JsonError unknown_variant(std::string_view name, std::span<const std::string_view> variants);
// Any other refusal, with the caller's own text ("reversed sample range").
JsonError custom_error(std::string message);

// ---- Typed values ---------------------------------------------------------------------------

// Reads one value as T. Integer types take JSON integers only: a fraction or exponent form
// (1.0, 1e0) is an invalid type; a negative value for an unsigned type, or one beyond the
// type's width, is an invalid value. double takes integers too. Defined for std::string,
// bool, uint8/16/32/64_t, int32/64_t, double, and Json (any value, copied).
template <class T>
JsonResult<T> read(const Json& value);

template <> JsonResult<std::string> read<std::string>(const Json&);
template <> JsonResult<bool> read<bool>(const Json&);
template <> JsonResult<std::uint8_t> read<std::uint8_t>(const Json&);
template <> JsonResult<std::uint16_t> read<std::uint16_t>(const Json&);
template <> JsonResult<std::uint32_t> read<std::uint32_t>(const Json&);
template <> JsonResult<std::uint64_t> read<std::uint64_t>(const Json&);
template <> JsonResult<std::int32_t> read<std::int32_t>(const Json&);
template <> JsonResult<std::int64_t> read<std::int64_t>(const Json&);
template <> JsonResult<double> read<double>(const Json&);
template <> JsonResult<Json> read<Json>(const Json&);

// A JSON array whose every element `reader` accepts (`reader`: const Json& -> JsonResult<T>);
// the first failing element fails the whole array.
template <class F, class T = typename std::invoke_result_t<F&, const Json&>::value_type>
JsonResult<std::vector<T>> read_array(const Json& value, F&& reader) {
    if (!value.is_array()) return Err(invalid_type(value, "a sequence"));
    std::vector<T> out;
    out.reserve(value.size());
    for (const Json& element : value) {
        JsonResult<T> item = reader(element);
        if (!item) return Err(std::move(item).error());
        out.push_back(std::move(item).value());
    }
    return out;
}

// A unit-variant enumeration: a string naming one of `variants` exactly (case included), or an
// object whose only member is that name with null as its value. Returns the variant's index.
// `expected` names the enumeration in invalid-type errors ("enum Direction").
JsonResult<std::size_t> read_enum(const Json& value, std::span<const std::string_view> variants,
                                  std::string_view expected);
JsonResult<std::size_t> read_enum(const Json& value, std::initializer_list<std::string_view> variants,
                                  std::string_view expected);

// The tag of an internally tagged enumeration: `value` must be an object (else an invalid type
// expecting `expected`, e.g. "internally tagged enum ServerFrame") holding the member `tag`,
// wherever it stands, as a string. Match it with find_variant, then read the variant's fields
// with an ObjectReader that skip()s the tag.
JsonResult<std::string> read_tag(const Json& value, std::string_view tag, std::string_view expected);
// Index of `name` in `variants`, or an unknown-variant error listing them.
JsonResult<std::size_t> find_variant(std::string_view name, std::span<const std::string_view> variants);
JsonResult<std::size_t> find_variant(std::string_view name, std::initializer_list<std::string_view> variants);

// ---- Records ----------------------------------------------------------------------------------

// Reads a record's members by name, in declaration order, then finish() reports the first fault
// the way a streaming reader would meet it: the fault of the earliest member in the text (a value
// refused by its reader, or a member that no field asked for), else the first missing required
// field in declaration order. An array is read as the array form: element i is the i-th field
// asked for; too few or too many elements fail with an invalid length.
//
//     ObjectReader r(value, "struct RunIdentity");
//     RunIdentity out;
//     out.run_id = r.required("run_id", read_opaque_id);
//     out.generation = r.required<std::uint64_t>("generation");
//     VOKARI_TRY_STATUS(r.finish());   // values are meaningful only once finish() succeeds
class ObjectReader {
public:
    enum class Form { ObjectOrArray, ObjectOnly };

    // `expected` names the record ("struct RunIdentity", "struct variant Server::Active"): an
    // invalid-type error expects it, and an invalid length expects it "with N elements".
    ObjectReader(const Json& value, std::string expected, Form form = Form::ObjectOrArray);
    // The reader keeps a reference: the value must outlive it.
    ObjectReader(Json&&, std::string, Form = Form::ObjectOrArray) = delete;

    // Marks a member as read elsewhere (the tag of an internally tagged enumeration). It is
    // not listed among the expected fields.
    void skip(std::string_view name);

    // A required field: a missing member fails at finish(). On any fault returns T{}.
    template <class T>
    T required(std::string_view name) {
        return required(name, &read<T>);
    }
    template <class F, class T = typename std::invoke_result_t<F&, const Json&>::value_type>
    T required(std::string_view name, F&& reader) {
        Slot slot = take(name, false);
        if (!slot.value) return T{};
        return run<T>(slot, reader).value_or_default();
    }

    // An optional field: absent or null is none (in the array form the element must be there,
    // null for none).
    template <class T>
    std::optional<T> optional(std::string_view name) {
        return optional(name, &read<T>);
    }
    template <class F, class T = typename std::invoke_result_t<F&, const Json&>::value_type>
    std::optional<T> optional(std::string_view name, F&& reader) {
        Slot slot = take(name, true);
        if (!slot.value || slot.value->is_null()) return std::nullopt;
        return run<T>(slot, reader).value;
    }

    // The first fault, or success.
    JsonResult<void> finish();

private:
    struct Slot {
        const Json* value = nullptr;
        std::size_t rank = 0;  // position in the text, for ordering faults
    };
    template <class T>
    struct Outcome {
        std::optional<T> value;
        T value_or_default() && { return value ? std::move(*value) : T{}; }
    };
    template <class T, class F>
    Outcome<T> run(const Slot& slot, F& reader) {
        JsonResult<T> r = reader(*slot.value);
        if (!r) {
            fail(slot.rank, std::move(r).error());
            return {};
        }
        return {std::move(r).value()};
    }

    Slot take(std::string_view name, bool optional);
    void fail(std::size_t rank, JsonError error);

    const Json& value_;
    std::string expected_;
    bool is_object_ = false;
    bool is_array_ = false;
    std::vector<std::string> fields_;
    std::vector<bool> consumed_;
    std::size_t next_element_ = 0;
    std::optional<std::string> first_missing_;
    std::optional<std::size_t> short_at_;  // array form ran out of elements here
    std::optional<std::pair<std::size_t, JsonError>> fault_;
};

}  // namespace vokari::json
