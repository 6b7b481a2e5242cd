// The dashboard's pieces that stand alone: days, medians and stand-out screens, filters, CSV and HTML
// text, and the command line of the staff accounts.
#include <gtest/gtest.h>

#include "BackendOptions.h"
#include "DashboardDates.h"
#include "DashboardFigures.h"
#include "DashboardHtml.h"
#include "DashboardLessons.h"
#include "DashboardPages.h"
#include "TownsData.h"

using namespace backend;

namespace {

TEST(DashboardDates, DaysAreReadCheckedAndCountedAcrossMonthsAndLeapYears) {
    // Days count from 1970-01-01. Day 0 is a valid result, so callers must test whether there is a
    // value, not whether it is nonzero.
    EXPECT_EQ(DayNumber("1970-01-01"), 0);
    // A time after the date is accepted and ignored.
    EXPECT_EQ(DayNumber("2026-01-02 10:00:00"), DayNumber("2026-01-02"));
    // 2026 is no leap year, months run from 1 to 12, and month and day need two digits; each bad
    // text gives no value.
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-5", "hoy", "", "2026-01-32"})
        EXPECT_FALSE(DayNumber(bad)) << bad;
    EXPECT_TRUE(DayNumber("2024-02-29"));
    EXPECT_EQ(NextDay("2024-02-28"), "2024-02-29");
    EXPECT_EQ(NextDay("2025-12-31"), "2026-01-01");
    EXPECT_EQ(DayText(*DayNumber("2026-03-01")), "2026-03-01");
    // 2026-01-05 is a Monday: its week and the days up to Sunday the 11th start there.
    EXPECT_EQ(DayText(WeekStart(*DayNumber("2026-01-05"))), "2026-01-05");
    EXPECT_EQ(DayText(WeekStart(*DayNumber("2026-01-11"))), "2026-01-05");
    // 2026-01-01 is a Thursday, so its Monday lies three days back, in the year before.
    EXPECT_EQ(DayText(WeekStart(*DayNumber("2026-01-01"))), "2025-12-29");
}

TEST(DashboardFigures, MediansOfOddAndEvenCountsAndTheScreensThatStandOut) {
    // Screen 1: 3 plays of 10 s and 1 of 50 s (median 10); screen 2: 10, 20, 30, 40 (25); screen 3:
    // 2 plays of 200 s, one with help (median 200, twice the typical 25).
    const std::vector<TopicPlays> plays = {
        {1, 10, 3, 0, 0, 0, 0}, {1, 50, 1, 0, 0, 1, 2}, {2, 10, 1, 0, 0, 0, 0},  {2, 20, 1, 0, 0, 0, 0},
        {2, 30, 1, 0, 0, 0, 0}, {2, 40, 1, 0, 0, 0, 0}, {3, 200, 2, 1, 4, 0, 0},
    };
    // The columns are screen, seconds, plays, plays with help, help presses, plays with repeat and
    // repeat presses. Rows of one screen are merged, each weighted by its plays.
    std::vector<ScreenRow> rows = Screens(plays);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0].medianSeconds, 10);
    // With an even count the two middle values are averaged: (20 + 30) / 2.
    EXPECT_DOUBLE_EQ(rows[1].medianSeconds, 25);
    EXPECT_DOUBLE_EQ(rows[2].medianSeconds, 200);
    // One of 4 plays used repeat, with 2 presses in all: a share of 0.25 and 0.5 presses per play.
    EXPECT_DOUBLE_EQ(rows[0].repeatShare, 0.25);
    EXPECT_DOUBLE_EQ(rows[0].repeatPerPlay, 0.5);
    // One of 2 plays used help, with 4 presses: a share of 0.5 and 2 presses per play.
    EXPECT_DOUBLE_EQ(rows[2].helpShare, 0.5);
    EXPECT_DOUBLE_EQ(rows[2].helpPerPlay, 2);
    // Screen 1's repeat share (0.25) is more than twice the lesson's (1 of 10 plays).
    EXPECT_TRUE(rows[0].standsOut);
    // Its median is the typical one, and it has neither help nor repeats.
    EXPECT_FALSE(rows[1].standsOut);
    EXPECT_TRUE(rows[2].standsOut);
    // A lesson without plays gives no rows, so no share is divided by zero.
    EXPECT_TRUE(Screens({}).empty());
}

