/*
 * Serves HTTP on one epoll loop thread with a pool of worker threads for the handlers. The loop
 * alone touches connections while it runs: it accepts them, reads and checks requests, writes
 * answers and enforces time limits. A complete request goes to the workers through the jobs queue,
 * and its answer comes back through the done queue with an eventfd write to wake the loop. One
 * mutex guards those queues and the two stop flags. Routes, the client function and Bind come
 * before Start, because the threads read what they set without a lock.
 */
#include "HttpServer.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace backend {
namespace {

using Clock = std::chrono::steady_clock;

// Ids stored with epoll for the two descriptors that are no connection; connection ids start at 2,
// so they never meet.
constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::size_t kReadChunk = 64 * 1024;
// While the descriptors run out, accepting pauses for this long instead of spinning on the error.
constexpr std::chrono::milliseconds kAcceptPause{100};

// Gives empty text for an address family other than IPv4 and IPv6.
std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

// One spelling per address, an IPv4 one reached over IPv6 as IPv4; empty for what is no address.
std::string CanonicalAddress(std::string_view text) {
    const std::string address(text);
    in_addr v4{};
    in6_addr v6{};
    char out[INET6_ADDRSTRLEN] = "";
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

// The client a trusted proxy says it forwards: the last element of X-Forwarded-For, which that proxy
// wrote; the ones before it come from further away and anyone may have set them.
std::string ForwardedClient(const std::string& header) {
    // With no comma the whole header is the last element. An empty header or an element that is
    // not a bare address, such as one with a port, gives empty text, and the caller then keeps the
    // peer's address.
    std::string_view last = header;
    if (std::size_t comma = last.rfind(','); comma != std::string_view::npos) last.remove_prefix(comma + 1);
    while (!last.empty() && last.front() == ' ')
        last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ')
        last.remove_suffix(1);
    return CanonicalAddress(last);
}

HttpResponse PlainAnswer(int status, std::string text) {
    return HttpResponse{status, "text/plain; charset=utf-8", std::move(text)};
}

// A missing method or path is logged as "-", so the line keeps its three fields even when the
// request line was unreadable.
void LogAccess(std::string_view method, std::string_view path, int status) {
    engine::Log::Info((method.empty() ? std::string("-") : LogSafe(method, 16)) + " " +
                      (path.empty() ? std::string("-") : LogSafe(path, 128)) + " " + std::to_string(status));
}

} // namespace

struct HttpServer::Impl {
    // The handler runs on a worker, possibly on several at once. The admission runs on the loop
    // thread, where a slow one holds up the other connections.
    struct RouteEntry {
        Handler handler;
        Admission admission;
    };

    // A connection goes Head, Body (if there is one), Handling, Writing and back to Head. Head
    // also covers the idle time between requests. Lingering follows an answer that ends the
    // connection: the sending side is shut and input is thrown away.
    enum class State { Head, Body, Handling, Writing, Lingering };

    struct Connection {
        std::uint64_t id = 0;
        int fd = -1;
        std::string address;
        // The key the per-client cap counts under; empty for a connection from a listed proxy,
        // which is not counted.
        std::string client;
        bool fromProxy = false;
        State state = State::Head;
        std::string input;
        std::optional<RequestHead> head;
        std::optional<BodyReader> body;
        const RouteEntry* route = nullptr;
        std::string output;
        std::size_t written = 0;
        bool closeAfterWrite = false;
        // The peer reset the connection while its request was being handled.
        bool gone = false;
        // A copy of this connection's entry in deadlines, needed to find and erase exactly that
        // entry.
        std::optional<std::pair<Clock::time_point, std::uint64_t>> deadline;
        // The mask last given to epoll, so that Interest can skip a system call that would change
        // nothing.
        std::uint32_t events = 0;
    };

    // Names the connection by id and not by pointer, so a worker never touches a Connection.
    struct Job {
        std::uint64_t connection;
        const RouteEntry* route;
        HttpRequest request;
    };
    struct Done {
        std::uint64_t connection;
        HttpResponse response;
    };

