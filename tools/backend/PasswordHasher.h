#pragma once

#include <string>
#include <string_view>

namespace backend {

// Salted PBKDF2-HMAC-SHA256. The encoded form carries its own parameters,
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so the work factor can rise later without
// invalidating stored hashes.
class PasswordHasher {
public:
    static constexpr int DefaultIterations = 600000;

    explicit PasswordHasher(int iterations = DefaultIterations);

    std::string Hash(std::string_view password) const;
    // Constant time in the password; false for an encoded text it cannot read.
    static bool Verify(std::string_view password, std::string_view encoded);
    // Spends the time of one verification, so unknown users answer as slowly as known ones.
    void VerifyDummy(std::string_view password) const;

private:
    int iterations;
    std::string dummy;
};

// Equality that takes the same time wherever the texts differ, and whatever their lengths.
bool SecretsEqual(std::string_view a, std::string_view b);

} // namespace backend
