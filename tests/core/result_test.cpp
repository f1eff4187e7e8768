#include <gtest/gtest.h>

#include "vokari/core/quote.hpp"
#include "vokari/core/result.hpp"

namespace vokari {
namespace {

Result<int> parse_digit(char c) {
    if (c < '0' || c > '9') return Err("PARSE_DIGIT", "not a digit");
    return c - '0';
}

Result<int> sum_two(char a, char b) {
    VOKARI_TRY(int x, parse_digit(a));
    VOKARI_TRY(int y, parse_digit(b));
    return x + y;
}

TEST(Result, PropagatesTheFirstError) {
    EXPECT_EQ(sum_two('3', '4').value(), 7);
    auto bad = sum_two('3', 'x');
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, "PARSE_DIGIT");
    EXPECT_EQ(bad.error().to_string(), "PARSE_DIGIT: not a digit");
    EXPECT_EQ(Error("RTC_JOIN", -3, "sdk failure").to_string(), "RTC_JOIN (code -3): sdk failure");
}

TEST(Quote, DebugRendering) {
    struct Case { std::optional<std::string> in; const char* out; };
    const Case cases[] = {
        {std::nullopt, "None"},
        {std::string("abc"), "Some(\"abc\")"},
        {std::string("a\"b\\c\n"), "Some(\"a\\\"b\\\\c\\n\")"},
        {std::string("\x01"), "Some(\"\\u{1}\")"},
        {std::string("中文"), "Some(\"中文\")"},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_option(c.in), c.out);
}

}  // namespace
}  // namespace vokari
