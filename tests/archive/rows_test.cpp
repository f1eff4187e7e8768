// Texts and rows of the archive lists, the detail view and the own-key usage list. Local times
// are those of UTC+8 unless a case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>

#include "support.hpp"
#include "text.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/archive/rows.hpp"

namespace vokari::archive {
namespace {

using testing::utc;

// 12:00 on 10 March 2025, local time.
const Timestamp kNow{1741579200, 0};

// The end lies 12.5 minutes after the start, so labels that cut to whole minutes read 12. The id
// is built from the start text, so two sessions with the same start share an id; a test that
// compares ids has to use different starts or set the id itself.
Session session_at(std::string_view started_at, std::vector<std::string> originals = {"hello"}) {
    Session s;
    s.mode = RecordMode{api::SessionMode::Meeting};
    s.id = std::string("id-") + std::string(started_at);
    s.started_at = utc(started_at);
    s.ended_at = s.started_at.plus_millis(12 * 60'000 + 30'000);
    s.provider = "Doubao AST 2.0 · 个人 API";
    s.direction = "中文 ⇄ English";
    for (auto& o : originals) s.captions.push_back(Caption{true, std::move(o), "", 0});
    return s;
}

class RowsTest : public ::testing::Test {
protected:
    // The zone is set again before each test because DayLabelsFollowTheLocalDate changes TZ for
    // the whole process, and the clock texts expected by the other tests are in UTC+8.
    void SetUp() override { testing::use_fixed_time_zone(); }
};

TEST_F(RowsTest, ListRowsGroupByLocalDayAndLeaveOutEmptySessions) {
    std::vector<Session> sessions = {
        session_at("2025-03-10T02:00:00Z"),  // today 10:00
        session_at("2025-03-10T01:00:00Z"),  // today 09:00
        session_at("2025-03-09T15:00:00Z"),  // yesterday 23:00
        session_at("2025-03-09T14:00:00Z", {}),  // nothing in it: never listed
    };
    // The arguments are the sessions, the search query, the English flag and the current time; an
    // empty query keeps each session that has something in it.
    const auto rows = session_list_rows(sessions, "", false, kNow);
    // A fatal check, because the lines below index the rows.
    ASSERT_EQ(rows.size(), 3u);
    // 02:00 UTC is 10:00 local, the 12.5 minutes are cut to 12, and the recorded service label is
    // replaced by its Chinese display name. The title comes from the caption.
    EXPECT_EQ(rows[0], (SessionListRow{"今天", sessions[0].id, "10:00 · 12 分钟 · 豆包同声传译 · 个人 API", "hello", true}));
    // The second session falls on the same local day as the first, so it does not open a new day
    // group. The third, at 15:00 UTC on 9 March, is 23:00 local on that day and does.
    EXPECT_FALSE(rows[1].first_of_day);
    EXPECT_EQ(rows[2].day_label, "昨天");
    EXPECT_TRUE(rows[2].first_of_day);

    ArchiveHistory h;
    h.sessions = sessions;
    // The history's own method must give the same rows as the free function, so the two entry
    // points cannot drift apart.
    EXPECT_EQ(h.list_rows("", false, kNow), rows);
    // The upper-case query still finds "hello" in the three listed sessions, and the empty one
    // stays out of a search too.
    EXPECT_EQ(h.list_rows("HELLO", true, kNow).size(), 3u);

    // A limited list is the unlimited one cut short: an empty session takes no place in it, and
    // the day caption of its first row stays.
    std::vector<Session> empty_first = sessions;
    // With the empty session in front, a limit applied to sessions before the filter would return
    // no row for a limit of 1, instead of the 10:00 row.
    empty_first.insert(empty_first.begin(), session_at("2025-03-10T03:00:00Z", {}));
    // A limit of 0 means no rows, not an unlimited list, and 9 is more than the three rows there
    // are.
    for (std::size_t limit : {0u, 1u, 2u, 3u, 9u}) {
        SCOPED_TRACE(limit);
        const auto cut = session_list_rows(empty_first, "", false, kNow, limit);
        // The size is checked fatally first: std::equal below walks the length of cut, so a longer
        // cut would read past the end of rows.
        ASSERT_EQ(cut.size(), std::min<std::size_t>(limit, rows.size()));
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), rows.begin()));
    }
}

