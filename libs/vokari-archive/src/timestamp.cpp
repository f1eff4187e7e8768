/*
 * Converts points in time between the system clock, whole seconds plus nanoseconds since the Unix
 * epoch, and RFC 3339 text. Calendar arithmetic is left to the civil helpers; the code here does
 * the field parsing, carries and range checks. Adding milliseconds and parsing give nothing,
 * rather than a clamped value, when the result falls outside the supported seconds. Formatting
 * writes UTC with a Z, while parsing also takes numeric offsets and folds them into the seconds,
 * so the original offset is not kept.
 */
#include <fmt/format.h>


#include "civil.hpp"
#include "vokari/archive/records.hpp"

namespace vokari::archive {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

bool in_range(std::int64_t seconds) {
    return seconds >= Timestamp::kMinSeconds && seconds <= Timestamp::kMaxSeconds;
}

// Reads exactly `n` ASCII digits at `pos`.
std::optional<unsigned> digits(std::string_view s, std::size_t pos, std::size_t n) {
    // Callers rely on this bound: a successful read proves that every character before the field's
    // end exists too.
    if (pos + n > s.size()) return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return v;
}

}  // namespace

Timestamp Timestamp::from_system(std::chrono::system_clock::time_point t) {
    const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    // Rounding down keeps the nanoseconds non-negative before 1970: -1 ns becomes second -1 with
    // 999,999,999 ns.
    const std::int64_t secs = civil::floor_div(ns, kNanosPerSecond);
    return {secs, static_cast<std::uint32_t>(ns - secs * kNanosPerSecond)};
}

Timestamp Timestamp::now() { return from_system(std::chrono::system_clock::now()); }

std::optional<Timestamp> Timestamp::plus_millis(std::uint64_t ms) const {
    const std::uint64_t add_secs = ms / 1000;
    // Bounding the added seconds first keeps the signed cast and the sum below from overflowing on
    // a huge ms.
    if (add_secs > static_cast<std::uint64_t>(kMaxSeconds - kMinSeconds)) return std::nullopt;
    std::int64_t secs = unix_seconds + static_cast<std::int64_t>(add_secs);
    std::uint64_t sum_nanos = static_cast<std::uint64_t>(nanos) + (ms % 1000) * 1'000'000;
    // With nanos below one second a single carry is enough: 999,500,000 ns plus 1 ms gives the
    // next second and 500,000 ns.
    if (sum_nanos >= static_cast<std::uint64_t>(kNanosPerSecond)) {
        sum_nanos -= kNanosPerSecond;
        ++secs;
    }
    if (!in_range(secs)) return std::nullopt;
    return Timestamp{secs, static_cast<std::uint32_t>(sum_nanos)};
}

std::string format_rfc3339(const Timestamp& t) {
    const civil::DateTime dt = civil::utc_date_time(t.unix_seconds);
    std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", dt.date.year, dt.date.month, dt.date.day,
                                  dt.hour, dt.minute, dt.second);
    // The fraction takes the shortest of 0, 3, 6 or 9 digits that loses nothing: 500,000,000 gives
    // .500 and 1,500,000 gives .001500.
    if (t.nanos != 0) {
        if (t.nanos % 1'000'000 == 0) {
            out += fmt::format(".{:03}", t.nanos / 1'000'000);
        } else if (t.nanos % 1000 == 0) {
            out += fmt::format(".{:06}", t.nanos / 1000);
        } else {
            out += fmt::format(".{:09}", t.nanos);
        }
    }
    out += 'Z';
    return out;
}

std::optional<Timestamp> parse_rfc3339(std::string_view s) {
    // YYYY-MM-DD
    const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    // The separators are read only after day was parsed, which proves that ten characters are
    // there.
    if (!year || !month || !day || s[4] != '-' || s[7] != '-') return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > civil::days_in_month(*year, *month)) return std::nullopt;
    if (s.size() < 11 || (s[10] != 'T' && s[10] != 't' && s[10] != ' ')) return std::nullopt;
    // hh:mm:ss
    const auto hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    if (!hour || !minute || !second || s[13] != ':' || s[16] != ':') return std::nullopt;
    // A leap second (:60) is valid RFC 3339; it counts as the first instant of the next minute.
    if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    std::size_t pos = 19;
    std::uint32_t nanos = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        std::uint32_t scale = 100'000'000;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            nanos += static_cast<std::uint32_t>(s[pos] - '0') * scale;  // digits past the ninth are cut
            // After the ninth digit the scale reaches 0, so further digits are consumed but add
            // nothing.
            scale /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }
    std::int64_t offset_seconds = 0;
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const auto oh = digits(s, pos + 1, 2), om = digits(s, pos + 4, 2);
        if (!oh || !om || s[pos + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
        // The offset is how far local time runs ahead of UTC, so it is subtracted below:
        // 01:30+02:00 is 23:30 UTC on the day before.
        offset_seconds = (s[pos] == '-' ? -1 : 1) * static_cast<std::int64_t>(*oh * 3600 + *om * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    const std::int64_t secs = civil::days_from_civil(*year, *month, *day) * 86400 +
                              static_cast<std::int64_t>(*hour * 3600 + *minute * 60 + *second) - offset_seconds;
    // Checked after the offset is applied, since the offset can move a time at the edge of the
    // range past it.
    if (!in_range(secs)) return std::nullopt;
    return Timestamp{secs, nanos};
}

}  // namespace vokari::archive
