#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ConnectionPool.h"
#include "DashboardStore.h"

namespace backend {

// The dashboard's tables in the backend's PostgreSQL database, beside the app's users, lessons and
// topics (PostgresBackendStore makes them: open it first). As on SQLite, triggers on the app's tables
// keep the summary tables in step inside each write, and summaries are built again when a trigger
// was missing. Any number of backend servers may share the database: the schema is made under a lock.
class PostgresDashboardStore : public DashboardStore {
public:
    // connection: a libpq connection URI or key=value string; throws StoreError when it cannot.
    explicit PostgresDashboardStore(const std::string& connection, std::size_t maxConnections = 8);
    ~PostgresDashboardStore() override;
    PostgresDashboardStore(const PostgresDashboardStore&) = delete;
    PostgresDashboardStore& operator=(const PostgresDashboardStore&) = delete;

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
    std::unique_ptr<ConnectionPool<Connection>> pool;
};

} // namespace backend
