/*
 * Checks strict JSON reading in layers, from text to typed records. parse_strict gives a value or
 * an error with line and column; read, read_array and read_enum convert a single value;
 * ObjectReader collects the fields of a record and holds back any failure until finish(). The
 * tables compare whole messages, so a change of wording fails here just like a change of rule. The
 * record readers below show the order of calls: construct the reader, ask for each field, call
 * finish(), and only then use the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "vokari/core/strict_json.hpp"

namespace vokari::json {
namespace {

// "ok" or the error text with its position.
std::string parse_outcome(std::string_view text, ParseOptions options = {}) {
    auto r = parse_strict(text, options);
    return r ? std::string("ok") : r.error().to_string();
}

TEST(StrictJsonParse, RefusesWhatALenientParserAccepts) {
    struct Case {
        // A std::string and not a char pointer, because two cases contain a NUL byte and are built
        // with an explicit length.
        std::string text;
        std::string outcome;
    };
    const Case cases[] = {
        {R"({"a":1,"b":[true,null,"x"]})", "ok"},
        {" \t\r\n{} \t\r\n", "ok"},
        {R"({"x":1,"x":2})", "duplicate field `x` at line 1 column 10"},
        {R"({"a":{"b":1,"b":2}})", "duplicate field `b` at line 1 column 15"},
        {"[{\"k\":1},\n{\"k\":1,\n\"k\":2}]", "duplicate field `k` at line 3 column 3"},
        // The same name in sibling objects is no duplicate.
        {R"({"a":{"x":1},"b":{"x":1}})", "ok"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"12x", "trailing characters at line 1 column 3"},
        {"\"a\"b", "trailing characters at line 1 column 4"},
        {"truex", "trailing characters at line 1 column 5"},
        {"{}\n\n x", "trailing characters at line 3 column 2"},
        {"[1] [2]", "trailing characters at line 1 column 5"},
        {"{} // comment", "trailing characters at line 1 column 4"},
        {std::string("{}\0", 3), "trailing characters at line 1 column 3"},
        {std::string("{} \0{\"more\":1}", 13), "trailing characters at line 1 column 4"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        {"[1,\n", "EOF while parsing a value at line 2 column 0"},
        {R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {"\xEF\xBB\xBF{}", "byte order mark not allowed at line 1 column 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.outcome) << c.text;
}

TEST(StrictJsonParse, MalformedTextIsASyntaxErrorAtItsPosition) {
    struct Case {
        std::string text;
        std::size_t line, column;
    };
    // The column is that of the first byte that cannot continue a valid text, not the start of its
    // token. In the second line of the "tru" case the letters are columns 5 to 7, and the brace
    // found in place of "e" is column 8. UTF-8 follows the same rule: \xc0 can start nothing and
    // is refused at column 2, \xed may start a character so its bad second byte is refused at 3,
    // and the cut sequence is noticed at the closing quote, column 4.
    const Case cases[] = {
        {R"({"a" 1})", 1, 6},
        {"[1,]", 1, 4},
        {"{\n\"a\":tru}", 2, 8},
        {"/* c */ {}", 1, 1},
        {"\"\xff\"", 1, 2},            // not UTF-8
        {"\"\xc0\xaf\"", 1, 2},        // overlong form
        {"\"\xed\xa0\x80\"", 1, 3},    // an encoded surrogate
        {"\"\xe4\xb8\"", 1, 4},        // cut sequence
        {"\xff", 1, 1},
        {std::string("[1\0]", 4), 1, 3},
        {R"("\q")", 1, 3},
        {"{'a':1}", 1, 2},
    };
    for (const auto& c : cases) {
        auto r = parse_strict(c.text);
        // Stops the test here, since error() below is only meaningful on a failed result.
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().code, ErrorCode::JsonSyntax) << c.text << ": " << r.error().to_string();
        EXPECT_EQ(r.error().line, c.line) << c.text << ": " << r.error().to_string();
        EXPECT_EQ(r.error().column, c.column) << c.text << ": " << r.error().to_string();
    }
}

