/*
 * Builds JSON records with fixed contents and, for each test, starts a store, a service and an
 * HTTP server in that order. Send and its shorthands go through an HTTP client and return the
 * status with the parsed body; the raw-socket route from ConnectFrom to StatusFrom lets a test
 * choose its client address. The service takes its time from clockSeconds and dateCounter, not
 * from the system clock. The key and serverOptions are handed over in StartServer, so a test that
 * changes them has to restart the server.
 */
#pragma once

// What the backend's server tests share: the records they send, and a fixture that runs the service
// and its HTTP server in-process on a free loopback port over a fresh database. The same tests run
// on a SQLite file and, built with TOVRA_TEST_POSTGRES, on a database of the test program's own
// PostgreSQL server.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "BackendRecords.h"
#include "BackendServer.h"
#include "BackendService.h"
#include "PasswordVault.h"
#include "SqliteBackendStore.h"
#include "TownsData.h"
#include "engine/core/Log.h"
#ifdef TOVRA_TEST_POSTGRES
#include "PostgresBackendStore.h"
#include "postgres/PostgresTestServer.h"
#endif

namespace backendtest {

using namespace backend;
using Json = nlohmann::ordered_json;

inline const std::string kToken = "0123456789abcdef0123456789abcdef";
inline const std::string kBase = "/wsmobile/v1";
// Another prefix for Post's base argument; left out, Post uses kBase.
inline const std::string kApiBase = "/api/wsmobile/v1";

// Status 0 with a null body means that no HTTP answer came. A body that is not JSON becomes a
// discarded value, so the status can still be checked.
struct Answer {
    int status = 0;
    Json body;
};

inline Json UserJson(const std::string& idCode, const std::string& password,
                     const std::string& firstName = "Ana") {
    // The phone number is "9" and the first seven characters of the code: "0801199012345" gives
    // "90801199". Two users whose codes share those seven characters therefore share a number too.
    // The empty lists are spelled Json::array() because a bare {} would become null.
    return Json{{"user_json",
                 {{"user_id", ""},
                  {"first_name", firstName},
                  {"last_name", "López"},
                  {"gender", "f"},
                  {"privacy", "1"},
                  {"id_code", idCode},
                  {"birthdate", "1990-3-5 00:00:00"},
                  {"phone_number", "9" + idCode.substr(0, 7)},
                  {"password", password},
                  {"email", "ana@example.org"},
                  {"town_id", "4"},
                  {"town", "Jutiapa"},
                  {"profile_pic", "/9j/4AAQ"},
                  {"campaign_id", "2"},
                  {"device_name", "owner@example.org"},
                  {"avatar_info", R"({"g":"f","c1":"0","c2":"1","c3":"2","c4":"3","c5":"4","m":"1"})"},
                  {"register_at", ""},
                  {"modified_at", ""},
                  {"lessons_played", Json::array()},
                  {"topics_played", Json::array()}}}};
}

inline Json Topic(int id, const std::string& extraInfo) {
    // The times agree with each other: 10:00:00 to 10:05:00 is the 300 seconds of play_time. Keep
    // them in step when changing one.
    return Json{{"lesson_topic_id", id},
                {"lesson_id", 0},
                {"extra_info", extraInfo},
                {"begin_date", "2026-01-02 10:00:00"},
                {"end_date", "2026-01-02 10:05:00"},
                {"play_time", 300},
                {"lesson_topic_played_id", 0},
                {"lesson_played_id", 0},
                {"processed_at", ""}};
}

inline Json LessonJson(std::int64_t userId, int lessonId, Json topics) {
    // Here 10:00:00 to 10:09:30 makes the 570 seconds. The game_data value is plain text whose key
    // has no quotes, so it does not parse as JSON and has to be compared as a string.
    return Json{{"lessons_played",
                 {{"user_id", userId},
                  {"lesson_id", lessonId},
                  {"game_data", "{avance:1}"},
                  {"begin_date", "2026-01-02 10:00:00"},
                  {"end_date", "2026-01-02 10:09:30"},
                  {"play_time", 570},
                  {"version", "1.0"},
                  {"topic_played", std::move(topics)},
                  {"lesson_played_id", 0},
                  {"processed_at", ""}}}};
}

// The names come out in document order because Json is the ordered variant; plain nlohmann::json
// would sort them. A comparison with the field lists below thus checks the order as well as the
// presence.
inline std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// GoogleTest makes a new object for each test, so the clock, the date counter and the key start
// afresh. The functions given to the service capture this, so the service must be gone before the
// fixture is.
class BackendServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // The process id keeps test programs running side by side apart, and the test name
        // separates the tests within one.
        dir = std::filesystem::temp_directory_path() /
              ("tovra_backend_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would otherwise hand its old
        // database to this test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
#ifdef TOVRA_TEST_POSTGRES
        // Static, so it counts on across the tests of one process: test_1, test_2 and so on.
        static int databases = 0;
        database = "test_" + std::to_string(++databases);
        dbPath = PostgresTestServer::Get().Database(database);
#else
        dbPath = (dir / "backend.db").string();
#endif
        StartServer();
    }