TEST_F(RowsTest, Titles) {
    std::string long_title;
    // Each of these characters takes three bytes in UTF-8, so a limit of 36 counted in bytes would
    // leave 12 of them instead of 36.
    for (int i = 0; i < 50; ++i) long_title += "会";
    std::string cut;
    for (int i = 0; i < 36; ++i) cut += "会";

    EXPECT_EQ(session_title(session_at("2025-03-10T02:00:00Z", {long_title}), false), cut);
    EXPECT_EQ(session_title(session_at("2025-03-10T02:00:00Z", {"十个字的会议标题呀呀"}), false), "十个字的会议标题呀呀");
    // The title is the first caption with text left after trimming. The ideographic space U+3000
    // counts as blank, so the first two captions are passed over.
    EXPECT_EQ(session_title(session_at("2025-03-10T02:00:00Z", {"  ", "\u3000 ", "  third  "}), true), "third");
    EXPECT_EQ(session_title(session_at("2025-03-10T02:00:00Z", {}), true), "Untitled session");

    Session venue = session_at("2025-03-10T02:00:00Z", {});
    venue.mode = RecordMode{api::SessionMode::Venue};
    // The bill plays no part in the title; it is what gets this session without captions into the
    // list further down.
    venue.bills.push_back(ArchivedBill{});
    // A venue session without a usable caption puts its mode in front of the untitled text, while
    // the meeting above shows the untitled text alone.
    EXPECT_EQ(session_title(venue, false), "会场口译 · 未命名会话");
    EXPECT_EQ(session_title(venue, true), "Venue interpretation · Untitled session");
    const auto rows = session_list_rows(std::vector<Session>{venue}, "", false, kNow);
    ASSERT_EQ(rows.size(), 1u);  // a bill alone lists the session
    EXPECT_EQ(rows[0].title, "会场口译 · 未命名会话");
}

