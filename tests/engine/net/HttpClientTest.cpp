/*
 * Runs HttpClient against servers inside the test process and checks its answers, errors, limits
 * and certificate checks. LoopbackServer gives real answers from a cpp-httplib server on its own
 * thread, while SilentSocket plays a peer that hangs. Requests advance only while the test drives
 * the client, through Pump, WaitAll or WaitForActivity, so a typical test sends, waits and then
 * reads the request object. The fixture's recording handlers run on server threads and share their
 * members with the test under a mutex. Limits are set with SetOptions before the requests they
 * apply to are sent.
 */
#include "engine/net/HttpClient.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

// Handed to posix_spawnp below so that the openssl child gets this process's environment.
extern char** environ;

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using Clock = std::chrono::steady_clock;

// A cpp-httplib server on a free loopback port, listening on its own thread.
template <class Server>
class LoopbackServer {
public:
    // Forwarding the arguments lets one class hold a plain Server, which takes none, and an
    // SSLServer, which takes its certificate and key paths.
    template <class... Args>
    explicit LoopbackServer(Args&&... args) : server(std::forward<Args>(args)...) {}
    // The order matters: the thread sits in listen_after_bind until stop() ends it, so joining
    // first would wait for ever. If Start never got as far as making the thread, there is nothing
    // to join.
    ~LoopbackServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    void Start() {
        // Binding happens on the caller's thread, apart from listening, so the port is known by
        // the time Start returns and Url can use it.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // Without this wait a short test could reach the destructor and call stop() before the
        // server was running.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
    }

    Server server;
    int port = 0;

private:
    std::thread thread;
};

// A socket that listens and never accepts: the kernel completes the handshake, then nothing is
// ever read or written, like a hung server.
class SilentSocket {
public:
    explicit SilentSocket(int backlog = 8) {
        // The zeroed address has port 0, which asks the kernel for a free one; getsockname then
        // tells which port it gave.
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, backlog);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentSocket() { close(fd); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    int fd = -1;
    int port = 0;
};

int FreeClosedPort() {
    SilentSocket probe;
    return probe.port; // closed again when probe goes: nothing listens there
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hola, año ñandú", "text/plain; charset=utf-8");
        });
        server.server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread and the test reads these members from its own,
            // so both sides take the mutex.
            std::lock_guard lock(mutex);
            lastBody = req.body;
            lastContentType = req.get_header_value("Content-Type");
            // One test posts several forms in a row; without clearing, the fields of earlier ones
            // would pile up here.
            lastParams.clear();
            for (const auto& [name, value] : req.params)
                lastParams.emplace_back(name, value);
            res.set_content("ok", "text/plain");
        });
        server.server.Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            lastHeaders.clear();
            for (const auto& [name, value] : req.headers)
                lastHeaders[name] = value;
            res.set_content("ok", "text/plain");
        });
        server.server.Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
            // The status is 500, whatever the path suggests. The body is there to show that an
            // error answer keeps its text.
            res.status = 500;
            res.set_content("server says no", "text/plain");
        });
        server.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            // A client that followed this would go to another port and lose the 302 that the test
            // looks for.
            res.set_redirect("http://127.0.0.1:1/elsewhere");
        });
        server.Start();
        // In order: the connect limit in seconds, the stall limit in seconds and the file of a
        // certificate to trust. Tests that need shorter limits or a size cap call SetOptions
        // again.
        client.SetOptions({2, 5, ""});
        engine::Log::ClearCapture();
    }

    LoopbackServer<httplib::Server> server;
    HttpClient client;
    std::mutex mutex;
    std::string lastBody, lastContentType;
    engine::HttpFields lastParams;
    std::map<std::string, std::string> lastHeaders;
};

