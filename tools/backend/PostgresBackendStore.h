#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "BackendStore.h"
#include "ConnectionPool.h"

namespace backend {

// The store in a PostgreSQL database, shared by any number of servers. Connections come from a
// pool; every query is parameterised; every write is one transaction. A connection found dropped is
// replaced and the operation run again, as long as nothing of it can have been committed: a
// connection lost while its COMMIT was under way leaves the outcome unknown, and the operation fails
// rather than report a write that may not have been stored.
class PostgresBackendStore : public BackendStore, public LimitStore {
public:
    // The schema version this program creates and migrates to, kept in the table schema_version.
    static constexpr int SchemaVersion = 2;

    // connection: a libpq connection URI (postgresql://USER@HOST:PORT/DB) or key=value string. Connects,
    // brings the schema up to date, and throws StoreError when it cannot.
    explicit PostgresBackendStore(const std::string& connection, std::size_t maxConnections = 16);
    ~PostgresBackendStore() override;
    PostgresBackendStore(const PostgresBackendStore&) = delete;
    PostgresBackendStore& operator=(const PostgresBackendStore&) = delete;

    // The URI without its password, for messages.
    static std::string Redacted(const std::string& connection);

    std::optional<StoredUser> FindUserByIdCode(const std::string& idCode) override;
    std::vector<StoredUser> FindUsersByPhone(const std::string& phoneNumber) override;
    bool UserExists(std::int64_t userId) override;
    bool InsertUser(StoredUser& user) override;
    void UpdateUser(const StoredUser& user) override;
    LessonRecord SaveLesson(const LessonRecord& lesson) override;
    std::vector<LessonRecord> LessonsOfUser(std::int64_t userId) override;
    LimitStore& Limits() override { return *this; }

    int CountEvents(const std::string& scope, const std::string& key, std::int64_t after) override;
    bool RecordEventBelow(const std::string& scope, const std::string& key, std::int64_t at,
                          std::int64_t after, int limit) override;
    void RecordEvent(const std::string& scope, const std::string& key, std::int64_t at) override;
    void ClearEvents(const std::string& scope, const std::string& key) override;
    void ForgetEventsUpTo(const std::string& scope, std::int64_t before) override;

    struct Connection;

private:
    // Runs the operation on a leased connection, again on a fresh one when the connection drops.
    template <typename Operation>
    auto Run(Operation&& operation);
    void Migrate();

    std::string redacted;
    std::unique_ptr<ConnectionPool<Connection>> pool;
};

} // namespace backend
