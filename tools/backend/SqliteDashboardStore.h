#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ConnectionPool.h"
#include "DashboardStore.h"

struct sqlite3;

namespace backend {

// The dashboard's tables in the backend's SQLite file, beside the app's users, lessons and topics
// (which must exist: open SqliteBackendStore first). Triggers on the app's tables keep the summary
// tables in step inside each write; when the triggers were missing (a database written by a backend
// without the dashboard) the summaries are built again from the app's tables on opening.
class SqliteDashboardStore : public DashboardStore {
public:
    explicit SqliteDashboardStore(const std::string& path, std::size_t maxConnections = 8);
    ~SqliteDashboardStore() override;
    SqliteDashboardStore(const SqliteDashboardStore&) = delete;
    SqliteDashboardStore& operator=(const SqliteDashboardStore&) = delete;

    bool SetStaff(const std::string& name, const std::string& passwordHash) override;
    bool RemoveStaff(const std::string& name) override;
    std::optional<std::string> StaffPasswordHash(const std::string& name) override;

    void AddSession(const std::string& tokenHash, const std::string& staffName,
                    std::int64_t expiresAt) override;
    std::optional<std::string> SessionStaff(const std::string& tokenHash, std::int64_t now) override;
    void RemoveSession(const std::string& tokenHash) override;
    void RemoveSessionsOf(const std::string& staffName) override;
    void RemoveExpiredSessions(std::int64_t now) override;

    void AddSignInFailure(const std::string& key, std::int64_t at) override;
    int SignInFailuresSince(const std::string& key, std::int64_t since) override;
    std::optional<std::int64_t> OldestSignInFailureSince(const std::string& key, std::int64_t since) override;
    void ClearSignInFailures(const std::string& key) override;
    void RemoveSignInFailuresBefore(std::int64_t before) override;

    std::vector<TownLearners> LearnersByTown(const DashboardFilter& filter) override;
    std::vector<DayLearners> LearnersByDay(const DashboardFilter& filter) override;
    std::vector<int> LessonIds() override;
    std::vector<LessonCounts> LessonFigures(const DashboardFilter& filter) override;
    std::vector<TopicPlays> TopicFigures(int lessonId, const DashboardFilter& filter) override;
    std::vector<DeviceSync> Devices(const DashboardFilter& filter) override;

    std::optional<std::int64_t> FindLearner(const std::string& idCodeOrPhone) override;
    std::optional<LearnerDetails> Learner(std::int64_t userId) override;

    struct Connection;

private:
    static void CreateSchema(sqlite3* db);
    static void RebuildSummaries(sqlite3* db);
    static std::vector<int> LessonIds(sqlite3* db);

    // Each call works on a connection of its own, so a long page does not hold up a sign-in.
    std::unique_ptr<ConnectionPool<Connection>> pool;
};

} // namespace backend
