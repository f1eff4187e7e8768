// The archive file: exact layout of the writer, strictness and defaults of the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support.hpp"
#include "vokari/archive/records.hpp"

namespace vokari::archive {
namespace {

using testing::fixture;
using testing::utc;

// Pins the archive's JSON form from both sides: what Session::to_json writes, what
// Session::from_json accepts or refuses, and the RFC 3339 times and token counters that go into
// it. Writer tests start from the session built here, change a few fields, search the output for
// an exact piece and often read it back to compare whole sessions. Reader tests splice members
// into small hand-written JSON texts, so that a refusal can be put down to the member under test.
// The tests share no mutable state. The session built here must stay equal to the fixture
// one_caption.json, which is compared in both directions.
Session example_session() {
    Session s;
    s.mode = RecordMode{api::SessionMode::Meeting};
    s.source_code = "zh";
    s.target_code = "en";
    s.id = "20250301T081502.123Z-5d0c2a4e8f314b6a9e271c3d5f7a9b0d";
    // Fractions are written in groups of three digits, so these seven significant digits come out
    // as nine, with the closing zeros kept.
    s.started_at = utc("2025-03-01T08:15:02.123456700Z");
    s.ended_at = utc("2025-03-01T08:47:10.500184300Z");
    s.provider = "Doubao AST 2.0 · 个人 API";
    s.direction = "中文 ⇄ English";
    s.captions.push_back(Caption{true, "大家好", "Hello, everyone", 5210});
    return s;
}

// A minimal readable file with `extra` spliced in as further members of the top object.
std::string minimal_file(std::string_view extra = "", std::string_view captions = "[]") {
    // `captions` goes in before `extra`, and no separator is added, so a non-empty `extra` must
    // start with its own comma, as in `, "mode": 1`. Nothing is checked here, which lets the
    // callers build broken texts on purpose.
    return "{\"id\": \"a\", \"started_at\": \"2025-03-01T08:15:02Z\", \"provider\": \"p\", \"direction\": \"d\", "
           "\"captions\": " +
           std::string(captions) + std::string(extra) + "}";
}

// Takes the members of a single caption without braces and without a leading comma.
std::string caption_file(std::string_view caption_members) {
    return minimal_file("", "[{" + std::string(caption_members) + "}]");
}

// The captions stay an empty array, so the one bill is all that a test using this varies.
std::string bill_file(std::string_view bill_members) {
    return minimal_file(", \"bills\": [{" + std::string(bill_members) + "}]");
}

// The members that the bill tests treat as required. `tokens`, `error` and `personal_api` are left
// out so that their defaults can be tested, and there is no closing comma, so additions begin with
// ", ".
constexpr std::string_view kBill =
    "\"id\": \"c1\", \"direction\": \"speak\", \"model\": \"m\", \"started_at_ms\": 1, \"ended_at_ms\": 2, "
    "\"connected_ms\": 3, \"finalized\": true";

TEST(ArchiveWriter, WritesTheExactLayout) {
    // The comparison is byte for byte: a change in key order, indentation or number form fails
    // here, and the fixture would have to change with it.
    EXPECT_EQ(example_session().to_json(), fixture("one_caption.json"));
}

TEST(ArchiveWriter, NewSessionWritesEveryKeyWithNullAndEmptyArrays) {
    Session s = example_session();
    // An end time that is not set must still be written, as null, and not be left out.
    s.ended_at.reset();
    s.captions.clear();
    const std::string out = s.to_json();
    EXPECT_NE(out.find("\n  \"ended_at\": null,\n"), std::string::npos) << out;
    // The pattern runs to the closing brace, so it also fixes that `bills` is the last key and
    // that an empty array stays on one line.
    EXPECT_NE(out.find("\n  \"captions\": [],\n  \"bills\": []\n}"), std::string::npos) << out;
    EXPECT_EQ(out.find('\r'), std::string::npos);
    // The text ends with the brace itself; no line break follows it.
    EXPECT_NE(out.back(), '\n');
}

TEST(ArchiveWriter, BillLayoutWithAndWithoutTokens) {
    Session s = example_session();
    s.captions.clear();
    // The values go by position: id, direction, model, the three millisecond numbers, tokens,
    // finalized, error, personal_api. Inserting a member among them in the struct would shift the
    // rest. The later fields for codes and notes are set by name where a test needs them.
    ArchivedBill plain{"u1", "speak", "Doubao AST 2.0", 1000, 0, 0, std::nullopt, false, std::nullopt, false};
    ArchivedBill counted = plain;
    counted.id = "u2";
    // Usage that is present but empty differs from no usage: it is written as an object with each
    // of its eight counters null, while std::nullopt gives a plain `"tokens": null`.
    counted.tokens = TokenUsage{};
    counted.tokens->total_tokens = 1834;
    counted.error = "usage_unavailable";
    counted.personal_api = true;
    s.bills = {plain, counted};
    const std::string out = s.to_json();
    // Neither bill has an error code or a usage note, and no key for them appears, whereas unset
    // `tokens` and `error` are written as null. The counter 1834 gets ".0" because it is a double,
    // while the millisecond numbers are integers.
    const std::string expected_bills =
        "  \"bills\": [\n"
        "    {\n"
        "      \"id\": \"u1\",\n"
        "      \"direction\": \"speak\",\n"
        "      \"model\": \"Doubao AST 2.0\",\n"
        "      \"started_at_ms\": 1000,\n"
        "      \"ended_at_ms\": 0,\n"
        "      \"connected_ms\": 0,\n"
        "      \"tokens\": null,\n"
        "      \"finalized\": false,\n"
        "      \"error\": null,\n"
        "      \"personal_api\": false\n"
        "    },\n"
        "    {\n"
        "      \"id\": \"u2\",\n"
        "      \"direction\": \"speak\",\n"
        "      \"model\": \"Doubao AST 2.0\",\n"
        "      \"started_at_ms\": 1000,\n"
        "      \"ended_at_ms\": 0,\n"
        "      \"connected_ms\": 0,\n"
        "      \"tokens\": {\n"
        "        \"total_tokens\": 1834.0,\n"
        "        \"input_tokens\": null,\n"
        "        \"output_tokens\": null,\n"
        "        \"input_audio_tokens\": null,\n"
        "        \"input_text_tokens\": null,\n"
        "        \"input_image_tokens\": null,\n"
        "        \"output_audio_tokens\": null,\n"
        "        \"output_text_tokens\": null\n"
        "      },\n"
        "      \"finalized\": false,\n"
        "      \"error\": \"usage_unavailable\",\n"
        "      \"personal_api\": true\n"
        "    }\n"
        "  ]\n"
        "}";
    // This has to stop the test: with a shorter output the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(out.size(), expected_bills.size());
    EXPECT_EQ(out.substr(out.size() - expected_bills.size()), expected_bills);
}

// A failure's bill keeps its code and the words after it beside its coded text, which older
// programs read; it reads back whole.
TEST(ArchiveWriter, AFailuresBillKeepsItsCodeBesideItsText) {
    Session s = example_session();
    s.captions.clear();
    // The text repeats the code's name and the detail, joined by ": ". The two separate fields are
    // set on their own below, so the test must keep all three in agreement.
    ArchivedBill failed{"u1", "speak", "Doubao AST 2.0", 1000, 0, 0, std::nullopt, false,
                        "PROVIDER_REFUSED: Model not found", false};
    failed.error_code = ErrorCode::ProviderRefused;
    failed.error_detail = "Model not found";
    s.bills = {failed};
    const std::string out = s.to_json();
    // After the text, in the bill's layout.
    const std::string indent = ",\n      ";
    // The piece runs from `error` to the end of the bill without a gap, so it proves the order of
    // the keys as well as their presence: code, then detail, then `personal_api`.
    const std::string expected = "\"error\": \"PROVIDER_REFUSED: Model not found\"" + indent +
                                 "\"error_code\": \"PROVIDER_REFUSED\"" + indent + "\"error_detail\": \"Model not found\"" +
                                 indent + "\"personal_api\": false\n    }\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    auto back = Session::from_json(out);
    ASSERT_TRUE(back) << back.error().message;
    // Compares the whole session, so a field that was written but not read back would show up
    // here.
    EXPECT_EQ(*back, s);
}

// A usage note is kept by its name beside the `error` older programs read, and read by it; a bill
// written before it was kept has the note's name as its error and reads as that note. Only a note
// this program knows no name of, from a later one, reads as another note.
TEST(ArchiveWriter, AUsageNoteIsKeptBesideTheErrorAndReadFromOlderRecords) {
    // `fields` follows `finalized` directly and must bring its own leading comma. The text always
    // holds exactly one bill, which the loop below relies on when it takes bills[0].
    const auto bill_json = [](std::string_view fields) {
        return std::string(R"({"mode": "meeting", "id": "s1", "started_at": "2025-03-01T08:00:00Z", "ended_at": null,)"
                           R"( "provider": "p", "direction": "d", "captions": [], "bills": [{"id": "b", "direction": "speak",)"
                           R"( "model": "m", "started_at_ms": 0, "ended_at_ms": 0, "connected_ms": 0, "tokens": null,)"
                           R"( "finalized": false)") +
               std::string(fields) + "}]}";
    };
    struct Case {
        const char* name;
        std::string fields;
        UsageNote note;
        bool failed;
    };
    // The order of precedence shows in these rows. "session_interrupted" alone in `error` is taken
    // as a note, while "socket read failed" is no note's name and so is a failure. In the coded
    // row the text is a note's name, yet the presence of `error_code` makes the bill a failure
    // with no note.
    const Case cases[] = {
        {"note kept", R"(, "error": "usage_unavailable", "usage_note": "usage_unavailable")", UsageNote::Unavailable, false},
        {"older record's note", R"(, "error": "session_interrupted")", UsageNote::SessionInterrupted, false},
        {"later program's note", R"(, "error": "usage_rerouted", "usage_note": "usage_rerouted")", UsageNote::Other, false},
        {"older record's failure", R"(, "error": "socket read failed")", UsageNote::None, true},
        {"coded failure", R"(, "error": "usage_unavailable", "error_code": "PROVIDER_REFUSED", "error_detail": "x")",
         UsageNote::None, true},
        {"nothing", R"(, "error": null)", UsageNote::None, false},
    };
    for (const Case& c : cases) {
        auto read = Session::from_json(bill_json(c.fields));
        ASSERT_TRUE(read) << c.name << ": " << read.error().message;
        EXPECT_EQ(read->bills[0].usage_note, c.note) << c.name;
        // A bill counts as failed only when it has an error that is not a note; a null error is
        // neither.
        EXPECT_EQ(read->bills[0].failed(), c.failed) << c.name;
    }
    // An unknown name is tolerated, but a value of the wrong type refuses the whole file.
    EXPECT_FALSE(Session::from_json(bill_json(R"(, "error": null, "usage_note": 3)"))) << "a note is a name";

    Session s = example_session();
    ArchivedBill noted{"u1", "listen", "Qwen", 0, 0, 0, std::nullopt, false, "usage_stream_closed", false};
    // The note is set as well as the text because the reader turns a note's name in `error` into
    // that note. A bill with the text alone would not read back equal to the one written.
    noted.usage_note = UsageNote::StreamClosed;
    s.bills = {noted};
    const std::string out = s.to_json();
    EXPECT_NE(out.find("\"error\": \"usage_stream_closed\",\n      \"usage_note\": \"usage_stream_closed\",\n"),
              std::string::npos)
        << out;
    auto back = Session::from_json(out);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, s);
}

// A caption keeps its own languages after its four keys, only where it has them: a record
// without them reads as before, and one with them reads back the same.
TEST(ArchiveWriter, ACaptionsLanguagesAreKeptWhereKnownAndOlderCaptionsStillRead) {
    Session s = example_session();
    // Three shapes: both languages, a target only, and neither. The last one leaves the two fields
    // to their defaults by giving fewer values. The middle one is checked only by the round trip
    // below.
    s.captions = {{true, "你好", "Hallo", 5, "zh", "de"}, {true, "你好", "Hello", 6, "", "en"}, {false, "a", "b", 7}};
    const std::string out = s.to_json();
    EXPECT_NE(out.find("\"elapsed_ms\": 5,\n      \"source_language\": \"zh\",\n      \"target_language\": \"de\"\n    }"),
              std::string::npos)
        << out;
    // The brace follows the number directly, so an empty language must leave no key behind, not
    // even one with an empty text.
    EXPECT_NE(out.find("\"elapsed_ms\": 7\n    }"), std::string::npos) << "no language, no key";
    auto back = Session::from_json(out);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, s);