    static constexpr bool OnPostgres() {
#ifdef TOVRA_TEST_POSTGRES
        return true;
#else
        return false;
#endif
    }

    // The store the server under test uses: a SQLite file, or a PostgreSQL database.
    static std::unique_ptr<BackendStore> OpenStore(const std::string& db) {
#ifdef TOVRA_TEST_POSTGRES
        return std::make_unique<PostgresBackendStore>(db);
#else
        return std::make_unique<SqliteBackendStore>(db);
#endif
    }

    void TearDown() override {
        // The server and the store go first, so nothing still has the database file open when its
        // folder is removed.
        StopServer();
        std::filesystem::remove_all(dir);
    }

    void StartServer() {
        // Opens whatever dbPath already holds, so StopServer followed by StartServer serves the
        // same data again, as after a restart.
        store = OpenStore(dbPath);
        ServiceOptions options;
        options.passwordKey = key;
        options.hashIterations = 1000;
        // Read anew at each call, so adding 60 to clockSeconds moves the limits a minute on
        // without any waiting. The value is atomic because the server's threads may read it while
        // the test changes it.
        options.limitNow = [this] {
            return WindowLimit::Clock::time_point(std::chrono::seconds(clockSeconds));
        };
        // Each call gives the next second, so neighbouring stamps differ: the first ends in :00,
        // the second in :01. The 61st wraps to :00 again, so stamps order events only within one
        // run of 60.
        options.dateText = [this] {
            char text[32];
            std::snprintf(text, sizeof text, "2026-01-02 03:04:%02d", dateCounter++ % 60);
            return std::string(text);
        };
        options.towns = ParseTownsCsv(BuiltInTownsCsv());
        service = std::make_unique<BackendService>(*store, std::move(options));
        server = std::make_unique<BackendServer>(*service, kToken, serverOptions);
        // Port 0 lets the system pick a free one, and Bind returns the number the clients need. It
        // can change at a restart.
        port = server->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        server->Start();
    }

    void StopServer() {
        // The reverse of the start order: the server was given a reference to the service, and the
        // service one to the store, so each goes before what it refers to.
        server.reset();
        service.reset();
        store.reset();
    }

    Answer Send(const std::string& method, const std::string& path, const httplib::Params& fields,
                const std::optional<std::string>& token = kToken) {
        httplib::Client client("127.0.0.1", port);
        httplib::Headers headers;
        // Passing std::nullopt leaves the header out altogether, which is different from sending
        // an empty token.
        if (token) headers.emplace(BackendServer::TokenHeader, *token);
        // The fields travel only with a POST; a GET drops them.
        auto result = method == "GET" ? client.Get(path, headers) : client.Post(path, headers, fields);
        if (!result) {
            // Marks the test as failed without ending it, so the caller goes on with an empty
            // answer.
            ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(result.error());
            return {};
        }
        Answer answer;
        answer.status = result->status;
        // The last argument turns exceptions off, so a malformed body does not throw out of the
        // test.
        answer.body = Json::parse(result->body, nullptr, false);
        return answer;
    }

    Answer Post(const std::string& path, const httplib::Params& fields, const std::string& base = kBase) {
        return Send("POST", base + path, fields);
    }

    Answer Register(const Json& container) {
        return Post("/user/registry", {{"user_json", container.dump()}});
    }
    Answer SignIn(const std::string& ps, const std::string& password) {
        return Post("/user/session", {{"ps", ps}, {"password", password}});
    }
    // As the app signs in: the code alone.
    Answer SignIn(const std::string& ps) {
        return Post("/user/session", {{"ps", ps}});
    }

