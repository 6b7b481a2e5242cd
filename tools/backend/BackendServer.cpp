/*
 * Puts the service's operations on HTTP. The constructor sets limits, logging and the exception
 * answer, then registers the handlers; Bind has to come before Start, which serves on its own
 * thread until Stop. A POST is first admitted by its app token, then its body is read under a size
 * cap, decoded into form fields and handed to the service, whose JSON text becomes the answer.
 * Handlers run on other threads and reach the service through this object, so both must stay alive
 * until Stop has returned.
 */
#include "BackendServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>

#include <arpa/inet.h>

#include <httplib.h>

#include "BackendRecords.h"
#include "BackendService.h"
#include "PasswordHasher.h"
#include "engine/core/Log.h"

namespace backend {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
// Profile pictures travel as Base64 inside "user_json".
constexpr std::size_t kMaxBody = 16 * 1024 * 1024;

// The -1 for a character that is no hex digit lets the caller tell it from the digit 0.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns one escaped name or value back into bytes: "a%2Bb+c" becomes "a+b c". A "%" without two
// hex digits after it is kept as it stands, so "50%" comes through unchanged.
std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsForm(const httplib::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    // Media types ignore case, hence the lowering; matching only the start lets a parameter such
    // as "; charset=utf-8" follow.
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

} // namespace

std::map<std::string, std::string> DecodeForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        std::size_t end = body.find('&');
        std::string_view pair = body.substr(0, end);
        // The npos case ends the loop: end + 1 would wrap to 0 there and the last pair would be
        // parsed again forever.
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        // Unescaping comes after the splitting, so %26 and %3D inside a value do not act as
        // separators. Only the first "=" splits: "a=b=c" gives "a" the value "b=c", and a name
        // without "=" gets an empty value.
        std::string name = Unescape(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : Unescape(pair.substr(eq + 1));
        fields.emplace(std::move(name), std::move(value));
    }
    return fields;
}

std::string ClientKey(const std::string& remoteAddress) {
    in6_addr v6{};
    // Dotted IPv4 text does not parse as IPv6, so it leaves here unchanged.
    if (inet_pton(AF_INET6, remoteAddress.c_str(), &v6) != 1) return remoteAddress;
    const unsigned char* b = v6.s6_addr;
    // An IPv4 client reached over an IPv6 socket is that IPv4 address.
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // Bytes 12 to 15 printed in decimal with dots match the text an IPv4 socket reports, so the
    // client has one key on either kind of socket.
    if (std::equal(mapped, mapped + 12, b))
        return std::to_string(b[12]) + "." + std::to_string(b[13]) + "." + std::to_string(b[14]) + "." +
               std::to_string(b[15]);
    // One IPv6 host usually holds a whole /64 and can change addresses within it at will.
    char text[INET6_ADDRSTRLEN];
    // The lower eight bytes stay zero, so all addresses of one /64 give the same text.
    in6_addr prefix{};
    std::copy(b, b + 8, prefix.s6_addr);
    inet_ntop(AF_INET6, &prefix, text, sizeof text);
    return std::string(text) + "/64";
}

BackendServer::BackendServer(BackendService& service, std::string appToken)
    : service(service), appToken(std::move(appToken)), http(std::make_unique<httplib::Server>()) {
    http->set_payload_max_length(kMaxBody);
    // Answers go out at once; without it every answer on a kept-alive connection waits for the
    // client's delayed acknowledgement (about 40 ms).
    http->set_tcp_nodelay(true);
    http->set_read_timeout(std::chrono::seconds(30));
    http->set_write_timeout(std::chrono::seconds(30));
    // Method, path and status only: bodies carry passwords and photos.
    http->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        engine::Log::Info(req.method + " " + req.path + " " + std::to_string(res.status));
    });
    // Takes what the service does not turn into an answer itself, such as the runtime_error of a
    // failed key derivation. Rethrowing is how the message is recovered from the exception_ptr; it
    // goes to the log, while the client sees only a fixed text.
    http->set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown exception";
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            engine::Log::Error(req.method + " " + req.path + " failed: " + what);
            res.status = 500;
            res.set_content("Internal error", "text/plain");
        });
    Route();
}

BackendServer::~BackendServer() {
    // A std::thread destroyed while still joinable terminates the process, and its handlers use
    // the members about to go.
    Stop();
}

