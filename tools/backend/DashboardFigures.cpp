/*
 * Turns counts already grouped by town, day, lesson, screen or device into figures: totals,
 * shares, weekly series, medians and sync ages. TownMap resolves a learner's town id to a
 * municipality, and Registrations relies on it to split the counts by place. SyncAges takes the
 * rows that Devices makes. Nothing is queried here, so filtering by place and the order of the
 * incoming plays are up to the caller.
 */
#include "DashboardFigures.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "DashboardDates.h"

namespace backend {

// The loop reads towns, not list, which has been moved from. Departments keep the order of their
// first town in the list.
TownMap::TownMap(std::vector<Town> list, int townIdOffset) : towns(std::move(list)), offset(townIdOffset) {
    for (const Town& t : towns)
        if (std::find(departments.begin(), departments.end(), t.department) == departments.end())
            departments.push_back(t.department);
}

bool TownMap::HasDepartment(const std::string& department) const {
    return std::find(departments.begin(), departments.end(), department) != departments.end();
}

std::vector<std::string> TownMap::TownIdsOf(const std::string& department) const {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < towns.size(); ++i)
        if (towns[i].department == department) ids.push_back(TownId(i));
    return ids;
}

std::string TownMap::TownId(std::size_t index) const {
    return std::to_string(static_cast<long long>(index) + offset);
}

// The whole text must be a number: "12a", " 12" and an empty text give null. With an offset of 1,
// id "1" is index 0 and "0" falls outside. The pointer leads into towns, so it must not outlive
// this map.
const Town* TownMap::TownOf(const std::string& townId) const {
    long long id = 0;
    auto [end, ec] = std::from_chars(townId.data(), townId.data() + townId.size(), id);
    if (ec != std::errc() || end != townId.data() + townId.size()) return nullptr;
    const long long index = id - offset;
    if (index < 0 || index >= static_cast<long long>(towns.size())) return nullptr;
    return &towns[static_cast<std::size_t>(index)];
}

RegistrationFigures Registrations(const TownMap& towns, const std::vector<TownLearners>& byTown,
                                  const std::vector<DayLearners>& byDay, const std::string& department) {
    RegistrationFigures f;
    std::map<std::string, std::int64_t> perDepartment;
    // Keyed by the address of the town inside the TownMap, which stays put during the call. The
    // output loops follow the list, so the order of addresses does not show.
    std::map<const Town*, std::int64_t> perTown;
    std::int64_t unknown = 0;
    for (const TownLearners& row : byTown) {
        f.total += row.learners;
        if (const Town* town = towns.TownOf(row.townId)) {
            perDepartment[town->department] += row.learners;
            perTown[town] += row.learners;
        } else {
            unknown += row.learners;
        }
    }
    // perDepartment[d] gives 0 for a department without learners, so it is listed all the same.
    for (const std::string& d : towns.Departments())
        if (department.empty() || d == department) f.departments.push_back({d, perDepartment[d]});
    if (unknown > 0) f.departments.push_back({kUnknownPlace, unknown});
    for (const std::string& d : towns.Departments())
        for (const Town& t : towns.Towns())
            if (t.department == d && (perTown.count(&t) || d == department))
                f.municipalities.push_back({d, t.name, t.code, perTown[&t]});
    if (unknown > 0) f.municipalities.push_back({kUnknownPlace, kUnknownPlace, "", unknown});

    std::map<std::int64_t, std::int64_t> perWeek;
    // Days that cannot be read are left out of the weeks, while the total comes from byTown, so
    // the two sums can differ.
    for (const DayLearners& row : byDay)
        if (auto day = DayNumber(row.day)) perWeek[WeekStart(*day)] += row.learners;
    // Stepping by 7 from Monday to Monday fills the gaps: registrations on 1970-01-06 and
    // 1970-01-21 give the weeks of 01-05, 01-12 with 0, and 01-19.
    if (!perWeek.empty())
        for (std::int64_t w = perWeek.begin()->first; w <= perWeek.rbegin()->first; w += 7)
            f.weeks.push_back({DayText(w), perWeek.count(w) ? perWeek[w] : 0});
    return f;
}

std::vector<LessonRow> Lessons(const std::vector<LessonCounts>& counts, std::int64_t registered,
                               const LessonCatalog& catalog) {
    std::vector<LessonRow> rows;
    for (const LessonCounts& c : counts) {
        LessonRow r;
        r.lessonId = c.lessonId;
        r.name = catalog.LessonName(c.lessonId);
        r.started = c.started;
        r.finished = c.finished;
        r.registeredFinished = c.registeredFinished;
        r.registeredShare = registered > 0 ? static_cast<double>(c.registeredFinished) / registered : 0;
        rows.push_back(r);
    }
    return rows;
}