// Sends its requests one after the other, each from the answer of the one before.
class RequestChain : public engine::Component {
public:
    // The test sets client, url and count after AddComponent and before the first frame, because
    // Start runs in that frame and the routine uses them at once.
    HttpClient* client = nullptr;
    std::string url;
    int count = 0, answered = 0;
    std::uint64_t lastAnswerFrame = 0;
    void Start() override { StartRoutine(Chain(), "Chain"); }
    // The await suspends the routine until the request is done, so there is one request in flight
    // at a time. The frame number is taken after resuming, which tells whether a frame was needed
    // to go on.
    engine::Routine Chain() {
        for (int i = 0; i < count; ++i) {
            auto request = client->Get(url);
            co_await request;
            if (!request->IsError()) ++answered;
            lastAnswerFrame = engine::Time::frameCount();
        }
    }
    static void Register(engine::TypeBuilder<RequestChain>& t) { t.Base<engine::Component>(); }
};
TOVRA_REGISTER_TYPE(RequestChain, "tests.RequestChain");

TEST_F(HttpClientTest, AChainOfRequestsGoesOnBetweenFramesAtTheNetworksPace) {
    engine::testing::Harness h;
    auto* chain = h.Create("Chain")->AddComponent<RequestChain>();
    chain->client = &client;
    chain->url = server.Url("/text");
    chain->count = 8;
    h.StepFrames(1); // its start sends the first request
    // No frame is stepped: the loop rests, taking answers in, and the routine sends the next one.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Each round sleeps until the network stirs or half a second passes, then lets the world
    // resume the routine, which sends the next request. The deadline turns a chain that got stuck
    // into a failed check instead of a hang.
    while (chain->answered < chain->count && Clock::now() < deadline)
        if (client.WaitForActivity(0.5)) h.world().RunBetweenFrames();
    EXPECT_EQ(chain->answered, chain->count);
    EXPECT_EQ(chain->lastAnswerFrame, h.world().clock().frameCount) << "the answers came between frames";
    // A wait on anything else still waits for a frame.
    EXPECT_FALSE(h.world().RunBetweenFrames());
}

TEST_F(HttpClientTest, GetReturnsTheBodyAfterPumping) {
    auto request = client.Get(server.Url("/text"));
    EXPECT_FALSE(request->IsDone()); // nothing moves outside Pump
    // WaitAll pumps until no request is running and returns false if the given seconds run out
    // first, which is why the result is asserted before the answer is read.
    ASSERT_TRUE(client.WaitAll(10));
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->IsError()) << request->Error();
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Text(), "hola, año ñandú");
    EXPECT_EQ(client.RunningCount(), 0u);
}

TEST_F(HttpClientTest, PostSendsTheFormEncodedInOrder) {
    struct Case {
        engine::HttpFields fields;
        std::string body;
    };
    // The cases cover repeated names kept in the order given, UTF-8 encoded byte by byte (ñ is C3
    // B1, so %C3%B1), a space as a plus and a real plus as %2B, an empty value that keeps its
    // equals sign, and a form with no fields, which still carries the form content type.
    const Case cases[] = {
        {{{"zeta", "2"}, {"alfa", "1"}, {"zeta", "3"}}, "zeta=2&alfa=1&zeta=3"},
        {{{"nombre", "Peña"}}, "nombre=Pe%C3%B1a"},
        {{{"texto", "a b&c=d+e/é?%"}, {"vacío", ""}}, "texto=a+b%26c%3Dd%2Be%2F%C3%A9%3F%25&vac%C3%ADo="},
        {{}, ""},
    };
    for (const Case& c : cases) {
        auto request = client.Post(server.Url("/form"), c.fields);
        ASSERT_TRUE(client.WaitAll(10));
        ASSERT_FALSE(request->IsError()) << request->Error();
        std::lock_guard lock(mutex);
        EXPECT_EQ(lastBody, c.body);
        EXPECT_EQ(lastContentType, "application/x-www-form-urlencoded");
        // The server's own decoder gets the fields back (its map sorts them by name).
        auto expected = c.fields;
        // The sort has to be stable because a name can repeat: zeta=2, alfa=1, zeta=3 must become
        // alfa 1, zeta 2, zeta 3, with the two zetas in the order sent.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        EXPECT_EQ(lastParams, expected) << c.body;
    }
}

