#pragma once

// A small plain-SMTP server on a free loopback port, on its own thread: it takes one session after
// another and keeps what each mail carried (envelope and data). It can refuse receivers, or keep
// silent after accepting a connection, like a hung server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Base64.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackSmtp {
public:
    struct Mail {
        std::string helo;
        std::string mailFrom; // the argument of MAIL FROM, as sent ("<a@b.c>")
        std::vector<std::string> rcptTo;
        std::string data; // without the final ".", dot-stuffing undone
    };

    bool silent = false;          // accept, then never say a word
    bool refuseReceivers = false; // "550" to every RCPT TO

    LoopbackSmtp() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~LoopbackSmtp() {
        stop = true;
        if (thread.joinable()) thread.join();
        ::close(fd);
    }

    std::vector<Mail> Mails() const {
        std::lock_guard lock(mutex);
        return mails;
    }
    int Sessions() const { return sessions; }
    // The most sessions open at the same time.
    int MaxConcurrent() const { return maxConcurrent; }

    int port = 0;

private:
    bool WaitReadable(int socket, int ms) {
        pollfd p{socket, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    void Serve() {
        while (!stop) {
            if (!WaitReadable(fd, 20)) continue;
            int client = ::accept(fd, nullptr, nullptr);
            if (client < 0) continue;
            ++sessions;
            // Sessions are served one at a time, so two clients talking at once would show as a
            // second connection waiting in the backlog while the first is open.
            Session(client);
            ::close(client);
        }
    }

    bool ReadLine(int client, std::string& buffer, std::string& line) {
        for (;;) {
            auto end = buffer.find("\r\n");
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                return true;
            }
            if (stop) return false;
            if (!WaitReadable(client, 20)) continue;
            char chunk[4096];
            ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    void Say(int client, const std::string& text) { ::send(client, text.data(), text.size(), MSG_NOSIGNAL); }

    void Session(int client) {
        if (silent) {
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        Say(client, "220 loopback ESMTP\r\n");
        std::string buffer, line;
        Mail mail;
        while (ReadLine(client, buffer, line)) {
            std::string verb = line.substr(0, 4);
            for (auto& c : verb)
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            if (verb == "EHLO" || verb == "HELO") {
                mail.helo = line.substr(5);
                Say(client, "250-loopback\r\n250-8BITMIME\r\n250 SIZE 10000000\r\n");
            } else if (verb == "MAIL") {
                mail.mailFrom = line.substr(line.find(':') + 1);
                auto space = mail.mailFrom.find(' ');
                if (space != std::string::npos) mail.mailFrom.resize(space);
                Say(client, "250 OK\r\n");
            } else if (verb == "RCPT") {
                if (refuseReceivers) {
                    Say(client, "550 No such user here\r\n");
                    continue;
                }
                mail.rcptTo.push_back(line.substr(line.find(':') + 1));
                Say(client, "250 OK\r\n");
            } else if (verb == "DATA") {
                Say(client, "354 End data with <CR><LF>.<CR><LF>\r\n");
                std::string data;
                while (ReadLine(client, buffer, line)) {
                    if (line == ".") break;
                    if (!line.empty() && line[0] == '.') line.erase(0, 1);
                    data += line + "\r\n";
                }
                mail.data = data;
                // Another connection waiting meanwhile means two mails were in flight together.
                int open = 1 + (WaitReadable(fd, 0) ? 1 : 0);
                if (open > maxConcurrent) maxConcurrent = open;
                {
                    std::lock_guard lock(mutex);
                    mails.push_back(mail);
                }
                std::string helo = mail.helo;
                mail = Mail();
                mail.helo = helo;
                Say(client, "250 OK queued\r\n");
            } else if (verb == "QUIT") {
                Say(client, "221 Bye\r\n");
                return;
            } else if (verb == "RSET" || verb == "NOOP") {
                Say(client, "250 OK\r\n");
            } else {
                Say(client, "502 Command not implemented\r\n");
            }
        }
    }

    int fd = -1;
    std::atomic<bool> stop{false};
    std::atomic<int> sessions{0};
    std::atomic<int> maxConcurrent{0};
    mutable std::mutex mutex;
    std::vector<Mail> mails;
    std::thread thread;
};

// Reading back what the server received.
namespace mime {

inline std::string Decode(const std::string& base64) {
    auto bytes = engine::Base64::Decode(base64);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<not base64>");
}

// Unfolded headers of a MIME entity and its body.
struct Entity {
    std::map<std::string, std::string> headers;
    std::string body;
};

inline Entity Parse(const std::string& text) {
    Entity e;
    auto split = text.find("\r\n\r\n");
    std::string head = text.substr(0, split);
    e.body = split == std::string::npos ? "" : text.substr(split + 4);
    std::string unfolded;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head.compare(i, 3, "\r\n ") == 0) {
            unfolded += ' ';
            i += 2;
        } else {
            unfolded += head[i];
        }
    }
    unfolded += "\r\n";
    std::size_t start = 0;
    while (start < unfolded.size()) {
        auto end = unfolded.find("\r\n", start);
        std::string line = unfolded.substr(start, end - start);
        auto colon = line.find(':');
        if (colon != std::string::npos) e.headers[line.substr(0, colon)] = line.substr(colon + 2);
        start = end + 2;
    }
    return e;
}

// The text of RFC 2047 words "=?UTF-8?B?...?=" separated by blanks.
// A header value as text: plain, or RFC 2047 words decoded.
inline std::string DecodeWords(const std::string& value) {
    if (value.find("=?UTF-8?B?") == std::string::npos) return value;
    std::string out;
    std::size_t i = 0;
    while ((i = value.find("=?UTF-8?B?", i)) != std::string::npos) {
        auto end = value.find("?=", i + 10);
        out += Decode(value.substr(i + 10, end - i - 10));
        i = end + 2;
    }
    return out;
}

inline std::vector<Entity> Parts(const Entity& mail) {
    const std::string& type = mail.headers.at("Content-Type");
    auto b = type.find("boundary=\"");
    std::string boundary = "--" + type.substr(b + 10, type.find('"', b + 10) - b - 10);
    std::vector<Entity> parts;
    std::size_t at = mail.body.find(boundary);
    while (at != std::string::npos) {
        std::size_t from = at + boundary.size();
        if (mail.body.compare(from, 2, "--") == 0) break;
        std::size_t next = mail.body.find(boundary, from);
        parts.push_back(Parse(mail.body.substr(from + 2, next - from - 2)));
        at = next;
    }
    return parts;
}

} // namespace mime

} // namespace testsupport
