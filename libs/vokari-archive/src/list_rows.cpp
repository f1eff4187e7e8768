#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "civil.hpp"
#include "text.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/archive/rows.hpp"
#include "vokari/archive/search_texts.hpp"

namespace vokari::archive {

namespace {

std::string_view pick(bool english, std::string_view zh, std::string_view en) { return english ? en : zh; }

// Month names of the C locale, whatever locale the program runs in.
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::int64_t day_number(const civil::Date& d) { return civil::days_from_civil(d.year, d.month, d.day); }

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// One query, trimmed and lower-cased: `matcher` looks for it in captions held in memory; the
// folded texts of captions kept in their files are searched for the query itself.
struct Needle {
    std::string_view query;
    const text::LowerMatcher& matcher;
    std::string& buffer;  // one session's folded texts at a time
};

bool listed(const Session& s, const Needle& needle, bool english) {
    if (s.caption_count() == 0 && s.bills.empty()) return false;
    const std::string_view query = needle.query;
    if (query.empty()) return true;
    if (contains(text::to_lower(session_title(s, english)), query)) return true;
    if (s.stored_captions) {
        const SearchTexts* texts = s.stored_captions->texts.get();
        if (!texts || !texts->read(*s.stored_captions, needle.buffer)) return false;
        // A plain find looks for the first byte with memchr: far quicker over a long history than
        // a skip table, most of all for the one or two letters of a search being typed.
        return contains(needle.buffer, query);
    }
    const text::LowerMatcher& matcher = needle.matcher;
    for (const Caption& c : s.captions) {
        if (matcher.found_in(c.original) || matcher.found_in(c.translation)) return true;
    }
    return false;
}

// Whole minutes from start to end, cut toward zero; nothing for less than one.
std::int64_t whole_minutes(const Timestamp& start, const Timestamp& end) {
    if (end <= start) return 0;
    std::int64_t secs = end.unix_seconds - start.unix_seconds;
    if (end.nanos < start.nanos) --secs;
    return secs / 60;
}

// A closed session that kept no caption and whose connections never connected did not start (a
// refused key, a missing device): a duration would say it ran.
bool never_started(const Session& s) {
    if (!s.ended_at || s.caption_count() != 0) return false;
    return std::ranges::none_of(s.bills, [](const ArchivedBill& b) { return b.connected_ms > 0; });
}

std::string duration_text(const Session& s, const Timestamp& end, bool english) {
    if (never_started(s)) return std::string(pick(english, "未开始", "Not started"));
    const std::int64_t minutes = whole_minutes(s.started_at, end);
    if (minutes < 1) return std::string(pick(english, "不到 1 分钟", "< 1 min"));
    return fmt::format("{} {}", minutes, pick(english, "分钟", "min"));
}

// A record names its service as its start did: by the service's name ("豆包同声传译") or by its
// model ("Doubao AST 2.0"). The list shows the one name every other screen gives the service.
std::string service_display_name(std::string_view name, bool english) {
    struct Known {
        std::string_view stored_zh, model, zh, en;
    };
    static constexpr Known kKnown[] = {
        {"豆包同声传译", "Doubao AST 2.0", "豆包同声传译", "Doubao Interpreter"},
        {"Gemini Live", "gemini-3.5-live-translate-preview", "Gemini Live", "Gemini Live"},
        {"OpenAI Realtime", "gpt-realtime-translate", "OpenAI Realtime", "OpenAI Realtime"},
        {"千问 Live", "qwen3.8-livetranslate-flash-realtime", "千问 Live", "Qwen Live"},
    };
    for (const Known& k : kKnown) {
        if (name == k.stored_zh || name == k.model || name == k.en) return std::string(english ? k.en : k.zh);
    }
    return std::string(name);
}

// The record keeps the label in the words of its start ("… · 个人 API", "… · Vokari 服务"); the
// list reads it in the interface language.
std::string service_label(const std::string& provider, bool english) {
    for (const auto& [zh, en] : {std::pair<std::string_view, std::string_view>{" · 个人 API", " · Personal API"},
                                 {" · Vokari 服务", " · Vokari service"}}) {
        if (provider.ends_with(zh)) {
            return service_display_name(std::string_view(provider).substr(0, provider.size() - zh.size()), english) +
                   std::string(english ? en : zh);
        }
    }
    return service_display_name(provider, english);
}

// A language of a record by its code, in the interface language; several codes joined by " / "
// (a venue's outputs) are each named.
std::string language_names(std::string_view codes, bool english) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t next = codes.find(" / ", at);
        const std::string_view code = codes.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
        out += api::language_or_code(code, english);
        if (next == std::string_view::npos) return out;
        out += " / ";
        at = next + 3;
    }
}

