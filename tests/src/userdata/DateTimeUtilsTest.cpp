/*
 * Checks the conversions between a DateTime value, the year-first text of the backend and the
 * day/month/year text of a form. Going to the backend text, the typed parts are reordered as they
 * stand; coming back, the text has to be a real date. The tests are independent, apart from the
 * engine log, which one of them clears before it looks for a warning.
 */
#include "userdata/DateTimeUtils.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

TEST(DateTimeUtils, BackendTextOfADate) {
    EXPECT_EQ(DateTimeUtils::DateTimeToPHPString({2019, 3, 5, 14, 7, 9}), "2019-03-05 14:07:09");
    EXPECT_EQ(DateTimeUtils::DateTimeToPHPString({2019, 3, 5, 9, 5, 3}), "2019-03-05 09:05:03");
    // Month, day and time are padded to two digits, but a year below 1000 stays unpadded.
    EXPECT_EQ(DateTimeUtils::DateTimeToPHPString({987, 12, 31, 23, 59, 59}), "987-12-31 23:59:59");
}

// The digits are moved, not read as a date, so 00/00/0000 passes and 5/3 stays unpadded. Input
// that is not three numeric parts gives an empty text.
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

// An impossible day or hour empties the whole result, even though the hour is not part of the
// output.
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
    // Two clock readings bracket the call, so the fallback can be checked without a fixed time.
    DateTime before = DateTime::Now();
    DateTime got = DateTimeUtils::PHPStringToDateTime("5 de marzo");
    DateTime after = DateTime::Now();
    EXPECT_LE(before, got);
    EXPECT_LE(got, after);
    EXPECT_TRUE(engine::Log::Contains("5 de marzo", engine::LogLevel::Warning));
}

TEST(DateTimeUtils, SecondsCountAcrossDaysAndLeapYears) {
    EXPECT_EQ(DateTime::MinValue().TotalSeconds(), 0);
    EXPECT_EQ((DateTime{2020, 3, 1}).TotalSeconds() - (DateTime{2020, 2, 28}).TotalSeconds(), 2 * 86400);
    EXPECT_EQ((DateTime{2019, 3, 1}).TotalSeconds() - (DateTime{2019, 2, 28}).TotalSeconds(), 86400);
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 does.
    EXPECT_FALSE(DateTime::Make(1900, 2, 29));
    EXPECT_TRUE(DateTime::Make(2000, 2, 29));
}
