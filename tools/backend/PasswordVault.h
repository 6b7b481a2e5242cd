#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace backend {

// Keeps passwords recoverable but not readable at rest: AES-256-GCM under the server's key, a fresh
// random nonce per record and the id code as associated data, so a sealed password copied onto
// another user's row does not open. The sealed form carries its scheme,
// "aes-256-gcm$<nonce hex>$<ciphertext hex>$<tag hex>".
class PasswordVault {
public:
    static constexpr std::size_t KeyBytes = 32;

    // key: KeyBytes raw bytes; throws std::invalid_argument otherwise.
    explicit PasswordVault(std::string key);
    ~PasswordVault();
    PasswordVault(const PasswordVault&) = delete;
    PasswordVault& operator=(const PasswordVault&) = delete;

    std::string Seal(std::string_view password, std::string_view idCode) const;
    // Nothing for a text sealed under another key, for another id code, or damaged.
    std::optional<std::string> Open(std::string_view sealed, std::string_view idCode) const;

    static std::string NewKey();
    // 64 hexadecimal characters (either case) to the raw key; nothing for any other text.
    static std::optional<std::string> KeyFromHex(std::string_view hex);
    // Reads the key file, or creates it with a new key and mode 0600 when it does not exist. Throws
    // std::runtime_error (naming the path, never the key) when it cannot, or when the file does not
    // hold exactly KeyBytes bytes. *created tells whether a new key was made.
    static std::string LoadOrCreateKeyFile(const std::string& path, bool* created = nullptr);

private:
    std::string key;
};

} // namespace backend