namespace {

// The median of a histogram of whole seconds given as (seconds, count) in ascending order.
double Median(const std::vector<std::pair<int, std::int64_t>>& histogram, std::int64_t total) {
    if (total <= 0) return 0;
    // The two middle plays (one when the count is odd), by their zero-based position.
    const std::int64_t low = (total - 1) / 2, high = total / 2;
    // For (10, 2), (20, 1), (30, 1) the total is 4, low is 1 and high is 2. Position 1 falls in
    // the first entry and position 2 in the second, so the median is (10 + 20) / 2 = 15.
    double lowValue = 0, highValue = 0;
    std::int64_t seen = 0;
    for (const auto& [seconds, count] : histogram) {
        if (low >= seen && low < seen + count) lowValue = seconds;
        if (high >= seen && high < seen + count) {
            highValue = seconds;
            break;
        }
        seen += count;
    }
    return (lowValue + highValue) / 2;
}

// Also used for presses per play, where the result can pass 1.
double Share(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0;
}

} // namespace

// Needs the plays of a topic side by side and in ascending play time: a topic split into two runs
// would get two rows, and Median reads the times in order.
std::vector<ScreenRow> Screens(const std::vector<TopicPlays>& plays) {
    std::vector<ScreenRow> rows;
    std::int64_t allPlays = 0, allHelp = 0, allRepeat = 0;
    for (std::size_t i = 0; i < plays.size();) {
        ScreenRow row;
        row.topicId = plays[i].lessonTopicId;
        std::vector<std::pair<int, std::int64_t>> histogram;
        std::int64_t withHelp = 0, helpPresses = 0, withRepeat = 0, repeatPresses = 0;
        for (; i < plays.size() && plays[i].lessonTopicId == row.topicId; ++i) {
            const TopicPlays& p = plays[i];
            histogram.emplace_back(p.playTime, p.plays);
            row.plays += p.plays;
            withHelp += p.withHelp;
            helpPresses += p.helpPresses;
            withRepeat += p.withRepeat;
            repeatPresses += p.repeatPresses;
        }
        row.medianSeconds = Median(histogram, row.plays);
        row.helpShare = Share(withHelp, row.plays);
        row.helpPerPlay = Share(helpPresses, row.plays);
        row.repeatShare = Share(withRepeat, row.plays);
        row.repeatPerPlay = Share(repeatPresses, row.plays);
        allPlays += row.plays;
        allHelp += withHelp;
        allRepeat += withRepeat;
        rows.push_back(row);
    }

    std::vector<double> medians;
    for (const ScreenRow& r : rows)
        medians.push_back(r.medianSeconds);
    std::sort(medians.begin(), medians.end());
    const double typical =
        medians.empty() ? 0 : (medians[(medians.size() - 1) / 2] + medians[medians.size() / 2]) / 2;
    // These rates weigh screens by their plays, while typical is the median of the screens'
    // medians, so one very slow screen hardly moves it.
    const double helpRate = Share(allHelp, allPlays), repeatRate = Share(allRepeat, allPlays);
    // With a lesson rate of 0.04, a share of 0.09 is over twice the rate but under the floor of
    // 0.1; 0.12 passes both.
    auto often = [](double share, double rate) { return share >= 0.1 && share >= 2 * rate; };
    // A typical time of 0 skips the time test, which a median of 0 would otherwise pass.
    for (ScreenRow& r : rows)
        r.standsOut = often(r.helpShare, helpRate) || often(r.repeatShare, repeatRate) ||
                      (typical > 0 && r.medianSeconds >= 2 * typical);
    return rows;
}

std::vector<DeviceRow> Devices(const std::vector<DeviceSync>& devices, const DashboardFilter& filter,
                               const std::string& today) {
    std::vector<DeviceRow> rows;
    const auto todayNumber = DayNumber(today);
    for (const DeviceSync& d : devices) {
        const std::string day = d.lastSync.substr(0, 10);
        // Texts of the form YYYY-MM-DD sort as dates do, so string comparison is enough; both end
        // days are included.
        if (!filter.fromDay.empty() && day < filter.fromDay) continue;
        if (!filter.toDay.empty() && day > filter.toDay) continue;
        DeviceRow row{d.deviceName, d.lastSync, d.learners, -1};
        // A sync dated after today counts as 0 days, since -1 is kept for dates that cannot be
        // read, today's included.
        if (auto n = DayNumber(day); n && todayNumber)
            row.daysSince = std::max<std::int64_t>(0, *todayNumber - *n);
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DeviceRow& a, const DeviceRow& b) { return a.lastSync < b.lastSync; });
    return rows;
}

std::vector<NamedCount> SyncAges(const std::vector<DeviceRow>& devices) {
    struct Span {
        const char* name;
        std::int64_t below;
    };
    // The first match wins, so the limits must ascend. They are exclusive: 6 days fall in the
    // first span, 7 in the second. The last limit catches the rest.
    static const Span kSpans[] = {{"Menos de 1 semana", 7},
                                  {"1 a 2 semanas", 14},
                                  {"2 a 4 semanas", 28},
                                  {"1 a 3 meses", 91},
                                  {"Más de 3 meses", std::numeric_limits<std::int64_t>::max()}};
    std::vector<NamedCount> ages;
    for (const Span& s : kSpans)
        ages.push_back({s.name, 0});
    for (const DeviceRow& d : devices) {
        // Devices without a readable date are in no span, so the counts can add up to less than
        // the number of devices.
        if (d.daysSince < 0) continue;
        for (std::size_t i = 0; i < std::size(kSpans); ++i)
            if (d.daysSince < kSpans[i].below) {
                ++ages[i].count;
                break;
            }
    }
    return ages;
}

} // namespace backend
