#pragma once

#include <map>
#include <string>
#include <vector>

#include "DashboardFigures.h"
#include "DashboardStore.h"

namespace backend {

// The filter form's fields as sent (GET query), what they select, and what was wrong with them.
struct PageFilter {
    std::string from;
    std::string to;
    std::string department;
    std::string campaign;
    std::string lesson;

    DashboardFilter selection;
    int lessonId = 0;
    std::vector<std::string> problems;
    // The good fields again as a query string ("?desde=...&..."), for links that keep the filter;
    // empty when none is set.
    std::string query;
};

// The pages' style sheet, one inline <style> (the content policy names its hash).
const char* DashboardStyle();

PageFilter ReadFilter(const std::map<std::string, std::string>& fields, const TownMap& towns);

// What every page of a signed-in staff member shows around its content.
struct PageFrame {
    std::string staffName;
    // Goes into the forms that change something (sign-out, learner search).
    std::string formToken;
    PageFilter filter;
    // The names of lessons and screens; lives as long as the dashboard.
    const LessonCatalog* lessons = nullptr;
};

namespace pages {

std::string SignIn(const std::string& formToken, const std::string& message, const std::string& name);
std::string Summary(const PageFrame& frame, const TownMap& towns, const RegistrationFigures& registrations,
                    const std::vector<LessonRow>& lessons, const std::vector<DeviceRow>& devices);
std::string Registrations(const PageFrame& frame, const TownMap& towns, const RegistrationFigures& figures);
std::string Lessons(const PageFrame& frame, const TownMap& towns, const std::vector<LessonRow>& lessons,
                    std::int64_t registered);
std::string Screens(const PageFrame& frame, const TownMap& towns, const std::vector<int>& lessonIds,
                    const std::vector<ScreenRow>& screens);
std::string Devices(const PageFrame& frame, const TownMap& towns, const std::vector<DeviceRow>& devices);
std::string LearnerSearch(const PageFrame& frame, const std::string& message);
std::string Learner(const PageFrame& frame, const TownMap& towns, const LearnerDetails& learner);
std::string NotFound(const PageFrame& frame);

} // namespace pages

// The tables as CSV: comma-separated, a header row, UTF-8 with a byte-order mark so spreadsheets read
// the accents. None of them holds a learner's personal data.
namespace csv {

std::string Departments(const RegistrationFigures& figures);
std::string Municipalities(const RegistrationFigures& figures);
std::string Weeks(const RegistrationFigures& figures);
std::string Lessons(const std::vector<LessonRow>& lessons);
std::string Screens(int lessonId, const std::vector<ScreenRow>& screens, const LessonCatalog& catalog);
std::string Devices(const std::vector<DeviceRow>& devices);

// One field: quoted when it holds a comma, a quote or a line break; a leading = + - @ or control
// character is defused with an apostrophe so a spreadsheet shows text instead of running a formula.
std::string Field(const std::string& text);

} // namespace csv

} // namespace backend
