// The backend's HTTP layer: how requests are framed and refused, what the access log holds, and how
// slow or greedy clients are kept from holding up everyone else.
#include <future>
#include <thread>

#include "BackendFixture.h"
#include "HttpMessage.h"

using namespace backendtest;

namespace {

int CountAnswers(const std::string& bytes) {
    int count = 0;
    for (std::size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos;
         at = bytes.find("HTTP/1.1 ", at + 1))
        ++count;
    return count;
}

int FirstStatus(const std::string& bytes) {
    return bytes.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(bytes.substr(9, 3)) : -1;
}

std::vector<std::string> CapturedLines() {
    std::vector<std::string> lines;
    for (const auto& entry : engine::Log::Captured())
        lines.push_back(entry.text);
    return lines;
}

} // namespace

TEST(HttpRequestHead, ReadsWhatIsSafeToFrameAndRefusesTheRest) {
    struct Case {
        std::string head;
        int status; // 0: read
        BodyFraming framing = BodyFraming::None;
        std::uint64_t length = 0;
        bool keepAlive = true;
    };
    const std::string line = "POST /a?x=1 HTTP/1.1\r\nHost: h";
    const std::vector<Case> cases = {
        {line, 0},
        {line + "\r\nContent-Length: 12", 0, BodyFraming::Length, 12},
        {line + "\r\nContent-Length: 0", 0},
        {line + "\r\ncontent-length: 5\r\nContent-Length: 5", 0, BodyFraming::Length, 5},
        {line + "\r\nTransfer-Encoding: Chunked", 0, BodyFraming::Chunked},
        {line + "\r\nConnection: close", 0, BodyFraming::None, 0, false},
        {"GET / HTTP/1.0", 0, BodyFraming::None, 0, false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive", 0, BodyFraming::None, 0, true},
        // Framing two readers could disagree on.
        {line + "\r\nContent-Length: 5\r\nContent-Length: 6", 400},
        {line + "\r\nContent-Length: 5\r\nTransfer-Encoding: chunked", 400},
        {line + "\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked", 400},
        {line + "\r\nContent-Length: +5", 400},
        {line + "\r\nContent-Length: 5, 5", 400},
        {line + "\r\nContent-Length: 99999999999999999999999", 400},
        {line + "\r\nTransfer-Encoding: gzip, chunked", 501},
        {"POST / HTTP/1.0\r\nTransfer-Encoding: chunked", 400},
        {line + "\r\n folded: value", 400},
        {line + "\r\nName : value", 400},
        {line + "\r\nNo colon", 400},
        {line + "\r\nBad: a\x01z", 400},
        {line + "\nBare: lf", 400},
        {"POST /a HTTP/2.0", 505},
        {"POST /a HTTP/1.1 extra", 400},
        {"POST a HTTP/1.1", 400},
        {"POST /caf\xc3\xa9 HTTP/1.1", 400},
        {"GET  / HTTP/1.1", 400},
        {"", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LogSafe(c.head, 200));
        HeadResult result = ParseRequestHead(c.head);
        EXPECT_EQ(result.head ? 0 : result.status, c.status);
        if (!result.head) continue;
        EXPECT_EQ(result.head->framing, c.framing);
        EXPECT_EQ(result.head->contentLength, c.length);
        EXPECT_EQ(result.head->keepAlive, c.keepAlive);
    }
    HeadResult read =
        ParseRequestHead(line + "\r\nX-Tovra-App-Token:  abc \r\nExpect: 100-continue\r\nContent-Length: 3");
    ASSERT_TRUE(read.head);
    EXPECT_EQ(read.head->request.method, "POST");
    EXPECT_EQ(read.head->request.path, "/a"); // the query is not kept
    EXPECT_EQ(read.head->request.Header("x-tovra-app-token"), "abc");
    EXPECT_TRUE(read.head->expectContinue);
    EXPECT_EQ(ParseRequestHead("POST /a%00b?ps=1 HTTP/3.0").path, "/a%00b");
}

TEST(HttpBodyReader, TakesChunkedAndSizedBodiesInPiecesAndKeepsWhatFollows) {
    // Fed one byte at a time, as a slow client sends it.
    auto feed = [](BodyReader& reader, const std::string& bytes, std::string& body, std::string& rest) {
        BodyReader::Result result = BodyReader::Result::NeedMore;
        std::string input;
        std::size_t i = 0;
        for (; i < bytes.size() && result == BodyReader::Result::NeedMore; ++i) {
            input += bytes[i];
            result = reader.Read(input, body);
        }
        rest = input + bytes.substr(i);
        return result;
    };
    std::string body, rest;
    BodyReader chunked(BodyFraming::Chunked, 0, 100);
    EXPECT_EQ(
        feed(chunked, "5;ext=1\r\nps=12\r\nA\r\n3456789012\r\n0\r\nTrailer: x\r\n\r\nGET /", body, rest),
        BodyReader::Result::Done);
    EXPECT_EQ(body, "ps=123456789012");
    EXPECT_EQ(rest, "GET /");

    body.clear();
    BodyReader sized(BodyFraming::Length, 4, 100);
    EXPECT_EQ(feed(sized, "ps=1GET /", body, rest), BodyReader::Result::Done);
    EXPECT_EQ(body, "ps=1");
    EXPECT_EQ(rest, "GET /");

    const std::vector<std::pair<std::string, BodyReader::Result>> refused = {
        {"65\r\n", BodyReader::Result::TooLarge},
        {"40\r\n" + std::string(64, 'a') + "\r\n40\r\n", BodyReader::Result::TooLarge},
        {"zz\r\n", BodyReader::Result::Malformed},
        {"\r\n", BodyReader::Result::Malformed},
        {"3\r\nabcX\r\n", BodyReader::Result::Malformed},
        {std::string(2000, '1'), BodyReader::Result::Malformed},
        {"0\r\n" + std::string(9000, 'x'), BodyReader::Result::Malformed},
    };
    for (const auto& [bytes, expected] : refused) {
        SCOPED_TRACE(bytes.substr(0, 20));
        body.clear();
        BodyReader reader(BodyFraming::Chunked, 0, 100);
        EXPECT_EQ(feed(reader, bytes, body, rest), expected);
    }
    BodyReader tooLong(BodyFraming::Length, 101, 100);
    body.clear();
    EXPECT_EQ(feed(tooLong, "x", body, rest), BodyReader::Result::TooLarge);
}

TEST(HttpRequestHead, KeepsTheQueryApartFromThePath) {
    HeadResult withQuery =
        ParseRequestHead("GET /dashboard/registros?desde=2026-01-01&campana=7 HTTP/1.1\r\nHost: h");
    ASSERT_TRUE(withQuery.head);
    EXPECT_EQ(withQuery.head->request.path, "/dashboard/registros");
    EXPECT_EQ(withQuery.head->request.query, "desde=2026-01-01&campana=7");
    HeadResult without = ParseRequestHead("GET /dashboard/ HTTP/1.1\r\nHost: h");
    ASSERT_TRUE(without.head);
    EXPECT_EQ(without.head->request.query, "");
}

TEST(HttpResponseText, WritesFurtherHeadersAndDropsOnesThatWouldSplitTheAnswer) {
    HttpResponse response{
        303, "", "", {{"Location", "/dashboard/"}, {"Set-Cookie", "a=1\r\nX-Evil: 1"}, {"Bad\nName", "x"}}};
    EXPECT_EQ(ResponseText(response, true), "HTTP/1.1 303 See Other\r\nLocation: /dashboard/\r\n"
                                            "Content-Length: 0\r\nConnection: keep-alive\r\n\r\n");
}

TEST(HttpLog, EscapesAndCutsWhatItIsGiven) {
    EXPECT_EQ(LogSafe("/wsmobile/v1/user/session", 128), "/wsmobile/v1/user/session");
    EXPECT_EQ(LogSafe("/a b\\c\r\n\xc3\xa9", 128), "/a\\x20b\\x5cc\\x0d\\x0a\\xc3\\xa9");
    EXPECT_EQ(LogSafe(std::string(200, 'a'), 128), std::string(128, 'a') + "...");
}

// A request refused before its body is read must not leave that body to be read as the next request:
// a proxy that reuses its connections to the backend would otherwise serve one client's body as a
// request on another's, and the body's text (a password) would reach the access log.
TEST_F(BackendServerTest, AnEarlyAnswerNeverLeavesTheRequestBodyOnTheConnection) {
    const std::string smuggled = "GET /password=SECRETO HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string smuggledBody;
    for (int i = 0; i < 4; ++i)
        smuggledBody += smuggled;
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string length = "Content-Length: " + std::to_string(smuggledBody.size()) + "\r\n";
    const std::string update = "POST " + kBase + "/user/update HTTP/1.1\r\nHost: x\r\n";
    const std::string token = std::string(BackendServer::TokenHeader) + ": " + kToken + "\r\n";
    struct Case {
        const char* what;
        std::string head;
        int status;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"no token", update + form + length, 401, "POST /wsmobile/v1/user/update 401"},
        {"wrong token",
         update + BackendServer::TokenHeader + ": " + std::string(32, 'f') + "\r\n" + form + length, 403,
         "POST /wsmobile/v1/user/update 403"},
        {"declared body over the cap", update + token + form + "Content-Length: 17000000\r\n", 413,
         "POST /wsmobile/v1/user/update 413"},
        {"two framings", update + token + form + length + "Transfer-Encoding: chunked\r\n", 400,
         "POST /wsmobile/v1/user/update 400"},
        {"no such path", "POST /wsmobile/v1/user/remove HTTP/1.1\r\nHost: x\r\n" + token + form + length, 404,
         "POST /wsmobile/v1/user/remove 404"},
        {"malformed head", "POST /wsmobile/v1/user/update HTTP/1.1\r\nHost x\r\n" + length, 400,
         "POST /wsmobile/v1/user/update 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::ClearCapture();
        int fd = ConnectFrom("127.0.0.1");
        ASSERT_GE(fd, 0);
        // Kept alive as far as the client is concerned: only the server can end it.
        SendAll(fd, c.head + "\r\n" + smuggledBody);
        std::string answer = ReadUntilClosed(fd);
        close(fd);
        EXPECT_EQ(CountAnswers(answer), 1) << answer;
        EXPECT_EQ(FirstStatus(answer), c.status);
        EXPECT_NE(answer.find("Connection: close"), std::string::npos);
        std::vector<std::string> lines = CapturedLines();
        EXPECT_EQ(lines, std::vector<std::string>{c.logged});
        EXPECT_FALSE(engine::Log::Contains("SECRETO"));
    }

    // Over the sign-in rate the answer comes after the body has been read: the connection goes on,
    // and the next request on it is the client's own.
    for (int i = 0; i < 30; ++i)
        SignIn("0801199099999");
    engine::Log::ClearCapture();
    int fd = ConnectFrom("127.0.0.1");
    ASSERT_GE(fd, 0);
    const std::string body = "ps=1&" + smuggledBody;
    SendAll(fd, "POST " + kBase + "/user/session HTTP/1.1\r\nHost: x\r\n" + token + form +
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body +
                    "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string answers = ReadUntilClosed(fd);
    close(fd);
    EXPECT_EQ(CountAnswers(answers), 2) << answers;
    EXPECT_NE(answers.find("\"s\":102"), std::string::npos);
    EXPECT_EQ(answers.substr(answers.size() - 2), "OK");
    EXPECT_EQ(CapturedLines(), (std::vector<std::string>{"POST /wsmobile/v1/user/session 200", "GET / 200"}));
}

TEST_F(BackendServerTest, TheAccessLogHoldsMethodPathAndStatusOnly) {
    engine::Log::ClearCapture();
    std::string longPath = "/" + std::string(300, 'p');
    for (const std::string& target : {std::string("/?ps=0801199012345&password=SECRETO"), longPath}) {
        httplib::Client client("127.0.0.1", port);
        auto result = client.Get(target);
        ASSERT_TRUE(result);
    }
    int fd = ConnectFrom("127.0.0.1");
    SendAll(fd, "GET /caf\xc3\xa9\x01 HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(FirstStatus(ReadUntilClosed(fd)), 400);
    close(fd);
    EXPECT_EQ(CapturedLines(),
              (std::vector<std::string>{"GET / 200", "GET /" + std::string(127, 'p') + "... 404",
                                        "GET /caf\\xc3\\xa9\\x01 400"}));
}

TEST_F(BackendServerTest, PipelinedChunkedAndExpectingRequestsAreServedInOrder) {
    Register(UserJson("0801199012345", "clave"));
    int fd = ConnectFrom("127.0.0.1");
    ASSERT_GE(fd, 0);
    const std::string token = std::string(BackendServer::TokenHeader) + ": " + kToken + "\r\n";
    const std::string chunked =
        "POST " + kBase + "/user/session HTTP/1.1\r\nHost: x\r\n" + token +
        "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3\r\nps=\r\nd\r\n0801199012345\r\n0\r\n\r\n";
    SendAll(fd, "GET / HTTP/1.1\r\nHost: x\r\n\r\n" + chunked + "GET " + kBase +
                    "/lookup/town HTTP/1.1\r\nHost: x\r\n" + token + "\r\n");
    // A client that waits to be told to send its body.
    SendAll(fd, "POST " + kBase + "/user/session HTTP/1.1\r\nHost: x\r\n" + token +
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 16\r\n"
                    "Expect: 100-continue\r\nConnection: close\r\n\r\n");
    std::string answers;
    char buffer[65536];
    while (answers.find("100 Continue") == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        answers.append(buffer, static_cast<std::size_t>(n));
    }
    SendAll(fd, "ps=0801199012345");
    answers += ReadUntilClosed(fd);
    close(fd);
    std::vector<std::size_t> at;
    for (const char* text :
         {"HTTP/1.1 200 OK", "\"s\":100", "\"s\":600", "HTTP/1.1 100 Continue", "\"s\":100"})
        at.push_back(answers.find(text, at.empty() ? 0 : at.back() + 1));
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_NE(at[i], std::string::npos) << i;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
}

namespace {

// Sends the bytes one at a time, a little apart, until the server answers and closes; returns what
// it sent back.
std::string DribbleUntilClosed(int fd, const std::string& bytes) {
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
        if (i < bytes.size()) send(fd, &bytes[i], 1, MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return answer;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ADD_FAILURE() << "the server kept the slow connection open";
    return answer;
}

const std::string kSlowHead =
    "POST /wsmobile/v1/user/session HTTP/1.1\r\nHost: x\r\nX-Tovra-App-Token: " + kToken +
    "\r\nContent-Type: application/x-www-form-urlencoded\r\n";

} // namespace

// Clients that send their requests a byte at a time, or not at all, hold a socket each and nothing
// else: a normal request is answered meanwhile.
TEST_F(BackendServerTest, ManySlowClientsDoNotHoldUpANormalSignIn) {
    Register(UserJson("0801199012345", "clave"));
    std::vector<int> slow;
    // Spread over four addresses, so that all of them stay within the cap per client.
    for (int i = 0; i < 100; ++i) {
        const std::string source = "127.0.0." + std::to_string(2 + i % 4);
        int fd = ConnectFrom(source.c_str());
        ASSERT_GE(fd, 0);
        // Half stop inside the head, half inside the body.
        SendAll(fd, i % 2 == 0 ? kSlowHead : kSlowHead + "Content-Length: 1000\r\n\r\nps=08");
        slow.push_back(fd);
    }
    std::atomic<bool> done = false;
    std::thread dribbler([&] {
        while (!done) {
            for (int fd : slow)
                send(fd, "1", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    Answer a = SignIn("0801199012345");
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    dribbler.join();
    EXPECT_EQ(a.body["s"], 100);
    EXPECT_LT(took, std::chrono::seconds(5));
    for (int fd : slow)
        close(fd);
}

TEST_F(BackendServerTest, RequestsThatArriveTooSlowlyEndAtTheirDeadline) {
    StopServer();
    serverOptions.headerTimeout = std::chrono::milliseconds(500);
    serverOptions.bodyTimeout = std::chrono::milliseconds(500);
    StartServer();
    struct Case {
        const char* what;
        std::string sentAtOnce, dribbled;
    };
    const std::vector<Case> cases = {
        {"head", "POST /wsmobile/v1/user/session HTTP/1.1\r\n", std::string(2000, 'X')},
        {"body", kSlowHead + "Content-Length: 2000\r\n\r\n", "ps=" + std::string(1997, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = ConnectFrom("127.0.0.1");
        ASSERT_GE(fd, 0);
        SendAll(fd, c.sentAtOnce);
        std::string answer = DribbleUntilClosed(fd, c.dribbled);
        close(fd);
        EXPECT_EQ(FirstStatus(answer), 408) << answer;
        EXPECT_EQ(CountAnswers(answer), 1);
    }
    // A connection that never sends anything is closed without an answer.
    int idle = ConnectFrom("127.0.0.1");
    EXPECT_EQ(ReadUntilClosed(idle), "");
    close(idle);
    EXPECT_EQ(SignIn("0801199099999").body["s"], 101);
}

TEST_F(BackendServerTest, OneClientCannotHoldMoreThanItsShareOfConnections) {
    StopServer();
    serverOptions.maxConnectionsPerClient = 4;
    StartServer();
    std::vector<int> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(ConnectFrom("127.0.0.2"));
    int over = ConnectFrom("127.0.0.2");
    std::string refused = ReadUntilClosed(over);
    close(over);
    EXPECT_EQ(FirstStatus(refused), 503) << refused;
    EXPECT_NE(refused.find("Too many connections from this address"), std::string::npos);
    // Other clients are served meanwhile.
    EXPECT_EQ(SignIn("0801199099999").body["s"], 101);
    EXPECT_EQ(SignInStatusFrom("127.0.0.3", "0801199099999"), 101);

    // Once one of its connections ends, the client gets a connection again.
    close(held.back());
    held.pop_back();
    int status = -1;
    for (int attempt = 0; attempt < 200 && status != 101; ++attempt) {
        status = SignInStatusFrom("127.0.0.2", "0801199099999");
        if (status != 101) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 101);
    for (int fd : held)
        close(fd);
}

// Behind a reverse proxy every connection comes from the proxy: the client is the address the proxy
// adds to X-Forwarded-For, and only for a proxy the server was told to trust.
TEST_F(BackendServerTest, BehindATrustedProxyTheClientIsTheOneItForwards) {
    StopServer();
    serverOptions.trustedProxies = {"127.0.0.2"};
    serverOptions.maxConnectionsPerClient = 2;
    StartServer();
    auto signInVia = [&](const char* source, const std::string& forwarded) {
        return StatusFrom(source, "/user/session", {{"ps", "0801199099999"}},
                          forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n");
    };
    // Whatever a client put before it, the proxy's own entry is the last one.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(signInVia("127.0.0.2", "203.0.113.7, 10.0.0.1"), 101);
    EXPECT_EQ(signInVia("127.0.0.2", "10.0.0.1"), 102);
    EXPECT_EQ(signInVia("127.0.0.2", "203.0.113.7,10.0.0.2"), 101);
    EXPECT_EQ(signInVia("127.0.0.2", ""), 101); // the proxy itself
    // A client that is no trusted proxy does not choose its address by a header.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(signInVia("127.0.0.3", "10.0.0.3"), 101);
    EXPECT_EQ(signInVia("127.0.0.3", "10.0.0.4"), 102);
    EXPECT_EQ(signInVia("127.0.0.4", "10.0.0.3"), 101);

    // The proxy's connections carry many clients: the cap per client is not theirs.
    std::vector<int> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(ConnectFrom("127.0.0.2"));
    EXPECT_EQ(signInVia("127.0.0.2", "10.0.0.5"), 101);
    for (int fd : held)
        close(fd);
}
