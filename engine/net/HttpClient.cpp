#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/net/CurlMultiLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace engine {

// The curl side of a running request. Being a member of HttpRequest, its callbacks may fill the
// request's private fields directly.
struct HttpRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::size_t maxAnswerBytes = 0;
    bool tooLarge = false;

    // The easy handle goes first because it still refers to the header list. A handle that was
    // added to the multi handle must have been removed from it by now, which Release sees to.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        const std::size_t n = size * count;
        if (n > request->transfer->maxAnswerBytes - request->text.size()) {
            request->transfer->tooLarge = true;
            return 0; // anything but n makes libcurl end the transfer
        }
        request->text.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<HttpRequest*>(user);
        std::string_view line(data, size * count);
        // Every response (an interim 100 Continue included) opens with its status line; the last
        // one belongs to the response we keep.
        if (line.substr(0, 5) == "HTTP/") {
            // The line arrives with its line ending and no terminating null: "HTTP/1.1 200 OK\r\n"
            // is kept as "HTTP/1.1 200 OK".
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
                line.remove_suffix(1);
            request->statusLine.assign(line);
        }
        return size * count;
    }
};

HttpRequest::HttpRequest(std::string method, std::string url)
    : method(std::move(method)), url(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

void HttpRequest::Abort() {
    if (done) return;
    // `owner` is set only while the client runs the request; then the client must take the handle
    // out of curl before the request is finished.
    if (owner) {
        owner->Abort(*this);
    } else {
        Finish("Request aborted");
    }
}

// An empty `failure` means success, which is what Complete passes when neither curl nor the status
// reports an error.
void HttpRequest::Finish(std::string failure) {
    error = std::move(failure);
    done = true;
}

namespace {

// Zero, negative, infinite and NaN values all give the fallback.
double PositiveOr(double value, double fallback) {
    return std::isfinite(value) && value > 0 ? value : fallback;
}

bool IsTokenChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // Together with letters and digits these are the characters HTTP allows in a header name; a
    // space or colon is refused.
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Checks a header before it reaches the wire: a line break in a value would let outside text add
// headers or a body of its own. Never names the value, which may be a secret.
std::string HeaderProblem(const std::string& name, const std::string& value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return IsTokenChar(c); }))
        return "Invalid request header name";
    // The explicit length 3 is needed to include the null character, where a plain literal would
    // end. A null would also cut the header short in the C string handed to curl.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        return "Invalid value for request header " + name;
    return {};
}

bool HasHeader(const HttpHeaders& headers, const char* name) {
    // Header names ignore case, so a caller's "content-type" also keeps the default from being
    // added.
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto& h) { return strcasecmp(h.first.c_str(), name) == 0; });
}

bool GlobalInitOk() {
    // Thread-safe in libcurl 7.84 and later; once per process, never undone since other clients
    // (SMTP) share it until exit.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result == CURLE_OK;
}

} // namespace

HttpClient& HttpClient::Instance() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient() {
    if (!GlobalInitOk()) {
        Log::Error("HTTP client: libcurl failed to initialise");
        return;
    }
    multi = curl_multi_init();
    // Not fatal: with a null handle, Start returns requests that have already failed and Pump does
    // nothing.
    if (!multi) Log::Error("HTTP client: libcurl failed to create a multi handle");
}

HttpClient::~HttpClient() {
    // `left` keeps the requests alive while each is detached and finished. All easy handles have
    // to leave the multi handle before it is cleaned up below, and callers still holding a request
    // find it done, with no pointer back to this client.
    auto left = std::move(running);
    running.clear();
    for (auto& [easy, request] : left) {
        Release(*request);
        request->Finish("Request aborted");
    }
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

// Encodes as application/x-www-form-urlencoded, keeping the order of fields and any duplicates:
// the field "a b" with the value "1&2" becomes "a+b=1%262".
std::string HttpClient::FormEncode(const HttpFields& fields) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    auto encode = [&out](const std::string& text) {
        // The unsigned type keeps bytes above 0x7F from turning into negative indexes into `hex`;
        // the byte 0xE9 becomes "%E9".
        for (unsigned char c : text) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' ||
                c == '-' || c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0x0F];
            }
        }
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += '&';
        encode(fields[i].first);
        out += '=';
        encode(fields[i].second);
    }
    return out;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpHeaders& headers) {
    return Start("GET", url, headers, nullptr);
}

std::shared_ptr<HttpRequest> HttpClient::Post(const std::string& url, const HttpFields& fields,
                                              const HttpHeaders& headers) {
    const std::string body = FormEncode(fields);
    return Start("POST", url, headers, &body);
}

