#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "DashboardStore.h"
#include "PasswordHasher.h"

namespace backend {

struct DashboardAuthOptions {
    int hashIterations = PasswordHasher::DefaultIterations;
    // Failed sign-ins within the window that block a staff name, and a client address.
    int maxFailuresPerName = 5;
    int maxFailuresPerClient = 20;
    std::int64_t failureWindowSeconds = 15 * 60;
    // A session lasts a working day from its sign-in.
    std::int64_t sessionSeconds = 8 * 3600;
    // Unix seconds.
    std::function<std::int64_t()> now;
};

// Staff accounts and their sessions. A session is a random token in the staff member's cookie; the
// store keeps only its hash. The token of each form is derived from the cookie's token, so a page
// of another site cannot know it.
class DashboardAuth {
public:
    static constexpr std::size_t MaxNameBytes = 64;
    static constexpr std::size_t MinPasswordBytes = 12;
    static constexpr std::size_t MaxPasswordBytes = 1024;

    DashboardAuth(DashboardStore& store, DashboardAuthOptions options);

    enum class Outcome { SignedIn, Refused, Blocked };
    struct SignIn {
        Outcome outcome = Outcome::Refused;
        // The new session's token, for the cookie.
        std::string token;
        // Blocked: seconds until another try is let through.
        std::int64_t retryAfter = 0;
        // Whether the name is a staff account's: only such names may be logged, since anything else
        // typed there may be a password typed in the wrong field.
        bool knownName = false;
    };
    // client names the caller's address (ClientKey).
    SignIn SignInStaff(const std::string& name, const std::string& password, const std::string& client);

    // The staff name of a live session.
    std::optional<std::string> StaffOf(const std::string& token);
    void SignOut(const std::string& token);

    // The form token that goes with a session token or a sign-in page's token.
    static std::string FormToken(const std::string& token);
    static bool FormTokenMatches(const std::string& token, const std::string& sent);
    static std::string NewToken();

    // Letters, digits and ". _ - @", at most MaxNameBytes.
    static bool IsValidName(const std::string& name);
    // Empty when the password may be set; otherwise why not.
    static std::string PasswordProblem(const std::string& password);
    std::string HashPassword(const std::string& password) const;
    std::int64_t SessionSeconds() const { return options.sessionSeconds; }

private:
    std::int64_t Now() const;
    bool Blocked(const std::string& key, int limit, std::int64_t now, std::int64_t& retryAfter);

    DashboardStore& store;
    DashboardAuthOptions options;
    PasswordHasher hasher;
};

} // namespace backend
