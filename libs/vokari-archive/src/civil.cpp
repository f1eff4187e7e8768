/*
 * Converts between dates and day counts from 1970-01-01, and splits Unix seconds into UTC or local
 * fields. Both date conversions use years that start in March, so the leap day comes last, and
 * 400-year eras of 146097 days. Flooring keeps the remainders non-negative before they are cast to
 * unsigned.
 */
#include "civil.hpp"

#include <ctime>

namespace vokari::archive::civil {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // Division truncates toward zero: -1 / 86400 gives 0, which the next line lowers to -1.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Howard Hinnant's proleptic Gregorian day counts.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

Date civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing: the era's last day, 146096, gives 145999 / 365 =
    // 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    // `month` must be 1 to 12, as it indexes the table unchecked.
    return kDays[month - 1];
}

DateTime utc_date_time(std::int64_t unix_seconds) {
    const std::int64_t days = floor_div(unix_seconds, 86400);
    // Second -1 is day -1 with remainder 86399, so 23:59:59 on 1969-12-31.
    const auto rem = static_cast<unsigned>(unix_seconds - days * 86400);
    return {civil_from_days(days), rem / 3600, rem / 60 % 60, rem % 60};
}

DateTime local_date_time(std::int64_t unix_seconds) {
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
#ifdef _WIN32
    const bool ok = localtime_s(&tm, &t) == 0;
#else
    const bool ok = localtime_r(&t, &tm) != nullptr;
#endif
    if (!ok) return utc_date_time(unix_seconds);
    return {{static_cast<std::int64_t>(tm.tm_year) + 1900, static_cast<unsigned>(tm.tm_mon + 1),
             static_cast<unsigned>(tm.tm_mday)},
            static_cast<unsigned>(tm.tm_hour),
            static_cast<unsigned>(tm.tm_min),
            static_cast<unsigned>(tm.tm_sec)};
}

}  // namespace vokari::archive::civil
