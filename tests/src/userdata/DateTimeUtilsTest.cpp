/*
 * Checks the conversions between the backend's year-month-day texts, day/month/year texts and
 * DateTime values, and the counting of seconds in DateTime itself. Tables of inputs run through
 * one function at a time, with the input added to the failure message. PHPStringToDateTime answers
 * an unreadable text with a warning and the current time, so bad dates are also put to TryParse,
 * which gives no value for them. The zone test changes the TZ of the whole process and has to
 * restore it.
 */
#include "userdata/DateTimeUtils.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

// Month, day and time are padded to two digits, but the year is written as it is: 987 stays three
// digits long.
TEST(DateTimeUtils, BackendTextOfADate) {
    EXPECT_EQ(DateTimeUtils::DateTimeToPHPString({2019, 3, 5, 14, 7, 9}), "2019-03-05 14:07:09");
    EXPECT_EQ(DateTimeUtils::DateTimeToPHPString({2019, 3, 5, 9, 5, 3}), "2019-03-05 09:05:03");
    EXPECT_EQ(DateTimeUtils::DateTimeToPHPString({987, 12, 31, 23, 59, 59}), "987-12-31 23:59:59");
}

// The parts are moved as text, without padding or a look at the calendar: 5/3/1990 gives 1990-3-5,
// and even 00/00/0000 passes. Text without three numeric parts gives an empty result.
TEST(DateTimeUtils, FormattedDatesBecomeBackendTextsAsTyped) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"5/3/1990", "1990-3-5 00:00:00"},
        {"05/03/1990", "1990-03-05 00:00:00"},
        {"1/1/1930", "1930-1-1 00:00:00"},
        {"00/00/0000", "0000-00-00 00:00:00"},
        {"", ""},
        {"5/3", ""},
        {"5/3/1990/1", ""},
        {"a/b/c", ""},
        {"5//1990", ""},
        {"../../etc", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(DateTimeUtils::FormttedDateToPHPDate(c.in), c.out) << c.in;
}

// This direction reads a real date, so the zero date, 30 February and hour 25 give an empty text.
// The time may be absent.
TEST(DateTimeUtils, BackendTextsBecomeFormattedDatesWithoutLeadingZeros) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"1990-03-05 00:00:00", "5/3/1990"},
        {"1990-3-5 00:00:00", "5/3/1990"},
        {"2000-12-31", "31/12/2000"},
        {"0000-00-00 00:00:00", ""},
        {"1990-02-30 00:00:00", ""},
        {"", ""},
        {"garbage", ""},
        {"1990-03-05 25:00:00", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(DateTimeUtils::PHPDateToFormattedDate(c.in), c.out) << c.in;
}

TEST(DateTimeUtils, ReadingABadDateLogsAndGivesNow) {
    engine::Log::ClearCapture();
    EXPECT_EQ(DateTimeUtils::PHPStringToDateTime(" 2019-03-05 14:07:09 "), (DateTime{2019, 3, 5, 14, 7, 9}));
    EXPECT_EQ(DateTimeUtils::PHPStringToDateTime("2019-03-05T14:07"), (DateTime{2019, 3, 5, 14, 7, 0}));
    // The fallback reads the clock, so the result is held between two readings of it instead of
    // being compared with one.
    DateTime before = DateTime::Now();
    DateTime got = DateTimeUtils::PHPStringToDateTime("5 de marzo");
    DateTime after = DateTime::Now();
    EXPECT_LE(before, got);
    EXPECT_LE(got, after);
    EXPECT_TRUE(engine::Log::Contains("5 de marzo", engine::LogLevel::Warning));
}

// What general date parsing reads is a date, not "now": a backend that writes fractions of a
// second, a zone or another order must not turn a lesson's play time into nonsense.
TEST(DateTimeUtils, BackendDatesInTheFormsGeneralParsingReads) {
    // Fractions of a second are dropped. With the year last, the day comes first: 5/3/2019 is 5
    // March. 12:07 a. m. is seven minutes past midnight. In "mar 5 mar 2019" the first mar is the
    // weekday martes and the second the month marzo.
    struct Case {
        const char* in;
        DateTime out;
    } cases[] = {
        {"2019-03-05 14:07:09.250", {2019, 3, 5, 14, 7, 9}},
        {"2019-03-05 14:07:09.2500000", {2019, 3, 5, 14, 7, 9}},
        {"2019-03-05T14:07:09,5", {2019, 3, 5, 14, 7, 9}},
        {"2019/03/05 14:07:09", {2019, 3, 5, 14, 7, 9}},
        {"2019-3-5", {2019, 3, 5, 0, 0, 0}},
        {"5/3/2019 14:07", {2019, 3, 5, 14, 7, 0}},
        {"05-03-2019", {2019, 3, 5, 0, 0, 0}},
        {"2019-03-05 2:07:09 PM", {2019, 3, 5, 14, 7, 9}},
        {"2019-03-05 12:07 a. m.", {2019, 3, 5, 0, 7, 0}},
        {"5 de marzo de 2019 14:07:09", {2019, 3, 5, 14, 7, 9}},
        {"martes, 5 de marzo de 2019", {2019, 3, 5, 0, 0, 0}},
        {"March 5, 2019", {2019, 3, 5, 0, 0, 0}},
        {"Mar 5, 2019", {2019, 3, 5, 0, 0, 0}},
        {"mar 5 mar 2019", {2019, 3, 5, 0, 0, 0}},
    };
    engine::Log::ClearCapture();
    for (auto& c : cases)
        EXPECT_EQ(DateTimeUtils::PHPStringToDateTime(c.in), c.out) << c.in;
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);

    for (const char* notADate : {"", "mañana", "2019-03-05 14:07:09 xyz", "2019-13-05", "2019-02-29",
                                 "2019-03-05 13:07 pm", "2019-03-05 24:00", "5 de marzo", "32/1/2019"})
        EXPECT_FALSE(DateTimeUtils::TryParse(notADate)) << notADate;
}