TEST(StrictJsonParse, DepthCountsOpenContainers) {
    auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    // The default limit is inclusive: 128 containers may be open at once, and the 129th opening
    // bracket is where the error points.
    EXPECT_EQ(parse_outcome(nested(128)), "ok");
    EXPECT_EQ(parse_outcome(nested(129)), "recursion limit exceeded at line 1 column 129");
    EXPECT_EQ(parse_outcome(nested(127), {.max_depth = 127}), "ok");
    EXPECT_EQ(parse_outcome(nested(128), {.max_depth = 127}), "recursion limit exceeded at line 1 column 128");
    // Objects and arrays count alike. The two objects open at columns 1 and 6 use up the limit of
    // 2, so the array at column 11 is one too many.
    EXPECT_EQ(parse_outcome(R"({"a":{"b":[1]}})", {.max_depth = 2}), "recursion limit exceeded at line 1 column 11");
    // A bare number opens no container, so it passes even with a limit of 0.
    EXPECT_EQ(parse_outcome("7", {.max_depth = 0}), "ok");
    EXPECT_EQ(parse_outcome("[]", {.max_depth = 0}), "recursion limit exceeded at line 1 column 1");
    // A hostile depth fails fast instead of exhausting the stack.
    EXPECT_EQ(parse_strict(std::string(1'000'000, '[')).error().code, ErrorCode::JsonDepth);
}

TEST(StrictJsonParse, KeepsOrderAndNumberKinds) {
    auto r = parse_strict(R"({"z":1,"a":-1,"m":1.0,"e":1e0,"big":18446744073709551615,"s":"\u00e9"})");
    ASSERT_TRUE(r) << r.error().to_string();
    const Json& v = *r;
    EXPECT_EQ(v.dump(), R"({"z":1,"a":-1,"m":1.0,"e":1.0,"big":18446744073709551615,"s":"é"})");
    // The spelling decides the kind: plain digits are held as unsigned, a minus makes the integer
    // signed, and a fraction or an exponent makes a float even when the value is whole, as with
    // 1e0.
    EXPECT_TRUE(v["z"].is_number_unsigned());
    EXPECT_TRUE(v["a"].is_number_integer() && !v["a"].is_number_unsigned());
    EXPECT_TRUE(v["m"].is_number_float());
    EXPECT_TRUE(v["e"].is_number_float());
}

TEST(StrictJsonParse, ByteOrderMarkWhenAllowed) {
    // The mark is accepted and then dropped, so it does not show up in the value. Without the
    // option the same three bytes are an error at column 1.
    auto r = parse_strict("\xEF\xBB\xBF[1]", {.allow_bom = true});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dump(), "[1]");
}

