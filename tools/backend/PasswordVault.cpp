/*
 * Turns passwords into sealed AES-256-GCM text and back, and makes, parses or loads the 32-byte
 * key for it. A key comes from KeyFromHex or LoadOrCreateKeyFile and goes to the constructor;
 * after that Seal and Open share it and change nothing in the object. Open retraces Seal, so the
 * part order, nonce size, tag size and associated data must stay the same in both. Sealed text
 * that does not open gives an empty optional, while failed file calls and missing random bytes
 * throw.
 */
#include "PasswordVault.h"

#include "Hex.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace backend {
namespace {

constexpr std::string_view kScheme = "aes-256-gcm";
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw std::runtime_error("no cipher context");
    return ctx;
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(SystemError("cannot write the key file", path));
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

PasswordVault::PasswordVault(std::string key) : key(std::move(key)) {
    if (this->key.size() != KeyBytes) throw std::invalid_argument("the password key must be 32 bytes");
}

PasswordVault::~PasswordVault() {
    OPENSSL_cleanse(key.data(), key.size());
}

std::string PasswordVault::Seal(std::string_view password, std::string_view idCode) const {
    // GCM loses its protection when a nonce repeats under one key, so every call draws 12 new
    // random bytes, even for the same password and id code.
    std::array<unsigned char, kNonceBytes> nonce{};
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        throw std::runtime_error("no random bytes");
    CipherContext ctx = NewContext();
    // The extra byte keeps data() non-null for an empty password: a null output pointer would make
    // EVP_EncryptUpdate take the input as associated data.
    std::vector<unsigned char> cipher(password.size() + 1);
    std::array<unsigned char, kTagBytes> tag{};
    int length = 0, ignored = 0;
    // The order matters: cipher, nonce length, then key and nonce, then the id code with a null
    // output so that it is authenticated but not encrypted, then the password. The tag can be read
    // only after the final call.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) !=
            1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &ignored, Bytes(idCode), static_cast<int>(idCode.size())) !=
            1 ||
        EVP_EncryptUpdate(ctx.get(), cipher.data(), &length, Bytes(password),
                          static_cast<int>(password.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher.data() + length, &ignored) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) != 1)
        throw std::runtime_error("AES-256-GCM encryption failed");
    // GCM adds no padding, so an 8-byte password gives 16 ciphertext digits and the whole text has
    // 11 + 1 + 24 + 1 + 16 + 1 + 32 = 86 characters.
    return std::string(kScheme) + "$" + ToHex(nonce.data(), nonce.size()) + "$" +
           ToHex(cipher.data(), static_cast<std::size_t>(length)) + "$" + ToHex(tag.data(), tag.size());
}

std::optional<std::string> PasswordVault::Open(std::string_view sealed, std::string_view idCode) const {
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::size_t end = i + 1 < parts.size() ? sealed.find('$') : sealed.size();
        if (end == std::string_view::npos) return std::nullopt;
        parts[i] = sealed.substr(0, end);
        sealed.remove_prefix(end == sealed.size() ? end : end + 1);
    }
    std::vector<unsigned char> nonce, cipher, tag;
    // The exact tag size matters, since GCM also accepts shorter tags, which are easier to forge.
    if (parts[0] != kScheme || !FromHex(parts[1], nonce) || nonce.size() != kNonceBytes ||
        !FromHex(parts[2], cipher) || !FromHex(parts[3], tag) || tag.size() != kTagBytes)
        return std::nullopt;
    CipherContext ctx = NewContext();
    std::string plain(cipher.size() + 1, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int length = 0, ignored = 0;
    // Follows the steps of Seal, except that the stored tag is set before the final call, which
    // compares it and fails when the key, nonce, id code or ciphertext differs.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) !=
            1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), nonce.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &ignored, Bytes(idCode), static_cast<int>(idCode.size())) !=
            1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length, cipher.data(), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + length, &ignored) != 1) {
        // GCM writes plaintext before the tag is checked, so the buffer may hold unverified text;
        // it is wiped instead of returned.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    plain.resize(static_cast<std::size_t>(length));
    return plain;
}

std::string PasswordVault::NewKey() {
    std::string key(KeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1)
        throw std::runtime_error("no random bytes");
    return key;
}

std::optional<std::string> PasswordVault::KeyFromHex(std::string_view hex) {
    if (hex.size() != KeyBytes * 2) return std::nullopt;
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    std::vector<unsigned char> bytes;
    if (!FromHex(hex, bytes)) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

std::string PasswordVault::LoadOrCreateKeyFile(const std::string& path, bool* created) {
    if (created) *created = false;
    // O_EXCL: two servers starting at once must not each write a key of their own.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        std::string key = NewKey();
        try {
            // The umask can take bits away from the mode given to open; fchmod sets exactly 0600.
            if (fchmod(fd, 0600) != 0)
                throw std::runtime_error(SystemError("cannot protect the key file", path));
            WriteAll(fd, key, path);
            // The key must reach the disk before it is used: passwords sealed under a key lost in
            // a crash could not be opened again.
            if (fsync(fd) != 0) throw std::runtime_error(SystemError("cannot write the key file", path));
        } catch (...) {
            // A partly written file is removed, or the next start would find it and refuse its
            // size.
            close(fd);
            unlink(path.c_str());
            throw;
        }
        close(fd);
        if (created) *created = true;
        return key;
    }
    if (errno != EEXIST) throw std::runtime_error(SystemError("cannot create the key file", path));

    fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(SystemError("cannot read the key file", path));
    struct stat info {};
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read. Mode 0640 gives 0640 & 077 = 040 and is refused; 0600 gives 0.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 077) != 0) {
        close(fd);
        throw std::runtime_error("the key file " + path +
                                 " must be a regular file that only its owner may read (chmod 600)");
    }
    // One byte more than a key, so that a longer file shows: 40 bytes on disk give got = 33, which
    // fails the size check just as a short file does.
    std::string key(KeyBytes + 1, '\0');
    std::size_t got = 0;
    while (got < key.size()) {
        ssize_t n = read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            throw std::runtime_error(SystemError("cannot read the key file", path));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    if (got != KeyBytes) {
        OPENSSL_cleanse(key.data(), key.size());
        throw std::runtime_error("the key file " + path + " must hold exactly 32 bytes");
    }
    key.resize(KeyBytes);
    return key;
}

} // namespace backend
