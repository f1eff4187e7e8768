#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "vokari/core/quote.hpp"
#include "vokari/core/result.hpp"

namespace vokari {
namespace {

Result<int> parse_digit(char c) {
    if (c < '0' || c > '9') return Err(ErrorCode::JsonInvalidValue, "not a digit");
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
    EXPECT_EQ(bad.error().kind, "JSON_INVALID_VALUE");
    EXPECT_EQ(bad.error().to_string(), "JSON_INVALID_VALUE: not a digit");
    EXPECT_EQ(Error(ErrorCode::RtcJoin, -3, "sdk failure").to_string(), "RTC_JOIN (code -3): sdk failure");
}

// Every code has one name, the names are unique, and a name reads back as its code: stored records
// and coded texts name codes, and the code is what a reader decides on.
TEST(ErrorCodes, EachCodeHasOneNameThatReadsBackAsIt) {
    std::set<std::string_view> names;
    for (const auto& entry : kErrorCodeNames) {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(entry.code, ErrorCode::None);
        EXPECT_TRUE(names.insert(entry.name).second) << "named twice";
        EXPECT_EQ(find_error_code(entry.name), entry.code);
        EXPECT_EQ(error_code_name(entry.code), entry.name);
    }
    const auto last = static_cast<std::uint16_t>(ErrorCode::ChannelClosed);
    EXPECT_EQ(names.size(), last) << "a code without a name, or one named twice";
    for (std::uint16_t n = 1; n <= last; ++n) EXPECT_FALSE(error_code_name(static_cast<ErrorCode>(n)).empty()) << n;
    EXPECT_EQ(error_code_name(ErrorCode::None), "");
    EXPECT_EQ(find_error_code(""), std::nullopt);
    EXPECT_EQ(find_error_code("rtc_join"), std::nullopt);
}

// An error's kind is its code's name, whichever way it is made.
TEST(ErrorCodes, AnErrorsKindIsItsCodesName) {
    struct Case {
        Error error;
        ErrorCode code;
        std::string_view kind;
        std::string_view text;
    };
    const Case cases[] = {
        {Error(ErrorCode::RtcJoin, "sdk failure"), ErrorCode::RtcJoin, "RTC_JOIN", "RTC_JOIN: sdk failure"},
        {Error(ErrorCode::CableDetect, -2, "enumerate"), ErrorCode::CableDetect, "CABLE_DETECT",
         "CABLE_DETECT (code -2): enumerate"},
        {Err(ErrorCode::UiFont, "missing face").error, ErrorCode::UiFont, "UI_FONT", "UI_FONT: missing face"},
        {Err(ErrorCode::ArchiveIo, 13, "denied").error, ErrorCode::ArchiveIo, "ARCHIVE_IO", "ARCHIVE_IO (code 13): denied"},
        {Error(ErrorCode::ChannelTimeout), ErrorCode::ChannelTimeout, "CHANNEL_TIMEOUT", "CHANNEL_TIMEOUT"},
        {Error(), ErrorCode::None, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.error.code, c.code);
        EXPECT_EQ(c.error.kind, c.kind);
        EXPECT_EQ(c.error.to_string(), c.text);
    }
}

// A channel's receive that gets nothing fails by its code alone, on paths that run in the audio
// thread: its name stays in the string's own buffer and no message is made.
TEST(ErrorCodes, AChannelsReceiveFailsWithoutAllocating) {
    const std::size_t in_place = std::string().capacity();
    for (const ErrorCode code : {ErrorCode::ChannelEmpty, ErrorCode::ChannelTimeout, ErrorCode::ChannelClosed}) {
        const Error e(code);
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(e.kind.capacity(), in_place);
        EXPECT_TRUE(e.message.empty());
        EXPECT_EQ(e.message.capacity(), in_place);
    }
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
