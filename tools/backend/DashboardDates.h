#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

// Calendar days as the dashboard reads and writes them: "YYYY-MM-DD" texts, or a count of days
// since 1970-01-01.

// The day count of a valid "YYYY-MM-DD" (also the first ten characters of a date-and-time text);
// nothing for any other text or a day that does not exist.
std::optional<std::int64_t> DayNumber(std::string_view text);
std::string DayText(std::int64_t dayNumber);
// The day after a valid day text; the text itself otherwise.
std::string NextDay(const std::string& day);
// The Monday of the day's week.
std::int64_t WeekStart(std::int64_t dayNumber);

} // namespace backend
