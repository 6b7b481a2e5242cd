/*
 * Checks, reads and writes the calendar dates exchanged with the backend and shown in forms.
 * Reading goes from Split to Number to DateTime::Make: the first two settle the shape of the text,
 * the last settles the ranges. TryParse reports failure to its caller, and the two conversions
 * built on it differ in their fallback: the current time or an empty text. TotalSeconds turns a
 * date into one count, so that two dates can be subtracted.
 */
#include "userdata/DateTimeUtils.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"

#include <cctype>
#include <ctime>
#include <fmt/format.h>
#include <vector>

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Indexes the table with m - 1, so the month must already be within 1 to 12.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    std::int64_t yy = y - 1;
    // Counts the leap days of the full years before y. For 2000-03-01, yy is 1999: 729635 + 499 -
    // 19 + 4 = 730119 days, then 60 for January and February, giving 730179.
    std::int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
    for (int i = 1; i < m; ++i)
        days += DaysInMonth(y, i);
    return days + d - 1;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A run of 1..max digits as a number; false for anything else.
bool Number(std::string_view s, std::size_t maxDigits, int& out) {
    // The digit limit also keeps the sum below from overflowing, and out is left untouched on
    // failure.
    if (!AllDigits(s) || s.size() > maxDigits) return false;
    out = 0;
    for (char c : s)
        out = out * 10 + (c - '0');
    return true;
}

// Empty parts are kept, so "1990--5" gives three parts and the empty one is then refused by
// Number. The parts are views into s and last only as long as its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

using engine::TextUtil;

} // namespace

std::optional<DateTime> DateTime::Make(int year, int month, int day, int hour, int minute, int second) {
    // The month is checked first because DaysInMonth uses it as a table index.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    return DateTime{year, month, day, hour, minute, second};
}

DateTime DateTime::Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // A leap second reads as the last second of its minute.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 59)};
}

std::int64_t DateTime::TotalSeconds() const {
    // The day count is 64-bit, which carries the product: the start of year 2000 is already
    // 63082281600 seconds, far beyond an int.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string DateTimeUtils::DateTimeToPHPString(const DateTime& d) {
    return fmt::format("{0}-{1:02}-{2:02} {3:02}:{4:02}:{5:02}", d.year, d.month, d.day, d.hour, d.minute,
                       d.second);
}

std::optional<DateTime> DateTimeUtils::TryParse(std::string_view text, std::string* error) {
    auto fail = [&]() -> std::optional<DateTime> {
        if (error) *error = "String '" + std::string(text) + "' was not recognized as a valid DateTime.";
        return std::nullopt;
    };
    // Trimming comes before the search for a separator; otherwise a leading blank would be taken
    // for the one between date and time.
    std::string_view s = TextUtil::Trim(text);
    std::string_view datePart = s, timePart;
    if (auto at = s.find_first_of(" T"); at != std::string_view::npos) {
        datePart = s.substr(0, at);
        timePart = TextUtil::Trim(s.substr(at + 1));
        // A separator with nothing after it, as in "2019-03-05T", is refused rather than read as
        // midnight.
        if (timePart.empty()) return fail();
    }
    auto date = Split(datePart, '-');
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (date.size() != 3 || !Number(date[0], 4, y) || !Number(date[1], 2, mo) || !Number(date[2], 2, d))
        return fail();
    if (!timePart.empty()) {
        auto time = Split(timePart, ':');
        if (time.size() < 2 || time.size() > 3 || !Number(time[0], 2, h) || !Number(time[1], 2, mi) ||
            (time.size() == 3 && !Number(time[2], 2, se)))
            return fail();
    }
    // Digits of the right length can still name no real day: "2019-02-30" gets this far and fails
    // here.
    auto made = DateTime::Make(y, mo, d, h, mi, se);
    if (!made) return fail();
    return made;
}

DateTime DateTimeUtils::PHPStringToDateTime(const std::string& s) {
    std::string error;
    if (auto d = TryParse(s, &error)) return *d;
    engine::Log::Warning(error);
    return DateTime::Now();
}

std::string DateTimeUtils::FormttedDateToPHPDate(const std::string& formattedDate) {
    auto parts = Split(formattedDate, '/');
    if (parts.size() != 3 || !AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(parts[2])) {
        engine::Log::Warning("The date '" + formattedDate + "' is not of the form day/month/year.");
        return {};
    }
    // Only digits are required, not a real date: the form's "00/00/0000" becomes "0000-00-00
    // 00:00:00", which TryParse refuses when it is read back.
    return fmt::format("{0}-{1}-{2} 00:00:00", parts[2], parts[1], parts[0]);
}

std::string DateTimeUtils::PHPDateToFormattedDate(const std::string& phpDate) {
    auto d = TryParse(phpDate);
    if (!d) return {};
    return fmt::format("{0}/{1}/{2}", d->day, d->month, d->year);
}
