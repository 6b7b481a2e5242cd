/*
 * Turns calendar days from text into a day count and back, so that adding a day or finding a
 * week's Monday is plain integer arithmetic. Text is checked for form and for an existing day
 * before it is converted.
 */
#include "DashboardDates.h"

#include <cstdio>

namespace backend {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, and back (Howard Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, which puts the leap day last. For 1970-01-01 y becomes
    // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 is January; for January and February the year goes
    // up by one again below.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Does no bounds check: the caller makes sure that text reaches from + count.
bool Digits(std::string_view text, std::size_t from, std::size_t count, unsigned& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

std::optional<std::int64_t> DayNumber(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    unsigned y = 0, m = 0, d = 0;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, m) || !Digits(text, 8, 2, d)) return std::nullopt;
    if (m < 1 || m > 12 || d < 1) return std::nullopt;
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    return DaysFromCivil(y, m, d);
}

std::string DayText(std::int64_t dayNumber) {
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(dayNumber, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return text;
}

std::string NextDay(const std::string& day) {
    auto n = DayNumber(day);
    return n ? DayText(*n + 1) : day;
}

// The first % 7 is negative for most days before 1970, hence the + 7. Day 20 has weekday (6 + 7 +
// 3) % 7 = 2 and gives 18, Monday 1970-01-19.
std::int64_t WeekStart(std::int64_t dayNumber) {
    // 1970-01-01 was a Thursday: day 0 is weekday 3 counting from Monday as 0.
    std::int64_t weekday = ((dayNumber % 7) + 7 + 3) % 7;
    return dayNumber - weekday;
}

} // namespace backend
