#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BackendRecords.h"
#include "BackendStore.h"
#include "PasswordHasher.h"
#include "PasswordVault.h"
#include "WindowLimit.h"

namespace backend {

// Decoded form fields of one request; the first of repeated names wins.
using FormFields = std::map<std::string, std::string>;

struct ServiceOptions {
    // The server's key for the stored passwords, PasswordVault::KeyBytes raw bytes; required.
    std::string passwordKey;
    int hashIterations = PasswordHasher::DefaultIterations;
    int maxFailedSignIns = 10;
    std::chrono::seconds failureWindow{60};
    // Sign-in requests admitted per client within sessionWindow.
    int sessionRate = 30;
    // Topics one lesson session may carry: far above any lesson, and a bound on how long one
    // request may hold the store.
    std::size_t maxTopicsPerLesson = 500;
    std::chrono::seconds sessionWindow{60};
    // The clock of both limits; kept in the store, their counts need the servers' clocks in step.
    WindowLimit::Now limitNow = WindowLimit::Clock::now;
    // The date text stamped into register_at, modified_at and processed_at; local time by default.
    std::function<std::string()> dateText;
    std::vector<Town> towns;
};

// The backend's operations, independent of HTTP: each takes the decoded form fields and returns
// the JSON answer. Safe to call from several threads; nothing here serialises them beyond what the
// store does, so a long write never holds up a sign-in.
class BackendService {
public:
    // Throws std::invalid_argument for a password key of the wrong size or a rate below 1.
    BackendService(BackendStore& store, ServiceOptions options);

    // client names the caller (ClientKey of its address) for the sign-in rate and for the failed
    // password limit, which counts per client and id code: a stranger's guesses slow only the
    // stranger, never the user's own updates from their tablet. Callers without a network peer (the
    // app's tests) may leave it empty and count as one client.
    std::string SignIn(const FormFields& form, const std::string& client);
    std::string Register(const FormFields& form, const std::string& client = {});
    std::string Update(const FormFields& form, const std::string& client = {});
    std::string ReportLesson(const FormFields& form);
    std::string LookupTowns() const;

    // "YYYY-MM-DD HH:MM:SS" of the local time.
    static std::string LocalDateText();

private:
    enum class Write { Create, Update };
    std::string SaveUser(const FormFields& form, const std::string& client, Write write);
    // The backend's copy to send back: the stored record, its lessons and the password in clear.
    UserRecord Answered(const StoredUser& user, const std::string& password);
    std::string SignInWithPassword(const std::optional<StoredUser>& user, const std::string& ps,
                                   const std::string& password, const std::string& client);
    std::string SignInByCode(const std::optional<StoredUser>& user);

    BackendStore& store;
    std::size_t maxTopicsPerLesson;
    PasswordHasher hasher;
    PasswordVault vault;
    WindowLimit failures;
    WindowLimit sessionRate;
    std::function<std::string()> dateText;
    std::vector<Town> towns;
};

} // namespace backend
