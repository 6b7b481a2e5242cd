#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient;

// (name, value) pairs, sent in the order given.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
// (name, value) pairs of a form, encoded in the order given.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

// One request started by an HttpClient. The client fills it in from its Pump, on the thread that
// pumps; a routine can co_await the shared handle, since it only needs IsDone().
class HttpRequest {
public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool IsDone() const { return done; }
    // A routine awaiting a request may resume as soon as the answer is in, between frames too.
    static constexpr bool kResumesBetweenFrames = true;
    // 0 until a response arrives, and when the transfer failed before one did.
    long StatusCode() const { return statusCode; }
    // The response body, also for error statuses (servers put their reason there).
    const std::string& Text() const { return text; }
    // Empty on success; the transport failure, or the status line ("HTTP/1.1 404 Not Found") of a
    // response with a status of 300 or more: redirects are not followed, so a 3xx never reached
    // what was asked for.
    const std::string& Error() const { return error; }
    bool IsError() const { return !error.empty(); }
    const std::string& Method() const { return method; }
    const std::string& Url() const { return url; }

    // Stops the transfer: the request is done at once with the error "Request aborted". No effect on
    // a request that is already done.
    void Abort();

private:
    friend class HttpClient;
    struct Transfer; // the curl side, known only to HttpClient.cpp

    HttpRequest(std::string method, std::string url);
    void Finish(std::string failure);

    std::string method;
    std::string url;
    bool done = false;
    long statusCode = 0;
    std::string text;
    std::string error;
    std::string statusLine;
    HttpClient* owner = nullptr;
    std::unique_ptr<Transfer> transfer;
};

} // namespace engine
