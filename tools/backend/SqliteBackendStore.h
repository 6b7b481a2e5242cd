#pragma once

#include <string>

#include "BackendStore.h"

struct sqlite3;

namespace backend {

class SqliteBackendStore : public BackendStore {
public:
    // Opens or creates the database file; throws StoreError when it cannot.
    explicit SqliteBackendStore(const std::string& path);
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

private:
    void Exec(const char* sql);
    // column is one of the code's own column names, never outside input.
    std::vector<StoredUser> SelectUsers(const char* column, const std::string& value);
    std::vector<LessonRecord> SelectLessons(const char* column, std::int64_t value);

    sqlite3* db = nullptr;
};

} // namespace backend