    const auto caption_json = [](std::string_view fields) {
        return std::string(R"({"id": "s1", "started_at": "2025-03-01T08:00:00Z", "provider": "p", "direction": "d",)"
                           R"( "captions": [{"mine": true, "original": "a", "translation": "b", "elapsed_ms": 0)") +
               std::string(fields) + "}]}";
    };
    auto older = Session::from_json(caption_json(""));
    ASSERT_TRUE(older);
    // A missing language reads as an empty text, the same value that makes the writer leave the
    // key out.
    EXPECT_EQ(older->captions[0].target_language, "");
    // Null is not another way to leave the key out: the key is either absent or a text.
    EXPECT_FALSE(Session::from_json(caption_json(R"(, "target_language": null)"))) << "a language is a text";
    EXPECT_FALSE(Session::from_json(caption_json(R"(, "target_language": "de", "target_language": "en")")));
}

TEST(ArchiveWriter, CounterNumberForms) {
    struct Case {
        double value;
        std::string_view text;
    };
    // Finite values use the fewest digits that read back the same. Plain notation covers 1e-5 up
    // to just under 1e16, with ".0" added to whole numbers; outside that range an exponent is
    // used, with its sign written even when positive, and "1e+16" gets no ".0". JSON has no form
    // for NaN or infinity, so they become null.
    const Case cases[] = {
        {1234, "1234.0"},
        {0, "0.0"},
        {-0.0, "-0.0"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {1e-5, "0.00001"},
        {1.5e-7, "1.5e-7"},
        {9.999999999999999e-6, "9.999999999999999e-6"},
        {9999999999999998, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.2345e20, "1.2345e+20"},
        {-2.5e-300, "-2.5e-300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        Session s = example_session();
        ArchivedBill b;
        b.tokens = TokenUsage{};
        b.tokens->input_tokens = c.value;
        s.bills = {b};
        const std::string out = s.to_json();
        // The comma belongs to the pattern: without it, a text such as "12.5" would also match the
        // start of a longer number.
        const std::string line = "\"input_tokens\": " + std::string(c.text) + ",\n";
        EXPECT_NE(out.find(line), std::string::npos) << c.text;
        // Null reads back as no value, so NaN and infinity cannot make the round trip.
        if (std::isfinite(c.value)) {
            // What is written reads back as the same double.
            auto back = Session::from_json(out);
            ASSERT_TRUE(back) << c.text;
            // -0.0 compares equal to 0.0, so only the text check above tells whether the sign was
            // kept.
            EXPECT_EQ(back->bills[0].tokens->input_tokens, c.value) << c.text;
        }
    }
}

TEST(ArchiveWriter, StringEscapes) {
    Session s = example_session();
    // Mixes the characters that need an escape with some that must pass unchanged: the slash, the
    // Chinese text and the byte 0x7f.
    s.captions[0].original = std::string("tab\there \"q\" back\\slash /path 中文 ") + "\x01\x1f\b\f\r\n\x7f";
    const std::string out = s.to_json();
    EXPECT_NE(out.find(R"("original": "tab\there \"q\" back\\slash /path 中文 \u0001\u001f\b\f\r\n)"
                       "\x7f\""),
              std::string::npos)
        << out;
}

TEST(ArchiveWriter, InvalidUtf8InMemoryStillGivesAReadableFile) {
    Session s = example_session();
    // The two bytes are the beginning of a three-byte sequence. The reader refuses invalid UTF-8,
    // so the repair has to happen while writing.
    s.captions[0].original = "cut \xe5\xa4";  // a character cut in half
    auto back = Session::from_json(s.to_json());
    ASSERT_TRUE(back);
    // Each of the two stray bytes becomes a U+FFFD of its own; they are not merged into one.
    EXPECT_EQ(back->captions[0].original, "cut \xef\xbf\xbd\xef\xbf\xbd");
}

TEST(ArchiveTime, FormatsFractionsInThreeSixOrNineDigits) {
    struct Case {
        Timestamp t;
        std::string_view text;
    };
    // Each pair is seconds since 1970 and nanoseconds. The shortest group that loses nothing is
    // chosen: 500184000 ns fits six digits, 500184300 needs nine, and zero gives no fraction at
    // all. The table also covers a second before 1970, both ends of the range and the leap day of
    // 2000.
    const Case cases[] = {
        {{1740818830, 0}, "2025-03-01T08:47:10Z"},
        {{1740818830, 500000000}, "2025-03-01T08:47:10.500Z"},
        {{1740818830, 500184000}, "2025-03-01T08:47:10.500184Z"},
        {{1740818830, 500184300}, "2025-03-01T08:47:10.500184300Z"},
        {{0, 1}, "1970-01-01T00:00:00.000000001Z"},
        {{-1, 0}, "1969-12-31T23:59:59Z"},
        {{Timestamp::kMinSeconds, 0}, "0000-01-01T00:00:00Z"},
        {{Timestamp::kMaxSeconds, 999999999}, "9999-12-31T23:59:59.999999999Z"},
        {{951782400, 0}, "2000-02-29T00:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_rfc3339(c.t), c.text);
        // Parsing is checked as the exact inverse; a refused text would compare unequal to the
        // time and fail here too.
        EXPECT_EQ(parse_rfc3339(c.text), c.t) << c.text;
    }
}

TEST(ArchiveTime, ReadsOffsetsAndRefusesInvalidTimes) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> utc;  // nothing: refused
    };
    // An offset is subtracted: 16:47:10+08:00 is 08:47:10 UTC, and 00:30 at -01:30 is 02:00.
    // Lower-case letters and a space between date and time are accepted, the tenth fraction digit
    // is cut off without rounding, and second 60 rolls over into the next minute.  The text in
    // year 0000 with +00:01 is refused because its UTC time falls one minute before the earliest
    // one allowed.
    const Case cases[] = {
        {"2025-03-01T16:47:10+08:00", "2025-03-01T08:47:10Z"},
        {"2025-03-01T00:30:00-01:30", "2025-03-01T02:00:00Z"},
        {"2025-03-01t08:47:10.5z", "2025-03-01T08:47:10.500Z"},
        {"2025-03-01 08:47:10Z", "2025-03-01T08:47:10Z"},
        {"2025-03-01T08:47:10.1234567891Z", "2025-03-01T08:47:10.123456789Z"},
        {"2016-12-31T23:59:60Z", "2017-01-01T00:00:00Z"},
        {"2025-03-01T08:47:10", std::nullopt},
        {"2025-03-01T08:47Z", std::nullopt},
        {"2025-02-29T08:47:10Z", std::nullopt},
        {"2025-13-01T08:47:10Z", std::nullopt},
        {"2025-03-01T24:00:00Z", std::nullopt},
        {"2025-03-01T08:47:10.Z", std::nullopt},
        {"2025-03-01T08:47:10+0800", std::nullopt},
        {"2025-03-01T08:47:10Z ", std::nullopt},
        {"25-03-01T08:47:10Z", std::nullopt},
        {"0000-01-01T00:00:00+00:01", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto t = parse_rfc3339(c.text);
        if (c.utc) {
            // The next line dereferences the result, so a refusal has to end the test.
            ASSERT_TRUE(t) << c.text;
            EXPECT_EQ(format_rfc3339(*t), *c.utc) << c.text;
        } else {
            EXPECT_FALSE(t) << c.text;
        }
    }
}

TEST(ArchiveReader, RoundTripsTheWrittenFile) {
    const Session s = example_session();
    auto back = Session::from_json(fixture("one_caption.json"));
    ASSERT_TRUE(back) << back.error().message;
    // Together with the exact layout test, this ties the fixture to the same session in both
    // directions.
    EXPECT_EQ(*back, s);
}

TEST(ArchiveReader, MissingOptionalKeysTakeTheirDefaults) {
    // This file leaves out the mode, the language codes, the end time and the bill's optional
    // members, yet it must be read.
    auto s = Session::from_json(bill_file(kBill));
    ASSERT_TRUE(s) << s.error().message;
    EXPECT_EQ(s->mode, RecordMode{});
    EXPECT_EQ(s->source_code, "");
    EXPECT_EQ(s->listen_target_code, "");
    EXPECT_FALSE(s->ended_at);
    ASSERT_EQ(s->bills.size(), 1u);
    EXPECT_FALSE(s->bills[0].personal_api);
    EXPECT_FALSE(s->bills[0].tokens);
    EXPECT_FALSE(s->bills[0].error);

    auto no_bills = Session::from_json(minimal_file());
    ASSERT_TRUE(no_bills);
    EXPECT_TRUE(no_bills->bills.empty());
    // Writing again puts the missing keys in with their defaults, so a short file does not come
    // back as it was.
    const std::string again = no_bills->to_json();
    EXPECT_NE(again.find("  \"mode\": \"\",\n  \"source_code\": \"\",\n"), std::string::npos) << again;
    EXPECT_NE(again.find("  \"bills\": []\n"), std::string::npos);
}

// A record's kind is read into its mode; a word this version does not know stays as it was read
// and is written back unchanged.
TEST(ArchiveReader, ARecordsModeIsTypedAndAnUnknownWordIsKeptAsRead) {
    struct Case {
        const char* member;
        std::optional<api::SessionMode> known;
        const char* written;
    };
    // Matching is exact and case-sensitive: "Venue" is as unknown as "lobby". A missing mode
    // becomes an empty text on writing.
    const Case cases[] = {
        {", \"mode\": \"meeting\"", api::SessionMode::Meeting, "\"mode\": \"meeting\""},
        {", \"mode\": \"venue\"", api::SessionMode::Venue, "\"mode\": \"venue\""},
        {", \"mode\": \"lobby\"", std::nullopt, "\"mode\": \"lobby\""},
        {", \"mode\": \"Venue\"", std::nullopt, "\"mode\": \"Venue\""},
        {"", std::nullopt, "\"mode\": \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        auto s = Session::from_json(minimal_file(c.member));
        ASSERT_TRUE(s) << s.error().message;
        EXPECT_EQ(s->mode.known, c.known);
        // For an unknown word both sides are false, so such a record must not compare equal to a
        // known mode.
        EXPECT_EQ(s->mode == api::SessionMode::Venue, c.known == api::SessionMode::Venue);
        EXPECT_NE(s->to_json().find(c.written), std::string::npos) << s->to_json();
    }
    // Keeping unknown words does not extend to other types.
    EXPECT_FALSE(Session::from_json(minimal_file(", \"mode\": 1")));
}

// A bill's code is read beside its text; a file written before codes were kept has none, and a
// name this program does not know is no fault: its text is read as a record without a code.
TEST(ArchiveReader, ABillsCodeIsReadBesideItsText) {
    struct Case {
        std::string_view members;
        ErrorCode code;
        std::string_view detail;
    };
    // The second row shows that a code is never worked out from the text, even when the text
    // starts with a code's name. In the third the unknown code becomes None, but its detail is
    // still kept.
    const Case cases[] = {
        {", \"error\": \"PROVIDER_KEY_REJECTED: HTTP 401\", \"error_code\": \"PROVIDER_KEY_REJECTED\", "
         "\"error_detail\": \"HTTP 401\"",
         ErrorCode::ProviderKeyRejected, "HTTP 401"},
        {", \"error\": \"PROVIDER_KEY_REJECTED: HTTP 401\"", ErrorCode::None, ""},
        {", \"error\": \"LATER_CODE: words\", \"error_code\": \"LATER_CODE\", \"error_detail\": \"words\"",
         ErrorCode::None, "words"},
    };
    for (const auto& c : cases) {
        auto s = Session::from_json(bill_file(std::string(kBill) + std::string(c.members)));
        ASSERT_TRUE(s) << c.members << ": " << s.error().message;
        ASSERT_EQ(s->bills.size(), 1u);
        EXPECT_TRUE(s->bills[0].error) << c.members;
        EXPECT_EQ(s->bills[0].error_code, c.code) << c.members;
        EXPECT_EQ(s->bills[0].error_detail, c.detail) << c.members;
    }
}

TEST(ArchiveReader, ConvertsOffsetsToUtc) {
    // The offset itself is not kept: only the moment survives, and it is written back in UTC.
    auto s = Session::from_json(minimal_file(", \"ended_at\": \"2025-03-01T16:47:10+08:00\""));
    ASSERT_TRUE(s);
    EXPECT_NE(s->to_json().find("\"ended_at\": \"2025-03-01T08:47:10Z\""), std::string::npos);
}

TEST(ArchiveReader, SkipsAndDropsUnknownKeys) {
    // Unknown keys are passed over in the top object and in a caption, whatever is nested in them.
    auto s = Session::from_json(
        minimal_file(", \"note\": {\"deep\": [1, {\"x\": null}]}",
                     "[{\"mine\": false, \"original\": \"o\", \"translation\": \"t\", \"elapsed_ms\": 1, "
                     "\"note\": \"x\"}]"));
    ASSERT_TRUE(s) << s.error().message;
    // The search for the bare word works because nothing else written for this session contains
    // "note"; a bill with a usage note would break it.
    EXPECT_EQ(s->to_json().find("note"), std::string::npos);
}

TEST(ArchiveReader, CountersAcceptIntegersAndWriteThemBackAsFloats) {
    // Whole numbers and exponents are both good counters: 1200 is read as 1200.0 and 2.5e1 as
    // 25.0. This is looser than `elapsed_ms`, which takes plain integers only.
    auto s = Session::from_json(bill_file(std::string(kBill) +
                                          ", \"tokens\": {\"input_tokens\": 1200, \"output_tokens\": 2.5e1, "
                                          "\"total_tokens\": null, \"extra\": 1}"));
    ASSERT_TRUE(s) << s.error().message;
    const TokenUsage& t = *s->bills[0].tokens;
    EXPECT_EQ(t.input_tokens, 1200.0);
    EXPECT_EQ(t.output_tokens, 25.0);
    // A null counter means not reported, which is different from zero.
    EXPECT_FALSE(t.total_tokens);
    EXPECT_NE(s->to_json().find("\"input_tokens\": 1200.0,"), std::string::npos);
}

TEST(ArchiveReader, AcceptsTrailingLineBreaksAndLeadingWhiteSpace) {
    EXPECT_TRUE(Session::from_json(minimal_file() + "\n\n\r\n \t"));
    EXPECT_TRUE(Session::from_json(" \n" + minimal_file()));
}

TEST(ArchiveReader, RefusesFaultyFiles) {
    // The top object is itself one level, so 126 arrays reach 127 and 127 arrays make 128. The
    // deepest accepted file is checked first, so that the refusal further down can only come from
    // the extra level.
    const std::string nested_ok = std::string(126, '[') + std::string(126, ']');
    const std::string nested_deep = std::string(127, '[') + std::string(127, ']');
    ASSERT_TRUE(Session::from_json(minimal_file(", \"x\": " + nested_ok))) << "127 levels are allowed";

    struct Case {
        std::string_view why;
        std::string text;
    };
    // The rows mark where leniency ends. Repeated keys are refused even with equal values and even
    // inside an unknown member. `elapsed_ms` must be an unsigned 64-bit integer without fraction
    // or exponent, so 5210.0 and 1e3 fail, as does 18446744073709551616, one past the largest
    // value. Null is refused for most members, among them `started_at`, `mode`, `captions` and
    // `bills`.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + minimal_file()},
        {"second value", minimal_file() + "{}"},
        {"trailing text", minimal_file() + " x"},
        {"over 127 levels", minimal_file(", \"x\": " + nested_deep)},
        {"duplicate top key", minimal_file(", \"provider\": \"q\"")},
        {"duplicate key deep", minimal_file(", \"x\": {\"a\": 1, \"a\": 2}")},
        {"duplicate caption key", caption_file("\"mine\": true, \"mine\": true, \"original\": \"\", "
                                               "\"translation\": \"\", \"elapsed_ms\": 1")},
        {"missing captions", "{\"id\": \"a\", \"started_at\": \"2025-03-01T08:15:02Z\", \"provider\": \"p\", "
                             "\"direction\": \"d\"}"},
        {"null captions", minimal_file("", "null")},
        {"null bills", minimal_file(", \"bills\": null")},
        {"missing id", "{\"started_at\": \"2025-03-01T08:15:02Z\", \"provider\": \"p\", \"direction\": \"d\", "
                       "\"captions\": []}"},
        {"missing provider", "{\"id\": \"a\", \"started_at\": \"2025-03-01T08:15:02Z\", \"direction\": \"d\", "
                             "\"captions\": []}"},
        {"null mode", minimal_file(", \"mode\": null")},
        {"number id", "{\"id\": 1, \"started_at\": \"2025-03-01T08:15:02Z\", \"provider\": \"p\", "
                      "\"direction\": \"d\", \"captions\": []}"},
        {"bad started_at", "{\"id\": \"a\", \"started_at\": \"yesterday\", \"provider\": \"p\", "
                           "\"direction\": \"d\", \"captions\": []}"},
        {"null started_at", "{\"id\": \"a\", \"started_at\": null, \"provider\": \"p\", "
                            "\"direction\": \"d\", \"captions\": []}"},
        {"bad ended_at", minimal_file(", \"ended_at\": \"2025-03-01\"")},
        {"elapsed float", caption_file("\"mine\": true, \"original\": \"\", \"translation\": \"\", "
                                       "\"elapsed_ms\": 5210.0")},
        {"elapsed exponent", caption_file("\"mine\": true, \"original\": \"\", \"translation\": \"\", "
                                          "\"elapsed_ms\": 1e3")},
        {"elapsed negative", caption_file("\"mine\": true, \"original\": \"\", \"translation\": \"\", "
                                          "\"elapsed_ms\": -1")},
        {"elapsed text", caption_file("\"mine\": true, \"original\": \"\", \"translation\": \"\", "
                                      "\"elapsed_ms\": \"5210\"")},
        {"elapsed past u64", caption_file("\"mine\": true, \"original\": \"\", \"translation\": \"\", "
                                          "\"elapsed_ms\": 18446744073709551616")},
        {"caption missing mine", caption_file("\"original\": \"\", \"translation\": \"\", \"elapsed_ms\": 1")},
        {"mine as number", caption_file("\"mine\": 1, \"original\": \"\", \"translation\": \"\", "
                                        "\"elapsed_ms\": 1")},
        {"caption as array", minimal_file("", "[[true, \"o\", \"t\", 1]]")},
        {"personal_api null", bill_file(std::string(kBill) + ", \"personal_api\": null")},
        {"finalized missing", bill_file("\"id\": \"c1\", \"direction\": \"speak\", \"model\": \"m\", "
                                        "\"started_at_ms\": 1, \"ended_at_ms\": 2, \"connected_ms\": 3")},
        {"tokens as array", bill_file(std::string(kBill) + ", \"tokens\": []")},
        {"counter as text", bill_file(std::string(kBill) + ", \"tokens\": {\"input_tokens\": \"1\"}")},
        {"error as number", bill_file(std::string(kBill) + ", \"error\": 5")},
        {"error_code as number", bill_file(std::string(kBill) + ", \"error\": \"x\", \"error_code\": 5")},
        {"error_detail null", bill_file(std::string(kBill) + ", \"error_code\": \"PROVIDER_REFUSED\", "
                                        "\"error_detail\": null")},
        {"top value array", "[]"},
        {"empty", ""},
        {"invalid utf-8", minimal_file(", \"x\": \"\xff\"")},
        {"lone surrogate", minimal_file(", \"x\": \"\\ud800\"")},
        {"truncated", minimal_file().substr(0, 40)},
    };
    for (const Case& c : cases) {
        // Only the refusal is checked, not its message, so a row would still pass if its text were
        // refused for some other fault.
        EXPECT_FALSE(Session::from_json(c.text)) << c.why;
    }
}

TEST(ArchiveReader, SameKeyInTwoCaptionsIsFine) {
    auto s = Session::from_json(minimal_file(
        "", "[{\"mine\": true, \"original\": \"a\", \"translation\": \"\", \"elapsed_ms\": 1}, "
            "{\"mine\": false, \"original\": \"b\", \"translation\": \"\\u00e9\\/\", \"elapsed_ms\": 18446744073709551615}]"));
    ASSERT_TRUE(s) << s.error().message;
    ASSERT_EQ(s->captions.size(), 2u);
    EXPECT_EQ(s->captions[1].translation, "é/");
    EXPECT_EQ(s->captions[1].elapsed_ms, std::numeric_limits<std::uint64_t>::max());
}

TEST(TokenUsageTest, AccumulateAndTotal) {
    TokenUsage a;
    a.input_tokens = 3;
    TokenUsage b;
    b.input_tokens = 2;
    b.output_tokens = 1;
    // Counters add up one by one. 3 and 2 give 5; output is missing on one side and takes the
    // other's 1; a total missing on both sides stays missing and does not become 0.
    a.accumulate(b);
    EXPECT_EQ(a.input_tokens, 5.0);
    EXPECT_EQ(a.output_tokens, 1.0);
    EXPECT_FALSE(a.total_tokens);
    a.accumulate(TokenUsage{});
    EXPECT_EQ(a.input_tokens, 5.0);

    struct Case {
        TokenUsage usage;
        std::optional<double> total;
    };
    TokenUsage all;
    all.total_tokens = 10;
    all.input_tokens = 3;
    all.output_tokens = 4;
    TokenUsage pair;
    pair.input_tokens = 3;
    pair.output_tokens = 4;
    TokenUsage detail;
    detail.input_tokens = 3;
    detail.input_audio_tokens = 2;
    TokenUsage output_only;
    output_only.output_tokens = 4;
    TokenUsage zero;
    zero.total_tokens = 0;
    // A reported total wins, so the first gives 10 and not 3 + 4. Without one, input and output
    // together give 7. With input but no output, the audio counter decides and gives 2, not the
    // input's 3. Output alone gives nothing, while a reported 0 is a real total and not a missing
    // one.
    const Case cases[] = {{all, 10}, {pair, 7}, {detail, 2}, {output_only, std::nullopt}, {{}, std::nullopt}, {zero, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.usage.total(), c.total);
}

}  // namespace
}  // namespace vokari::archive