TEST(DashboardFigures, TownIdsPointIntoTheListWithTheAppsOffset) {
    // With offset 1, id "1" is the first town of the list and "298" the last.
    TownMap towns(ParseTownsCsv(BuiltInTownsCsv()), 1);
    EXPECT_EQ(towns.Departments().size(), 18u);
    EXPECT_EQ(towns.Departments().front(), "Atlántida");
    ASSERT_TRUE(towns.TownOf("1"));
    EXPECT_EQ(towns.TownOf("1")->name, "La Ceiba");
    EXPECT_EQ(towns.TownOf("298")->name, "Yorito");
    // Ids just outside the list, partly numeric ones and one too large for an integer all give no
    // town; none may throw.
    for (const char* none : {"0", "299", "", "1a", "-1", "99999999999999999999"})
        EXPECT_FALSE(towns.TownOf(none)) << none;
    // The way back applies the same offset and returns ids as text, the form in which learners
    // carry them.
    EXPECT_EQ(towns.TownIdsOf("Islas de la Bahía"), (std::vector<std::string>{"161", "162", "163", "164"}));
    EXPECT_TRUE(towns.TownIdsOf("Narnia").empty());

    // Both inputs add up to 6 learners: 2 + 3 + 1 by town and 2 + 4 by day. Town 0 is in no
    // department. The days fall in the weeks of 5 and 19 January, with one empty week between.
    RegistrationFigures f =
        Registrations(towns, {{"1", 2}, {"19", 3}, {"0", 1}}, {{"2026-01-05", 2}, {"2026-01-20", 4}});
    EXPECT_EQ(f.total, 6);
    EXPECT_EQ(f.departments.size(), 19u) << "every department, then the unknown place";
    EXPECT_EQ(f.departments.back().name, kUnknownPlace);
    ASSERT_EQ(f.weeks.size(), 3u) << "the empty week between is shown";
    EXPECT_EQ(f.weeks[1].weekStart, "2026-01-12");
    EXPECT_EQ(f.weeks[1].learners, 0);
}

TEST(DashboardFigures, DevicesAreFilteredByTheirLastSyncAndSortedOldestFirst) {
    const std::vector<DeviceSync> devices = {
        {"b", "2026-02-20 10:00:00", 3}, {"a", "2026-01-01 10:00:00", 1}, {"c", "roto", 2}};
    // An empty filter keeps every device, even one whose date cannot be read.
    std::vector<DeviceRow> all = Devices(devices, {}, "2026-03-01");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "a");
    // From 1 January to 1 March 2026 is 31 + 28 = 59 days.
    EXPECT_EQ(all[0].daysSince, 59);
    EXPECT_EQ(all[1].daysSince, 9);
    // An unreadable date is marked with -1 and sorts after the real ages.
    EXPECT_EQ(all[2].daysSince, -1);
    DashboardFilter february;
    february.fromDay = "2026-02-01";
    february.toDay = "2026-02-28";
    std::vector<DeviceRow> some = Devices(devices, february, "2026-03-01");
    // Once days are set, a device with an unreadable date drops out as well as the one from
    // January.
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].name, "b");
    std::vector<NamedCount> ages = SyncAges(all);
    EXPECT_EQ(ages[1].count, 1) << "9 days: one to two weeks";
    EXPECT_EQ(ages[3].count, 1) << "59 days: one to three months";
}

TEST(DashboardPages, TheFilterKeepsGoodFieldsAndNamesBadOnes) {
    TownMap towns(ParseTownsCsv(BuiltInTownsCsv()), 1);
    PageFilter f = ReadFilter({{"desde", "2026-01-01"},
                               {"hasta", "2026-01-31"},
                               {"departamento", "Valle"},
                               {"campana", "12"},
                               {"leccion", "3"}},
                              towns);
    EXPECT_TRUE(f.problems.empty());
    EXPECT_EQ(f.selection.fromDay, "2026-01-01");
    // The department is turned into the ids of its 9 municipalities, since learners carry only a
    // town.
    EXPECT_EQ(f.selection.townIds.size(), 9u);
    EXPECT_EQ(f.selection.campaignId, "12");
    EXPECT_EQ(f.lessonId, 3);
    // Rebuilt from the accepted fields. The lesson is left out, so a link that needs it must add
    // it.
    EXPECT_EQ(f.query, "?desde=2026-01-01&hasta=2026-01-31&departamento=Valle&campana=12");

    PageFilter bad = ReadFilter({{"desde", "2026-02-01"},
                                 {"hasta", "2026-01-01"},
                                 {"departamento", "<b>"},
                                 {"campana", "1 OR 1=1"},
                                 {"leccion", "x"}},
                                towns);
    // Both days are valid but in the wrong order, which counts as one problem; department,
    // campaign and lesson add one each.
    EXPECT_EQ(bad.problems.size(), 4u);
    EXPECT_TRUE(bad.selection.fromDay.empty());
    EXPECT_TRUE(bad.selection.townIds.empty());
    EXPECT_TRUE(bad.selection.campaignId.empty());
    // Rejected input is not carried into links.
    EXPECT_EQ(bad.query, "");
}

