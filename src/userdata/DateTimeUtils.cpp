#include "userdata/DateTimeUtils.h"

#include "userdata/PersonalData.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"

#include <cctype>
#include <ctime>
#include <fmt/format.h>
#include <regex>
#include <utility>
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

// ASCII letters lowered; everything else (digits, accents) as it is.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "Tue, 05 Mar 2019 ..." and "martes 5 de marzo de 2019": the weekday says nothing the date does not.
bool StripWeekday(std::string& s) {
    static const char* const kDays[] = {
        "monday",    "tuesday",   "wednesday", "thursday", "friday", "saturday", "sunday",  "mon",
        "tue",       "wed",       "thu",       "fri",      "sat",    "sun",      "lunes",   "martes",
        "miércoles", "miercoles", "jueves",    "viernes",  "sábado", "sabado",   "domingo", "lun",
        "mar",       "mié",       "mie",       "jue",      "vie",    "sáb",      "sab",     "dom"};
    for (const char* day : kDays) {
        const std::string_view d = day;
        if (!s.starts_with(d)) continue;
        std::size_t at = d.size();
        if (at < s.size() && s[at] == '.') ++at;
        if (at < s.size() && s[at] == ',') ++at;
        // A weekday stands apart from what follows; "mar" of "marzo 5, 2019" is the month.
        if (at >= s.size() || s[at] != ' ') continue;
        s.erase(0, s.find_first_not_of(' ', at));
        return true;
    }
    return false;
}

// 1..12 for an English or Spanish month name or its abbreviation, 0 for anything else.
int MonthNamed(std::string_view name) {
    static const std::pair<const char*, int> kMonths[] = {
        {"january", 1},    {"february", 2},   {"march", 3},      {"april", 4},     {"may", 5},
        {"june", 6},       {"july", 7},       {"august", 8},     {"september", 9}, {"october", 10},
        {"november", 11},  {"december", 12},  {"jan", 1},        {"feb", 2},       {"mar", 3},
        {"apr", 4},        {"jun", 6},        {"jul", 7},        {"aug", 8},       {"sep", 9},
        {"sept", 9},       {"oct", 10},       {"nov", 11},       {"dec", 12},      {"enero", 1},
        {"febrero", 2},    {"marzo", 3},      {"abril", 4},      {"mayo", 5},      {"junio", 6},
        {"julio", 7},      {"agosto", 8},     {"septiembre", 9}, {"setiembre", 9}, {"octubre", 10},
        {"noviembre", 11}, {"diciembre", 12}, {"ene", 1},        {"abr", 4},       {"ago", 8},
        {"set", 9},        {"dic", 12}};
    for (const auto& [n, month] : kMonths)
        if (name == n) return month;
    return 0;
}

enum class DateOrder { YearMonthDay, DayMonthYear, DayMonthNameYear, MonthNameDayYear };

struct DateForm {
    const std::regex& pattern;
    DateOrder order;
};

// The date part at the start of the (lowered) text: 2019-03-05 (also with "/" or "."), 5/3/2019 (day
// first, as Spanish writes it), 5 de marzo de 2019 or 05 Mar 2019, and March 5, 2019.
const std::vector<DateForm>& DateForms() {
    static const std::regex numeric(R"(^(\d+)[-/.](\d+)[-/.](\d+))");
    static const std::regex dayName(R"(^(\d+)(?: de)? ([a-z]+)\.?,?(?: de)? (\d+))");
    static const std::regex nameDay(R"(^([a-z]+)\.? (\d+),? (\d+))");
    static const std::vector<DateForm> forms = {{numeric, DateOrder::YearMonthDay},
                                                {numeric, DateOrder::DayMonthYear},
                                                {dayName, DateOrder::DayMonthNameYear},
                                                {nameDay, DateOrder::MonthNameDayYear}};
    return forms;
}

// What may follow the date: a time (" 14:07", "T14:07:09", "14:07:09.250"), a 12-hour designator
// ("2:07 pm", "2:07 p. m.") and a zone ("Z", "GMT", "UTC", "-06:00", "+0100").
const std::regex& TimeAndZone() {
    static const std::regex pattern(
        R"((?:(?: +|t)(\d+):(\d+)(?::(\d+)([.,]\d{1,7})?)?(?: *([ap])\.? ?m\.?)?)? *(z|gmt|utc|[+-]\d{2}(?::?\d{2})?)?)");
    return pattern;
}

// The zone's distance from UTC in seconds.
std::optional<int> OffsetSeconds(const std::string& zone) {
    if (zone == "z" || zone == "gmt" || zone == "utc") return 0;
    std::string digits;
    for (char c : zone.substr(1))
        if (c != ':') digits += c;
    int h = 0, mi = 0;
    if (!Number(std::string_view(digits).substr(0, 2), 2, h)) return std::nullopt;
    if (digits.size() > 2 && !Number(std::string_view(digits).substr(2), 2, mi)) return std::nullopt;
    if (h > 14 || mi > 59) return std::nullopt;
    const int seconds = h * 3600 + mi * 60;
    return zone[0] == '-' ? -seconds : seconds;
}

