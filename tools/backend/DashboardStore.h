#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// What a page asks for. Days are "YYYY-MM-DD", both ends included, empty for an open end.
struct DashboardFilter {
    std::string fromDay;
    std::string toDay;
    // The learners' town ids (users.town_id) to count; empty for every town. A department filter
    // arrives here as its towns.
    std::vector<std::string> townIds;
    std::string campaignId;
};

struct TownLearners {
    std::string townId;
    std::int64_t learners = 0;
};

struct DayLearners {
    std::string day;
    std::int64_t learners = 0;
};

struct LessonCounts {
    int lessonId = 0;
    // The highest screen (topic id) any learner reached in the lesson: a session that holds it is
    // finished.
    int lastTopicId = 0;
    // Sessions begun within the dates.
    std::int64_t started = 0;
    std::int64_t finished = 0;
    // Learners registered within the dates who have finished the lesson, whenever they did.
    std::int64_t registeredFinished = 0;
};

// The plays of one screen that took the same whole number of seconds: a histogram the medians are
// read from.
struct TopicPlays {
    int lessonTopicId = 0;
    int playTime = 0;
    std::int64_t plays = 0;
    std::int64_t withHelp = 0;
    std::int64_t helpPresses = 0;
    std::int64_t withRepeat = 0;
    std::int64_t repeatPresses = 0;
};

struct DeviceSync {
    std::string deviceName;
    // "YYYY-MM-DD HH:MM:SS" of the last accepted user update or lesson session.
    std::string lastSync;
    std::int64_t learners = 0;
};

struct LearnerLesson {
    int lessonId = 0;
    std::string beginDate;
    std::string endDate;
    int playTime = 0;
    int screens = 0;
    // The highest screen this session reached, and the highest any learner reached in the lesson.
    int reachedTopicId = 0;
    int finalTopicId = 0;
    std::string processedAt;
};

// One learner as the learner's own page shows it: no password, hash or photo ever leaves.
struct LearnerDetails {
    std::int64_t userId = 0;
    std::string firstName;
    std::string lastName;
    std::string gender;
    std::string idCode;
    std::string birthdate;
    std::string phoneNumber;
    std::string email;
    std::string townId;
    std::string town;
    std::string campaignId;
    std::string deviceName;
    std::string registerAt;
    std::string modifiedAt;
    bool hasPhoto = false;
    std::vector<LearnerLesson> lessons;
};

// The dashboard's side of the store: staff accounts, their sessions and sign-in failures, and the
// figures, read from summary tables the store keeps in step with the app's data as it is written.
// Implementations throw StoreError when the storage fails and are safe to call from several
// threads.
class DashboardStore {
public:
    virtual ~DashboardStore() = default;

    // Creates the account or replaces its password; true when it was created.
    virtual bool SetStaff(const std::string& name, const std::string& passwordHash) = 0;
    // Removes the account and its sessions; false when there was none.
    virtual bool RemoveStaff(const std::string& name) = 0;
    virtual std::optional<std::string> StaffPasswordHash(const std::string& name) = 0;

    // Sessions are known by the hash of their token, so the store never holds one that works.
    virtual void AddSession(const std::string& tokenHash, const std::string& staffName,
                            std::int64_t expiresAt) = 0;
    // The staff name of a session that has not expired at `now`.
    virtual std::optional<std::string> SessionStaff(const std::string& tokenHash, std::int64_t now) = 0;
    virtual void RemoveSession(const std::string& tokenHash) = 0;
    virtual void RemoveSessionsOf(const std::string& staffName) = 0;
    virtual void RemoveExpiredSessions(std::int64_t now) = 0;

    // Failed sign-ins by key (a staff name or a client address), at Unix seconds.
    virtual void AddSignInFailure(const std::string& key, std::int64_t at) = 0;
    virtual int SignInFailuresSince(const std::string& key, std::int64_t since) = 0;
    // The oldest failure at or after `since`, to tell when a block ends.
    virtual std::optional<std::int64_t> OldestSignInFailureSince(const std::string& key,
                                                                 std::int64_t since) = 0;
    virtual void ClearSignInFailures(const std::string& key) = 0;
    virtual void RemoveSignInFailuresBefore(std::int64_t before) = 0;

    // Learners registered within the filter, by town and by day of registration.
    virtual std::vector<TownLearners> LearnersByTown(const DashboardFilter& filter) = 0;
    virtual std::vector<DayLearners> LearnersByDay(const DashboardFilter& filter) = 0;
    // The lessons that have sessions, in order.
    virtual std::vector<int> LessonIds() = 0;
    // One entry per lesson that has a session, in lesson order.
    virtual std::vector<LessonCounts> LessonFigures(const DashboardFilter& filter) = 0;
    // The screens of one lesson played within the dates (a screen's own begin date), by screen and
    // play time, in that order.
    virtual std::vector<TopicPlays> TopicFigures(int lessonId, const DashboardFilter& filter) = 0;
    // Devices whose learners match the filter's towns and campaign (the dates are the caller's).
    virtual std::vector<DeviceSync> Devices(const DashboardFilter& filter) = 0;

    // The learner with this id code, or else the only learner with this phone number.
    virtual std::optional<std::int64_t> FindLearner(const std::string& idCodeOrPhone) = 0;
    virtual std::optional<LearnerDetails> Learner(std::int64_t userId) = 0;
};

} // namespace backend
