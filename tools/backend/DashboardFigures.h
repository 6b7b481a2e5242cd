#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BackendRecords.h"
#include "DashboardLessons.h"
#include "DashboardStore.h"

namespace backend {

// The municipalities the learners' town ids point into: the app stores a municipality's position in
// its list plus an offset (its setting municipalitiesIndexOffset, 1 as shipped).
class TownMap {
public:
    TownMap(std::vector<Town> towns, int townIdOffset);

    // In the order of the list, each once.
    const std::vector<std::string>& Departments() const { return departments; }
    bool HasDepartment(const std::string& department) const;
    // The town ids of the department's municipalities; empty for an unknown department.
    std::vector<std::string> TownIdsOf(const std::string& department) const;
    // The municipality of a learner's town id, or null when it points nowhere in the list.
    const Town* TownOf(const std::string& townId) const;
    // The town id of a position in the list.
    std::string TownId(std::size_t index) const;
    const std::vector<Town>& Towns() const { return towns; }

private:
    std::vector<Town> towns;
    int offset;
    std::vector<std::string> departments;
};

// What the figures call a place no municipality of the list matches.
inline constexpr const char* kUnknownPlace = "Sin municipio";

struct NamedCount {
    std::string name;
    std::int64_t count = 0;
};

struct MunicipalityCount {
    std::string department;
    std::string municipality;
    std::string code;
    std::int64_t learners = 0;
};

struct WeekCount {
    std::string weekStart;
    std::int64_t learners = 0;
};

struct RegistrationFigures {
    std::int64_t total = 0;
    // Every department of the list in its order, then the learners of no known municipality when
    // there are any.
    std::vector<NamedCount> departments;
    // Municipalities with learners, by department and list order; for one department, all of its
    // municipalities.
    std::vector<MunicipalityCount> municipalities;
    // Every week from the first registration's to the last one's, empty weeks included.
    std::vector<WeekCount> weeks;
};

// `department` names the department the counts were filtered to, or is empty.
RegistrationFigures Registrations(const TownMap& towns, const std::vector<TownLearners>& byTown,
                                  const std::vector<DayLearners>& byDay, const std::string& department = {});

struct LessonRow {
    int lessonId = 0;
    std::string name;
    std::int64_t started = 0;
    std::int64_t finished = 0;
    std::int64_t registeredFinished = 0;
    // registeredFinished out of the learners registered within the filter, 0 to 1.
    double registeredShare = 0;
};

std::vector<LessonRow> Lessons(const std::vector<LessonCounts>& counts, std::int64_t registered,
                               const LessonCatalog& catalog);

struct ScreenRow {
    int topicId = 0;
    std::int64_t plays = 0;
    double medianSeconds = 0;
    // The share of plays in which help (or repeat) was pressed at least once, 0 to 1, and the
    // presses per play.
    double helpShare = 0;
    double helpPerPlay = 0;
    double repeatShare = 0;
    double repeatPerPlay = 0;
    // Learners struggle here: help or repeat used at least twice as often as across the lesson
    // (and in at least a tenth of the plays), or a median time at least twice the typical screen's.
    bool standsOut = false;
};

// One row per screen, in topic order, from the play-time histogram of one lesson.
std::vector<ScreenRow> Screens(const std::vector<TopicPlays>& plays);

struct DeviceRow {
    std::string name;
    std::string lastSync;
    std::int64_t learners = 0;
    // Whole days from the last sync to today; -1 when the date cannot be read.
    std::int64_t daysSince = -1;
};

// Devices whose last sync falls within the filter's days, the longest without a sync first.
std::vector<DeviceRow> Devices(const std::vector<DeviceSync>& devices, const DashboardFilter& filter,
                               const std::string& today);

// How many devices last synced within each span of time, from the most recent span.
std::vector<NamedCount> SyncAges(const std::vector<DeviceRow>& devices);

} // namespace backend
