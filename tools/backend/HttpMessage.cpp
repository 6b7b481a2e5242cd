/*
 * Turns raw HTTP/1.x bytes into requests and answers back into bytes, without touching a socket.
 * ParseRequestHead takes the head as one block and either fills a RequestHead or returns a status
 * to refuse with. The framing it settles on is what a BodyReader is then built with, and that
 * reader is called again as bytes arrive, keeping its place between calls. ResponseText writes the
 * answer, and LogSafe makes client text fit for the log.
 */
#include "HttpMessage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace backend {
namespace {

bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Empty text is no token, so a request line that starts with a space or a header line that starts
// with a colon is refused. A blank before the colon ("Host : x") fails here too.
bool IsToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, hence the cast through unsigned char for bytes of
    // 0x80 and above.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The comma-separated elements of a header value, trimmed and in lower case.
std::vector<std::string> ListElements(std::string_view value) {
    std::vector<std::string> elements;
    // With no comma left, substr takes the whole remainder and the loop ends after it. Empty
    // elements are dropped: " , Close,," gives just "close".
    while (true) {
        std::size_t comma = value.find(',');
        std::string_view element = Trim(value.substr(0, comma));
        if (!element.empty()) elements.push_back(Lower(element));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return elements;
}

// The result has no head, which is how the caller tells a refusal from a parsed request.
HeadResult Refuse(int status, std::string method = {}, std::string path = {}) {
    HeadResult result;
    result.status = status;
    result.method = std::move(method);
    result.path = std::move(path);
    return result;
}

} // namespace

// Only the wanted name is lowered, because ParseRequestHead stored the keys in lower case. A
// missing header and one with an empty value both give an empty string.
std::string HttpRequest::Header(std::string_view name) const {
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : headers)
        if (key == wanted) return value;
    return {};
}

