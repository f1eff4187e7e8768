#pragma once
// Calendar arithmetic shared by the archive's time texts.
#include <cstdint>

namespace vokari::archive::civil {

struct Date {
    std::int64_t year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};

struct DateTime {
    Date date;
    unsigned hour, minute, second;
};

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);
Date civil_from_days(std::int64_t days);
unsigned days_in_month(std::int64_t year, unsigned month);

// Floor division, so that times before 1970 fall on the right day.
std::int64_t floor_div(std::int64_t a, std::int64_t b);

DateTime utc_date_time(std::int64_t unix_seconds);
// The machine's local time zone; falls back to UTC when the C library cannot convert.
DateTime local_date_time(std::int64_t unix_seconds);

}  // namespace vokari::archive::civil