TEST_F(HttpClientTest, RequestHeadersArriveAndValuesStayOutOfTheLog) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    auto request = client.Get(server.Url("/headers"), {{"X-App-Token", token}, {"Accept-Language", "es-ES"}});
    ASSERT_TRUE(client.WaitAll(10));
    ASSERT_FALSE(request->IsError()) << request->Error();
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastHeaders["X-App-Token"], token);
    EXPECT_EQ(lastHeaders["Accept-Language"], "es-ES");
    // SetUp cleared the captured log, so this searches what was logged since this test began.
    EXPECT_FALSE(engine::Log::Contains(token));
}

TEST_F(HttpClientTest, AnEmptyHeaderValueIsSentNotDropped) {
    // cpp-httplib discards empty headers, so this one reads the request off the wire.
    SilentSocket listener;
    std::string received;
    // Accepting and reading block, so they need a thread of their own while the test thread pumps
    // the client. The client may connect before accept is called, as the kernel keeps the
    // connection in the backlog.
    std::thread peer([&] {
        int connection = accept(listener.fd, nullptr, nullptr);
        char buffer[4096];
        // A read may bring only part of the request, so the pieces are gathered until the blank
        // line that ends the headers. A GET has no body, so that is the whole request. A closed or
        // failed connection ends the loop too.
        while (received.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = read(connection, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        // The array also holds a terminating zero, which must not go out, hence the minus one in
        // the write.
        const char answer[] = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        (void)!write(connection, answer, sizeof answer - 1);
        close(connection);
    });
    auto request = client.Get(listener.Url(), {{"X-Empty", ""}});
    EXPECT_TRUE(client.WaitAll(10));
    // Joining first means the thread has finished with the string before it is read here.
    peer.join();
    EXPECT_EQ(request->StatusCode(), 204) << request->Error();
    // libcurl takes a header given as "X-Empty:" as an order to leave it out, and needs another
    // form to send it blank. The line ends in the search make sure nothing follows the colon.
    EXPECT_NE(received.find("\r\nX-Empty:\r\n"), std::string::npos) << received;
}

TEST_F(HttpClientTest, HeadersThatWouldBreakTheRequestAreRefusedBeforeSending) {
    // These are a line break in a value, as CR LF and as LF alone, a space in a name, an empty
    // name and a colon in a name. The last one follows a valid header: one bad header refuses the
    // whole request.
    const engine::HttpHeaders bad[] = {
        {{"X-Token", "abc\r\nX-Injected: 1"}},
        {{"X-Token", "abc\nGET /other"}},
        {{"Bad Name", "1"}},
        {{"", "1"}},
        {{"X-Ok", "1"}, {"X-Colon:", "1"}},
    };
    for (const auto& headers : bad) {
        auto request = client.Get(server.Url("/headers"), headers);
        // There is no pumping before this check: a refused request is already done when Get
        // returns.
        EXPECT_TRUE(request->IsDone());
        EXPECT_TRUE(request->IsError());
        EXPECT_EQ(request->Error().find("abc"), std::string::npos) << "a header value reached the error";
    }
    EXPECT_EQ(client.RunningCount(), 0u);
    std::lock_guard lock(mutex);
    // The handler fills this map on any request that reaches it, so an empty map shows that
    // nothing was sent.
    EXPECT_TRUE(lastHeaders.empty());
}

TEST_F(HttpClientTest, ErrorStatusesSetTheStatusLineAsTheError) {
    auto missing = client.Get(server.Url("/nowhere"));
    auto failing = client.Get(server.Url("/teapot"));
    auto moved = client.Get(server.Url("/moved"));
    ASSERT_TRUE(client.WaitAll(10));
    EXPECT_EQ(missing->StatusCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(missing->IsError());
    EXPECT_EQ(failing->StatusCode(), 500);
    EXPECT_EQ(failing->Error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(failing->Text(), "server says no");
    // A redirect is not followed (the headers must not travel to another host), so it never
    // reached what was asked for: a failure, whatever its body claims.
    EXPECT_EQ(moved->StatusCode(), 302);
    EXPECT_EQ(moved->Error(), "HTTP/1.1 302 Found");
}

TEST_F(HttpClientTest, AnAnswerPastTheSizeCapEndsTheRequest) {
    server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(300 * 1024, 'x'), "text/plain");
    });
    // A body without end: only the cap stops it.
    server.server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called again for as long as it returns true. Once the client hangs up,
        // write fails and returns false, which ends the handler.
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(16 * 1024, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    engine::HttpClient::Options options{2, 5, ""};
    // This is 102400 bytes, the number in the expected message. The big body is 300 KiB, about
    // three times the cap.
    options.maxAnswerBytes = 100 * 1024;
    client.SetOptions(options);
    auto big = client.Get(server.Url("/big"));
    auto endless = client.Get(server.Url("/endless"));
    // This one runs beside the two oversized answers and must succeed, so the cap ends the request
    // that broke it and not its neighbours.
    auto small = client.Get(server.Url("/text"));
    ASSERT_TRUE(client.WaitAll(30));
    for (const auto& request : {big, endless}) {
        EXPECT_EQ(request->Error(), "The answer is larger than 102400 bytes") << request->Url();
        EXPECT_TRUE(request->Text().empty());
    }
    EXPECT_EQ(small->Text(), "hola, año ñandú");
}

TEST_F(HttpClientTest, AnAnswerTrickledInSlowlyEndsAtTheOverallTimeLimit) {
    // A byte every tenth of a second keeps above the stall limit for ever.
    server.server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            // Ten bytes a second never counts as stalled under the 1 second stall limit set below,
            // so the 2 second overall limit is what has to end the request.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return sink.write("z", 1);
        });
    });
    engine::HttpClient::Options options{2, 1, ""};
    options.timeoutSeconds = 2;
    client.SetOptions(options);
    auto request = client.Get(server.Url("/trickle"));
    ASSERT_TRUE(client.WaitAll(30)) << "still trickling";
    EXPECT_NE(request->Error().find("Timeout"), std::string::npos) << request->Error();
}

