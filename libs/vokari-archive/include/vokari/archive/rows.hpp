#pragma once
// The texts and rows that the archive lists, the detail view and the usage list show.
// `english` is the interface-language flag (true for English); `now` is the clock the day
// labels and open sessions' durations are measured against. Times are shown in the machine's
// local time zone.
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/archive/records.hpp"

namespace vokari::archive {

// One row of the archive lists.
struct SessionListRow {
    std::string day_label;
    std::string id;
    std::string summary;  // start time, duration and service label
    std::string title;
    bool first_of_day = false;

    bool operator==(const SessionListRow&) const = default;
};

// One caption of the session shown in the detail view.
struct ArchiveCaptionRow {
    std::string original;
    std::string from_language;
    std::string to_language;
    std::string time_text;  // "%H:%M:%S"
    std::string translation;
    bool mine = false;
    bool venue = false;

    bool operator==(const ArchiveCaptionRow&) const = default;
};

// One row of the own-key usage list.
struct UsageRow {
    std::string total_text;    // "1834 Token"
    std::string detail_text;   // model, minutes, status, connections, count lines
    std::string time_text;     // local start time and route
    std::string summary_text;  // service label, minutes, status
    std::string id;            // the session's id, the route and the model: one per record

    bool operator==(const UsageRow&) const = default;
};

inline constexpr std::size_t kMaxUsageRows = 100;
inline constexpr std::size_t kTitleLength = 36;

// The sessions that have captions or bills and match the query, in the history's order; at most
// `limit` of them.
std::vector<SessionListRow> session_list_rows(std::span<const Session> sessions, std::string_view query,
                                              bool english, const Timestamp& now,
                                              std::size_t limit = std::numeric_limits<std::size_t>::max());

std::string session_title(const Session& session, bool english);
// "09:30 · 12 min · <service>"; with day and direction, the day label first and the
// direction last.
std::string session_list_label(const Session& session, bool english, bool with_day_and_direction,
                               const Timestamp& now = Timestamp::now());
std::string relative_day_label(const Session& session, bool english, const Timestamp& now = Timestamp::now());
std::vector<ArchiveCaptionRow> caption_rows(const Session& session);

// Rows of the bills paid with the user's own key, grouped by route and model; at most 100.
std::vector<UsageRow> usage_rows(std::span<const Session> sessions, bool english);
// One row for a group of bills of one session (n >= 1, same route and model).
UsageRow usage_text(std::span<const ArchivedBill* const> group, const Session& session, bool english);

}  // namespace vokari::archive
