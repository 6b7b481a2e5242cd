#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BackendRecords.h"
#include "LimitStore.h"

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

// Where users and lesson sessions live. Implementations are thread-safe and throw StoreError when
// the storage fails; a write that throws may not have been stored, and one that returns has been.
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
    // topics stored earlier and not sent again stay. A lesson the store already holds as sent (the
    // same fields and topics, whatever their processed_at: a retry after a lost answer) is left as
    // it is. Returns the stored lesson with all its topics.
    virtual LessonRecord SaveLesson(const LessonRecord& lesson) = 0;
    virtual std::vector<LessonRecord> LessonsOfUser(std::int64_t userId) = 0;

    // The counts behind the sign-in limits, in the same database.
    virtual LimitStore& Limits() = 0;
};

} // namespace backend