TEST_F(HttpClientTest, TransportFailuresSetAnError) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(FreeClosedPort()) + "/";
    // The first URL is refused by the network; the others have a scheme other than HTTP or are no
    // URL. The file one must not hand back the file's contents, which the empty text below
    // confirms.
    const std::string urls[] = {refused, "ftp://127.0.0.1/file", "file:///etc/passwd", "not a url"};
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const auto& url : urls)
        requests.push_back(client.Get(url));
    ASSERT_TRUE(client.WaitAll(10));
    for (const auto& request : requests) {
        EXPECT_TRUE(request->IsError()) << request->Url();
        // A status of 0 means that no HTTP answer arrived, unlike an error status from a server.
        EXPECT_EQ(request->StatusCode(), 0) << request->Url();
        EXPECT_TRUE(request->Text().empty()) << request->Url();
    }
    EXPECT_NE(requests[0]->Error().find("Couldn't connect"), std::string::npos) << requests[0]->Error();
}

TEST_F(HttpClientTest, ASilentServerFailsWithinTheStallLimit) {
    SilentSocket silent;
    client.SetOptions({2, 1, ""});
    auto get = client.Get(silent.Url());
    auto post = client.Post(silent.Url(), {{"a", "1"}});
    double getSeconds = 0, postSeconds = 0;
    const auto started = Clock::now();
    // Pumping by hand instead of with WaitAll lets the loop note when each request ended. A time
    // of 0 means not finished yet, so only the first sighting is stored.
    while (client.RunningCount() > 0 && Clock::now() - started < std::chrono::seconds(15)) {
        client.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double now = std::chrono::duration<double>(Clock::now() - started).count();
        if (get->IsDone() && getSeconds == 0) getSeconds = now;
        if (post->IsDone() && postSeconds == 0) postSeconds = now;
    }
    for (const auto& request : {get, post}) {
        ASSERT_TRUE(request->IsDone());
        EXPECT_NE(request->Error().find("Timeout"), std::string::npos) << request->Error();
    }
    // The lower bound shows that the client waited out its 1 second stall limit and did not fail
    // at once for another reason.
    EXPECT_GE(getSeconds, 0.9);
    EXPECT_LT(getSeconds, 2.5);
    // libcurl averages speed over a few seconds, so the body just sent keeps a POST above the
    // limit for up to about five seconds more.
    EXPECT_LT(postSeconds, 8.0);
}