// A time given with its zone, as the device's local time (as general parsing gives it).
std::optional<DateTime> ToLocal(const DateTime& d, int offsetSeconds) {
    const std::int64_t epoch = DateTime{1970, 1, 1}.TotalSeconds();
    const auto t = static_cast<std::time_t>(d.TotalSeconds() - epoch - offsetSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return DateTime::Make(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          std::min(tm.tm_sec, 59));
}

// The lowered text as a date: the date first, in each of the orders general parsing knows (the
// first that leaves a time, or nothing, behind it wins), then the time and the zone.
std::optional<DateTime> ParseLowered(const std::string& s) {
    std::smatch m, rest;
    for (const DateForm& form : DateForms()) {
        if (!std::regex_search(s, m, form.pattern)) continue;
        int y = 0, mo = 0, d = 0;
        const std::string a = m[1], b = m[2], c = m[3];
        bool ok = false;
        switch (form.order) {
        case DateOrder::YearMonthDay:
            ok = Number(a, 4, y) && Number(b, 2, mo) && Number(c, 2, d);
            break;
        case DateOrder::DayMonthYear:
            ok = Number(a, 2, d) && Number(b, 2, mo) && Number(c, 4, y);
            break;
        case DateOrder::DayMonthNameYear:
            ok = Number(a, 2, d) && (mo = MonthNamed(b)) > 0 && Number(c, 4, y);
            break;
        case DateOrder::MonthNameDayYear:
            ok = (mo = MonthNamed(a)) > 0 && Number(b, 2, d) && Number(c, 4, y);
            break;
        }
        const std::string after = m.suffix();
        if (!ok || !std::regex_match(after, rest, TimeAndZone())) continue;
        int h = 0, mi = 0, se = 0;
        if (rest[1].matched && (!Number(rest[1].str(), 2, h) || !Number(rest[2].str(), 2, mi) ||
                                (rest[3].matched && !Number(rest[3].str(), 2, se))))
            return std::nullopt;
        // Fractions of a second are read and dropped: the app's dates go to the second.
        if (rest[5].matched) {
            if (h < 1 || h > 12) return std::nullopt;
            h = h % 12 + (rest[5].str() == "p" ? 12 : 0);
        }
        auto date = DateTime::Make(y, mo, d, h, mi, se);
        if (!date || !rest[6].matched) return date;
        auto offset = OffsetSeconds(rest[6].str());
        return offset ? ToLocal(*date, *offset) : std::nullopt;
    }
    return std::nullopt;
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

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
    const std::int64_t last = MaxValue().TotalSeconds();
    const std::int64_t from = TotalSeconds();
    const std::int64_t total = seconds > 0 ? (seconds > last - from ? last : from + seconds)
                                           : (-seconds > from ? 0 : from + seconds);
    const std::int64_t days = total / 86400, inDay = total % 86400;
    // Years of 400 from 1 March of year 0, so that a leap day ends its year.
    const std::int64_t z = days + 306;
    const std::int64_t era = z / 146097, dayOfEra = z % 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int m = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return DateTime{static_cast<int>(era * 400 + yearOfEra + (m <= 2 ? 1 : 0)),
                    m,
                    static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1),
                    static_cast<int>(inDay / 3600),
                    static_cast<int>(inDay / 60 % 60),
                    static_cast<int>(inDay % 60)};
}

std::string DateTimeUtils::DateTimeToPHPString(const DateTime& d) {
    return fmt::format("{0}-{1:02}-{2:02} {3:02}:{4:02}:{5:02}", d.year, d.month, d.day, d.hour, d.minute,
                       d.second);
}

std::optional<DateTime> DateTimeUtils::TryParse(std::string_view text, std::string* error) {
    const std::string lowered = Lower(TextUtil::Trim(text));
    std::optional<DateTime> date = ParseLowered(lowered);
    // "mar" opens both "mar 5, 2019" (March) and "mar, 5 de marzo de 2019" (martes): the weekday
    // is tried second.
    if (std::string withoutDay = lowered; !date && StripWeekday(withoutDay)) date = ParseLowered(withoutDay);
    if (!date && error) *error = "String '" + std::string(text) + "' was not recognized as a valid DateTime.";
    return date;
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
        // The app's day/month/year texts are birth dates, which never reach the log.
        engine::Log::Warning("The date '" + PersonalData::Mask(formattedDate) +
                             "' is not of the form day/month/year.");
        return {};
    }
    return fmt::format("{0}-{1}-{2} 00:00:00", parts[2], parts[1], parts[0]);
}

std::string DateTimeUtils::PHPDateToFormattedDate(const std::string& phpDate) {
    auto d = TryParse(phpDate);
    if (!d) return {};
    return fmt::format("{0}/{1}/{2}", d->day, d->month, d->year);
}