TEST_F(RowsTest, DurationsServiceLabelsAndDirection) {
    struct Case {
        // Seconds from start to end. It may be negative, for a record whose end lies before its
        // start, and then reads as under a minute.
        std::optional<std::int64_t> length_s;  // nothing: still open
        std::string_view provider;
        bool english;
        std::string_view summary;
    };
    const Case cases[] = {
        // Under a minute is not a minute; whole minutes are cut toward zero.
        {59, "Doubao AST 2.0 · 个人 API", true, "09:30 · < 1 min · Doubao Interpreter · Personal API"},
        {59, "Doubao AST 2.0 · 个人 API", false, "09:30 · 不到 1 分钟 · 豆包同声传译 · 个人 API"},
        {60, "p", true, "09:30 · 1 min · p"},
        // A record that names its service by the model shows the service's one name.
        {60, "Doubao AST 2.0 · 个人 API", true, "09:30 · 1 min · Doubao Interpreter · Personal API"},
        {60, "qwen3.8-livetranslate-flash-realtime · Vokari 服务", true, "09:30 · 1 min · Qwen Live · Vokari service"},
        {60, "qwen3.8-livetranslate-flash-realtime · Vokari 服务", false, "09:30 · 1 分钟 · 千问 Live · Vokari 服务"},
        {60, "gemini-3.5-live-translate-preview · 个人 API", false, "09:30 · 1 分钟 · Gemini Live · 个人 API"},
        {60, "gpt-realtime-translate · 个人 API", true, "09:30 · 1 min · OpenAI Realtime · Personal API"},
        {60, "Doubao AST 2.0 · 个人 API", false, "09:30 · 1 分钟 · 豆包同声传译 · 个人 API"},
        {60, "Doubao Interpreter", false, "09:30 · 1 分钟 · 豆包同声传译"},
        {119, "千问 Live", true, "09:30 · 1 min · Qwen Live"},
        {150, "豆包同声传译", true, "09:30 · 2 min · Doubao Interpreter"},
        {150, "千问 Live", false, "09:30 · 2 分钟 · 千问 Live"},
        {-300, "p", false, "09:30 · 不到 1 分钟 · p"},
        {std::nullopt, "p", true, "09:30 · 150 min · p"},  // an open session runs until now
        // Every service by the window's name for it, whatever label the start recorded, meetings
        // and venues alike.
        {150, "qwen3.8-livetranslate-flash-realtime · Vokari 服务", true, "09:30 · 2 min · Qwen Live · Vokari service"},
        {150, "qwen3.8-livetranslate-flash-realtime · Vokari 服务", false, "09:30 · 2 分钟 · 千问 Live · Vokari 服务"},
        {150, "gemini-3.5-live-translate-preview · 个人 API", false, "09:30 · 2 分钟 · Gemini Live · 个人 API"},
        {150, "gpt-realtime-translate · 个人 API", true, "09:30 · 2 min · OpenAI Realtime · Personal API"},
        {150, "千问 Live · Vokari 服务", true, "09:30 · 2 min · Qwen Live · Vokari service"},
        {150, "豆包同声传译 · 个人 API", true, "09:30 · 2 min · Doubao Interpreter · Personal API"},
        {150, "豆包同声传译 · 个人 API", false, "09:30 · 2 分钟 · 豆包同声传译 · 个人 API"},
    };
    for (const Case& c : cases) {
        Session s = session_at("2025-03-10T01:30:00Z");
        s.provider = c.provider;
        // session_at has already set an end, so it is cleared first; otherwise the open-session
        // case would show 12 minutes instead of the 150 from 09:30 to 12:00.
        s.ended_at.reset();
        if (c.length_s) s.ended_at = Timestamp{s.started_at.unix_seconds + *c.length_s, 0};
        // The third argument is false here, which leaves the day and the direction out of the
        // label; the checks at the end of this test turn it on.
        EXPECT_EQ(session_list_label(s, c.english, false, kNow), c.summary) << c.summary;
    }
    // A start that failed left a bill and no caption: it says it never started, not how long.
    struct Start {
        std::uint64_t connected_ms;
        bool ended;
        bool english;
        std::string_view summary;
    };
    // "Not started" needs both an end and a connected time of zero. With 4000 ms connected the
    // label falls back to the duration, and without an end the time runs up to kNow, 150 minutes.
    const Start starts[] = {
        {0, true, true, "09:30 · Not started · Qwen Live · Vokari service"},
        {0, true, false, "09:30 · 未开始 · 千问 Live · Vokari 服务"},
        {4000, true, true, "09:30 · < 1 min · Qwen Live · Vokari service"},  // connected, silent
        {0, false, true, "09:30 · 150 min · Qwen Live · Vokari service"},  // still connecting
    };
    for (const Start& c : starts) {
        // The caption list is empty on purpose: these cases are about sessions that hold a bill
        // and nothing else.
        Session s = session_at("2025-03-10T01:30:00Z", {});
        s.provider = "qwen3.8-livetranslate-flash-realtime · Vokari 服务";
        // The failed start ends 170 ms after it began, in the same second, so a label based on the
        // duration alone would read "< 1 min".
        s.ended_at = c.ended ? std::optional(Timestamp{s.started_at.unix_seconds, 170'000'000}) : std::nullopt;
        ArchivedBill failed;
        failed.id = "b";
        failed.connected_ms = c.connected_ms;
        failed.error = "QWEN_AUTH";
        s.bills.push_back(failed);
        EXPECT_EQ(session_list_label(s, c.english, false, kNow), c.summary) << c.summary;
    }
    Session s = session_at("2025-03-10T01:30:00Z");
    // The long form puts the day in front and the direction at the end. This session has no
    // language codes, so the stored words stay and just the ⇄ sign is shown as ↔.
    EXPECT_EQ(session_list_label(s, false, true, kNow), "今天 09:30 · 12 分钟 · 豆包同声传译 · 个人 API · 中文 ↔ English");
    s.direction = "中文 → English / English → 中文";
    // The English label keeps the Chinese words of the direction: without codes there is nothing
    // to translate them from.
    EXPECT_EQ(session_list_label(s, true, true, kNow),
              "Today 09:30 · 12 min · Doubao Interpreter · Personal API · 中文 → English / English → 中文");
}