// A date with its zone is the same moment on the device's clock.
TEST(DateTimeUtils, ADateWithAZoneIsReadAsTheDevicesLocalTime) {
    // What getenv points to may change once setenv runs, so the text is copied. The pointer is
    // kept only to tell an unset TZ from an empty one.
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    ::setenv("TZ", "CST6", 1); // Honduras: six hours behind UTC, no summer time
    ::tzset();
    EXPECT_EQ(DateTimeUtils::PHPStringToDateTime("2019-03-05T14:07:09Z"), (DateTime{2019, 3, 5, 8, 7, 9}));
    // 14:07:09 at +01:00 is 13:07:09 UTC, and six hours less is 07:07:09.
    EXPECT_EQ(DateTimeUtils::PHPStringToDateTime("2019-03-05T14:07:09.250+01:00"),
              (DateTime{2019, 3, 5, 7, 7, 9}));
    EXPECT_EQ(DateTimeUtils::PHPStringToDateTime("2019-03-05 02:00:00 -0600"),
              (DateTime{2019, 3, 5, 2, 0, 0}));
    // 03:07:09 UTC less six hours falls on the day before, 4 March at 21:07:09.
    EXPECT_EQ(DateTimeUtils::PHPStringToDateTime("Tue, 05 Mar 2019 03:07:09 GMT"),
              (DateTime{2019, 3, 4, 21, 7, 9}));
    // Later tests share this process, so TZ goes back to what it was. One that was unset must be
    // unset again, since an empty TZ means UTC.
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(DateTimeUtils, SecondsCountAcrossDaysAndLeapYears) {
    EXPECT_EQ(DateTime::MinValue().TotalSeconds(), 0);
    EXPECT_EQ((DateTime{2020, 3, 1}).TotalSeconds() - (DateTime{2020, 2, 28}).TotalSeconds(), 2 * 86400);
    EXPECT_EQ((DateTime{2019, 3, 1}).TotalSeconds() - (DateTime{2019, 2, 28}).TotalSeconds(), 86400);
    // A century year is a leap year only when 400 divides it, so 1900 has no 29 February and 2000
    // has one.
    EXPECT_FALSE(DateTime::Make(1900, 2, 29));
    EXPECT_TRUE(DateTime::Make(2000, 2, 29));
}

TEST(DateTimeUtils, AddingSecondsCrossesDaysMonthsLeapDaysAndYearsAndStopsAtTheEnds) {
    struct Case {
        DateTime from;
        std::int64_t seconds;
        DateTime to;
    };
    // The last two cases leave the range of DateTime: 23:00 on the last day of 9999 plus two hours
    // stops at MaxValue, and five seconds after the start less ten stops at MinValue.
    const Case cases[] = {
        {{2019, 3, 5, 9, 5, 3}, 0, {2019, 3, 5, 9, 5, 3}},
        {{2019, 3, 5, 23, 59, 59}, 1, {2019, 3, 6, 0, 0, 0}},
        {{2020, 2, 28, 12, 0, 0}, 86400, {2020, 2, 29, 12, 0, 0}},
        {{2019, 2, 28, 12, 0, 0}, 86400, {2019, 3, 1, 12, 0, 0}},
        {{2100, 2, 28, 0, 0, 0}, 86400, {2100, 3, 1, 0, 0, 0}},
        {{2000, 2, 28, 0, 0, 0}, 86400, {2000, 2, 29, 0, 0, 0}},
        {{2019, 12, 31, 23, 0, 0}, 7200, {2020, 1, 1, 1, 0, 0}},
        {{2020, 3, 1, 0, 0, 0}, -1, {2020, 2, 29, 23, 59, 59}},
        {{2019, 1, 1}, 365LL * 86400, {2020, 1, 1}},
        {{9999, 12, 31, 23, 0, 0}, 7200, DateTime::MaxValue()},
        {{1, 1, 1, 0, 0, 5}, -10, DateTime::MinValue()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.AddSeconds(c.seconds), c.to)
            << DateTimeUtils::DateTimeToPHPString(c.from) << " + " << c.seconds;
}