HeadResult ParseRequestHead(std::string_view text) {
    std::size_t lineEnd = text.find("\r\n");
    std::string_view line = text.substr(0, lineEnd);
    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 2);

    std::size_t firstSpace = line.find(' ');
    std::string_view method = line.substr(0, firstSpace);
    if (firstSpace == std::string_view::npos || !IsToken(method)) return Refuse(400);
    std::size_t secondSpace = line.find(' ', firstSpace + 1);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1 = 6
    // characters "/a?b=1". Without a second space the count is npos and the target is the rest of
    // the line, so the refusal below can still name a path.
    std::string_view target = line.substr(
        firstSpace + 1, secondSpace == std::string_view::npos ? secondSpace : secondSpace - firstSpace - 1);
    const std::size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    // The target must be in origin form, starting with "/", so an absolute URL or "*" gets 400.
    // Control bytes and those above ASCII are refused whether char is signed or not.
    if (secondSpace == std::string_view::npos || target.empty() || target.front() != '/' ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return Refuse(400, std::string(method), std::string(path));
    // A third space on the line lands in the version and fails the length check, since "HTTP/1.1"
    // has exactly 8 characters.
    std::string_view version = line.substr(secondSpace + 1);
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" ||
        !std::isdigit(static_cast<unsigned char>(version[5])) || version[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(version[7])))
        return Refuse(400, std::string(method), std::string(path));
    // A well-formed version with another major number, such as HTTP/2.0, gets 505, while a
    // malformed one got 400 above.
    if (version[5] != '1') return Refuse(505, std::string(method), std::string(path));

    RequestHead head;
    HttpRequest& request = head.request;
    request.method = method;
    request.path = path;
    if (question != std::string_view::npos) request.query = target.substr(question + 1);
    request.minorVersion = version[7] - '0';
    // Refers to the request inside head, so it can be used only until head is moved into the
    // result at the end.
    auto refuse = [&](int status) { return Refuse(status, request.method, request.path); };

    while (!rest.empty()) {
        lineEnd = rest.find("\r\n");
        line = rest.substr(0, lineEnd);
        rest = lineEnd == std::string_view::npos ? std::string_view{} : rest.substr(lineEnd + 2);
        // A line that starts with a blank continues the previous one in old HTTP; proxies differ on
        // it, so it is refused.
        if (line.empty() || line.front() == ' ' || line.front() == '\t') return refuse(400);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return refuse(400);
        std::string_view value = Trim(line.substr(colon + 1));
        // A tab and bytes from 0x80 up may stand in a value. A lone CR or LF may not, so a value
        // cannot carry a line break further on.
        if (std::any_of(value.begin(), value.end(), [](char c) {
                auto u = static_cast<unsigned char>(c);
                return (u < 0x20 && u != '\t') || u == 0x7f;
            }))
            return refuse(400);
        request.headers.emplace_back(Lower(line.substr(0, colon)), std::string(value));
    }

    bool haveLength = false, haveTransferEncoding = false;
    // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
    // "keep-alive".
    head.keepAlive = request.minorVersion >= 1;
    for (const auto& [name, value] : request.headers) {
        if (name == "content-length") {
            std::uint64_t length = 0;
            // from_chars takes no blank or sign and reports overflow, and the end check refuses
            // leftovers: "5, 5" stops after the first 5 and is refused. Two headers that both say
            // 5 pass.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
                value.front() == '+' || (haveLength && length != head.contentLength))
                return refuse(400);
            haveLength = true;
            head.contentLength = length;
        } else if (name == "transfer-encoding") {
            if (haveTransferEncoding) return refuse(400);
            haveTransferEncoding = true;
            std::vector<std::string> codings = ListElements(value);
            // "gzip, chunked" is a valid list this server cannot decode, so it gets 501; a value
            // with no coding in it gets 400.
            if (codings != std::vector<std::string>{"chunked"}) return refuse(codings.empty() ? 400 : 501);
        } else if (name == "connection") {
            for (const std::string& option : ListElements(value)) {
                if (option == "close") head.keepAlive = false;
                if (option == "keep-alive" && request.minorVersion == 0) head.keepAlive = true;
            }
        } else if (name == "expect") {
            head.expectContinue = request.minorVersion >= 1 && Lower(value) == "100-continue";
        }
    }
    // Both framings at once is how one request is smuggled inside another.
    if (haveTransferEncoding && (haveLength || request.minorVersion == 0)) return refuse(400);
    // "Content-Length: 0" leaves the framing at None, the same as no length at all, so later code
    // need not treat an empty body apart.
    if (haveTransferEncoding)
        head.framing = BodyFraming::Chunked;
    else if (head.contentLength > 0)
        head.framing = BodyFraming::Length;
    // Without a body there is nothing to tell the client to go on with.
    if (head.framing == BodyFraming::None) head.expectContinue = false;

    HeadResult result;
    result.head = std::move(head);
    return result;
}

// For chunked framing the count starts at 0 and is set anew from each size line.
BodyReader::BodyReader(BodyFraming framing, std::uint64_t contentLength, std::size_t maxBody)
    : framing(framing), remaining(framing == BodyFraming::Length ? contentLength : 0), maxBody(maxBody) {}

BodyReader::Result BodyReader::Read(std::string& input, std::string& body) {
    if (framing == BodyFraming::None) return Result::Done;
    if (framing == BodyFraming::Chunked) return ReadChunked(input, body);
    // What is still to come is checked against the room left before a byte is moved: with a cap of
    // 10, 4 bytes held and 7 to come, 7 > 6 is too large. The inner min keeps the subtraction from
    // wrapping below zero.
    if (remaining > maxBody - std::min<std::size_t>(body.size(), maxBody)) return Result::TooLarge;
    // Takes no more than the body's own bytes; whatever follows belongs to the next request.
    std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input.size()));
    body.append(input, 0, take);
    input.erase(0, take);
    remaining -= take;
    return remaining == 0 ? Result::Done : Result::NeedMore;
}