    // A connection from a loopback source address of our choosing (all of 127/8 is loopback on
    // Linux), so the server sees another client; -1 when it cannot be made.
    int ConnectFrom(const char* sourceAddress) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{}, target{};
        source.sin_family = target.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &source.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        // Binding before connecting is what fixes the source address. The source port is left at
        // zero, so the system chooses it. On success the caller owns the descriptor and has to
        // close it.
        if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            close(fd);
            ADD_FAILURE() << "cannot connect from " << sourceAddress;
            return -1;
        }
        return fd;
    }

    static void SendAll(int fd, const std::string& bytes) {
        // With MSG_NOSIGNAL a connection the server has already closed fails this expectation
        // instead of ending the test program with SIGPIPE.
        EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // Everything the server sends until it closes the connection (or the generous limit passes).
    static std::string ReadUntilClosed(int fd, std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::string answer;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            // Waits in slices of 100 ms so that the time limit is looked at even when the server
            // sends nothing; recv runs only once poll has reported something, so it does not hang.
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative value an error such as a reset; both end the
            // reading with what has arrived so far.
            if (n <= 0) return answer;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        ADD_FAILURE() << "the server kept the connection open";
        return answer;
    }

    // A form POST as raw bytes, ending the connection after the answer.
    static std::string PostRequest(const std::string& path, const std::string& body,
                                   const std::string& extraHeaders = "") {
        // ReadUntilClosed depends on the "Connection: close" line, without which a kept connection
        // would use up its whole time limit. Each line in extraHeaders must end with \r\n, or it
        // runs into the next header. Content-Length counts bytes: the body "ps=1" gives 4.
        return "POST " + kBase + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + BackendServer::TokenHeader +
               ": " + kToken + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
    }

    // The answer's "s" to a form POST from another client address, or -1.
    int StatusFrom(const char* sourceAddress, const std::string& path, const httplib::Params& fields,
                   const std::string& extraHeaders = "") {
        int fd = ConnectFrom(sourceAddress);
        if (fd < 0) return -1;
        SendAll(fd, PostRequest(path, httplib::detail::params_to_query_str(fields), extraHeaders));
        std::string answer = ReadUntilClosed(fd);
        close(fd);
        // The blank line ends the headers, and the body starts four bytes on. An answer without
        // that line, or with a body that is not a JSON object, gives -1.
        std::size_t start = answer.find("\r\n\r\n");
        if (start == std::string::npos) return -1;
        Json json = Json::parse(answer.substr(start + 4), nullptr, false);
        return json.is_object() ? json.value("s", -1) : -1;
    }
    int SignInStatusFrom(const char* sourceAddress, const std::string& ps) {
        return StatusFrom(sourceAddress, "/user/session", {{"ps", ps}});
    }

    std::filesystem::path dir;
    // The SQLite file, or the PostgreSQL URI and database name.
    std::string dbPath;
    std::string database;
    // Made once per fixture and not in StartServer, so a restarted service has the same key for
    // the passwords already stored.
    std::string key = PasswordVault::NewKey();
    HttpServer::Options serverOptions;
    std::atomic<long> clockSeconds = 1000000;
    std::atomic<int> dateCounter = 0;
    // Declared in the order of their use: members are destroyed in reverse, so the server still
    // goes first if StopServer was not called.
    std::unique_ptr<BackendStore> store;
    std::unique_ptr<BackendService> service;
    std::unique_ptr<BackendServer> server;
    int port = 0;
};

// The same names in the same order as UserJson writes them; the two lists below match LessonJson
// and Topic in the same way. A field added to a record has to be added here at the same place.
inline const std::vector<std::string> kUserFields = {
    "user_id",     "first_name",  "last_name",    "gender",         "privacy",
    "id_code",     "birthdate",   "phone_number", "password",       "email",
    "town_id",     "town",        "profile_pic",  "campaign_id",    "device_name",
    "avatar_info", "register_at", "modified_at",  "lessons_played", "topics_played"};
inline const std::vector<std::string> kLessonFields = {
    "user_id",   "lesson_id", "game_data",    "begin_date",       "end_date",
    "play_time", "version",   "topic_played", "lesson_played_id", "processed_at"};
inline const std::vector<std::string> kTopicFields = {
    "lesson_topic_id",        "lesson_id",        "extra_info",  "begin_date", "end_date", "play_time",
    "lesson_topic_played_id", "lesson_played_id", "processed_at"};

} // namespace backendtest
