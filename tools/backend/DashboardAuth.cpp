/*
 * Signs dashboard staff in and out, slows down password guessing and derives the token of each
 * form. A sign-in is weighed against recent failures by name and by client, then against the
 * stored password hash; success yields a random token whose SHA-256 goes to the store as the
 * session's key. Later requests bring the token back, and it is hashed again to find the session.
 * All lasting state lies in the store, while the class itself holds options and a hasher.
 */
#include "DashboardAuth.h"

#include <array>
#include <ctime>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "Hex.h"

namespace backend {
namespace {

constexpr std::size_t kTokenBytes = 32;

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return ToHex(digest, sizeof digest);
}

// The prefixes keep names and clients apart among the failure keys, so a staff name that looks
// like an address shares no count with it.
std::string NameKey(const std::string& name) {
    return "staff:" + name;
}

std::string ClientKeyOf(const std::string& client) {
    return "client:" + client;
}

} // namespace

// The parameter has been moved from by the time the hasher is built, hence this->options; that
// needs options declared ahead of hasher in the class.
DashboardAuth::DashboardAuth(DashboardStore& store, DashboardAuthOptions options)
    : store(store), options(std::move(options)), hasher(this->options.hashIterations) {}

std::int64_t DashboardAuth::Now() const {
    return options.now ? options.now() : static_cast<std::int64_t>(std::time(nullptr));
}

std::string DashboardAuth::NewToken() {
    std::array<unsigned char, kTokenBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes");
    return ToHex(bytes.data(), bytes.size());
}

std::string DashboardAuth::FormToken(const std::string& token) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The phrase is part of the form token: changing it invalidates forms already open in
    // browsers. The length passed below leaves out the closing zero byte.
    static const char kPurpose[] = "tovra dashboard form";
    HMAC(EVP_sha256(), token.data(), static_cast<int>(token.size()),
         reinterpret_cast<const unsigned char*>(kPurpose), sizeof kPurpose - 1, mac, &length);
    return ToHex(mac, length);
}

bool DashboardAuth::FormTokenMatches(const std::string& token, const std::string& sent) {
    // An empty token still gives an HMAC, one that anyone could compute, so it is refused first.
    return !token.empty() && !sent.empty() && SecretsEqual(FormToken(token), sent);
}

bool DashboardAuth::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > MaxNameBytes) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-' || c == '@';
        if (!ok) return false;
    }
    return true;
}

std::string DashboardAuth::PasswordProblem(const std::string& password) {
    if (password.size() < MinPasswordBytes)
        return "the password needs at least " + std::to_string(MinPasswordBytes) + " characters";
    if (password.size() > MaxPasswordBytes)
        return "the password may have at most " + std::to_string(MaxPasswordBytes) + " bytes";
    return {};
}

std::string DashboardAuth::HashPassword(const std::string& password) const {
    return hasher.Hash(password);
}

bool DashboardAuth::Blocked(const std::string& key, int limit, std::int64_t now, std::int64_t& retryAfter) {
    // With a window of 900 and now at 10000, failures count from 9101. If the oldest is from 9400,
    // the wait is 9400 + 900 - 10000 = 300 seconds, after which it has left the window. The max
    // keeps the longer wait when name and client are both blocked.
    const std::int64_t since = now - options.failureWindowSeconds + 1;
    if (store.SignInFailuresSince(key, since) < limit) return false;
    auto oldest = store.OldestSignInFailureSince(key, since);
    retryAfter = std::max(retryAfter, (oldest ? *oldest : now) + options.failureWindowSeconds - now);
    return true;
}

DashboardAuth::SignIn DashboardAuth::SignInStaff(const std::string& name, const std::string& password,
                                                 const std::string& client) {
    const std::int64_t now = Now();
    store.RemoveSignInFailuresBefore(now - options.failureWindowSeconds);
    SignIn result;
    const bool validName = IsValidName(name);
    std::optional<std::string> hash;
    if (validName) hash = store.StaffPasswordHash(name);
    result.knownName = hash.has_value();

    // Whatever else was typed as a name shares one key rather than filling the store.
    const std::string nameKey = NameKey(validName ? name : "?");
    // Both checks run before either result is used, so retryAfter covers the two blocks together.
    const bool nameBlocked = Blocked(nameKey, options.maxFailuresPerName, now, result.retryAfter);
    const bool clientBlocked =
        Blocked(ClientKeyOf(client), options.maxFailuresPerClient, now, result.retryAfter);
    // A blocked try is neither checked nor counted, so it cannot tell a right password from a wrong one.
    if (nameBlocked || clientBlocked) {
        result.outcome = Outcome::Blocked;
        return result;
    }

    bool accepted = false;
    if (hash && password.size() <= MaxPasswordBytes)
        accepted = PasswordHasher::Verify(password, *hash);
    else
        hasher.VerifyDummy(password); // unknown names answer as slowly as known ones
    if (!accepted) {
        // Unknown names are counted too, so a block does not tell which names exist.
        store.AddSignInFailure(nameKey, now);
        store.AddSignInFailure(ClientKeyOf(client), now);
        return result;
    }
    // The client's failures stay, so one good sign-in does not reset the count for other names
    // tried from there.
    store.ClearSignInFailures(nameKey);
    store.RemoveExpiredSessions(now);
    result.outcome = Outcome::SignedIn;
    result.token = NewToken();
    store.AddSession(Sha256Hex(result.token), name, now + options.sessionSeconds);
    return result;
}

std::optional<std::string> DashboardAuth::StaffOf(const std::string& token) {
    // A token is 32 bytes in hex, so anything but 64 characters is turned away without a store
    // lookup.
    if (token.size() != 2 * kTokenBytes) return std::nullopt;
    return store.SessionStaff(Sha256Hex(token), Now());
}

void DashboardAuth::SignOut(const std::string& token) {
    if (!token.empty()) store.RemoveSession(Sha256Hex(token));
}

} // namespace backend
