#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BackendRecords.h"
#include "BackendStore.h"
#include "PasswordHasher.h"
#include "SignInLimiter.h"

namespace backend {

// Decoded form fields of one request; the first of repeated names wins.
using FormFields = std::map<std::string, std::string>;

struct ServiceOptions {
    int hashIterations = PasswordHasher::DefaultIterations;
    int maxFailedSignIns = 10;
    std::chrono::seconds failureWindow{60};
    SignInLimiter::Now steadyNow = SignInLimiter::Clock::now;
    // The date text stamped into register_at, modified_at and processed_at; local time by default.
    std::function<std::string()> dateText;
    std::vector<Town> towns;
};

// The backend's operations, independent of HTTP: each takes the decoded form fields and returns
// the JSON answer. Safe to call from several threads.
class BackendService {
public:
    BackendService(BackendStore& store, ServiceOptions options);

    std::string SignIn(const FormFields& form);
    std::string Register(const FormFields& form);
    std::string Update(const FormFields& form);
    std::string ReportLesson(const FormFields& form);
    std::string LookupTowns() const;

    // "YYYY-MM-DD HH:MM:SS" of the local time.
    static std::string LocalDateText();

private:
    enum class Write { Create, Update };
    std::string SaveUser(const FormFields& form, Write write);
    // The backend's copy to send back: the stored record, its lessons and the caller's own password.
    UserRecord Answered(const StoredUser& user, const std::string& password);

    BackendStore& store;
    std::mutex storeMutex;
    PasswordHasher hasher;
    SignInLimiter limiter;
    std::function<std::string()> dateText;
    std::vector<Town> towns;
};

} // namespace backend
