#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// How the connection to the mail server is protected.
enum class SmtpSecurity {
    StartTls, // plain connect, then STARTTLS before anything else; refused if the server offers none
    Smtps,    // TLS from the first byte (port 465)
    None,     // no TLS at all: only for a server on loopback, any other host is refused
};

struct SmtpAccount {
    std::string host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    // Empty: no login.
    std::string user;
    std::string password;
    // Extra trusted certificates (PEM); empty uses the system's store. Certificates are always
    // verified.
    std::string caFile;
    // Each of the connect, every server reply and a stalled upload fail after this long (whole
    // seconds, at least one).
    double timeoutSeconds = 30;
};

struct MailAttachment {
    std::string fileName;
    std::string mediaType = "application/octet-stream";
    std::vector<std::uint8_t> bytes;
    std::optional<std::time_t> creationDate;
    std::optional<std::time_t> modificationDate;
    std::optional<std::time_t> readDate;
};

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject; // UTF-8
    std::string body;    // UTF-8 plain text
    std::optional<MailAttachment> attachment;
};

struct SmtpResult {
    bool cancelled = false;
    // Empty on success.
    std::string error;
    bool ok() const { return !cancelled && error.empty(); }
};

// One mail handed to an SmtpClient.
class SmtpSend {
public:
    ~SmtpSend();
    SmtpSend(const SmtpSend&) = delete;
    SmtpSend& operator=(const SmtpSend&) = delete;

    bool IsDone() const { return done; }
    const SmtpResult& Result() const { return result; }
    const MailMessage& Message() const { return message; }
    // Ends the send as cancelled (its completion runs at once); nothing when it is done.
    void Cancel();

private:
    friend class SmtpClient;
    struct Transfer;

    explicit SmtpSend(MailMessage message);

    MailMessage message;
    std::function<void(const MailMessage&, const SmtpResult&)> onComplete;
    bool done = false;
    SmtpResult result;
    class SmtpClient* owner = nullptr;
    std::unique_ptr<Transfer> transfer;
};

// SMTP over libcurl's multi interface, advanced by Pump once per frame on the main thread (like
// HttpClient); completions run inside Pump. One mail per send: one receiver, a plain-text body and
// at most one attachment.
class SmtpClient {
public:
    using Completion = std::function<void(const MailMessage&, const SmtpResult&)>;

    static SmtpClient& Instance();

    SmtpClient();
    // Sends still running end as cancelled.
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Starts the send. A mail or account that is refused (see Problem) gives a send that is already
    // done with the error, and the completion is not called; `error`, when given, receives it.
    std::shared_ptr<SmtpSend> Send(const SmtpAccount& account, MailMessage message, Completion onComplete,
                                   std::string* error = nullptr);

    void Pump();
    // Pumps, sleeping on the sockets in between, until nothing runs or the time is up. For tests
    // and shutdown. True when every send is done.
    bool WaitAll(double timeoutSeconds);
    std::size_t RunningCount() const { return running.size(); }

    // Why the mail or the account cannot be sent, or empty. Never names the password.
    static std::string Problem(const SmtpAccount& account, const MailMessage& message);
    // Why this is not a plain address ("name@example.org": dot-atom local part, a domain of
    // letters, digits and hyphens), or empty. Line breaks, spaces, angle brackets and path
    // separators are all refused.
    static std::string AddressProblem(std::string_view address);
    // The whole message as it goes after DATA (CRLF lines). Deterministic given the boundary,
    // the date and the message id.
    static std::string Compose(const MailMessage& message, const std::string& boundary, std::time_t date,
                               const std::string& messageId);
    // A header value: kept as it is when plain ASCII, else RFC 2047 encoded words ("=?UTF-8?B?...?=")
    // folded onto continuation lines, each word ending on a whole character.
    static std::string EncodeHeaderText(std::string_view text);
    // Reads a file into an attachment named after the file, with its creation, change and access
    // times; empty optional when it cannot be read.
    static std::optional<MailAttachment>
    AttachmentFromFile(const std::string& path, const std::string& mediaType = "application/octet-stream");

private:
    friend class SmtpSend;

    void Complete(void* easy, int result);
    void Finish(SmtpSend& send, SmtpResult result);
    void Release(SmtpSend& send);

    void* multi = nullptr;
    std::unordered_map<void*, std::shared_ptr<SmtpSend>> running;
};

} // namespace engine