// A record's languages, named from its codes in the interface language of the moment, whatever
// language it was begun in; a record without codes shows its stored words.
std::string direction_label(const Session& session, bool english) {
    if (session.source_code.empty() || session.target_code.empty()) return text::replace_all(session.direction, "⇄", "↔");
    if (session.mode != api::SessionMode::Meeting) {
        return fmt::format("{} → {}", language_names(session.source_code, english),
                           language_names(session.target_code, english));
    }
    if (session.listen_source_code.empty() || session.listen_target_code.empty()) {
        return fmt::format("{} ↔ {}", language_names(session.source_code, english),
                           language_names(session.target_code, english));
    }
    return fmt::format("{} → {} / {} → {}", language_names(session.source_code, english),
                       language_names(session.target_code, english), language_names(session.listen_source_code, english),
                       language_names(session.listen_target_code, english));
}

}  // namespace

std::string session_title(const Session& session, bool english) {
    std::string title = session.stored_captions ? session.stored_captions->title : std::string();
    for (const Caption& c : session.captions) {
        const std::string_view trimmed = text::trim(c.original);
        if (!trimmed.empty()) {
            title = text::first_scalars(trimmed, kTitleLength);
            break;
        }
    }
    if (title.empty()) title = pick(english, "未命名会话", "Untitled session");
    if (session.mode == api::SessionMode::Venue) {
        return fmt::format("{} · {}", pick(english, "会场口译", "Venue interpretation"), title);
    }
    return title;
}

std::string relative_day_label(const Session& session, bool english, const Timestamp& now) {
    const civil::Date day = civil::local_date_time(session.started_at.unix_seconds).date;
    const std::int64_t today = day_number(civil::local_date_time(now.unix_seconds).date);
    const std::int64_t n = day_number(day);
    if (n == today) return std::string(pick(english, "今天", "Today"));
    if (n == today - 1) return std::string(pick(english, "昨天", "Yesterday"));
    if (english) return fmt::format("{} {:02}", kMonths[day.month - 1], day.day);
    return fmt::format("{}月{}日", day.month, day.day);
}

std::string session_list_label(const Session& session, bool english, bool with_day_and_direction,
                               const Timestamp& now) {
    const Timestamp end = session.ended_at.value_or(now);
    const civil::DateTime start = civil::local_date_time(session.started_at.unix_seconds);
    std::string line = fmt::format("{:02}:{:02} · {} · {}", start.hour, start.minute,
                                   duration_text(session, end, english), service_label(session.provider, english));
    if (!with_day_and_direction) return line;
    return fmt::format("{} {} · {}", relative_day_label(session, english, now), line, direction_label(session, english));
}

std::vector<SessionListRow> session_list_rows(std::span<const Session> sessions, std::string_view query,
                                              bool english, const Timestamp& now, std::size_t limit) {
    const std::string lowered = text::to_lower(text::trim(query));
    const text::LowerMatcher matcher(lowered);
    std::string buffer;
    const Needle needle{lowered, matcher, buffer};
    std::vector<SessionListRow> rows;
    for (const Session& s : sessions) {
        if (rows.size() == limit) break;
        if (!listed(s, needle, english)) continue;
        SessionListRow row;
        row.day_label = relative_day_label(s, english, now);
        row.id = s.id;
        row.summary = session_list_label(s, english, false, now);
        row.title = session_title(s, english);
        row.first_of_day = rows.empty() || rows.back().day_label != row.day_label;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ArchiveCaptionRow> caption_rows(const Session& session) {
    const bool meeting = session.mode == api::SessionMode::Meeting;
    const bool venue = session.mode == api::SessionMode::Venue;
    std::vector<ArchiveCaptionRow> rows;
    rows.reserve(session.captions.size());
    for (const Caption& c : session.captions) {
        ArchiveCaptionRow row;
        row.original = c.original;
        row.translation = c.translation;
        row.mine = c.mine;
        row.venue = venue;
        if (meeting && !c.mine) {
            row.from_language = session.listen_source_code.empty() ? session.target_code : session.listen_source_code;
            row.to_language = session.listen_target_code.empty() ? session.source_code : session.listen_target_code;
        } else {
            row.from_language = session.source_code;
            row.to_language = session.target_code;
        }
        // A caption that kept its own languages holds them over the session's codes.
        if (!c.source_language.empty()) row.from_language = c.source_language;
        if (!c.target_language.empty()) row.to_language = c.target_language;
        // An elapsed time past the signed range counts as 0; a sum past the calendar shows the start.
        const std::uint64_t elapsed =
            c.elapsed_ms > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0 : c.elapsed_ms;
        const Timestamp at = session.started_at.plus_millis(elapsed).value_or(session.started_at);
        const civil::DateTime local = civil::local_date_time(at.unix_seconds);
        row.time_text = fmt::format("{:02}:{:02}:{:02}", local.hour, local.minute, local.second);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vokari::archive
