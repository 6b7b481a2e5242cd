/*
 * Makes and checks salted PBKDF2 password hashes, and compares secrets in constant time. A hash is
 * one text of the form scheme$iterations$salt$key, so Verify takes all it needs from the text and
 * works without an instance. Hash and the dummy both go through Encode, and Encode and Verify
 * share Derive.
 */
#include "PasswordHasher.h"

#include "Hex.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace backend {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// A damaged or hostile stored text must not make one sign-in run for minutes.
constexpr int kMaxIterations = 10'000'000;

std::array<unsigned char, kHashBytes> Derive(std::string_view password, const unsigned char* salt,
                                             std::size_t saltSize, int iterations) {
    std::array<unsigned char, kHashBytes> key{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                          static_cast<int>(saltSize), iterations, EVP_sha256(), static_cast<int>(key.size()),
                          key.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

std::string Encode(std::string_view password, int iterations) {
    std::array<unsigned char, kSaltBytes> salt{};
    // A fresh salt each time means that hashing one password twice gives two different texts.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        throw std::runtime_error("no random bytes");
    auto key = Derive(password, salt.data(), salt.size(), iterations);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) +
           "$" + ToHex(key.data(), key.size());
}

} // namespace

PasswordHasher::PasswordHasher(int iterations) : iterations(iterations) {
    // The upper bound is the one Verify applies, so a hash made here is not turned down there for
    // its count.
    if (iterations < 1 || iterations > kMaxIterations)
        throw std::invalid_argument("bad PBKDF2 iteration count");
    // Built with the same iteration count as real hashes, so checking an unknown user takes about
    // as long as checking a known one.
    dummy = Encode("", iterations);
}

std::string PasswordHasher::Hash(std::string_view password) const {
    return Encode(password, iterations);
}

void PasswordHasher::VerifyDummy(std::string_view password) const {
    Verify(password, dummy);
}

bool PasswordHasher::Verify(std::string_view password, std::string_view encoded) {
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part takes all the remaining text, so a surplus "$" ends up in the key and
        // fails the hex check.
        std::size_t end = i + 1 < parts.size() ? encoded.find('$') : encoded.size();
        if (end == std::string_view::npos) return false;
        parts[i] = encoded.substr(0, end);
        encoded.remove_prefix(end == encoded.size() ? end : end + 1);
    }
    if (parts[0] != kScheme) return false;
    // The count comes from the text, so hashes made under another setting still verify.
    int iterations = 0;
    auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    if (ec != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 ||
        iterations > kMaxIterations)
        return false;
    std::vector<unsigned char> salt, expected;
    // The length check also keeps the comparison below within expected, as it reads key.size()
    // bytes from both.
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.size() != kHashBytes)
        return false;
    auto key = Derive(password, salt.data(), salt.size(), iterations);
    return CRYPTO_memcmp(key.data(), expected.data(), key.size()) == 0;
}

bool SecretsEqual(std::string_view a, std::string_view b) {
    // Comparing digests keeps the time independent of where, and whether in length, the texts differ.
    unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
    SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
    return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

} // namespace backend
