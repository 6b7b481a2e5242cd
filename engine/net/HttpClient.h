#pragma once

#include "engine/core/Config.h"
#include "engine/net/HttpRequest.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// The limits of every request, as the deployment sets them (HttpClient::OptionsFromSettings).
namespace HttpSettings {
inline constexpr ConfigSetting httpConnectTimeoutSeconds{
    "httpConnectTimeoutSeconds", "TOVRA_HTTP_CONNECT_TIMEOUT", "10", "seconds a request may take to connect"};
inline constexpr ConfigSetting httpStallSeconds{
    "httpStallSeconds", "TOVRA_HTTP_STALL", "30",
    "a request fails when less than a byte a second arrives for so long"};
inline constexpr ConfigSetting httpTimeoutSeconds{"httpTimeoutSeconds", "TOVRA_HTTP_TIMEOUT", "60",
                                                  "the longest a request may take in all"};
inline constexpr ConfigSetting httpMaxAnswerBytes{"httpMaxAnswerBytes", "TOVRA_HTTP_MAX_ANSWER_BYTES",
                                                  "16777216", "a larger answer fails the request"};
inline constexpr const ConfigSetting* all[] = {&httpConnectTimeoutSeconds, &httpStallSeconds,
                                               &httpTimeoutSeconds, &httpMaxAnswerBytes};
} // namespace HttpSettings

// HTTP over libcurl's multi interface. Nothing blocks: requests advance only inside Pump, which the
// engine calls once per frame on the main thread. Every call must come from that one thread.
// A hung, unreachable or hostile server fails its request through the connect timeout, the stall
// limit, the overall time limit or the cap on the answer's size.
class HttpClient {
public:
    struct Options {
        // Non-positive values fall back to these defaults.
        double connectTimeoutSeconds = 10;
        // A request fails when less than one byte a second moves over this many seconds (whole
        // seconds, at least one: libcurl's granularity). libcurl averages over about five seconds, so
        // a request that has just sent a body may take up to that much longer to fail.
        double stallSeconds = 30;
        // Extra trusted certificates (PEM); empty uses the system's store.
        std::string caFile;
        // The longest a request may take from start to end, however steadily its answer trickles in.
        double timeoutSeconds = 60;
        // An answer whose body grows past this many bytes ends the request as failed, so a hostile
        // server cannot fill the device's memory (0: the default).
        std::size_t maxAnswerBytes = 16 * 1024 * 1024;
    };

    // The process's client, the one the engine pumps.
    static HttpClient& Instance();

    HttpClient();
    // Requests still running end as aborted.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Applies to requests started afterwards.
    // The options of the deployment's settings (HttpSettings::all).
    static Options OptionsFromSettings();
    void SetOptions(Options value) { options = std::move(value); }
    const Options& GetOptions() const { return options; }

    std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpHeaders& headers = {});
    // Sends the fields as application/x-www-form-urlencoded (UTF-8); no fields send an empty body.
    // A Content-Type among the headers replaces the form's.
    std::shared_ptr<HttpRequest> Post(const std::string& url, const HttpFields& fields = {},
                                      const HttpHeaders& headers = {});

    // Advances every transfer without blocking and completes the finished ones.
    void Pump();
    // Sleeps on the sockets of the running requests for at most this long (returns at once when none
    // runs), then pumps; true when a request finished. A loop resting between frames calls this, so
    // an answer is taken in as it arrives rather than at the next frame.
    bool WaitForActivity(double seconds);
    // Pumps, sleeping on the sockets in between, until nothing runs or the time is up. For tests
    // and shutdown. True when every request is done.
    bool WaitAll(double timeoutSeconds);
    std::size_t RunningCount() const { return running.size(); }

    // "a=1&b=%C3%B1+x": the WHATWG form encoding, fields in the order given.
    static std::string FormEncode(const HttpFields& fields);

private:
    friend class HttpRequest;

    std::shared_ptr<HttpRequest> Start(std::string method, const std::string& url, const HttpHeaders& headers,
                                       const std::string* body);
    void Abort(HttpRequest& request);
    void Complete(void* easy, int result);
    void Release(HttpRequest& request);

    Options options;
    void* multi = nullptr;
    // The client owns running requests, so a transfer finishes even when its caller let go.
    std::unordered_map<void*, std::shared_ptr<HttpRequest>> running;
};

} // namespace engine
