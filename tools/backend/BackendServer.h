#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "HttpServer.h"

namespace backend {

class BackendService;

// The HTTP face of the service: the five operations under both base paths, the app-token check,
// and "/" for the app's connectivity check.
class BackendServer {
public:
    static constexpr const char* TokenHeader = "X-Tovra-App-Token";
    static constexpr const char* BasePaths[] = {"/wsmobile/v1", "/api/wsmobile/v1"};

    BackendServer(BackendService& service, std::string appToken, HttpServer::Options options = {});
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Port 0 takes a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Lets another part of the program serve paths of its own from this server (the dashboard),
    // with the same access log, limits and workers. Before Start().
    void AddRoutes(const std::function<void(HttpServer&)>& add) { add(http); }
    // Serves on a thread of its own until Stop(); returns once requests are being accepted.
    void Start();
    void Stop();

private:
    void Route();

    BackendService& service;
    std::string appToken;
    HttpServer http;
};

// application/x-www-form-urlencoded body to fields: "+" is a blank, %XX a byte, the first of
// repeated names wins.
std::map<std::string, std::string> DecodeForm(std::string_view body);

// The name a client is rate-limited by: its IPv4 address (also when it arrives IPv4-mapped), or the
// /64 prefix of its IPv6 address. Any other text is taken as it is.
std::string ClientKey(const std::string& remoteAddress);

} // namespace backend
