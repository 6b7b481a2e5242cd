/*
 * Sends mail through a libcurl multi handle without blocking the caller. Send checks the account
 * and the message, composes the whole text in memory, sets up an easy handle and files the send in
 * the running map under that handle. Pump drives the transfers and passes finished ones to
 * Complete, which turns curl's code into a result. Complete and Cancel of a running send meet in
 * Finish, which takes the send off the map, frees its curl side and only then calls the
 * completion. An easy handle must leave the multi handle before it is cleaned up, so teardown goes
 * through Release.
 */
#include "engine/net/SmtpClient.h"

#include "engine/core/Base64.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/net/CurlMultiLoop.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

namespace engine {

// curl holds raw pointers to this struct, its recipient list and its error buffer, so it lives on
// the heap at a fixed address for as long as the easy handle does.
struct SmtpSend::Transfer {
    CURL* easy = nullptr;
    curl_slist* recipients = nullptr;
    std::string payload;
    std::size_t sent = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The easy handle goes first because it still refers to the list. It must already be out of
    // the multi handle.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (recipients) curl_slist_free_all(recipients);
    }

    // Copies the next piece of the payload, as much as fits curl's buffer. With 100000 bytes and a
    // buffer of 65536 the calls return 65536, then 34464; any further call returns 0, which curl
    // takes as the end of the data.
    static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = std::min(size * count, t->payload.size() - t->sent);
        std::memcpy(buffer, t->payload.data() + t->sent, n);
        t->sent += n;
        return n;
    }
};

SmtpSend::SmtpSend(MailMessage message) : message(std::move(message)) {}

// Defined here because unique_ptr needs the complete Transfer to delete it, and the header only
// declares that type.
SmtpSend::~SmtpSend() = default;

void SmtpSend::Cancel() {
    if (done) return;
    SmtpResult cancelled;
    cancelled.cancelled = true;
    if (owner) {
        // Finish drops the client's reference, which may be the last one, so nothing here may
        // touch this object after the call.
        owner->Finish(*this, std::move(cancelled));
    } else {
        done = true;
        result = std::move(cancelled);
    }
}

