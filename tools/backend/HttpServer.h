#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HttpMessage.h"

namespace backend {

// A small HTTP/1.1 server. One thread reads every connection without blocking, with a deadline for
// each request's head and one for its body, and writes every answer; complete requests go to a pool
// of workers. A slow or silent client therefore holds a socket and a buffer, never a worker.
//
// An answer given before a request's body is read (a refusal, a route that does not exist, a body
// over the cap, a malformed head) says "Connection: close" and the connection ends after it, so a
// body left unread is never taken for the next request. Every answer is logged as
// "METHOD PATH STATUS", never with a query or a body.
class HttpServer {
public:
    struct Options {
        // From the moment a connection waits for a request (accepted, or its previous answer sent)
        // until the blank line after the headers.
        std::chrono::milliseconds headerTimeout{10000};
        // From the end of the head until the last byte of the body.
        std::chrono::milliseconds bodyTimeout{60000};
        // How long an answer may sit unsent while the client reads nothing.
        std::chrono::milliseconds writeTimeout{30000};
        // After an answer that closes the connection, the client's remaining bytes are read and
        // dropped for this long, so its unread data does not reset the connection before it has
        // read the answer.
        std::chrono::milliseconds lingerTimeout{2000};
        std::size_t maxHeaderBytes = 32 * 1024;
        std::size_t maxBodyBytes = 16 * 1024 * 1024;
        int maxConnections = 4096;
        int maxConnectionsPerClient = 64;
        // 0: DefaultWorkers().
        int workers = 0;
        // Reverse proxies in front of the server. A request from one of them has the last address
        // of its X-Forwarded-For (the one the proxy itself added) as its remoteAddress, and their
        // connections, which carry many clients, are not limited per client.
        std::vector<std::string> trustedProxies;
    };
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Runs on the reading thread once the head has arrived, before the body is read, so it must be
    // quick. An answer refuses the request; its body is never read.
    using Admission = std::function<std::optional<HttpResponse>(const HttpRequest&)>;
    // The name a connection from this address counts against for maxConnectionsPerClient; an empty
    // name is not limited. By default the address itself.
    using ClientOf = std::function<std::string(const std::string& address)>;

    explicit HttpServer(Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before Start().
    void Route(std::string method, std::string path, Handler handler, Admission admission = {});
    void SetClientOf(ClientOf clientOf);

    // Port 0 takes a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Returns once connections are being accepted.
    void Start();
    // Stops accepting and reading, lets running handlers end, closes every connection.
    void Stop();

    // Four times the processor count, at least 16: most handlers spend their time waiting on the
    // database (its writers take turns) rather than computing, and a light request should find a
    // worker free while the writers wait.
    static int DefaultWorkers();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace backend