BodyReader::Result BodyReader::ReadChunked(std::string& input, std::string& body) {
    // Size lines and trailers are small; a peer that sends endless ones is refused.
    constexpr std::size_t kMaxLine = 1024;
    constexpr std::size_t kMaxTrailer = 8192;
    // Each turn handles one piece: size line, data, the CRLF after the data, or a trailer line.
    // The state lives in the object, so after NeedMore the next call carries on at the same piece.
    while (true) {
        switch (chunk) {
        case Chunk::Size: {
            std::size_t end = input.find("\r\n");
            if (end == std::string::npos)
                return input.size() > kMaxLine ? Result::Malformed : Result::NeedMore;
            std::string_view line(input.data(), end);
            // A chunk extension after ";" is ignored: "1a;x=1" is read as hexadecimal 1a, 26
            // bytes.
            std::string_view digits = line.substr(0, line.find(';'));
            while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
                digits.remove_suffix(1);
            std::uint64_t size = 0;
            auto [last, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            if (digits.empty() || ec != std::errc() || last != digits.data() + digits.size())
                return Result::Malformed;
            input.erase(0, end + 2);
            // The subtraction cannot wrap for a body that began empty, because each chunk had to
            // fit before its data was appended. With a cap of 10 and 6 bytes held, a chunk of 5 is
            // too large before its data is read.
            if (size > maxBody - body.size()) return Result::TooLarge;
            remaining = size;
            // A chunk of size zero is the last one, and only trailer lines follow it.
            chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, input.size()));
            body.append(input, 0, take);
            input.erase(0, take);
            remaining -= take;
            if (remaining > 0) return Result::NeedMore;
            chunk = Chunk::DataEnd;
            break;
        }
        // The CRLF that closes the data is not counted in the chunk size, and it may arrive later
        // than the data, so it has its own state.
        case Chunk::DataEnd:
            if (input.size() < 2) return Result::NeedMore;
            if (input.compare(0, 2, "\r\n") != 0) return Result::Malformed;
            input.erase(0, 2);
            chunk = Chunk::Size;
            break;
        case Chunk::Trailer: {
            std::size_t end = input.find("\r\n");
            if (end == std::string::npos)
                return trailerBytes + input.size() > kMaxTrailer ? Result::Malformed : Result::NeedMore;
            // Counts whole lines with their CRLF across calls; the check above adds the part of a
            // line still waiting in input.
            trailerBytes += end + 2;
            if (trailerBytes > kMaxTrailer) return Result::Malformed;
            input.erase(0, end + 2);
            // Trailer fields are read past and dropped; the blank line ends the body.
            if (end == 0) return Result::Done;
            break;
        }
        }
    }
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // The status number still goes out; just the phrase is generic for a code not listed above.
    default:
        return "Unknown";
    }
}

std::string ResponseText(const HttpResponse& response, bool keepAlive) {
    std::string text =
        "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    if (!response.contentType.empty()) text += "Content-Type: " + response.contentType + "\r\n";
    // A header whose name holds a line break or colon, or whose value holds a line break, is left
    // out whole, so it cannot start another header or end the head early.
    for (const auto& [name, value] : response.headers)
        if (name.find_first_of("\r\n:") == std::string::npos &&
            value.find_first_of("\r\n") == std::string::npos)
            text += name + ": " + value + "\r\n";
    // Written even for an empty body, so that a client on a kept connection knows where the answer
    // ends.
    text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    text += response.body;
    return text;
}

std::string LogSafe(std::string_view text, std::size_t maxBytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // A space is escaped as well, "a b" becoming "a\x20b", so client text cannot add a field
        // to a log line split at blanks. The backslash is escaped to keep a literal "\x20"
        // distinct from an escaped space.
        if (c > 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    // The limit counts bytes of input; the escaped text can be four times as long, plus the dots.
    if (text.size() > maxBytes) out += "...";
    return out;
}

} // namespace backend
