#pragma once
// The records of one archived session: the content of one archive file and, under the same
// names, the entries of the in-memory history.
#include <algorithm>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/api/records.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"

namespace vokari::archive {

// A UTC point in time with nanosecond resolution, kept within the years 0000 to 9999 (what
// the archive's four-digit year can hold). Plain seconds + nanoseconds rather than a chrono
// time point, whose nanosecond range ends in 2262.
struct Timestamp {
    std::int64_t unix_seconds = 0;
    std::uint32_t nanos = 0;  // 0 .. 999'999'999

    static constexpr std::int64_t kMinSeconds = -62167219200;  // 0000-01-01T00:00:00Z
    static constexpr std::int64_t kMaxSeconds = 253402300799;  // 9999-12-31T23:59:59Z

    static Timestamp from_system(std::chrono::system_clock::time_point t);
    static Timestamp now();
    // Nothing when the sum leaves the representable years.
    std::optional<Timestamp> plus_millis(std::uint64_t ms) const;

    auto operator<=>(const Timestamp&) const = default;
};

// RFC 3339 in UTC with "Z", the fraction only when non-zero, in 3, 6 or 9 digits.
std::string format_rfc3339(const Timestamp& t);
// An RFC 3339 date and time with any offset (also "t" or a space between date and time,
// and "z"), converted to UTC. Nothing for anything else.
std::optional<Timestamp> parse_rfc3339(std::string_view text);

// Provider token counters, shared with the control wire types (accumulate and total live there).
using TokenUsage = api::TokenUsage;

struct Caption {
    bool mine = false;
    std::string original;
    std::string translation;
    std::uint64_t elapsed_ms = 0;
    // The caption's own languages where it kept them: a venue's outputs translate into languages
    // of their own. Empty in older records, whose captions take the session's codes.
    std::string source_language = {};
    std::string target_language = {};

    bool operator==(const Caption&) const = default;
};

// The engine's notes on how a bill's usage report ended, where no failure is.
enum class UsageNote : std::uint8_t {
    None,
    StreamClosed,         // the provider's events ended before its report
    ConfirmationTimeout,  // no report came in time after the session
    Unavailable,          // the provider said it has none, or sent one that cannot be counted
    SnapshotRegressed,    // a running total went down
    SessionInterrupted,   // the session ended before the provider closed it
    Other,                // a note of a later program
};

// The name a note is written by in a bill's `usage_note`, and in its `error` for programs that know
// no `usage_note`. Empty for None and Other.
constexpr std::string_view usage_note_name(UsageNote note) {
    switch (note) {
        case UsageNote::StreamClosed: return "usage_stream_closed";
        case UsageNote::ConfirmationTimeout: return "usage_confirmation_timeout";
        case UsageNote::Unavailable: return "usage_unavailable";
        case UsageNote::SnapshotRegressed: return "usage_snapshot_regressed";
        case UsageNote::SessionInterrupted: return "session_interrupted";
        case UsageNote::None:
        case UsageNote::Other: break;
    }
    return {};
}

// The note a name stands for; None for a name that is no note's.
constexpr UsageNote usage_note_named(std::string_view name) {
    for (const UsageNote note : {UsageNote::StreamClosed, UsageNote::ConfirmationTimeout, UsageNote::Unavailable,
                                 UsageNote::SnapshotRegressed, UsageNote::SessionInterrupted}) {
        if (name == usage_note_name(note)) return note;
    }
    return UsageNote::None;
}

// The usage record of one provider connection (the engine fills all but `personal_api`).
struct ArchivedBill {
    std::string id;
    std::string direction;  // "speak" or "listen"
    std::string model;
    std::uint64_t started_at_ms = 0;
    std::uint64_t ended_at_ms = 0;
    std::uint64_t connected_ms = 0;
    std::optional<TokenUsage> tokens;
    bool finalized = false;
    // The failure's coded text, or the usage note's name; what programs that know no `error_code`
    // or `usage_note` read.
    std::optional<std::string> error;
    bool personal_api = false;
    // The failure's code and its words after it, redacted; kept beside `error` and read instead of
    // it. None for the notes and in records written before the code was kept; a name this program
    // does not know reads as None too.
    ErrorCode error_code = ErrorCode::None;
    std::string error_detail = {};
    // How the usage report ended where no failure is; read instead of `error` for it.
    UsageNote usage_note = UsageNote::None;

    // Whether the bill tells of a failure rather than of how its usage report ended.
    bool failed() const { return error_code != ErrorCode::None || (error && usage_note == UsageNote::None); }

    bool operator==(const ArchivedBill&) const = default;
};

class SearchTexts;

// What a session read from its file holds in captions while they stay in the file (history.hpp):
// enough for the lists and the search, which reads their folded texts from `texts`.
struct StoredCaptions {
    std::size_t count = 0;
    std::string title;  // the first 36 scalars of the first non-blank original, trimmed
    std::size_t text_block = 0;
    std::size_t text_offset = 0;
    std::size_t text_size = 0;
    std::shared_ptr<const SearchTexts> texts;

    bool operator==(const StoredCaptions&) const = default;
};

// The session's kind as its record names it. A record that names neither kind (written without
// the field, or with a word this version does not know) keeps its word, to be written back as read.
struct RecordMode {
    std::optional<api::SessionMode> known;
    std::string unknown_word;

    static RecordMode named(std::string_view word);
    std::string_view word() const;
    bool operator==(api::SessionMode mode) const { return known == mode; }
    bool operator==(const RecordMode&) const = default;
};

// A session's captions as its file holds them, kept between writes of the running session so that
// a write serialises only the captions changed since the one before, however long the record is.
struct CaptionsJson {
    std::string session_id;
    std::string text;               // the captions array's elements, each with its separator
    std::vector<std::size_t> ends;  // where each caption's element ends in `text`
    std::size_t clean_rows = 0;     // the captions before this one are as they were serialised
    std::uint64_t serialised = 0;   // captions serialised so far: the work the writes did

    // A caption at `row` changed, or came, since the last write.
    void changed_from(std::size_t row) { clean_rows = std::min(clean_rows, row); }
};

struct Session {
    RecordMode mode;
    std::string source_code;
    std::string target_code;
    std::string listen_source_code;
    std::string listen_target_code;
    std::string id;
    Timestamp started_at;
    std::optional<Timestamp> ended_at;
    std::string provider;
    std::string direction;
    std::vector<Caption> captions;
    std::vector<ArchivedBill> bills;
    // Set while the captions are only in the file: `captions` is empty then. Never written.
    std::optional<StoredCaptions> stored_captions;

    // How many captions the session has, in memory or in its file.
    std::size_t caption_count() const { return stored_captions ? stored_captions->count : captions.size(); }

    // The complete bytes of the session's archive file.
    std::string to_json() const;
    // The same bytes, reusing what `cache` holds of these captions and keeping them there.
    std::string to_json(CaptionsJson& cache) const;
    // Decodes one archive file; any fault anywhere makes the whole file unreadable.
    static Result<Session, Error> from_json(std::string_view bytes);

    bool operator==(const Session&) const = default;
};

// True when every byte of the id is an ASCII letter, digit, "-" or ".", and it is not empty:
// the only ids from which archive paths are made.
bool is_safe_session_id(std::string_view id);

}  // namespace vokari::archive