TEST(StrictJsonParse, ErrorsQuoteNoLargeInput) {
    const std::string filler(10'000, 'a');
    // Each input has over 10,000 bytes in the token where parsing fails. An error that echoed the
    // token would exceed the 200-byte bound many times over.
    const std::string inputs[] = {
        "\"" + filler + "\\q\"",                   // bad escape after a long string
        "{\"" + filler + "\":1,\"" + filler + "\":2}",  // long duplicate name
        "[\"" + filler + "\x01\"]",                // control character in a long string
        "tru" + filler,
    };
    for (const auto& text : inputs) {
        auto r = parse_strict(text);
        ASSERT_FALSE(r);
        // The text shown on failure is cut as well, so a regression does not flood the test
        // output.
        EXPECT_LT(r.error().to_string().size(), 200u) << r.error().to_string().substr(0, 300);
    }
}

// ---- typed values ----

template <class T>
std::function<std::string(const Json&)> reader_of() {
    // Hides T behind one function type, so that readers for different types can share a table. A
    // success becomes "ok" and the value, a failure its error text.
    return [](const Json& v) -> std::string {
        auto r = read<T>(v);
        if (!r) return r.error().to_string();
        if constexpr (std::is_same_v<T, std::string>) return "ok " + *r;
        else if constexpr (std::is_same_v<T, double>) return "ok " + Json(*r).dump();
        else if constexpr (std::is_same_v<T, bool>) return *r ? "ok true" : "ok false";
        else return "ok " + std::to_string(*r);
    };
}

TEST(StrictJsonRead, TypedValues) {
    struct Case {
        const char* type;
        std::function<std::string(const Json&)> reader;
        const char* json;
        const char* outcome;
    };
    // The wrong kind of value is an invalid type, the right kind out of range an invalid value:
    // for u64, 1.0 is refused as a type although it is whole, and -1 as a value. The range is
    // judged by value and not by sign, so -0 reads as u32 0. Only f64 accepts another kind,
    // turning the integer 1 into 1.0.
    const Case cases[] = {
        {"u64", reader_of<std::uint64_t>(), "0", "ok 0"},
        {"u64", reader_of<std::uint64_t>(), "18446744073709551615", "ok 18446744073709551615"},
        {"u64", reader_of<std::uint64_t>(), "-1", "invalid value: integer `-1`, expected u64"},
        {"u64", reader_of<std::uint64_t>(), "1.0", "invalid type: floating point `1.0`, expected u64"},
        {"u64", reader_of<std::uint64_t>(), "1e0", "invalid type: floating point `1.0`, expected u64"},
        {"u64", reader_of<std::uint64_t>(), "\"1\"", "invalid type: string \"1\", expected u64"},
        {"u64", reader_of<std::uint64_t>(), "null", "invalid type: null, expected u64"},
        {"u64", reader_of<std::uint64_t>(), "true", "invalid type: boolean `true`, expected u64"},
        {"u64", reader_of<std::uint64_t>(), "[]", "invalid type: sequence, expected u64"},
        {"u64", reader_of<std::uint64_t>(), "{}", "invalid type: map, expected u64"},
        // Beyond 64 bits the parser holds a float, so it is refused as one.
        {"u64", reader_of<std::uint64_t>(), "18446744073709551616",
         "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
        {"u8", reader_of<std::uint8_t>(), "255", "ok 255"},
        {"u8", reader_of<std::uint8_t>(), "256", "invalid value: integer `256`, expected u8"},
        {"u16", reader_of<std::uint16_t>(), "65535", "ok 65535"},
        {"u16", reader_of<std::uint16_t>(), "65536", "invalid value: integer `65536`, expected u16"},
        {"u32", reader_of<std::uint32_t>(), "4294967295", "ok 4294967295"},
        {"u32", reader_of<std::uint32_t>(), "4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"u32", reader_of<std::uint32_t>(), "-0", "ok 0"},
        {"i32", reader_of<std::int32_t>(), "-2147483648", "ok -2147483648"},
        {"i32", reader_of<std::int32_t>(), "2147483648", "invalid value: integer `2147483648`, expected i32"},
        {"i32", reader_of<std::int32_t>(), "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
        {"i64", reader_of<std::int64_t>(), "-9223372036854775808", "ok -9223372036854775808"},
        {"i64", reader_of<std::int64_t>(), "9223372036854775808",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"i64", reader_of<std::int64_t>(), "2.5", "invalid type: floating point `2.5`, expected i64"},
        {"f64", reader_of<double>(), "1", "ok 1.0"},
        {"f64", reader_of<double>(), "-2", "ok -2.0"},
        {"f64", reader_of<double>(), "2.5e1", "ok 25.0"},
        {"f64", reader_of<double>(), "\"2\"", "invalid type: string \"2\", expected f64"},
        {"string", reader_of<std::string>(), "\"\"", "ok "},
        {"string", reader_of<std::string>(), R"("a\n\u4e2d")", "ok a\n中"},
        {"string", reader_of<std::string>(), "1", "invalid type: integer `1`, expected a string"},
        {"bool", reader_of<bool>(), "false", "ok false"},
        {"bool", reader_of<bool>(), "0", "invalid type: integer `0`, expected a boolean"},
        {"bool", reader_of<bool>(), "\"true\"", "invalid type: string \"true\", expected a boolean"},
    };
    for (const auto& c : cases) {
        auto v = parse_strict(c.json);
        // Each text here is valid JSON, so a refusal has to come from the typed read and not from
        // the parser.
        ASSERT_TRUE(v) << c.json;
        EXPECT_EQ(c.reader(*v), c.outcome) << c.type << " " << c.json;
    }
}

TEST(StrictJsonRead, Arrays) {
    // read_array takes the element reader as an argument, so the element's own range rule applies
    // to each entry.
    auto ok = read_array(parse_strict("[1,2,3]").value(), read<std::uint8_t>);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(read_array(parse_strict("[]").value(), read<std::uint8_t>)->size(), 0u);
    // Reading stops at the first bad element: 300 is reported and the -1 after it is not. The
    // message does not say which position failed.
    EXPECT_EQ(read_array(parse_strict("[1,300,-1]").value(), read<std::uint8_t>).error().message,
              "invalid value: integer `300`, expected u8");
    EXPECT_EQ(read_array(parse_strict("{}").value(), read<std::uint8_t>).error().message,
              "invalid type: map, expected a sequence");
}

TEST(StrictJsonRead, LongStringsAreCutInErrors) {
    const std::string text(1000, 'x');
    // The 1000 letters must not all reach the message. The last check here uses 63 letters and one
    // three-byte character, 66 bytes in total; the character is dropped whole and the ellipsis
    // follows the 63 letters.
    const std::string message = read<std::uint64_t>(Json(text)).error().message;
    EXPECT_LT(message.size(), 120u);
    EXPECT_NE(message.find("…"), std::string::npos);
    // Cut on a character boundary: the result is still valid UTF-8 text.
    EXPECT_EQ(read<bool>(Json(std::string(63, 'a') + "中")).error().message,
              "invalid type: string \"" + std::string(63, 'a') + "…\", expected a boolean");
}

TEST(StrictJsonRead, Enumerations) {
    struct Case {
        const char* json;
        const char* outcome;
    };
    // A variant may be written as a string or as an object with that single key and a null value.
    // The outcome is its index in the list passed to read_enum, so "listen" gives 1. Names are
    // matched case by case, and an object with two keys is refused before its names matter.
    const Case cases[] = {
        {R"("speak")", "0"},
        {R"("listen")", "1"},
        {R"({"listen":null})", "1"},
        {R"("Speak")", "unknown variant `Speak`, expected `speak` or `listen`"},
        {R"("")", "unknown variant ``, expected `speak` or `listen`"},
        {R"({"listen":1})", "invalid type: integer `1`, expected unit variant"},
        {R"({"listen":null,"speak":null})", "invalid value: map, expected map with a single key"},
        {"5", "invalid type: integer `5`, expected enum Direction"},
    };
    for (const auto& c : cases) {
        auto r = read_enum(*parse_strict(c.json), {"speak", "listen"}, "enum Direction");
        EXPECT_EQ(r ? std::to_string(*r) : r.error().to_string(), c.outcome) << c.json;
    }
    // The wording follows the length of the list: "one of" for three names, "or" between two, the
    // bare name for one, and a text of its own for none.
    EXPECT_EQ(find_variant("a", {"x", "y", "z"}).error().message, "unknown variant `a`, expected one of `x`, `y`, `z`");
    EXPECT_EQ(find_variant("a", {"x"}).error().message, "unknown variant `a`, expected `x`");
    EXPECT_EQ(find_variant("a", std::span<const std::string_view>{}).error().message,
              "unknown variant `a`, there are no variants");
}

// ---- records ----

struct Run {
    std::string id;
    std::uint64_t generation = 0;
    // Empty both when the member is absent and when it is null; the two cannot be told apart
    // afterwards.
    std::optional<std::string> note;
};

// A field reader with a rule of its own. The plain read runs first, so a wrong type or a negative
// number keeps its usual message, and only a readable 0 gets here. Passing v on lets the error
// quote the value: integer `0`, expected a nonzero u64.
JsonResult<std::uint64_t> read_nonzero(const Json& v) {
    VOKARI_TRY(std::uint64_t n, read<std::uint64_t>(v));
    if (n == 0) return Err(invalid_value(v, "a nonzero u64"));
    return n;
}

// The order of the field calls matters twice: it gives the element positions of the array form and
// the order of names in unknown-field errors. Moving a line therefore changes which arrays are
// accepted.
JsonResult<Run> read_run(const Json& v) {
    ObjectReader r(v, "struct Run");
    Run out;
    out.id = r.required<std::string>("run_id");
    out.generation = r.required("generation", read_nonzero);
    out.note = r.optional<std::string>("note");
    // A failed field does not return early, so out must not be used until this has passed. It has
    // to follow the last field call, because members nobody asked for are refused here as unknown.
    VOKARI_TRY_STATUS(r.finish());
    return out;
}

struct Span {
    Run run;
    std::uint32_t ms = 0;
};

JsonResult<Span> read_span(const Json& v) {
    ObjectReader r(v, "struct Span");
    Span out;
    // read_run is used as a field reader, so a fault inside the nested record comes out with Run's
    // own wording and field list.
    out.run = r.required("run", read_run);
    out.ms = r.required<std::uint32_t>("ms");
    VOKARI_TRY_STATUS(r.finish());
    return out;
}

std::string run_outcome(const char* json) {
    auto v = parse_strict(json);
    // The prefix tells a typing mistake in a test's JSON from a refusal by the record reader.
    if (!v) return "parse: " + v.error().to_string();
    auto r = read_run(*v);
    if (!r) return r.error().to_string();
    // A dash stands for a missing note, so {"run_id":"a","generation":1} gives a/1/-.
    return r->id + "/" + std::to_string(r->generation) + "/" + (r->note ? *r->note : "-");
}

TEST(StrictJsonRecord, ObjectAndArrayForms) {
    struct Case {
        const char* json;
        const char* outcome;
    };
    // Faults are ranked by their place in the text, not by the order of calls in read_run: with
    // generation 0 written before run_id 5, the 0 is reported, and swapping the members reports
    // the 5. With several fields missing, the first one asked for is named, so {} complains of
    // run_id. The array form is stricter about length: note may be left out of an object, but an
    // array needs a null in its place, so two elements are refused.
    const Case cases[] = {
        {R"({"run_id":"a","generation":1})", "a/1/-"},
        {R"({"note":"n","generation":2,"run_id":"a"})", "a/2/n"},
        {R"({"run_id":"a","generation":1,"note":null})", "a/1/-"},
        {R"({"run_id":"a"})", "missing field `generation`"},
        {R"({})", "missing field `run_id`"},
        {R"({"run_id":"a","generation":1,"x":2})",
         "unknown field `x`, expected one of `run_id`, `generation`, `note`"},
        // The earliest fault in the text wins, whatever kind it is.
        {R"({"x":2,"run_id":5})", "unknown field `x`, expected one of `run_id`, `generation`, `note`"},
        {R"({"run_id":5,"x":2})", "invalid type: integer `5`, expected a string"},
        {R"({"generation":0,"run_id":5})", "invalid value: integer `0`, expected a nonzero u64"},
        {R"({"run_id":5,"generation":0})", "invalid type: integer `5`, expected a string"},
        // A missing field is only noticed at the end of the object.
        {R"({"generation":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"generation":1.0,"run_id":"a"})", "invalid type: floating point `1.0`, expected u64"},
        {R"({"run_id":"a","generation":1,"note":7})", "invalid type: integer `7`, expected a string"},
        {R"(["a",1,null])", "a/1/-"},
        {R"(["a",1,"n"])", "a/1/n"},
        {R"(["a",1])", "invalid length 2, expected struct Run with 3 elements"},
        {R"([])", "invalid length 0, expected struct Run with 3 elements"},
        {R"(["a",1,null,4])", "invalid length 4, expected fewer elements in array"},
        {R"([5,1,null])", "invalid type: integer `5`, expected a string"},
        {R"("run")", "invalid type: string \"run\", expected struct Run"},
        {"null", "invalid type: null, expected struct Run"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_outcome(c.json), c.outcome) << c.json;
}

TEST(StrictJsonRecord, NestedRecordsRefuseUnknownMembersToo) {
    struct Case {
        const char* json;
        const char* outcome;
    };
    // The expected names belong to the record where the fault lies: zz inside run lists Run's
    // three fields, while more on the outside lists run and ms. An array is accepted for the
    // nested record too, which is why [] fails by its length and not by its type.
    const Case cases[] = {
        {R"({"run":{"run_id":"a","generation":3},"ms":4294967295})", "ok"},
        {R"({"run":{"run_id":"a","generation":3,"zz":1},"ms":1})",
         "unknown field `zz`, expected one of `run_id`, `generation`, `note`"},
        {R"({"run":{"run_id":"a","generation":3},"ms":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"ms":1,"run":[]})", "invalid length 0, expected struct Run with 3 elements"},
        {R"({"ms":1})", "missing field `run`"},
        {R"({"ms":1,"run":{"run_id":"a","generation":1},"more":1})", "unknown field `more`, expected `run` or `ms`"},
    };
    for (const auto& c : cases) {
        auto r = read_span(*parse_strict(c.json));
        EXPECT_EQ(r ? std::string("ok") : r.error().to_string(), c.outcome) << c.json;
    }
}

// Which kind of refusal a record's read ends in, for callers that tell them apart; the words stay
// the message.
TEST(StrictJsonRecord, RefusalsCarryTheirKind) {
    const std::pair<const char*, ErrorCode> cases[] = {
        {R"({"run_id":"a"})", ErrorCode::JsonMissingField},
        {R"({"run_id":"a","generation":1,"x":2})", ErrorCode::JsonUnknownField},
        {R"({"run_id":5,"generation":1})", ErrorCode::JsonInvalidType},
        {R"({"run_id":"a","generation":0})", ErrorCode::JsonInvalidValue},
        {R"(["a"])", ErrorCode::JsonInvalidLength},
        {R"("a")", ErrorCode::JsonInvalidType},
    };
    for (const auto& [text, kind] : cases) {
        // value() is taken directly because the texts are valid JSON; what is under test is the
        // refusal by read_run.
        auto r = read_run(parse_strict(text).value());
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error().code, kind) << text << ": " << r.error().to_string();
    }
    // Errors that arise without an ObjectReader carry a specific code as well, so a caller can
    // branch on the code without looking at the words.
    EXPECT_EQ(find_variant("a", {"x"}).error().code, ErrorCode::JsonUnknownVariant);
    EXPECT_EQ(read_enum(Json("b"), {"a"}, "enum E").error().code, ErrorCode::JsonUnknownVariant);
    EXPECT_EQ(custom_error("reversed sample range").code, ErrorCode::JsonData);
    EXPECT_EQ(duplicate_field("a").code, ErrorCode::JsonDuplicate);
}

TEST(StrictJsonRecord, FieldListsInUnknownFieldErrors) {
    auto one = parse_strict(R"({"a":1,"b":2})").value();
    // Only the request matters here, so its result is discarded: asking for a is what makes it
    // known, and b is left over for finish() to refuse.
    ObjectReader single(one, "struct A");
    (void)single.required<int64_t>("a");
    EXPECT_EQ(single.finish().error().message, "unknown field `b`, expected `a`");
    // A second reader on the same value starts afresh. It was asked for nothing, so already the
    // first member, a, is unknown.
    ObjectReader none(one, "struct Empty");
    EXPECT_EQ(none.finish().error().message, "unknown field `a`, there are no fields");
    auto arr = parse_strict("[1]").value();
    // ObjectOnly switches off the reading of arrays by position. In the default form [1] would
    // supply a as its first element.
    ObjectReader object_only(arr, "struct variant E::V", ObjectReader::Form::ObjectOnly);
    (void)object_only.required<int64_t>("a");
    EXPECT_EQ(object_only.finish().error().message, "invalid type: sequence, expected struct variant E::V");
    auto empty = parse_strict("[]").value();
    // The default form accepts arrays, so the empty one fails by its length. The message counts
    // the fields asked for and uses the singular for one.
    ObjectReader one_element(empty, "struct variant E::V");
    (void)one_element.required<int64_t>("a");
    EXPECT_EQ(one_element.finish().error().message, "invalid length 0, expected struct variant E::V with 1 element");
}

// An internally tagged enumeration read the way the frame readers will.
std::string frame_outcome(const char* json) {
    auto v = parse_strict(json).value();
    // The tag has to be read before anything else, because it decides which fields to ask for. It
    // may stand anywhere in the object, so {"code":"x","type":"error"} works too.
    auto tag = read_tag(v, "type", "internally tagged enum Frame");
    if (!tag) return tag.error().to_string();
    // The index follows this list: 0 is error and 1 is ping. The comparisons below rely on that
    // order.
    auto index = find_variant(*tag, {"error", "ping"});
    if (!index) return index.error().to_string();
    ObjectReader r(v, *index == 0 ? "struct variant Frame::Error" : "struct variant Frame::Ping",
                   ObjectReader::Form::ObjectOnly);
    // read_tag has already dealt with this member, but the reader does not know that. Without the
    // skip, finish() would refuse type as an unknown field. A skipped name is not offered in
    // messages either: the error for detail expects only code.
    r.skip("type");
    std::string out = *tag;
    // Text is appended even if the field could not be read; finish() then reports the fault and
    // this string is thrown away.
    if (*index == 0) out += ":" + r.required<std::string>("code");
    else out += ":" + std::to_string(r.required<std::uint64_t>("nonce"));
    auto done = r.finish();
    return done ? out : done.error().to_string();
}

TEST(StrictJsonRecord, InternallyTaggedEnumerations) {
    struct Case {
        const char* json;
        const char* outcome;
    };
    // A fault in the tag comes before any fault in the fields, as the function returns before it
    // builds an ObjectReader. Tag values are case-sensitive, so Error is unknown. A bare "error"
    // is refused here, although read_enum accepts a plain string, since a tag needs an object to
    // sit in.
    const Case cases[] = {
        {R"({"type":"error","code":""})", "error:"},
        {R"({"code":"x","type":"error"})", "error:x"},
        {R"({"nonce":5,"type":"ping"})", "ping:5"},
        {R"({"type":"ping","nonce":5.0})", "invalid type: floating point `5.0`, expected u64"},
        {R"({"type":"error"})", "missing field `code`"},
        {R"({"type":"error","code":"x","detail":1})", "unknown field `detail`, expected `code`"},
        {R"({"type":"Error","code":"x"})", "unknown variant `Error`, expected `error` or `ping`"},
        {R"({"type":5})", "invalid type: integer `5`, expected variant identifier"},
        {R"({"code":"x"})", "missing field `type`"},
        {R"(["error","x"])", "invalid type: sequence, expected internally tagged enum Frame"},
        {R"("error")", "invalid type: string \"error\", expected internally tagged enum Frame"},
    };
    for (const auto& c : cases) EXPECT_EQ(frame_outcome(c.json), c.outcome) << c.json;
}

}  // namespace
}  // namespace vokari::json