TEST_F(HttpClientTest, AServerThatNeverCompletesTheHandshakeHitsTheConnectTimeout) {
    // With its accept queue full, the kernel drops new handshakes: the connect itself hangs.
    SilentSocket full(0);
    int filler = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(full.port);
    // On Linux a backlog of 0 still leaves room for one waiting connection. This one takes that
    // room, so it must succeed before the client tries to connect.
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With the stall limit at 30 seconds, an end in under 3 seconds can't come from it, which
    // leaves the half-second connect limit.
    client.SetOptions({0.5, 30, ""});
    const auto started = Clock::now();
    auto request = client.Get(full.Url());
    ASSERT_TRUE(client.WaitAll(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    close(filler);
    EXPECT_TRUE(request->IsError());
    EXPECT_NE(request->Error().find("Timeout"), std::string::npos) << request->Error();
    EXPECT_LT(seconds, 3.0);
}

TEST_F(HttpClientTest, ConcurrentRequestsAllCompleteUnderPumping) {
    // Each answer waits until all of them have arrived, so a client that ran them one at a time
    // would see every one time out.
    constexpr int count = 4;
    int arrived = 0;
    std::condition_variable allHere;
    server.server.Get(R"(/gather/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        // Each handler holds a server thread while it waits, and the wait releases the mutex so
        // that the others can get in and count themselves. The fourth arrival makes the condition
        // true for them all; after 5 seconds without it the answer is "alone".
        std::unique_lock lock(mutex);
        ++arrived;
        allHere.notify_all();
        bool together = allHere.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= count; });
        // The number captured from the path goes back in the answer, so /gather/2 gives "together
        // 2" and answers swapped between requests would show.
        res.set_content(together ? "together " + req.matches[1].str() : "alone", "text/plain");
    });
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < count; ++i)
        requests.push_back(client.Get(server.Url("/gather/" + std::to_string(i))));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (client.RunningCount() > 0 && Clock::now() < deadline) {
        client.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a frame, roughly
    }
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(requests[i]->IsDone());
        EXPECT_EQ(requests[i]->Text(), "together " + std::to_string(i)) << requests[i]->Error();
    }
}

TEST_F(HttpClientTest, AbortEndsARequestAtOnce) {
    SilentSocket silent;
    auto request = client.Get(silent.Url());
    // One pump gets the transfer going, so the abort hits a request under way and not one still
    // waiting to start.
    client.Pump();
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
    // The count drops without another pump: Abort takes the request off the client's running list
    // itself.
    EXPECT_EQ(client.RunningCount(), 0u);
    client.Pump();
    request->Abort(); // a second abort changes nothing

    std::shared_ptr<HttpRequest> outlived;
    {
        // This client is destroyed with a request still running. The request must end as aborted,
        // and its later Abort must work although its client is gone.
        HttpClient local;
        outlived = local.Get(silent.Url());
        local.Pump();
    }
    EXPECT_TRUE(outlived->IsDone());
    EXPECT_EQ(outlived->Error(), "Request aborted");
    outlived->Abort();
}

