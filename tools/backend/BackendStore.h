#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BackendRecords.h"

namespace backend {

// A user as the backend keeps it: the record without its password, the password's hash for checks,
// and the password sealed under the server's key (PasswordVault) for the sign-in that returns it.
struct StoredUser {
    UserRecord record;
    std::string passwordHash;
    std::string sealedPassword;
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where users and lesson sessions live. Implementations throw StoreError when the storage fails;
// callers serialise access.
class BackendStore {
public:
    virtual ~BackendStore() = default;

    virtual std::optional<StoredUser> FindUserByIdCode(const std::string& idCode) = 0;
    virtual std::vector<StoredUser> FindUsersByPhone(const std::string& phoneNumber) = 0;
    virtual bool UserExists(std::int64_t userId) = 0;
    // Fills record.userId; false when the id code is already taken.
    virtual bool InsertUser(StoredUser& user) = 0;
    // Replaces the user with the same id code.
    virtual void UpdateUser(const StoredUser& user) = 0;
    // Creates or replaces the session of (userId, lessonId) and each of its topics by topic id;
    // topics stored earlier and not sent again stay. Returns the stored lesson with all its topics.
    virtual LessonRecord SaveLesson(const LessonRecord& lesson) = 0;
    virtual std::vector<LessonRecord> LessonsOfUser(std::int64_t userId) = 0;
};

} // namespace backend
