#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "BackendStore.h"
#include "ConnectionPool.h"

namespace backend {

// The store in one SQLite file, in WAL mode: readers never wait for a writer, and each thread works
// on a connection of its own from a pool.
class SqliteBackendStore : public BackendStore, public LimitStore {
public:
    // The schema version this program creates and migrates to, kept in the file's user_version.
    static constexpr int SchemaVersion = 2;

    // Opens or creates the database file and brings its schema up to date; throws StoreError when
    // it cannot.
    explicit SqliteBackendStore(const std::string& path, std::size_t maxConnections = 64);
    ~SqliteBackendStore() override;
    SqliteBackendStore(const SqliteBackendStore&) = delete;
    SqliteBackendStore& operator=(const SqliteBackendStore&) = delete;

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
    void Migrate();

    std::string path;
    std::unique_ptr<ConnectionPool<Connection>> pool;
};

} // namespace backend
