/*
 * Table-driven checks of the UTF-8 helpers. One shared table runs each sample text through
 * single-step decoding, both replacement policies, counting, validation and whole-text decoding,
 * so the functions are held to the same reading of the same bytes. The later tests use small
 * tables of their own for locating the first error, cutting text without splitting a character,
 * and trimming white space, plus a round trip from scalars to bytes and back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vokari/core/utf8.hpp"

namespace vokari {
namespace {

// Must stay above kCases: both are built at start-up in the order they are declared, and the rows
// concatenate R.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// One row per kind of sequence: what the decoder takes from the start, and how the replacing
// and counting functions read the whole text.
struct Case {
    const char* name;
    std::string text;
    utf8::Status status;   // of the first sequence
    std::size_t size;      // bytes the first step takes
    char32_t scalar;       // of the first sequence
    // The policies part only where a sequence begins well and then breaks. E4 BD before "a" gives
    // one R here but two in bytes; E0 80 80 gives three in both, because 80 cannot follow E0 and
    // so no valid start is longer than one byte.
    std::string subparts;  // replace_invalid(PerSubpart)
    std::string bytes;     // replace_invalid(PerByte)
    std::size_t count;     // scalar values, invalid bytes one each
};

// Truncated means the text ended while the sequence could still be completed; a wrong next byte
// makes it Invalid. Literals such as "\x80" "a" are split because a hex escape would otherwise
// take the letter as another digit.
const Case kCases[] = {
    {"ascii", "a", utf8::Status::Valid, 1, U'a', "a", "a", 1},
    {"two bytes", "\xC3\xA9", utf8::Status::Valid, 2, U'\u00E9', "\xC3\xA9", "\xC3\xA9", 1},
    {"three bytes", "\xE4\xBD\xA0", utf8::Status::Valid, 3, U'\u4F60', "\xE4\xBD\xA0", "\xE4\xBD\xA0", 1},
    {"four bytes", "\xF0\x9F\x98\x80", utf8::Status::Valid, 4, U'\U0001F600', "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", 1},
    {"largest scalar", "\xF4\x8F\xBF\xBF", utf8::Status::Valid, 4, U'\U0010FFFF', "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 1},
    {"lone continuation", "\x80" "a", utf8::Status::Invalid, 1, 0xFFFD, R + "a", R + "a", 2},
    {"never a lead", "\xFF", utf8::Status::Invalid, 1, 0xFFFD, R, R, 1},
    {"overlong two", "\xC0\xAF", utf8::Status::Invalid, 1, 0xFFFD, R + R, R + R, 2},
    {"overlong three", "\xE0\x80\x80", utf8::Status::Invalid, 1, 0xFFFD, R + R + R, R + R + R, 3},
    {"surrogate", "\xED\xA0\x80", utf8::Status::Invalid, 1, 0xFFFD, R + R + R, R + R + R, 3},
    {"past U+10FFFF", "\xF4\x90\x80\x80", utf8::Status::Invalid, 1, 0xFFFD, R + R + R + R, R + R + R + R, 4},
    {"lead past F4", "\xF5\x80", utf8::Status::Invalid, 1, 0xFFFD, R + R, R + R, 2},
    {"cut by a byte", "\xE4\xBD" "a", utf8::Status::Invalid, 2, 0xFFFD, R + "a", R + R + "a", 3},
    {"cut by a lead", "\xF0\x9F\x98\xE4\xBD\xA0", utf8::Status::Invalid, 3, 0xFFFD, R + "\xE4\xBD\xA0",
     R + R + R + "\xE4\xBD\xA0", 4},
    {"ends inside", "\xF0\x9F\x98", utf8::Status::Truncated, 3, 0xFFFD, R, R + R + R, 3},
    {"ends after the lead", "\xE4", utf8::Status::Truncated, 1, 0xFFFD, R, R, 1},
};

TEST(Utf8, StepReplaceAndCount) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const utf8::Step s = utf8::step(c.text, 0);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.scalar, c.scalar);
        // Called without a policy, so this also pins PerSubpart as the default.
        EXPECT_EQ(utf8::replace_invalid(c.text), c.subparts);
        EXPECT_EQ(utf8::replace_invalid(c.text, utf8::Replace::PerByte), c.bytes);
        EXPECT_EQ(utf8::count(c.text), c.count);
        // Replacement changes a text exactly when something in it is invalid, so validity needs no
        // column of its own.
        const bool valid = c.subparts == c.text;
        EXPECT_EQ(utf8::valid(c.text), valid);
        EXPECT_EQ(utf8::decode(c.text).has_value(), valid);
        // What replacing gives is always valid, and valid text is left alone.
        EXPECT_TRUE(utf8::valid(c.subparts));
        EXPECT_TRUE(utf8::valid(c.bytes));
        EXPECT_EQ(utf8::replace_invalid(c.subparts), c.subparts);
    }
}

TEST(Utf8, FirstErrorIsWhereAndWhat) {
    struct Row {
        std::string text;
        // Empty for valid text; the loop then skips the row, and its status and size are not
        // compared.
        std::optional<std::size_t> at;
        utf8::Status status;
        std::size_t size;
    };
    const Row rows[] = {
        {"", std::nullopt, utf8::Status::Valid, 0},
        {"héllo 你好", std::nullopt, utf8::Status::Valid, 0},
        {"ab\xFF", 2, utf8::Status::Invalid, 1},
        {"a\xE4\xBD" "b", 1, utf8::Status::Invalid, 2},
        {"a\xF0\x9F\x98", 1, utf8::Status::Truncated, 3},
    };
    for (const auto& r : rows) {
        const auto bad = utf8::first_error(r.text);
        // Stops the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(bad.has_value(), r.at.has_value()) << r.text;
        if (!bad) continue;
        EXPECT_EQ(bad->first, *r.at);
        EXPECT_EQ(bad->second.status, r.status);
        EXPECT_EQ(bad->second.size, r.size);
    }
}

TEST(Utf8, DecodeAndAppendRoundTrip) {
    // One scalar for each encoded length, the largest one, and a NUL to show that it is data and
    // not an end: 1+2+3+4+4+1 bytes decode to six scalars.
    const std::u32string scalars = {U'a', U'\u00E9', U'\u4F60', U'\U0001F600', U'\U0010FFFF', U'\0'};
    std::string text;
    for (char32_t cp : scalars) utf8::append(cp, text);
    EXPECT_EQ(utf8::decode(text), scalars);
    EXPECT_EQ(utf8::count(text), scalars.size());
}

TEST(Utf8, CutsOnBoundaries) {
    struct Row {
        std::string text;
        std::size_t n;
        std::string first_scalars;  // of n scalar values
        std::string cut;            // at n bytes
    };
    // The same n is read as scalars and as bytes. For "a你好", 4 bytes are "a" plus the three of
    // "你", while 2 bytes would end inside "你" and so back up to "a". An n past the end gives the
    // whole text, and an invalid byte counts as one unit for both.
    const Row rows[] = {
        {"abc", 5, "abc", "abc"},
        {"abc", 0, "", ""},
        {"a你好", 2, "a你", "a"},
        {"a你好", 4, "a你好", "a你"},
        {"😀😀", 3, "😀😀", ""},
        {"\xFF\xFE" "ab", 3, "\xFF\xFE" "a", "\xFF\xFE" "a"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(utf8::first_scalars(r.text, r.n), r.first_scalars) << r.text << " " << r.n;
        EXPECT_EQ(utf8::cut(r.text, r.n), r.cut) << r.text << " " << r.n;
    }
}

TEST(Utf8, TrimsUnicodeWhiteSpace) {
    struct Row {
        std::string text;
        std::string trimmed;
    };
    const Row rows[] = {
        {" \t\n a b \r", "a b"},
        {"\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8\xE1\x9A\x80", "x"},  // U+00A0 U+3000 x U+2028 U+1680
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},                     // U+200B is not white space
        {"\xC2 x \xA0", "\xC2 x \xA0"},                          // halves of U+00A0 are not either
        {"\xE2\x80\x80", ""},
        {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(utf8::trim_white_space(r.text), r.trimmed) << r.text;
    // The result is the byte length of the white space starting at that offset, or 0. Offset 2 is
    // inside the three bytes of U+2009, so nothing starts there.
    EXPECT_EQ(utf8::white_space_at("a\xE2\x80\x89", 1), 3u);
    EXPECT_EQ(utf8::white_space_at("a\xE2\x80\x89", 2), 0u);
    EXPECT_EQ(utf8::white_space_at("a", 1), 0u);
}

}  // namespace
}  // namespace vokari
