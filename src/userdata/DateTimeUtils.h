#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A local calendar date and time to the second, as the backend's date texts carry it (no time zone).
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Empty when any part is out of range (month 13, 30 February, hour 24, year 0 ...).
    static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0);
    static DateTime Now();
    static DateTime MinValue() { return {1, 1, 1, 0, 0, 0}; }
    static DateTime MaxValue() { return {9999, 12, 31, 23, 59, 59}; }

    // Seconds since 0001-01-01 00:00:00.
    std::int64_t TotalSeconds() const;
    // The date so many seconds later (earlier when negative), held within MinValue..MaxValue.
    DateTime AddSeconds(std::int64_t seconds) const;

    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// The date texts shared with the backend.
class DateTimeUtils {
public:
    // "2019-03-05 14:07:09": year in plain decimal, the rest two digits, 24-hour clock.
    static std::string DateTimeToPHPString(const DateTime& d);
    // Reads a backend date text (see TryParse); text that is no date is logged and gives the current
    // local time.
    static DateTime PHPStringToDateTime(const std::string& s);
    // "5/3/1990" gives "1990-3-5 00:00:00": the parts go in as they are typed. Text that is not three
    // groups of digits separated by "/" gives the empty text (and a warning) instead.
    static std::string FormttedDateToPHPDate(const std::string& formattedDate);
    // "1990-03-05 00:00:00" gives "5/3/1990"; text that is not a date gives the empty text.
    static std::string PHPDateToFormattedDate(const std::string& phpDate);

    // The general date reading both directions use, as a device's general date parsing reads: a
    // date as "2019-03-05" (or with "/" or "."), "5/3/2019" (day first), "5 de marzo de 2019",
    // "05 Mar 2019" or "March 5, 2019", after an optional weekday; then optionally a time ("14:07",
    // "14:07:09", "14:07:09.250", after a blank or "T"; "2:07 p. m."), and a zone ("Z", "GMT",
    // "-06:00"), which makes it the device's local time. Fractions of a second are dropped; white
    // space around it is ignored. Empty for text that is no date, with the reason in error.
    static std::optional<DateTime> TryParse(std::string_view text, std::string* error = nullptr);
};