namespace {

bool GlobalInitOk() {
    // The static runs the global setup once, even with several threads arriving together; later
    // calls reuse the stored code.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result == CURLE_OK;
}

// The characters a dot-atom may hold besides the dot, which AddressProblem handles itself. Bytes
// from 0x80 up are not among them, so a non-ASCII local part is refused.
bool IsAtext(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return std::string_view("!#$%&'*+-=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Guards values that go into a header, an address or the login, where a line break would begin a
// new line of the message or the SMTP dialogue. The bytes are read unsigned so that UTF-8 bytes do
// not turn negative and pass for control characters.
bool HasControl(std::string_view text, bool allowLineBreaks) {
    for (unsigned char c : text) {
        if (allowLineBreaks && (c == '\r' || c == '\n' || c == '\t')) continue;
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// Breaks Base64 into MIME's lines of at most 76 characters: 100 characters give lines of 76 and
// 24. The last line ends in CRLF too, so a boundary can follow directly; empty input gives no line
// at all.
std::string Wrapped(const std::string& base64) {
    std::string out;
    for (std::size_t i = 0; i < base64.size(); i += 76) {
        out.append(base64, i, 76);
        out += "\r\n";
    }
    return out;
}

// Bare CR or LF become CRLF, as the wire wants.
std::string CrLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // A CR LF pair counts as one break and is skipped as a whole, otherwise text that
            // already has CRLF would get doubled blank lines.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Formats in UTC, which is why the offset is a fixed +0000: time 0 gives "Thu, 01 Jan 1970
// 00:00:00 +0000" in the C locale.
std::string MailDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

// A file name as a MIME parameter: quoted when plain ASCII, else RFC 2231's UTF-8 form.
std::string FileNameParameter(const std::string& name, const char* parameter) {
    bool ascii = std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
    if (ascii) {
        std::string quoted;
        for (char c : name) {
            // A bare quote would end the quoted string early, and a bare backslash would swallow
            // the character after it.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return std::string(parameter) + "=\"" + quoted + "\"";
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string out = std::string(parameter) + "*=UTF-8''";
    for (unsigned char c : name) {
        // The star, the apostrophe and the percent sign have a meaning of their own in this form,
        // so they are escaped although IsAtext accepts them. The dot is not in IsAtext either, so
        // "ñ.txt" becomes %C3%B1%2Etxt.
        if (IsAtext(c) && c != '*' && c != '\'' && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

// Gives two digits per byte, so 12 bytes make 24 characters. Each thread has its own generator,
// which needs no lock.
std::string RandomHex(std::size_t bytes) {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        auto b = static_cast<unsigned>(engine() & 0xFF);
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    }
    return out;
}

} // namespace

// Reports the first rule broken. What passes can stand between angle brackets in a header or an
// SMTP command without quoting.
std::string SmtpClient::AddressProblem(std::string_view address) {
    if (address.empty()) return "The e-mail address is empty";
    if (address.size() > 254) return "The e-mail address is too long";
    if (HasControl(address, false)) return "The e-mail address contains a line break or a control character";
    std::size_t at = address.rfind('@');
    // The first and the last "@" are the same one only when there is exactly one.
    if (at == std::string_view::npos || address.find('@') != at)
        return "The e-mail address needs exactly one \"@\"";
    std::string_view local = address.substr(0, at);
    std::string_view domain = address.substr(at + 1);
    if (local.empty() || local.size() > 64) return "The e-mail address has no valid name before \"@\"";
    bool dot = true; // a dot may neither open nor follow another
    for (unsigned char c : local) {
        if (c == '.') {
            if (dot) return "The e-mail address has a misplaced \".\"";
            dot = true;
        } else if (IsAtext(c)) {
            dot = false;
        } else {
            return "The e-mail address contains a character that is not allowed";
        }
    }
    // Still set after the loop means that the name ended in a dot.
    if (dot) return "The e-mail address has a misplaced \".\"";
    if (domain.empty() || domain.find('.') == std::string_view::npos)
        return "The e-mail address has no valid domain after \"@\"";
    std::size_t start = 0;
    // The limit is inclusive so that a trailing dot is caught: for "example." the second round
    // starts at 8, the size, finds an empty label and refuses it. Without a trailing dot the last
    // step lands one past the size and ends the loop.
    while (start <= domain.size()) {
        std::size_t end = domain.find('.', start);
        if (end == std::string_view::npos) end = domain.size();
        std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return "The e-mail address has no valid domain after \"@\"";
        for (unsigned char c : label)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
                return "The e-mail address has no valid domain after \"@\"";
        start = end + 1;
    }
    return {};
}

// Runs before anything is built, since Send and Compose put these values into the URL, the headers
// and the login without checking them again.
std::string SmtpClient::Problem(const SmtpAccount& account, const MailMessage& message) {
    if (account.host.empty()) return "No SMTP server is set (smtpHost)";
    // The host is pasted into a URL, where any of these characters would end it or shift what
    // follows into another part.
    if (HasControl(account.host, false) || account.host.find_first_of("/@?#") != std::string::npos)
        return "The SMTP server name is not valid";
    if (account.port <= 0 || account.port > 65535) return "The SMTP port is not valid";
    if (account.security == SmtpSecurity::None && !IsLoopback(account.host))
        return "Mail without TLS is only sent to a server on this machine";
    if (HasControl(account.user, false) || HasControl(account.password, false))
        return "The SMTP account contains a line break or a control character";
    if (auto p = AddressProblem(message.from); !p.empty()) return "Sender: " + p;
    if (auto p = AddressProblem(message.to); !p.empty()) return "Receiver: " + p;
    if (HasControl(message.subject, false)) return "The subject contains a line break or a control character";
    if (message.attachment) {
        const std::string& name = message.attachment->fileName;
        if (name.empty() || HasControl(name, false)) return "The attachment's name is not valid";
        // A semicolon or a quote would start a parameter of its own in the Content-Type line.
        if (HasControl(message.attachment->mediaType, false) ||
            message.attachment->mediaType.find_first_of(";\"") != std::string::npos)
            return "The attachment's media type is not valid";
    }
    return {};
}

std::string SmtpClient::EncodeHeaderText(std::string_view text) {
    // Length counts because a plain value stays on one line, and mail limits a line to 998
    // characters. Text holding "=?" is encoded even when ASCII, or a reader could decode it as an
    // encoded word.
    bool plain = text.size() < 900 && text.find("=?") == std::string_view::npos &&
                 std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
    if (plain) return std::string(text);
    // "=?UTF-8?B?" + 60 Base64 letters + "?=" stays within the 75 a word may take: 45 bytes a word.
    constexpr std::size_t kBytesPerWord = 45;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // With 44 ASCII letters and then "ñ" (two bytes), the end at 45 falls inside the character
        // and moves back to 44, so the next word begins with "ñ". Stopping at i + 1 makes each
        // round advance even on malformed text made of continuation bytes.
        std::size_t end = std::min(text.size(), i + kBytesPerWord);
        // Back off continuation bytes so a character never splits across two words.
        while (end < text.size() && end > i + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // CRLF and a space continue the header on the next line. Readers drop the white space
        // between two encoded words, so the text joins up again.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64::Encode(text.substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

// Addresses, file name and media type go in as given, so the message must have passed Problem
// first.
std::string SmtpClient::Compose(const MailMessage& message, const std::string& boundary, std::time_t date,
                                const std::string& messageId) {
    std::string out;
    out += "Date: " + MailDate(date) + "\r\n";
    out += "From: <" + message.from + ">\r\n";
    out += "To: <" + message.to + ">\r\n";
    out += "Subject: " + EncodeHeaderText(message.subject) + "\r\n";
    out += "Message-ID: <" + messageId + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    // Serves in both layouts: alone it completes the mail's own header block and body, with an
    // attachment it is the first part of the multipart. Base64 keeps the lines short whatever the
    // body holds.
    const std::string text = "Content-Type: text/plain; charset=UTF-8\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\n" +
                             Wrapped(Base64::Encode(CrLf(message.body)));
    if (!message.attachment) return out + text;

    const MailAttachment& a = *message.attachment;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    // No blank line is needed before a delimiter, since the text before it already ends in CRLF.
    out += "--" + boundary + "\r\n" + text;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + a.mediaType + "; " + FileNameParameter(a.fileName, "name") + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + FileNameParameter(a.fileName, "filename");
    // Continues the disposition header, still open at this point, with one folded line per known
    // date; an unset date writes nothing.
    auto dateParameter = [&out](const char* name, const std::optional<std::time_t>& t) {
        if (t) out += std::string(";\r\n ") + name + "=\"" + MailDate(*t) + "\"";
    };
    dateParameter("creation-date", a.creationDate);
    dateParameter("modification-date", a.modificationDate);
    dateParameter("read-date", a.readDate);
    // Ends the disposition line, then leaves the blank line that separates a part's headers from
    // its content.
    out += "\r\n\r\n";
    out += Wrapped(Base64::Encode(std::span<const std::uint8_t>(a.bytes.data(), a.bytes.size())));
    // The two trailing hyphens mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

std::optional<MailAttachment> SmtpClient::AttachmentFromFile(const std::string& path,
                                                             const std::string& mediaType) {
    auto bytes = Files::Read(path);
    if (!bytes) return std::nullopt;
    MailAttachment a;
    a.fileName = std::filesystem::path(path).filename().string();
    a.mediaType = mediaType;
    a.bytes.assign(bytes->begin(), bytes->end());
    struct stat st {};
    // A failure here leaves the dates unset and still returns the attachment, because the content
    // has been read.
    if (::stat(path.c_str(), &st) == 0) {
        a.modificationDate = st.st_mtime;
        a.readDate = st.st_atime;
        a.creationDate = st.st_mtime; // unless the file system knows its birth
    }
#ifdef STATX_BTIME
    struct statx sx {};
    // The call can succeed without a birth time, so the mask tells whether the field was filled
    // in; if not, the modification time stays.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        a.creationDate = static_cast<std::time_t>(sx.stx_btime.tv_sec);
#endif
    return a;
}

SmtpClient& SmtpClient::Instance() {
    static SmtpClient instance;
    return instance;
}

// On failure multi stays null: Send then refuses each mail and Pump does nothing.
SmtpClient::SmtpClient() {
    if (!GlobalInitOk()) {
        Log::Error("SMTP client: libcurl failed to initialise");
        return;
    }
    multi = curl_multi_init();
    if (!multi) Log::Error("SMTP client: libcurl failed to create a multi handle");
}

// Sends that handles elsewhere keep alive end as cancelled, but their completions are not called.
// The multi handle goes last because Release still needs it.
SmtpClient::~SmtpClient() {
    auto left = std::move(running);
    running.clear();
    for (auto& [easy, send] : left) {
        Release(*send);
        send->done = true;
        send->result.cancelled = true;
    }
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

std::shared_ptr<SmtpSend> SmtpClient::Send(const SmtpAccount& account, MailMessage message,
                                           Completion onComplete, std::string* error) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<SmtpSend> send(new SmtpSend(std::move(message)));
    // The completion is not stored and the send is not in the map at this point, so a refused send
    // is only a finished result. Whatever the transfer already owns is freed on return.
    auto refuse = [&](std::string why) {
        send->done = true;
        send->result.error = why;
        if (error) *error = std::move(why);
        return send;
    };
    if (std::string problem = Problem(account, send->message); !problem.empty()) return refuse(problem);
    if (!multi) return refuse("SMTP client unavailable");

    auto transfer = std::make_unique<SmtpSend::Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return refuse("SMTP client unavailable");
    CURL* easy = transfer->easy;

    const std::string domain = send->message.from.substr(send->message.from.rfind('@') + 1);
    transfer->payload =
        Compose(send->message, "=_tovra_" + RandomHex(12), std::time(nullptr), RandomHex(16) + "@" + domain);
    transfer->recipients = curl_slist_append(nullptr, ("<" + send->message.to + ">").c_str());

    const char* scheme = account.security == SmtpSecurity::Smtps ? "smtps://" : "smtp://";
    // An IPv6 address needs brackets, or its colons would run into the port: "::1" with port 587
    // becomes "[::1]:587".
    const bool v6 = account.host.find(':') != std::string::npos && account.host.front() != '[';
    const std::string url = std::string(scheme) + (v6 ? "[" + account.host + "]" : account.host) + ":" +
                            std::to_string(account.port);
    // Rounds up to whole seconds with a floor of one: 0.2 gives 1 and 2.1 gives 3. Zero, negative,
    // infinite or NaN values take the account's default of 30.
    const long seconds = std::max(
        1L, static_cast<long>(std::ceil(std::isfinite(account.timeoutSeconds) && account.timeoutSeconds > 0
                                            ? account.timeoutSeconds
                                            : SmtpAccount{}.timeoutSeconds)));
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Every mail on a connection of its own: a kept one would carry the login and the certificate
    // check of an earlier mail over to the next, whatever account that one names.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // With ALL the transfer fails when the server offers no STARTTLS, instead of going on in plain
    // text.
    curl_easy_setopt(easy, CURLOPT_USE_SSL,
                     account.security == SmtpSecurity::None ? static_cast<long>(CURLUSESSL_NONE)
                                                            : static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names this host; the option above checks the chain
    // that signed it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, account.caFile.c_str());
    if (!account.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, account.password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
    // The connect, each reply and a stalled upload are timed separately, so a large mail that
    // keeps moving is not cut off by its total duration.
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    // curl copies string options, so a temporary is fine here. It does not copy the recipient
    // list, which is why the transfer owns that.
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, ("<" + send->message.from + ">").c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, transfer->recipients);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(transfer->payload.size()));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &SmtpSend::Transfer::OnRead);
    // Stays valid after the move below, which hands over ownership but leaves the object where it
    // is.
    curl_easy_setopt(easy, CURLOPT_READDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi), easy) != CURLM_OK)
        return refuse("SMTP client unavailable");
    // Set only once the multi handle has accepted the transfer. From here the map's reference
    // keeps the send alive even if the caller drops the returned handle.
    send->onComplete = std::move(onComplete);
    send->transfer = std::move(transfer);
    send->owner = this;
    running.emplace(easy, send);
    return send;
}

void SmtpClient::Pump() {
    if (!multi || running.empty()) return;
    net_detail::PerformOnce(multi, [this](void* easy, int result) { Complete(easy, result); });
}

bool SmtpClient::WaitAll(double timeoutSeconds) {
    // A send started by a completion is waited for too, since the map is looked at after the pump.
    return net_detail::WaitUntilIdle(multi, timeoutSeconds, [this] {
        Pump();
        return running.empty();
    });
}

void SmtpClient::Complete(void* easy, int code) {
    auto found = running.find(easy);
    if (found == running.end()) return;
    // Copied because Finish erases the map entry that found points to.
    std::shared_ptr<SmtpSend> send = found->second;
    SmtpResult result;
    if (code != CURLE_OK) {
        result.error = curl_easy_strerror(static_cast<CURLcode>(code));
        // The buffer starts zeroed, so empty means curl had no detail to add. It must be read
        // before Finish frees the transfer.
        std::string detail = send->transfer->errorBuffer;
        if (!detail.empty()) result.error += ": " + detail;
    }
    Finish(*send, std::move(result));
}

void SmtpClient::Finish(SmtpSend& send, SmtpResult result) {
    // Keeps the send alive through its completion, even when the client held the last handle.
    std::shared_ptr<SmtpSend> keep;
    // The map is keyed by the easy handle, so the entry has to be found before Release resets the
    // transfer.
    if (send.transfer) {
        auto found = running.find(send.transfer->easy);
        if (found != running.end()) {
            keep = found->second;
            running.erase(found);
        }
    }
    Release(send);
    send.done = true;
    send.result = std::move(result);
    // Moved out so that it runs at most once and its captures are freed afterwards. By now the
    // send is done and off the map, so the completion may call Cancel, which returns at once, or
    // start another send.
    auto onComplete = std::move(send.onComplete);
    send.onComplete = nullptr;
    if (onComplete) onComplete(send.message, send.result);
}

// Detaches the handle before the transfer's destructor cleans it up. Clearing the owner keeps a
// later Cancel from reaching a client that may be gone. A second call changes nothing.
void SmtpClient::Release(SmtpSend& send) {
    if (send.transfer && send.transfer->easy && multi)
        curl_multi_remove_handle(static_cast<CURLM*>(multi), send.transfer->easy);
    send.transfer.reset();
    send.owner = nullptr;
}

} // namespace engine