TEST_F(HttpClientTest, ARequestTheCallerDroppedStillCompletes) {
    // The shared pointer that Post returns dies at the end of this statement, leaving the client
    // as the only owner. It lets go once the request completes, so the pointer has expired after
    // WaitAll.
    std::weak_ptr<HttpRequest> watch = client.Post(server.Url("/form"), {{"guardado", "sí"}});
    EXPECT_FALSE(watch.expired()); // the client holds it while it runs
    ASSERT_TRUE(client.WaitAll(10));
    EXPECT_TRUE(watch.expired());
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastBody, "guardado=s%C3%AD");
}

// Certificates made for the test by the openssl tool, run with an argument vector.
class Certificates {
public:
    Certificates() {
        // mkdtemp writes the name it chose over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tovra-net-XXXXXX";
        dir = mkdtemp(pattern);
        ok = Make("good", "subjectAltName=IP:127.0.0.1,DNS:localhost") &&
             Make("otherhost", "subjectAltName=DNS:elsewhere.invalid");
    }
    ~Certificates() { std::filesystem::remove_all(dir); }
    std::string Cert(const std::string& name) const { return dir + "/" + name + ".crt"; }
    std::string Key(const std::string& name) const { return dir + "/" + name + ".key"; }
    bool ok = false;

private:
    // Runs openssl to write a self-signed certificate and its key, and returns true only if it
    // exits with 0. The alternative names are what a client compares with the host it asked for,
    // and -nodes leaves the key unencrypted so that the server can load it without a passphrase.
    bool Make(const std::string& name, const std::string& altNames) {
        std::vector<std::string> args = {"openssl",
                                         "req",
                                         "-x509",
                                         "-newkey",
                                         "ec",
                                         "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1",
                                         "-nodes",
                                         "-days",
                                         "2",
                                         "-subj",
                                         "/CN=" + name,
                                         "-addext",
                                         altNames,
                                         "-keyout",
                                         Key(name),
                                         "-out",
                                         Cert(name)};
        // These pointers lead into the strings of args, which must stay alive and unchanged until
        // the spawn. The null pointer marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is standard error, so openssl's progress output stays out of the test's
        // own.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The spawn result is checked first, since pid means nothing if it failed. The wait both
        // reaps the child and makes sure that its files are written before they are used.
        return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    std::string dir;
};

TEST(HttpClientTls, CertificatesAreVerified) {
    Certificates certs;
    ASSERT_TRUE(certs.ok) << "openssl could not make the test certificates";
    struct Case {
        const char* cert;
        bool trustIt;
        bool succeeds;
    };
    // Each failing case differs from the first in one thing, the trust or the name, so its failure
    // points to that check.
    const Case cases[] = {
        {"good", true, true},       // trusted and naming this host
        {"good", false, false},     // self-signed and not trusted
        {"otherhost", true, false}, // trusted but made out to another host
    };
    for (const Case& c : cases) {
        // The certificate is fixed when the server is made, so each case gets its own server and a
        // client with its own options.
        LoopbackServer<httplib::SSLServer> server(certs.Cert(c.cert).c_str(), certs.Key(c.cert).c_str());
        ASSERT_TRUE(server.server.is_valid());
        server.server.Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secreto", "text/plain");
        });
        server.Start();
        HttpClient client;
        // The certificates are self-signed, so trusting one means giving the client that same file
        // as its authority.
        client.SetOptions({2, 5, c.trustIt ? certs.Cert(c.cert) : ""});
        auto request = client.Get(server.Url("/secure", "https"));
        ASSERT_TRUE(client.WaitAll(10));
        EXPECT_EQ(!request->IsError(), c.succeeds) << c.cert << ": " << request->Error();
        // A failed handshake must leave no body, so the text is compared in the failing cases too.
        EXPECT_EQ(request->Text(), c.succeeds ? "secreto" : "") << c.cert;
    }
}

} // namespace