// A record keeps its languages' codes: the detail names the languages in the interface language of
// the moment, whatever language the record was begun in (a meeting, per route or single pair, and
// a venue alike).
TEST_F(RowsTest, DirectionFollowsTheInterfaceLanguage) {
    struct Case {
        // The first pair is the speaking route and the listen pair the other one. An empty listen
        // pair stands for the single-pair form, shown with ↔ in a meeting and with → in a venue.
        std::string_view mode, source, target, listen_source, listen_target, stored;
        bool english;
        std::string_view direction;
    };
    // The stored text often differs from the expected one, down to a bare "?", to prove that the
    // codes win over it. A target such as "en / ja" is split and each code named by itself, while
    // AUTO stays as it is.
    const Case cases[] = {
        {"meeting", "zh", "en", "en", "zh", "Chinese → English / English → Chinese", false, "中文 → 英语 / 英语 → 中文"},
        {"meeting", "zh", "en", "en", "zh", "中文 → 英语 / 英语 → 中文", true, "Chinese → English / English → Chinese"},
        {"meeting", "ja", "xx", "xx", "ja", "?", true, "Japanese → xx / xx → Japanese"},  // outside the catalogue: the code
        // The single-pair form and a venue's direction are named from their codes too.
        {"meeting", "zh", "en", "", "", "中文 ⇄ English", true, "Chinese ↔ English"},
        {"meeting", "en", "zh", "", "", "English ⇄ 中文", false, "英语 ↔ 中文"},
        {"venue", "zh", "en", "", "", "zh → en", false, "中文 → 英语"},
        {"venue", "zh", "en", "", "", "zh → en", true, "Chinese → English"},
        {"venue", "AUTO", "en / ja", "", "", "AUTO → en / ja", true, "AUTO → English / Japanese"},
        // Without codes the stored words stay.
        {"venue", "", "", "", "", "zh → en", true, "zh → en"},
        {"venue", "zh", "en / de", "", "", "zh → en / de", true, "Chinese → English / German"},
        {"venue", "zh", "en / de", "", "", "zh → en / de", false, "中文 → 英语 / 德语"},
        {"venue", "AUTO", "en / ja", "", "", "AUTO → en / ja", false, "AUTO → 英语 / 日语"},
    };
    for (const Case& c : cases) {
        Session s = session_at("2025-03-10T01:30:00Z");
        s.mode = RecordMode::named(c.mode);
        s.source_code = c.source;
        s.target_code = c.target;
        s.listen_source_code = c.listen_source;
        s.listen_target_code = c.listen_target;
        s.direction = c.stored;
        const std::string label = session_list_label(s, c.english, true, kNow);
        // The separator is part of the expected ending, so the direction must match from its first
        // character; without it, extra text in front of the direction would pass unnoticed.
        EXPECT_TRUE(label.ends_with(std::string(" · ") + std::string(c.direction))) << label;
    }
}

TEST_F(RowsTest, DayLabelsFollowTheLocalDate) {
    struct Case {
        const char* tz;
        std::string_view started_at;
        std::string_view zh;
        std::string_view en;
    };
    // POSIX zone strings have the sign reversed: CST-8 is eight hours ahead of UTC and EST5 five
    // behind. Under EST5 kNow is 23:00 on 9 March and the start is 22:00 on 8 March, hence
    // yesterday. In the second case, 15:59 UTC is 23:59 local, one minute short of today.
    const Case cases[] = {
        {"CST-8", "2025-03-09T23:30:00Z", "今天", "Today"},       // UTC date yesterday, local today
        {"CST-8", "2025-03-09T15:59:00Z", "昨天", "Yesterday"},
        {"CST-8", "2025-03-01T00:00:00Z", "3月1日", "Mar 01"},
        {"CST-8", "2024-12-25T00:00:00Z", "12月25日", "Dec 25"},
        {"CST-8", "2025-03-12T00:00:00Z", "3月12日", "Mar 12"},  // later dates too
        {"EST5", "2025-03-09T03:00:00Z", "昨天", "Yesterday"},   // local today is 9 March: UTC date today, local yesterday
    };
    for (const Case& c : cases) {
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        const Session s = session_at(c.started_at);
        EXPECT_EQ(relative_day_label(s, false, kNow), c.zh) << c.started_at;
        EXPECT_EQ(relative_day_label(s, true, kNow), c.en) << c.started_at;
    }
}