    explicit Impl(Options o) : options(o) {
        if (options.workers <= 0) options.workers = DefaultWorkers();
        // Kept in the spelling Accept looks up, so an IPv4 proxy is also recognised when it
        // arrives on an IPv6 socket.
        for (const std::string& proxy : options.trustedProxies)
            proxies.insert(CanonicalAddress(proxy));
    }

    Options options;
    std::set<std::string> proxies;
    // Connections and jobs hold pointers to the entries, which works because a std::map does not
    // move its nodes when others are added.
    std::map<std::pair<std::string, std::string>, RouteEntry> routes;
    ClientOf clientOf;

    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::thread loop;
    // Read and written without the lock by Start and Stop, so calls to those two must not overlap.
    bool running = false;
    bool stopping = false; // read by the loop thread only, after the wake-up

    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    // Open connections per client; an entry goes when its count reaches zero, so the map does not
    // grow with clients that have left.
    std::unordered_map<std::string, int> perClient;
    std::set<std::string> clientsAtCap; // told in the log once each time they reach it
    // Ordered by time, so the first entry is the next to expire; the id keeps apart two
    // connections with the same time.
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines;
    // Ids are not reused, unlike descriptors, so a late event or answer for a closed connection
    // finds nothing rather than a newer one.
    std::uint64_t nextId = 2;
    std::optional<Clock::time_point> acceptResumesAt;
    // Connections whose answer went out while their next request was already in their input.
    std::vector<std::uint64_t> pipelined;

    std::vector<std::thread> workers;
    // Guards jobs, done, workersStop and loopStop; the other members belong to the loop thread
    // while it runs.
    std::mutex mutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    std::deque<Done> done;
    bool workersStop = false;
    bool loopStop = false;

    // ---- set-up -------------------------------------------------------------------------------