TEST(DashboardPages, TextGoesOutEscapedAndCsvFieldsCannotRunFormulas) {
    EXPECT_EQ(html::Escape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    struct Case {
        const char* in;
        const char* out;
    };
    // A leading =, +, -, @ or tab gets an apostrophe, so that a spreadsheet takes the field as
    // text. Quoting comes after that: a comma, quote or line break puts the field in quotes and
    // doubles the quotes inside. The tab alone needs no quotes.
    const Case cases[] = {{"tableta", "tableta"},
                          {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                          {"+1", "'+1"},
                          {"-2", "'-2"},
                          {"@SUM(A1)", "'@SUM(A1)"},
                          {"a,b", "\"a,b\""},
                          {"dos\nlíneas", "\"dos\nlíneas\""},
                          {"\tx", "'\tx"}};
    for (const Case& c : cases)
        EXPECT_EQ(csv::Field(c.in), c.out) << c.in;
    EXPECT_EQ(html::Count(1234567), "1,234,567");
    // 125.4 seconds are shown as 2 × 60 + 5, without the fraction.
    EXPECT_EQ(html::Seconds(125.4), "2 min 5 s");
    EXPECT_EQ(html::Day("2026-01-05 09:00:00"), "05/01/2026 09:00:00");
    // Unlike DayNumber, this accepts a month and day of one digit, as in the birth dates the
    // fixture registers, and pads them.
    EXPECT_EQ(html::Day("1990-3-5"), "05/03/1990");
}

TEST(DashboardPages, ChartsCarryTheirTitleAndNumbersAndEscapeTheirLabels) {
    std::string svg = html::HorizontalBars("Por <departamento>",
                                           {{"Atlántida & <x>", 10, "10", false}, {"Colón", 5, "5", true}});
    // rfind with position 0 can only match at the start, so this checks the opening tag.
    EXPECT_EQ(svg.rfind("<svg class=\"chart\" role=\"img\"", 0), 0u);
    EXPECT_NE(svg.find("<title>Por &lt;departamento&gt;</title>"), std::string::npos);
    EXPECT_NE(svg.find("Atlántida &amp; &lt;x&gt;"), std::string::npos);
    EXPECT_NE(svg.find("class=\"bar highlight\""), std::string::npos);
    // Without bars the chart is still drawn, with a text that says there is no data.
    EXPECT_NE(html::HorizontalBars("Vacío", {}).find("Sin datos"), std::string::npos);
    std::string columns =
        html::Columns("Semanas", {{"2025-12-29", 1, "1", false}, {"2026-01-05", 3, "3", false}});
    // Labels arrive as ISO days; the tooltip shows day first, and the axis the Spanish month.
    EXPECT_NE(columns.find("<title>05/01/2026: 3</title>"), std::string::npos);
    EXPECT_NE(columns.find(">ene 2026<"), std::string::npos);
}

TEST(DashboardLessons, NamesComeFromTheLessonSourcesAndFallBackToNumbers) {
    const std::string_view source = R"toml(# Lección 1: Ahorro.
leccion = 1
titulo = "Ahorro \"de verdad\""

[[pantalla]]
tema = 1
titulo = "Doña Rosa"
narracion = """Ella es doña Rosa.
titulo = "no es un título"
tema = 7"""
opciones = [
  { nombre = "Zapatos", correcta = true },
]

[[pantalla]]
titulo = "El cochinito"
tema = 5
)toml";
    // The source holds traps: lines inside the multi-line narration that look like keys, and a
    // second screen that gives its title before its number.
    LessonCatalog catalog({source});
    EXPECT_EQ(catalog.LessonName(1), "Ahorro \"de verdad\"");
    EXPECT_EQ(catalog.ScreenName(1, 1), "Pantalla 1: Doña Rosa");
    EXPECT_EQ(catalog.ScreenName(1, 5), "Pantalla 5: El cochinito");
    // The 7 appears only inside the narration, so it must not rename screen 1 or create a screen;
    // only the number is left to show.
    EXPECT_EQ(catalog.ScreenName(1, 7), "Pantalla 7");
    EXPECT_EQ(catalog.ScreenName(2, 1), "Pantalla 1");
    // The source has no lesson 3, yet it has a name of its own; the plain number is the last
    // resort, as for lesson 12.
    EXPECT_EQ(catalog.LessonName(3), "Bono familiar");
    EXPECT_EQ(catalog.LessonName(12), "Lección 12");
    // What the program was built with parses too.
    LessonCatalog shipped(BuiltInLessonSources());
    EXPECT_EQ(shipped.LessonName(1), "Ahorro");
}

TEST(DashboardOptions, StaffCommandsNeedTheDatabaseButNoToken) {
    // The null stands for a missing token, which is accepted because a staff command does not
    // serve requests.
    ParsedOptions add = ParseBackendOptions({"--db", "b.db", "--add-staff", "ana"}, nullptr);
    EXPECT_TRUE(add.error.empty()) << add.error;
    EXPECT_EQ(add.options.addStaff, "ana");
    EXPECT_FALSE(ParseBackendOptions({"--add-staff", "ana"}, nullptr).error.empty());
    // Adding and removing in one call is refused.
    EXPECT_FALSE(ParseBackendOptions({"--db", "b.db", "--add-staff", "a", "--remove-staff", "b"}, nullptr)
                     .error.empty());
    ParsedOptions offset =
        ParseBackendOptions({"--db", "b.db", "--town-offset", "0"}, "0123456789abcdef0123456789abcdef");
    // Zero is a valid offset, while a negative one is an error. These two calls pass a token
    // because they name no staff command.
    EXPECT_EQ(offset.options.townIdOffset, 0);
    EXPECT_FALSE(
        ParseBackendOptions({"--db", "b.db", "--town-offset", "-1"}, "0123456789abcdef0123456789abcdef")
            .error.empty());
}

} // namespace
