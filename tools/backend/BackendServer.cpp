/*
 * Turns HTTP requests into calls on BackendService and sends its JSON answers back. The
 * constructor registers the routes, so the handlers are in place before Bind and Start. A POST
 * first passes the token check on its headers, then its body is decoded into form fields, and the
 * operation chosen by the path gets those fields, for most paths together with a client key made
 * from the peer address. Operations answer with HTTP status 200 even when they fail, the outcome
 * being the code in "s"; only the token check here answers 401 or 403.
 */
#include "BackendServer.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include <arpa/inet.h>

#include "BackendRecords.h"
#include "BackendService.h"
#include "PasswordHasher.h"

namespace backend {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" without two hex digits after it stays as it is instead of failing the field: "%41" gives 4
// * 16 + 1 = 65, "A", while "%4" at the end or "%zz" comes through unchanged.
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

// Matches the prefix in lower case, so a parameter such as "; charset=utf-8" and any
// capitalisation are accepted.
bool IsForm(const HttpRequest& req) {
    std::string type = req.Header("Content-Type");
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

} // namespace

// Splits before unescaping, so an escaped "&" or "=" stays inside its name or value. "a=1&&a=2&b"
// gives a = "1" and b = "".
std::map<std::string, std::string> DecodeForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        std::size_t end = body.find('&');
        std::string_view pair = body.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last pair would be read forever.
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        std::string name = Unescape(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : Unescape(pair.substr(eq + 1));
        fields.emplace(std::move(name), std::move(value));
    }
    return fields;
}

std::string ClientKey(const std::string& remoteAddress) {
    in6_addr v6{};
    // Plain IPv4 text does not parse as IPv6, so it leaves here unchanged.
    if (inet_pton(AF_INET6, remoteAddress.c_str(), &v6) != 1) return remoteAddress;
    const unsigned char* b = v6.s6_addr;
    // An IPv4 client reached over an IPv6 socket is that IPv4 address.
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(mapped, mapped + 12, b))
        return std::to_string(b[12]) + "." + std::to_string(b[13]) + "." + std::to_string(b[14]) + "." +
               std::to_string(b[15]);
    // One IPv6 host usually holds a whole /64 and can change addresses within it at will.
    char text[INET6_ADDRSTRLEN];
    // The last eight bytes stay zero, so all addresses of one /64 give the same text.
    in6_addr prefix{};
    std::copy(b, b + 8, prefix.s6_addr);
    inet_ntop(AF_INET6, &prefix, text, sizeof text);
    return std::string(text) + "/64";
}

// The handlers keep this pointer and the service is held by reference, so the service must outlive
// the server.
BackendServer::BackendServer(BackendService& service, std::string appToken, HttpServer::Options options)
    : service(service), appToken(std::move(appToken)), http(options) {
    http.SetClientOf(ClientKey);
    Route();
}

// Stops before the members go, because handlers use service and appToken.
BackendServer::~BackendServer() {
    Stop();
}

void BackendServer::Route() {
    using Operation = std::function<std::string(const FormFields&, const HttpRequest&)>;
    struct PostRoute {
        const char* path;
        Endpoint endpoint;
        Operation operation;
    };
    // The returned lambda copies the member pointer, so it stays valid after Route() returns.
    auto byClient = [this](std::string (BackendService::*operation)(const FormFields&, const std::string&)) {
        return [this, operation](const FormFields& form, const HttpRequest& req) {
            return (service.*operation)(form, ClientKey(req.remoteAddress));
        };
    };
    const PostRoute posts[] = {
        {"/user/session", Endpoint::Session, byClient(&BackendService::SignIn)},
        {"/user/registry", Endpoint::Registry, byClient(&BackendService::Register)},
        {"/user/update", Endpoint::Update, byClient(&BackendService::Update)},
        {"/lesson/session", Endpoint::LessonSession,
         [this](const FormFields& form, const HttpRequest&) { return service.ReportLesson(form); }},
    };

    // Refuses, before the body is read, a request that lacks the right app token.
    auto admitted = [this](Endpoint endpoint) {
        return [this, endpoint](const HttpRequest& req) -> std::optional<HttpResponse> {
            const std::string token = req.Header(TokenHeader);
            // An empty header counts as none.
            if (token.empty())
                return HttpResponse{
                    401, kJson,
                    FailureAnswer(endpoint, Code::AccessDeniedNoToken, "Access denied: no app token")};
            if (!SecretsEqual(token, appToken))
                return HttpResponse{
                    403, kJson,
                    FailureAnswer(endpoint, Code::AccessDeniedWrongToken, "Access denied: wrong app token")};
            return std::nullopt;
        };
    };

    for (const char* base : BasePaths) {
        for (const PostRoute& route : posts) {
            http.Route(
                "POST", std::string(base) + route.path,
                [operation = route.operation](const HttpRequest& req) {
                    // A body of another type counts as an empty form, so a registration sent as
                    // JSON gets code 201 for its missing user_json.
                    FormFields form = IsForm(req) ? DecodeForm(req.body) : FormFields{};
                    return HttpResponse{200, kJson, operation(form, req)};
                },
                admitted(route.endpoint));
        }
        http.Route(
            "GET", std::string(base) + "/lookup/town",
            [this](const HttpRequest&) {
                return HttpResponse{200, kJson, service.LookupTowns()};
            },
            admitted(Endpoint::LookupTown));
    }
    // The app's connectivity check: no token, only reachability matters.
    http.Route("GET", "/", [](const HttpRequest&) { return HttpResponse{200, "text/plain", "OK"}; });
}

int BackendServer::Bind(const std::string& host, int port) {
    return http.Bind(host, port);
}

void BackendServer::Start() {
    http.Start();
}

void BackendServer::Stop() {
    http.Stop();
}

} // namespace backend
