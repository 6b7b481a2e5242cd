#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

// One request as the server hands it to a route: the head, and the body once it has been read.
struct HttpRequest {
    std::string method;
    // The target before any "?", as sent (not percent-decoded).
    std::string path;
    // What follows the "?", as sent; never logged.
    std::string query;
    int minorVersion = 1;
    // Names in lower case, in the order received.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The peer's address as text ("127.0.0.1", "::1").
    std::string remoteAddress;

    // The first header of that name (any case), or empty.
    std::string Header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    // Further header lines, name and value, each value of the server's own making (a line break in
    // one is dropped with the header).
    std::vector<std::pair<std::string, std::string>> headers{};
};

// How the body of a request is delimited.
enum class BodyFraming { None, Length, Chunked };

struct RequestHead {
    HttpRequest request;
    BodyFraming framing = BodyFraming::None;
    std::uint64_t contentLength = 0;
    bool keepAlive = true;
    bool expectContinue = false;
};

struct HeadResult {
    std::optional<RequestHead> head;
    // When there is no head: the status to refuse with (400, 501, 505), and what was readable of
    // the request line, for the access log.
    int status = 0;
    std::string method;
    std::string path;
};

// Reads a request head: the request line and the header lines, without the blank line that ends
// them. Strict where leniency lets a proxy and this server disagree on where a request ends: CRLF
// line ends, no folded lines, one Content-Length (or repeats of the same value), no Content-Length
// together with Transfer-Encoding, and "chunked" as the only transfer coding.
HeadResult ParseRequestHead(std::string_view text);

// Takes a request body off the front of the connection's input, for either framing, and refuses one
// longer than the cap.
class BodyReader {
public:
    enum class Result { NeedMore, Done, TooLarge, Malformed };

    BodyReader(BodyFraming framing, std::uint64_t contentLength, std::size_t maxBody);

    // Moves body bytes from the front of input into body; bytes after the body stay in input.
    Result Read(std::string& input, std::string& body);

private:
    enum class Chunk { Size, Data, DataEnd, Trailer };
    Result ReadChunked(std::string& input, std::string& body);

    BodyFraming framing;
    std::uint64_t remaining;
    std::size_t maxBody;
    Chunk chunk = Chunk::Size;
    std::size_t trailerBytes = 0;
};

// The answer's bytes: status line, Content-Type, Content-Length, Connection, body.
std::string ResponseText(const HttpResponse& response, bool keepAlive);
const char* ReasonPhrase(int status);

// Text fit for a log line: at most maxBytes of it, bytes outside printable ASCII (and the backslash)
// as \xNN, "..." when cut.
std::string LogSafe(std::string_view text, std::size_t maxBytes);

} // namespace backend