void BackendServer::Route() {
    using Operation = std::function<std::string(const FormFields&, const httplib::Request&)>;
    struct PostRoute {
        const char* path;
        Endpoint endpoint;
        Operation operation;
    };
    // Fits operations that need only the form to the common signature. The member pointer is
    // captured by value because the result is called long after Route() has returned.
    auto formOnly = [this](std::string (BackendService::*operation)(const FormFields&)) {
        return [this, operation](const FormFields& form, const httplib::Request&) {
            return (service.*operation)(form);
        };
    };
    const PostRoute posts[] = {
        {"/user/session", Endpoint::Session,
         [this](const FormFields& form, const httplib::Request& req) {
             return service.SignIn(form, ClientKey(req.remote_addr));
         }},
        {"/user/registry", Endpoint::Registry, formOnly(&BackendService::Register)},
        {"/user/update", Endpoint::Update, formOnly(&BackendService::Update)},
        {"/lesson/session", Endpoint::LessonSession, formOnly(&BackendService::ReportLesson)},
    };

    // Answers the refusal and returns false when the request lacks the right app token.
    auto admitted = [this](const httplib::Request& req, httplib::Response& res, Endpoint endpoint) {
        const std::string token = req.get_header_value(TokenHeader);
        // An empty header counts as none.
        if (token.empty()) {
            res.status = 401;
            res.set_content(FailureAnswer(endpoint, Code::AccessDeniedNoToken, "Access denied: no app token"),
                            kJson);
            return false;
        }
        if (!SecretsEqual(token, appToken)) {
            res.status = 403;
            res.set_content(
                FailureAnswer(endpoint, Code::AccessDeniedWrongToken, "Access denied: wrong app token"),
                kJson);
            return false;
        }
        return true;
    };

    // Each operation is registered once per base path, so the sign-in answers at both
    // "/wsmobile/v1/user/session" and "/api/wsmobile/v1/user/session".
    for (const char* base : BasePaths) {
        for (const PostRoute& route : posts) {
            // The body is read here rather than by the library: its own reading caps url-encoded
            // forms at 8 KiB, and a learner's record with its lessons is larger than that.
            http->Post(std::string(base) + route.path,
                       [this, admitted, route](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& read) {
                           // Checked before reading, so a caller without the token cannot make the
                           // server buffer a body.
                           if (!admitted(req, res, route.endpoint)) return;
                           std::string body;
                           // Returning false stops the reading. The check follows the append, so
                           // body exceeds the cap by one chunk at most.
                           bool fits = read([&](const char* data, std::size_t length) {
                               body.append(data, length);
                               return body.size() <= kMaxBody;
                           });
                           if (!fits || body.size() > kMaxBody) {
                               res.status = 413;
                               return;
                           }
                           // A body of another content type counts as no fields at all, and the
                           // operation then answers with its own missing-parameter code.
                           FormFields form = IsForm(req) ? DecodeForm(body) : FormFields{};
                           res.set_content(route.operation(form, req), kJson);
                       });
        }
        http->Get(std::string(base) + "/lookup/town",
                  [this, admitted](const httplib::Request& req, httplib::Response& res) {
                      if (!admitted(req, res, Endpoint::LookupTown)) return;
                      res.set_content(service.LookupTowns(), kJson);
                  });
    }
    // The app's connectivity check: no token, only reachability matters.
    http->Get("/",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("OK", "text/plain"); });
}

int BackendServer::Bind(const std::string& host, int port) {
    // Here the library picks the port and returns it, which is how the caller learns the number.
    if (port == 0) return http->bind_to_any_port(host);
    return http->bind_to_port(host, port) ? port : -1;
}

void BackendServer::Start() {
    // Reset before the thread exists, or a value left by an earlier run would end the wait below
    // at once.
    listenEnded = false;
    thread = std::thread([this] {
        http->listen_after_bind();
        // Also reached when listening fails straight away; without it the wait in Start() would
        // never end.
        listenEnded = true;
    });
    // stop() before the loop runs would be lost and leave the thread listening.
    while (!http->is_running() && !listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BackendServer::Stop() {
    // Covers a server never started and a second call, as when the destructor follows an explicit
    // Stop().
    if (!thread.joinable()) return;
    http->stop();
    thread.join();
}

} // namespace backend