std::shared_ptr<HttpRequest> HttpClient::Start(std::string method, const std::string& url,
                                               const HttpHeaders& headers, const std::string* body) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(method), url));
    for (const auto& [name, value] : headers) {
        if (std::string problem = HeaderProblem(name, value); !problem.empty()) {
            request->Finish(std::move(problem));
            return request;
        }
    }
    if (!multi) {
        request->Finish("HTTP client unavailable");
        return request;
    }
    auto transfer = std::make_unique<HttpRequest::Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        request->Finish("HTTP client unavailable");
        return request;
    }
    CURL* easy = transfer->easy;

    for (const auto& [name, value] : headers) {
        // "Name:" alone would tell curl to drop the header; "Name;" sends it empty.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    if (body && !HasHeader(headers, "Content-Type"))
        transfer->headers =
            curl_slist_append(transfer->headers, "Content-Type: application/x-www-form-urlencoded");
    // curl would wait for a 100 Continue before larger bodies; servers that never send one cost a
    // second per request.
    if (!HasHeader(headers, "Expect")) transfer->headers = curl_slist_append(transfer->headers, "Expect:");

    const double connect = PositiveOr(options.connectTimeoutSeconds, Options{}.connectTimeoutSeconds);
    const double stall = PositiveOr(options.stallSeconds, Options{}.stallSeconds);
    const double total = PositiveOr(options.timeoutSeconds, Options{}.timeoutSeconds);
    transfer->maxAnswerBytes = options.maxAnswerBytes > 0 ? options.maxAnswerBytes : Options{}.maxAnswerBytes;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, std::lround(connect * 1000)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(stall))));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(std::min(total, 1e6) * 1000)));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    // Redirects are not followed: curl would carry our headers, the app token among them, to
    // whatever host the answer names.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    if (body) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body->c_str());
    }

    if (curl_multi_add_handle(static_cast<CURLM*>(multi), easy) != CURLM_OK) {
        request->Finish("HTTP client unavailable");
        return request;
    }
    request->transfer = std::move(transfer);
    request->owner = this;
    running.emplace(easy, request);
    return request;
}

void HttpClient::Pump() {
    if (!multi || running.empty()) return;
    // Requests finish inside this call, on the calling thread.
    net_detail::PerformOnce(multi, [this](void* easy, int result) { Complete(easy, result); });
}

bool HttpClient::WaitForActivity(double seconds) {
    if (!multi || running.empty()) return false;
    const std::size_t before = running.size();
    Pump(); // requests added since the last pump go out before the wait
    if (running.size() == before) net_detail::Poll(multi, seconds);
    Pump();
    return running.size() < before;
}

// True when nothing is running any more, whether the requests succeeded or failed. On a timeout
// the remaining ones are not aborted and go on with the next Pump.
bool HttpClient::WaitAll(double timeoutSeconds) {
    return net_detail::WaitUntilIdle(multi, timeoutSeconds, [this] {
        Pump();
        return running.empty();
    });
}

void HttpClient::Complete(void* easy, int result) {
    auto found = running.find(easy);
    if (found == running.end()) return;
    std::shared_ptr<HttpRequest> request = found->second;
    running.erase(found);

    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_RESPONSE_CODE, &status);
    request->statusCode = status;
    std::string failure;
    if (request->transfer->tooLarge) {
        failure = "The answer is larger than " + std::to_string(request->transfer->maxAnswerBytes) + " bytes";
        std::string().swap(request->text);
    } else if (result != CURLE_OK) {
        failure = curl_easy_strerror(static_cast<CURLcode>(result));
        std::string detail = request->transfer->errorBuffer;
        if (!detail.empty()) failure += ": " + detail;
    } else if (status >= 300) {
        failure = request->statusLine.empty() ? "HTTP " + std::to_string(status) : request->statusLine;
    }
    Release(*request);
    request->Finish(std::move(failure));
}

void HttpClient::Abort(HttpRequest& request) {
    // Keeps the request alive until it is finished, even when the client held the last handle.
    std::shared_ptr<HttpRequest> keep;
    if (request.transfer) {
        auto found = running.find(request.transfer->easy);
        if (found != running.end()) {
            keep = found->second;
            running.erase(found);
        }
    }
    Release(request);
    request.Finish("Request aborted");
}

// The handle leaves the multi handle before `reset` cleans it up, the order libcurl requires.
// Clearing `owner` keeps a finished request from reaching back into the client.
void HttpClient::Release(HttpRequest& request) {
    if (request.transfer && request.transfer->easy && multi)
        curl_multi_remove_handle(static_cast<CURLM*>(multi), request.transfer->easy);
    request.transfer.reset();
    request.owner = nullptr;
}

HttpClient::Options HttpClient::OptionsFromSettings() {
    Options o;
    o.connectTimeoutSeconds = Config::GetDouble(HttpSettings::httpConnectTimeoutSeconds);
    o.stallSeconds = Config::GetDouble(HttpSettings::httpStallSeconds);
    o.timeoutSeconds = Config::GetDouble(HttpSettings::httpTimeoutSeconds);
    o.maxAnswerBytes =
        static_cast<std::size_t>(std::clamp(Config::GetDouble(HttpSettings::httpMaxAnswerBytes), 0.0, 1e15));
    return o;
}

} // namespace engine