// The query is matched against originals, translations and the title shown in the current
// interface language, so one query can hit in one language and miss in the other.
TEST_F(RowsTest, SearchIsTrimmedAndFullyLowerCased) {
    Session a = session_at("2025-03-10T02:00:00Z", {"ΣΟΦΟΣ ÄRGER"});
    a.captions[0].translation = "Hello World";
    // The blank original leaves this session with the untitled text as its title, which the
    // "untitled" and "未命名" queries look for; its translation is what keeps it from being empty.
    Session untitled = session_at("2025-03-10T01:00:00Z", {"   "});
    // The full lower case of İ is two code points, i and the combining dot U+0307, so the matching
    // query has to spell out both.
    untitled.captions[0].translation = "İstanbul";
    const std::vector<Session> sessions = {a, untitled};

    struct Case {
        std::string_view query;
        bool english;
        std::vector<std::string> ids;
    };
    // "σοφοσ" finds nothing because the caption's last sigma becomes ς, and a lower-case σ typed
    // at the end of the query is not turned into one.
    const Case cases[] = {
        {"  Hello ", false, {a.id}},
        {"hello world", true, {a.id}},
        {"σοφος", false, {a.id}},       // a final capital sigma lower-cases to its final form
        {"ΣΟΦΟΣ ärger", false, {a.id}},
        {"σοφοσ", false, {}},
        {"untitled", true, {untitled.id}},
        {"untitled", false, {}},
        {"未命名", false, {untitled.id}},
        {"i\u0307stanbul", false, {untitled.id}},
        {"", false, {a.id, untitled.id}},
        {"nothing", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (const auto& row : session_list_rows(sessions, c.query, c.english, kNow)) ids.push_back(row.id);
        // The ids are compared as a list, so the order of the hits counts as well as which
        // sessions were found.
        EXPECT_EQ(ids, c.ids) << c.query;
    }
}

// The search looks for the query in the full lower case of each caption; the matcher that skips
// building it must give the same answer for every text, whatever its script or its bytes.
TEST(LowerContains, AnswersAsTheFullLowerCaseDoes) {
    // Literals such as "\xff\xfe" "ABC" are split because a hex escape takes in as many hex digits
    // as follow; joined, A, B and C would become part of the escape. "xAAAB aaAb" holds
    // overlapping near matches: a search for "aab" fails at the first a and must resume at the
    // second.
    const std::string_view texts[] = {
        "", "hello world", "Hello World", "HELLO", "好的，我们从哪里开始？", "好的 OK，Hello", "ΣΟΦΟΣ ÄRGER",
        "İstanbul", "Ｆｕｌｌｗｉｄｔｈ", "Ärger über München", "\xff\xfe" "ABC", "abc\xe4\xbd", "日本語のテキスト",
        "한국어 텍스트", "Ꙁꙁ Cyrillic", "Ⰰ Glagolitic", "xAAAB aaAb", "The end. Last Word",
        // Chinese before a letter with a lower case of its own, a cut character, a lead byte
        // without its continuations.
        "会议İstanbul", "计划ΣΟΦΟΣ", "会议 ABC\xe8\xae", "\xe6" "ABC会议", "\xe6\xbc" "ABC",
    };
    // The needles are already in lower case, since the matcher lowers just the sample. The empty
    // needle is found in each sample, even the empty one; "word!" and the last needle run past the
    // end of a sample that matches their beginning. The three-byte needle is U+FFFD, the
    // replacement character, tried against samples with malformed bytes.
    const std::string_view needles[] = {"", "hello", "hello world", "好的", "ok，hello", "σοφος", "ärger",
                                        "i\u0307stanbul", "ｆｕｌｌ", "münchen", "\xef\xbf\xbd", "abc",
                                        "テキスト", "텍스트", "ꙁꙁ", "ⰰ", "o", "xyz", "aab",
                                        "b aaab", "last word", "word!", "the end. last word and more"};
    for (std::string_view sample : texts) {
        // The plain way of searching, lowering the whole text and then calling find, serves as the
        // reference for the matcher's answer.
        const std::string lower = text::to_lower(sample);
        for (std::string_view needle : needles) {
            EXPECT_EQ(text::lower_contains(sample, needle), lower.find(needle) != std::string::npos)
                << "'" << sample << "' / '" << needle << "'";
        }
    }
    // The scripts the matcher passes without the table have no lower case.
    for (const auto& [first, end] : {std::pair<char32_t, char32_t>{0x2E80, 0xA640}, {0xAC00, 0xD7B0}}) {
        // The ranges leave out their end: U+A640 is a Cyrillic capital with a lower case of its
        // own, so the first range must stop right before it.
        for (char32_t c = first; c < end; ++c) {
            std::string one;
            utf8::append(c, one);
            // A fatal check stops at the first character that changes; the first range alone has
            // over 30,000 code points and could flood the output.
            ASSERT_EQ(text::to_lower(one), one) << static_cast<std::uint32_t>(c);
        }
    }
}

TEST_F(RowsTest, CaptionRowsTakeLanguagesAndLocalTimes) {
    Session s = session_at("2025-03-10T01:30:00Z");
    s.source_code = "zh";
    s.target_code = "en";
    // The fields are the speaker flag, original, translation and elapsed milliseconds. 5210 ms
    // after 09:30:00 gives 09:30:05, the fraction dropped, and 61,000 ms gives 09:31:01.
    s.captions = {{true, "你好", "hello", 5210}, {false, "hi", "嗨", 61'000}};
    auto rows = caption_rows(s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ArchiveCaptionRow{"你好", "zh", "en", "09:30:05", "hello", true, false}));
    // Without listen codes, the other side's caption takes the session's pair the other way round,
    // from en to zh.
    EXPECT_EQ(rows[1], (ArchiveCaptionRow{"hi", "en", "zh", "09:31:01", "嗨", false, false}));

    s.listen_source_code = "ja";
    s.listen_target_code = "ko";
    // Once the listen codes are set they replace the reversed pair for the other side's captions.
    EXPECT_EQ(caption_rows(s)[1].from_language, "ja");
    EXPECT_EQ(caption_rows(s)[1].to_language, "ko");

    s.mode = RecordMode{api::SessionMode::Venue};
    rows = caption_rows(s);
    // A venue has one direction, so even a caption with the flag false takes the session's source,
    // although the listen codes are still set.
    EXPECT_EQ(rows[1].from_language, "zh");
    EXPECT_TRUE(rows[1].venue);

    // A caption that kept its languages (a venue's second output, a meeting's route) is badged by
    // them; one that kept only its target takes the session's source.
    s.target_code = "en / de";
    // The last two fields are the caption's own source and target codes. The three captions cover
    // both codes, a target alone, and neither.
    s.captions = {{true, "你好", "Hallo", 0, "zh", "de"}, {true, "你好", "hello", 0, "", "en"}, {true, "你好", "hello", 0}};
    rows = caption_rows(s);
    EXPECT_EQ(rows[0].from_language, "zh");
    EXPECT_EQ(rows[0].to_language, "de");
    EXPECT_EQ(rows[1].from_language, "zh");
    EXPECT_EQ(rows[1].to_language, "en");
    EXPECT_EQ(rows[2].to_language, "en / de");  // an older record: the session's codes
    s.mode = RecordMode{api::SessionMode::Meeting};
    // The session still has ja and ko as its listen pair, so fr and de in the row show that a
    // caption's own codes come before it.
    s.captions = {{false, "bonjour", "Guten Tag", 0, "fr", "de"}};
    EXPECT_EQ(caption_rows(s)[0].from_language, "fr");
    EXPECT_EQ(caption_rows(s)[0].to_language, "de");

    // Elapsed times that leave the calendar show the start time.
    s.captions = {{true, "", "", std::numeric_limits<std::uint64_t>::max()},
                  {true, "", "", static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())}};
    // The first value does not fit a signed 64-bit number and would turn negative if simply cast.
    // The second fits but lies some 292 million years ahead, so checking the sign alone is not
    // enough.
    for (const auto& row : caption_rows(s)) EXPECT_EQ(row.time_text, "09:30:00");
}

// ---- Own-key usage rows ---------------------------------------------------------------------

ArchivedBill bill(std::string direction, std::string model, std::uint64_t connected_ms, bool finalized = true) {
    ArchivedBill b;
    b.id = "b";
    b.direction = std::move(direction);
    b.model = std::move(model);
    b.connected_ms = connected_ms;
    b.finalized = finalized;
    b.personal_api = true;
    return b;
}

// The other counts stay unset rather than zero, so the rows show them as "Not reported".
TokenUsage total_only(double total) {
    TokenUsage t;
    t.total_tokens = total;
    return t;
}

TEST_F(RowsTest, UsageRowOfOneConfirmedBill) {
    Session s = session_at("2025-03-10T01:30:05Z");
    ArchivedBill b = bill("speak", "Doubao AST 2.0", 90000);
    b.tokens = total_only(1834);
    s.bills = {b};
    const auto rows = usage_rows(std::vector<Session>{s}, true);
    ASSERT_EQ(rows.size(), 1u);
    // 90,000 ms are 1.50 minutes. The detail keeps the full model name while the summary shortens
    // it to the provider, and a single bill gets no connection count.
    EXPECT_EQ(rows[0], (UsageRow{"1834 Token",
                                 "Doubao AST 2.0 · 1.50 minutes · Provider confirmed\n"
                                 "Input: Not reported · Output: Not reported\n"
                                 "Input audio: Not reported / text: Not reported · "
                                 "Output audio: Not reported / text: Not reported",
                                 "2025-03-10 09:30:05 · Speak", "Doubao · 1.50 minutes · Provider confirmed",
                                 "id-2025-03-10T01:30:05Z/speak/Doubao AST 2.0"}));

    const auto zh = usage_rows(std::vector<Session>{s}, false);
    EXPECT_EQ(zh[0].summary_text, "豆包 · 1.50 分钟 · 服务商已确认");
    EXPECT_EQ(zh[0].time_text, "2025-03-10 09:30:05 · 我说");
}

TEST_F(RowsTest, UsageStatusesCountsAndGroups) {
    Session s = session_at("2025-03-10T01:30:00Z");
    ArchivedBill counted = bill("listen", "qwen3.8-livetranslate-flash-realtime", 30000);
    // The optional has to hold a value before its fields can be set through the arrow.
    counted.tokens = TokenUsage{};
    counted.tokens->input_tokens = 100;
    counted.tokens->output_tokens = 20;
    counted.tokens->input_audio_tokens = 12.5;
    // 1e20 is beyond the range of 64-bit integers; the row must print its digits in full, without
    // an exponent or an overflow.
    counted.tokens->output_text_tokens = 1e20;
    // One bill that was not finalized makes its whole group partial, even though the other bill in
    // the group has counts.
    ArchivedBill unfinished = bill("listen", "qwen3.8-livetranslate-flash-realtime", 30000, false);
    ArchivedBill managed = bill("speak", "gpt-realtime-translate", 1000);
    managed.personal_api = false;
    ArchivedBill openai = bill("speak", "gpt-realtime-translate", 1000);
    // The two listen bills are not neighbours, so grouping has to go by route and model, not by
    // adjacency. The groups keep the order in which they first appear.
    s.bills = {counted, managed, unfinished, openai};

    const auto rows = usage_rows(std::vector<Session>{s}, true);
    ASSERT_EQ(rows.size(), 2u);  // listen/qwen first, then speak/gpt; the managed bill is left out
    // No total was reported, so it is the sum of input and output, 100 + 20.
    EXPECT_EQ(rows[0].total_text, "120 Token");
    EXPECT_EQ(rows[0].detail_text,
              "qwen3.8-livetranslate-flash-realtime · 1.00 minutes · Partial usage; final confirmation unavailable"
              " · 2 connections\n"
              "Input: 100 · Output: 20\n"
              "Input audio: 12.5 / text: Not reported · Output audio: Not reported / text: 100000000000000000000");
    EXPECT_EQ(rows[0].summary_text, "Qwen · 1.00 minutes · Partial usage; final confirmation unavailable");
    EXPECT_EQ(rows[0].time_text, "2025-03-10 09:30:00 · Listen");
    EXPECT_EQ(rows[1].total_text, "Not reported Token");
    // 1000 ms round to 0.02 minutes; with the managed bill counted in, 2000 ms would give 0.03. A
    // group without any token counts leaves out the two token lines.
    EXPECT_EQ(rows[1].detail_text, "gpt-realtime-translate · 0.02 minutes · Provider did not return token usage");
    EXPECT_EQ(rows[1].summary_text, "gpt-realtime-translate · 0.02 minutes · Provider did not return token usage");

    struct Case {
        std::vector<std::optional<TokenUsage>> tokens;  // one finalized bill each
        std::optional<std::string> error;
        std::string_view status;
    };
    // Confirmed needs counts from each bill and no error. One bill without usage, or an error
    // beside a reported total, makes the group partial; a usage object with no counts in it is
    // treated like no usage at all.
    const Case cases[] = {
        {{total_only(5), std::nullopt}, std::nullopt, "部分用量，未取得完整确认"},
        {{total_only(5)}, "usage_unavailable", "部分用量，未取得完整确认"},
        {{std::nullopt}, std::nullopt, "服务商未返回 Token 用量"},
        {{TokenUsage{}}, std::nullopt, "服务商未返回 Token 用量"},
        {{total_only(5), total_only(7)}, std::nullopt, "服务商已确认"},
    };
    for (const Case& c : cases) {
        Session one = session_at("2025-03-10T01:30:00Z");
        for (const auto& t : c.tokens) {
            // Same route and model each time, so the bills of a case fall into one row.
            ArchivedBill b = bill("speak", "Doubao AST 2.0", 0);
            b.tokens = t;
            b.error = c.error;
            one.bills.push_back(b);
        }
        const auto r = usage_rows(std::vector<Session>{one}, false);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].summary_text, "豆包 · 0.00 分钟 · " + std::string(c.status));
    }
}

