#pragma once

// A small plain-SMTP server on a free loopback port, on its own thread: it takes one session after
// another and keeps what each mail carried (envelope and data). It can refuse receivers, or keep
// silent after accepting a connection, like a hung server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

} // namespace testsupport