    int Bind(const std::string& host, int port) {
        // Returns the port actually bound, or -1 when no address could be used. Asking for port 0
        // lets the system choose, and the result tells which it chose.
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // With an empty host AI_PASSIVE yields the wildcard address, so the server listens on all
        // interfaces.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints,
                        &found) != 0)
            return -1;
        int bound = -1;
        // Stops at the first address that binds and listens; a host name with several addresses is
        // served on just that one.
        for (addrinfo* a = found; a && bound < 0; a = a->ai_next) {
            int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            int yes = 1;
            // Lets a restarted server bind the port again while connections of the previous run
            // are still in TIME_WAIT.
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
                close(fd);
                continue;
            }
            sockaddr_storage local{};
            socklen_t length = sizeof local;
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
            bound = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(local).sin6_port
                                                      : reinterpret_cast<sockaddr_in&>(local).sin_port);
            listenFd = fd;
        }
        freeaddrinfo(found);
        return bound;
    }

    // Does nothing when already running or when no Bind has succeeded. Stop closes the listening
    // socket, so starting again takes a new Bind.
    void Start() {
        if (running || listenFd < 0) return;
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        Watch(listenFd, kListenId, EPOLLIN, EPOLL_CTL_ADD);
        Watch(wakeFd, kWakeId, EPOLLIN, EPOLL_CTL_ADD);
        // Reset before any thread exists, so no lock is needed here.
        workersStop = loopStop = false;
        for (int i = 0; i < options.workers; ++i)
            workers.emplace_back([this] { Work(); });
        running = true;
        // The socket listens from Bind on, so connections made from now on are served.
        loop = std::thread([this] { Loop(); });
    }

    // Ends the loop first and the workers second, so that nothing else uses the connections when
    // they are closed. Handlers already running are waited for, but their answers are not sent;
    // queued requests are dropped. It joins the threads that handlers and admissions run on, so it
    // must not be called from either.
    void Stop() {
        if (!running) return;
        {
            std::lock_guard lock(mutex);
            loopStop = true;
        }
        // The loop may be waiting in epoll_wait without a time limit; this makes it return and see
        // loopStop.
        Wake();
        loop.join();
        {
            std::lock_guard lock(mutex);
            workersStop = true;
            jobs.clear();
        }
        jobReady.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
        done.clear();
        for (auto& [id, c] : connections)
            close(c->fd);
        connections.clear();
        perClient.clear();
        clientsAtCap.clear();
        deadlines.clear();
        // The descriptors are closed after the joins, because a worker finishing its last request
        // still writes to wakeFd.
        close(listenFd);
        close(epollFd);
        close(wakeFd);
        listenFd = epollFd = wakeFd = -1;
        running = false;
    }

    // Level-triggered, as EPOLLET is not set: an event repeats until its cause is dealt with.
    // Hang-ups and errors are reported even for a mask of 0.
    void Watch(int fd, std::uint64_t id, std::uint32_t events, int operation) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = id;
        epoll_ctl(epollFd, operation, fd, &e);
    }

    // The descriptor of a connection marked gone has been taken out of epoll, so there is nothing
    // left to modify.
    void Interest(Connection& c, std::uint32_t events) {
        if (c.gone || c.events == events) return;
        c.events = events;
        Watch(c.fd, c.id, events, EPOLL_CTL_MOD);
    }

    // Writes add up in the eventfd and one read clears them all, so the loop must take every
    // waiting answer at one wake-up, not one per wake-up.
    void Wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }

    // ---- workers ------------------------------------------------------------------------------

    void Work() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex);
                // The condition is tested before waiting too, so a job queued while all workers
                // were busy is not missed.
                jobReady.wait(lock, [this] { return workersStop || !jobs.empty(); });
                if (workersStop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HttpResponse response;
            // The handler runs without the lock, so workers do not hold each other up. The
            // exception's text goes to the log, while the client gets a plain 500.
            try {
                response = job.route->handler(job.request);
            } catch (const std::exception& e) {
                engine::Log::Error(LogSafe(job.request.method, 16) + " " + LogSafe(job.request.path, 128) +
                                   " failed: " + e.what());
                response = PlainAnswer(500, "Internal error");
            }
            {
                std::lock_guard lock(mutex);
                done.push_back({job.connection, std::move(response)});
            }
            Wake();
        }
    }

    // ---- the loop -----------------------------------------------------------------------------

    void Loop() {
        std::vector<epoll_event> events(256);
        while (true) {
            // With no deadline and no accept pause, the loop sleeps until something happens.
            int timeout = -1;
            Clock::time_point now = Clock::now();
            std::optional<Clock::time_point> next;
            if (!deadlines.empty()) next = deadlines.begin()->first;
            if (acceptResumesAt && (!next || *acceptResumesAt < *next)) next = acceptResumesAt;
            if (next) {
                // Rounded up, as rounding down would wake it just before the deadline: 0.4 ms
                // would become 0 and the loop would spin until the time came. A deadline already
                // past gives 0.
                auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
                timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
            }
            int n = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), timeout);
            // A wait interrupted by a signal is no failure: the event loop below runs zero times
            // and the deadlines are still checked.
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; i < n; ++i) {
                const epoll_event& e = events[static_cast<std::size_t>(i)];
                if (e.data.u64 == kListenId) {
                    Accept();
                } else if (e.data.u64 == kWakeId) {
                    std::uint64_t count;
                    // Resets the counter; otherwise epoll would report the eventfd again at once.
                    [[maybe_unused]] ssize_t r = read(wakeFd, &count, sizeof count);
                    if (TakeAnswers()) return;
                } else {
                    OnEvent(e.data.u64, e.events);
                }
            }
            // Comes after the events, so bytes that have already arrived are used before their
            // connection can time out.
            Expire();
            while (!pipelined.empty()) {
                std::vector<std::uint64_t> ids;
                // Advance can add to the list again when it answers at once, so it works on a
                // swapped-out copy, and the outer loop repeats until none is left.
                ids.swap(pipelined);
                for (std::uint64_t id : ids) {
                    auto it = connections.find(id);
                    // Since it was listed, the connection may have been closed or have moved on to
                    // another request.
                    if (it != connections.end() && it->second->state == State::Head) Advance(*it->second);
                }
            }
        }
    }

    // Hands finished answers to their connections; true when the server is stopping.
    bool TakeAnswers() {
        // The queue is emptied by a swap under the lock, so workers are not blocked while answers
        // are written to sockets.
        std::deque<Done> finished;
        {
            std::lock_guard lock(mutex);
            if (loopStop) return true;
            finished.swap(done);
        }
        for (Done& d : finished) {
            auto it = connections.find(d.connection);
            if (it == connections.end()) continue;
            Connection& c = *it->second;
            // The peer has reset the connection, so the answer is dropped. Only now can the
            // connection be closed, as it was kept open while the worker ran.
            if (c.gone) {
                CloseConnection(c);
                continue;
            }
            Answer(c, d.response, c.head && c.head->keepAlive);
        }
        return false;
    }

    void Accept() {
        // Accepts until accept4 reports an error, normally that no connection is waiting.
        while (true) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            int fd =
                accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // The waiting connection stays in the queue, so epoll would report the listener
                // again at once. Its events are turned off here, and Expire turns them on again
                // after the pause.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    engine::Log::Warning("Out of file descriptors; new connections wait");
                    Watch(listenFd, kListenId, 0, EPOLL_CTL_MOD);
                    acceptResumesAt = Clock::now() + kAcceptPause;
                }
                return;
            }
            int yes = 1;
            // Turns off Nagle's algorithm, which could otherwise delay the last small piece of an
            // answer.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            std::string address = AddressText(peer);
            const bool fromProxy = proxies.count(CanonicalAddress(address)) > 0;
            // Many clients can share one proxy's address, so its connections escape the per-client
            // cap; the total cap still holds for them. Without a client function the address
            // itself is the key.
            std::string client = fromProxy ? std::string() : clientOf ? clientOf(address) : address;
            if (static_cast<int>(connections.size()) >= options.maxConnections) {
                Turn(fd, "Too many connections");
                continue;
            }
            if (!client.empty() && perClient[client] >= options.maxConnectionsPerClient) {
                // insert reports true only the first time, which gives one warning for a run of
                // refusals. CloseConnection removes the entry, so reaching the cap again is logged
                // again.
                if (clientsAtCap.insert(client).second)
                    engine::Log::Warning("Client " + LogSafe(client, 64) + " holds " +
                                         std::to_string(options.maxConnectionsPerClient) +
                                         " connections; more are refused until some close");
                Turn(fd, "Too many connections from this address");
                continue;
            }
            if (!client.empty()) ++perClient[client];
            auto c = std::make_unique<Connection>();
            c->id = nextId++;
            c->fd = fd;
            c->address = std::move(address);
            c->client = std::move(client);
            c->fromProxy = fromProxy;
            c->events = EPOLLIN;
            // Watching before the connection is in the map is fine, since events are handled on
            // this same thread after Accept returns.
            Watch(fd, c->id, EPOLLIN, EPOLL_CTL_ADD);
            // Runs from the moment of accepting and is not extended by arriving bytes, so a client
            // cannot hold a connection by sending its head in drips.
            SetDeadline(*c, options.headerTimeout);
            connections.emplace(c->id, std::move(c));
        }
    }

    // A connection over a cap: one short answer, as far as the socket takes it at once, and closed.
    // Nothing has been read from it, so closing sends no reset over an answer.
    void Turn(int fd, const std::string& why) {
        std::string text = ResponseText(PlainAnswer(503, why), false);
        // Does not wait and ignores how much was sent, so a refused client cannot stall the loop.
        [[maybe_unused]] ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        shutdown(fd, SHUT_WR);
        close(fd);
    }

    void OnEvent(std::uint64_t id, std::uint32_t events) {
        auto it = connections.find(id);
        // An earlier event in the same batch may have closed this connection.
        if (it == connections.end()) return;
        Connection& c = *it->second;
        if (c.state == State::Handling) {
            // Level-triggered hang-ups would repeat while the worker runs; stop watching until then.
            if (events & (EPOLLHUP | EPOLLERR)) {
                // The descriptor stays open until TakeAnswers closes it; epoll just stops
                // reporting it.
                epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
                c.gone = true;
            }
            return;
        }
        if (c.state == State::Writing) {
            // A hang-up goes to Flush as well, where the failing send closes the connection.
            if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) Flush(c);
            return;
        }
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Receive(c);
    }

    // Reads once per event, at most 64 KiB. Whatever remains is reported again on the next turn,
    // so one busy client does not keep the others waiting.
    void Receive(Connection& c) {
        char buffer[kReadChunk];
        ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n <= 0) {
            // The client has gone; an unfinished request gets no answer.
            CloseConnection(c);
            return;
        }
        // Bytes that arrive after the last answer are read only to empty the socket. They do not
        // extend the linger deadline.
        if (c.state == State::Lingering) return;
        c.input.append(buffer, static_cast<std::size_t>(n));
        Advance(c);
    }

    // Moves the connection's request on as far as its input allows.
    void Advance(Connection& c) {
        if (c.state == State::Head) {
            // An empty line before a request line is tolerated, as HTTP asks.
            while (c.input.compare(0, 2, "\r\n") == 0)
                c.input.erase(0, 2);
            std::size_t end = c.input.find("\r\n\r\n");
            if (end == std::string::npos) {
                // Together with the check below, this applies the limit whether the head arrives
                // in pieces or in one. The blank line's 4 bytes count towards it.
                if (c.input.size() > options.maxHeaderBytes) Refuse(c, 431, "Request header too large");
                return;
            }
            if (end + 4 > options.maxHeaderBytes) {
                Refuse(c, 431, "Request header too large");
                return;
            }
            HeadResult parsed = ParseRequestHead(std::string_view(c.input).substr(0, end));
            // What stays in input is the start of the body or the next request.
            c.input.erase(0, end + 4);
            if (!parsed.head) {
                Refuse(c, parsed.status, ReasonPhrase(parsed.status), parsed.method, parsed.path);
                return;
            }
            c.head = std::move(parsed.head);
            HttpRequest& request = c.head->request;
            request.remoteAddress = c.address;
            // The header is used only when the peer is a listed proxy; from another peer it has no
            // effect on remoteAddress.
            if (c.fromProxy) {
                std::string client = ForwardedClient(request.Header("X-Forwarded-For"));
                if (!client.empty()) request.remoteAddress = std::move(client);
            }
            const bool hasBody = c.head->framing != BodyFraming::None;
            // Method and path must both match exactly, so a known path with another method gets
            // 404 as well.
            auto route = routes.find({request.method, request.path});
            if (route == routes.end()) {
                Early(c, PlainAnswer(404, "Not found"), hasBody);
                return;
            }
            c.route = &route->second;
            // A declared length over the cap is refused before any of the body is read. A chunked
            // body declares none, so its size is checked as it is read.
            if (c.head->framing == BodyFraming::Length && c.head->contentLength > options.maxBodyBytes) {
                Early(c, PlainAnswer(413, "Request body too large"), true);
                return;
            }
            // Asked before the body is read, so a refused request costs no upload; the request it
            // sees has an empty body.
            if (c.route->admission) {
                if (std::optional<HttpResponse> refused = c.route->admission(request)) {
                    Early(c, *refused, hasBody);
                    return;
                }
            }
            if (!hasBody) {
                Dispatch(c);
                return;
            }
            // Sent only once route, length and admission have passed, so a client that waits for
            // it does not send a body that would be refused there.
            if (c.head->expectContinue) {
                static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                // A fresh socket takes these few bytes at once; should it not, the client sends the
                // body anyway after its own short wait.
                [[maybe_unused]] ssize_t n = send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
            }
            c.body.emplace(c.head->framing, c.head->contentLength, options.maxBodyBytes);
            c.state = State::Body;
            // One limit for the whole body, not renewed as bytes come in. Control then falls into
            // the Body step, since some of the body may already be in input.
            SetDeadline(c, options.bodyTimeout);
        }
        if (c.state == State::Body) {
            switch (c.body->Read(c.input, c.head->request.body)) {
            case BodyReader::Result::NeedMore:
                return;
            case BodyReader::Result::TooLarge:
                // The rest of the body is still on its way and cannot be told from a new request,
                // so the connection ends with this answer.
                Early(c, PlainAnswer(413, "Request body too large"), true);
                return;
            case BodyReader::Result::Malformed:
                Early(c, PlainAnswer(400, "Bad Request"), true);
                return;
            case BodyReader::Result::Done:
                Dispatch(c);
                return;
            }
        }
    }

    void Dispatch(Connection& c) {
        c.state = State::Handling;
        // No time limit applies while the handler runs; Send sets the next one.
        ClearDeadline(c);
        // Stops reading, so further requests wait in the socket's buffer instead of growing input.
        Interest(c, 0);
        // The body moves to the worker; the head keeps what the access log needs.
        HttpRequest request = std::move(c.head->request);
        // Only these two are copied back for the log; keepAlive sits in the head itself and is
        // read when the answer returns.
        c.head->request.method = request.method;
        c.head->request.path = request.path;
        {
            std::lock_guard lock(mutex);
            jobs.push_back({c.id, c.route, std::move(request)});
        }
        jobReady.notify_one();
    }

    // An answer before the body has been read; with a body on the way, the connection ends.
    void Early(Connection& c, const HttpResponse& response, bool bodyUnread) {
        Answer(c, response, !bodyUnread && c.head && c.head->keepAlive);
    }

    // A request whose head cannot be read: where it ends is unknown, so the connection ends too.
    void Refuse(Connection& c, int status, std::string text, const std::string& method = {},
                const std::string& path = {}) {
        LogAccess(method, path, status);
        Send(c, PlainAnswer(status, std::move(text)), false);
    }

    void Answer(Connection& c, const HttpResponse& response, bool keepAlive) {
        // Logged before Send, which clears the head that the method and path come from.
        LogAccess(c.head ? c.head->request.method : "", c.head ? c.head->request.path : "", response.status);
        Send(c, response, keepAlive);
    }

    // The connection may be closed and destroyed by the time this returns, because Flush closes it
    // when sending fails. Callers, including those of Answer, Early and Refuse, must not use it
    // afterwards.
    void Send(Connection& c, const HttpResponse& response, bool keepAlive) {
        c.output = ResponseText(response, keepAlive);
        c.written = 0;
        c.closeAfterWrite = !keepAlive;
        c.state = State::Writing;
        c.head.reset();
        c.body.reset();
        c.route = nullptr;
        SetDeadline(c, options.writeTimeout);
        Flush(c);
    }

    void Flush(Connection& c) {
        while (c.written < c.output.size()) {
            // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end
            // the process.
            ssize_t n = send(c.fd, c.output.data() + c.written, c.output.size() - c.written, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket's buffer is full; OnEvent calls Flush again when there is room, and
                // written tells where to go on.
                Interest(c, EPOLLOUT);
                return;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                CloseConnection(c);
                return;
            }
            c.written += static_cast<std::size_t>(n);
            // The time limit is on a client that reads nothing, not on a large answer.
            SetDeadline(c, options.writeTimeout);
        }
        c.output.clear();
        // Gives the memory back, so an idle kept connection does not hold on to a large answer's
        // buffer.
        c.output.shrink_to_fit();
        if (c.closeAfterWrite) {
            // Closing with unread input makes the system send a reset, which can destroy the
            // answer before the client reads it. So just the sending side is shut, and input is
            // read and dropped until the client closes or the linger time is over.
            shutdown(c.fd, SHUT_WR);
            c.state = State::Lingering;
            c.input.clear();
            Interest(c, EPOLLIN);
            SetDeadline(c, options.lingerTimeout);
            return;
        }
        c.state = State::Head;
        Interest(c, EPOLLIN);
        // The same limit covers the idle wait for the next request and the arrival of its head.
        SetDeadline(c, options.headerTimeout);
        // A client may have sent its next request already; it is read on the loop's next turn, not
        // from here, so a long pipeline of quick answers does not nest.
        if (!c.input.empty()) pipelined.push_back(c.id);
    }

    void Expire() {
        Clock::time_point now = Clock::now();
        if (acceptResumesAt && *acceptResumesAt <= now) {
            acceptResumesAt.reset();
            Watch(listenFd, kListenId, EPOLLIN, EPOLL_CTL_MOD);
        }
        while (!deadlines.empty() && deadlines.begin()->first <= now) {
            std::uint64_t id = deadlines.begin()->second;
            deadlines.erase(deadlines.begin());
            auto it = connections.find(id);
            if (it == connections.end()) continue;
            Connection& c = *it->second;
            // The entry has just left the set, so the connection's copy must go too.
            c.deadline.reset();
            // A 408 goes only to a client that has begun a request. An idle, lingering or
            // non-reading one is closed without an answer.
            const bool started = c.state == State::Body || (c.state == State::Head && !c.input.empty());
            if (started)
                Refuse(c, 408, "Request timeout", c.head ? c.head->request.method : "",
                       c.head ? c.head->request.path : "");
            else
                CloseConnection(c);
        }
    }

    // A connection has at most one deadline; setting a new one replaces the old.
    void SetDeadline(Connection& c, std::chrono::milliseconds after) {
        ClearDeadline(c);
        c.deadline = std::make_pair(Clock::now() + after, c.id);
        deadlines.insert(*c.deadline);
    }

    void ClearDeadline(Connection& c) {
        if (c.deadline) deadlines.erase(*c.deadline);
        c.deadline.reset();
    }

    // Destroys the connection, so a reference to it is dead afterwards. Closing the descriptor
    // also takes it out of epoll.
    void CloseConnection(Connection& c) {
        ClearDeadline(c);
        close(c.fd);
        if (!c.client.empty()) {
            auto it = perClient.find(c.client);
            if (it != perClient.end() && --it->second <= 0) perClient.erase(it);
            // Below the cap again, so the next time the client reaches it a new warning is logged.
            clientsAtCap.erase(c.client);
        }
        connections.erase(c.id);
    }
};

HttpServer::HttpServer(Options options) : impl(std::make_unique<Impl>(options)) {}

// The threads must be joined before Impl goes, as destroying a joinable std::thread ends the
// process.
HttpServer::~HttpServer() {
    Stop();
}

// A second call for the same method and path replaces the first entry. Workers and the loop read
// the table without a lock, so it must be complete before Start.
void HttpServer::Route(std::string method, std::string path, Handler handler, Admission admission) {
    impl->routes[{std::move(method), std::move(path)}] =
        Impl::RouteEntry{std::move(handler), std::move(admission)};
}

void HttpServer::SetClientOf(ClientOf clientOf) {
    impl->clientOf = std::move(clientOf);
}

int HttpServer::Bind(const std::string& host, int port) {
    return impl->Bind(host, port);
}

void HttpServer::Start() {
    impl->Start();
}

void HttpServer::Stop() {
    impl->Stop();
}

// Four per hardware thread, but at least 16: 8 give 32, while 2 give 16. hardware_concurrency may
// return 0 when unknown, which also ends at 16.
int HttpServer::DefaultWorkers() {
    return std::max(16, 4 * static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace backend