TEST_F(RowsTest, UsageRowsStopAtOneHundred) {
    std::vector<Session> sessions;
    for (int i = 0; i < 75; ++i) {
        Session s = session_at("2025-03-10T01:30:00Z");
        // The starts are equal, so session_at would give the 75 sessions one id; numbering them
        // keeps the row ids apart.
        s.id = "s" + std::to_string(i);
        // Two routes per session make 150 possible rows. The limit of 100 is reached after 50
        // sessions, so the last row is the listen route of s49.
        s.bills = {bill("speak", "m" + std::to_string(i), 0), bill("listen", "m" + std::to_string(i), 0)};
        sessions.push_back(s);
    }
    const auto rows = usage_rows(sessions, true);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_TRUE(rows.front().detail_text.starts_with("m0 · ")) << rows.front().detail_text;
    EXPECT_TRUE(rows.back().detail_text.starts_with("m49 · ")) << rows.back().detail_text;
    EXPECT_TRUE(rows.back().time_text.ends_with("Listen"));
    // Each record is told by its session, route and model.
    EXPECT_EQ(rows.front().id, "s0/speak/m0");
    EXPECT_EQ(rows.back().id, "s49/listen/m49");

    ArchiveHistory h;
    h.sessions = {session_at("2025-03-10T01:30:00Z")};
    ArchivedBill managed = bill("speak", "m", 0);
    managed.personal_api = false;
    h.sessions[0].bills = {managed};
    // A session whose bills are all managed gives no row, rather than a row with nothing reported.
    EXPECT_TRUE(usage_rows(h.sessions, true).empty());
}

}  // namespace
}  // namespace vokari::archive
