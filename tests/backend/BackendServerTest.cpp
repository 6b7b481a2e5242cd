#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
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

using namespace backend;
using Json = nlohmann::ordered_json;

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kBase = "/wsmobile/v1";
const std::string kApiBase = "/api/wsmobile/v1";

struct Answer {
    int status = 0;
    Json body;
};

Json UserJson(const std::string& idCode, const std::string& password, const std::string& firstName = "Ana") {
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

Json Topic(int id, const std::string& extraInfo) {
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

Json LessonJson(std::int64_t userId, int lessonId, Json topics) {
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

std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

class BackendServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        dir = std::filesystem::temp_directory_path() /
              ("tovra_backend_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        dbPath = (dir / "backend.db").string();
        StartServer();
    }

    void TearDown() override {
        StopServer();
        std::filesystem::remove_all(dir);
    }

    void StartServer() {
        store = std::make_unique<SqliteBackendStore>(dbPath);
        ServiceOptions options;
        options.passwordKey = key;
        options.hashIterations = 1000;
        options.steadyNow = [this] {
            return SignInLimiter::Clock::time_point(std::chrono::seconds(clockSeconds));
        };
        options.dateText = [this] {
            char text[32];
            std::snprintf(text, sizeof text, "2026-01-02 03:04:%02d", dateCounter++ % 60);
            return std::string(text);
        };
        options.towns = ParseTownsCsv(BuiltInTownsCsv());
        service = std::make_unique<BackendService>(*store, std::move(options));
        server = std::make_unique<BackendServer>(*service, kToken);
        port = server->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        server->Start();
    }

    void StopServer() {
        server.reset();
        service.reset();
        store.reset();
    }

    Answer Send(const std::string& method, const std::string& path, const httplib::Params& fields,
                const std::optional<std::string>& token = kToken) {
        httplib::Client client("127.0.0.1", port);
        httplib::Headers headers;
        if (token) headers.emplace(BackendServer::TokenHeader, *token);
        auto result = method == "GET" ? client.Get(path, headers) : client.Post(path, headers, fields);
        if (!result) {
            ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(result.error());
            return {};
        }
        Answer answer;
        answer.status = result->status;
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
    Answer SignIn(const std::string& ps) { return Post("/user/session", {{"ps", ps}}); }

    // A sign-in by code from another loopback source address (all of 127/8 is loopback on Linux),
    // so the server sees a second client.
    int SignInStatusFrom(const char* sourceAddress, const std::string& ps) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{}, target{};
        source.sin_family = target.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &source.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
        target.sin_port = htons(static_cast<std::uint16_t>(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            close(fd);
            ADD_FAILURE() << "cannot connect from " << sourceAddress;
            return -1;
        }
        const std::string body = "ps=" + ps;
        const std::string request =
            "POST " + kBase + "/user/session HTTP/1.1\r\nHost: 127.0.0.1\r\n" + BackendServer::TokenHeader +
            ": " + kToken + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        EXPECT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
        std::string answer;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
        close(fd);
        std::size_t start = answer.find("\r\n\r\n");
        if (start == std::string::npos) return -1;
        Json json = Json::parse(answer.substr(start + 4), nullptr, false);
        return json.is_object() ? json.value("s", -1) : -1;
    }

    std::filesystem::path dir;
    std::string dbPath;
    std::string key = PasswordVault::NewKey();
    std::atomic<long> clockSeconds = 1000;
    std::atomic<int> dateCounter = 0;
    std::unique_ptr<SqliteBackendStore> store;
    std::unique_ptr<BackendService> service;
    std::unique_ptr<BackendServer> server;
    int port = 0;
};

const std::vector<std::string> kUserFields = {
    "user_id",     "first_name",  "last_name",    "gender",         "privacy",
    "id_code",     "birthdate",   "phone_number", "password",       "email",
    "town_id",     "town",        "profile_pic",  "campaign_id",    "device_name",
    "avatar_info", "register_at", "modified_at",  "lessons_played", "topics_played"};
const std::vector<std::string> kLessonFields = {
    "user_id",   "lesson_id", "game_data",    "begin_date",       "end_date",
    "play_time", "version",   "topic_played", "lesson_played_id", "processed_at"};
const std::vector<std::string> kTopicFields = {
    "lesson_topic_id",        "lesson_id",        "extra_info",  "begin_date", "end_date", "play_time",
    "lesson_topic_played_id", "lesson_played_id", "processed_at"};

} // namespace

TEST_F(BackendServerTest, ConnectivityCheckAnswersWithoutToken) {
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST_F(BackendServerTest, RequestsWithoutTheRightTokenAreRefusedOnEveryEndpoint) {
    struct Case {
        std::string method, path, recordField;
    };
    const std::vector<Case> cases = {{"POST", "/user/session", "user_data"},
                                     {"POST", "/user/registry", "user_json"},
                                     {"POST", "/user/update", "user_json"},
                                     {"POST", "/lesson/session", "lessons_played"},
                                     {"GET", "/lookup/town", "towns"}};
    httplib::Params fields = {{"user_json", UserJson("0801199000001", "clave").dump()}};
    for (const std::string& base : {kBase, kApiBase}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.method + " " + base + c.path);
            for (const std::optional<std::string>& none :
                 {std::optional<std::string>(), std::optional<std::string>("")}) {
                Answer missing = Send(c.method, base + c.path, fields, none);
                EXPECT_EQ(missing.status, 401);
                EXPECT_EQ(missing.body["s"], 1);
                EXPECT_EQ(Keys(missing.body), (std::vector<std::string>{"s", "m", c.recordField}));
            }
            for (const std::string& wrong : {std::string("0123456789abcdef0123456789abcdee"), kToken + "0",
                                             kToken.substr(0, 31), kToken.substr(1) + "0"}) {
                Answer refused = Send(c.method, base + c.path, fields, wrong);
                EXPECT_EQ(refused.status, 403);
                EXPECT_EQ(refused.body["s"], 2);
            }
        }
    }
    // Nothing got through: the user of the registry and update attempts does not exist.
    EXPECT_EQ(SignIn("0801199000001", "clave").body["s"], 101);
}

TEST_F(BackendServerTest, RegistrationAnswersTheBackendsCopyInRecordOrder) {
    Answer answer = Register(UserJson("0801199012345", "mi clave ñ"));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(Keys(answer.body), (std::vector<std::string>{"s", "m", "user_json"}));
    EXPECT_EQ(answer.body["s"], 200);
    const Json& user = answer.body["user_json"];
    EXPECT_EQ(Keys(user), kUserFields);
    EXPECT_TRUE(std::regex_match(user["user_id"].get<std::string>(), std::regex("[1-9][0-9]*")));
    EXPECT_EQ(user["register_at"], "2026-01-02 03:04:00");
    EXPECT_EQ(user["modified_at"], "2026-01-02 03:04:00");
    EXPECT_EQ(user["password"], "mi clave ñ");
    EXPECT_EQ(user["last_name"], "López");
    EXPECT_EQ(user["avatar_info"], UserJson("x", "y")["user_json"]["avatar_info"]);
    EXPECT_EQ(user["lessons_played"], Json::array());

    Answer again = Register(UserJson("0801199012345", "mi clave ñ"));
    EXPECT_EQ(again.body["s"], 203);
}

TEST_F(BackendServerTest, SignInByTheCodeAloneAnswersTheRecordWithItsPassword) {
    const std::string password = "mi clave ñ & más=1";
    std::string userId = Register(UserJson("0801199012345", password)).body["user_json"]["user_id"];
    Answer ok = SignIn("0801199012345");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(Keys(ok.body), (std::vector<std::string>{"s", "m", "user_data"}));
    EXPECT_EQ(ok.body["s"], 100);
    EXPECT_EQ(Keys(ok.body["user_data"]), kUserFields);
    EXPECT_EQ(ok.body["user_data"]["user_id"], userId);
    EXPECT_EQ(ok.body["user_data"]["password"], password);
    EXPECT_EQ(ok.body["user_data"]["profile_pic"], "/9j/4AAQ");
    // Through the phone number while no one else has it.
    EXPECT_EQ(SignIn("90801199").body["user_data"]["password"], password);

    // A profile change with the password keeps it readable for the next sign-in.
    Post("/user/update", {{"user_json", UserJson("0801199012345", password, "Ana María").dump()}});
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["first_name"], "Ana María");
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], password);

    Register(UserJson("0801199054321", "otra")); // the same phone number "90801199"
    struct Case {
        httplib::Params fields;
        const char* what;
    };
    const std::vector<Case> refused = {{{{"ps", "0801199099999"}}, "unknown user"},
                                       {{{"ps", "90801199"}}, "phone number shared by two users"},
                                       {{{"ps", ""}}, "empty code"},
                                       {{{"ps", std::string(65, '1')}}, "code too long"},
                                       {{}, "no fields"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Answer a = Post("/user/session", c.fields);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["s"], 101);
        EXPECT_EQ(Keys(a.body["user_data"]), kUserFields);
        EXPECT_EQ(a.body["user_data"]["id_code"], "");
        EXPECT_EQ(a.body["user_data"]["password"], "");
    }
}

TEST_F(BackendServerTest, SignInWithAPasswordChecksItByIdCodeOrPhone) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    Answer ok = SignIn("0801199012345", "clave");
    EXPECT_EQ(Keys(ok.body), (std::vector<std::string>{"s", "m", "user_data"}));
    EXPECT_EQ(ok.body["s"], 100);
    EXPECT_EQ(Keys(ok.body["user_data"]), kUserFields);
    EXPECT_EQ(ok.body["user_data"]["user_id"], userId);
    EXPECT_EQ(ok.body["user_data"]["id_code"], "0801199012345");
    EXPECT_EQ(ok.body["user_data"]["password"], "clave");

    EXPECT_EQ(SignIn("90801199", "clave").body["user_data"]["id_code"], "0801199012345");

    struct Case {
        httplib::Params fields;
        const char* what;
    };
    const std::vector<Case> refused = {{{{"ps", "0801199012345"}, {"password", "Clave"}}, "wrong password"},
                                       {{{"ps", "0801199099999"}, {"password", "clave"}}, "unknown user"},
                                       {{{"ps", "0801199012345"}, {"password", ""}}, "empty password"},
                                       {{{"password", "clave"}}, "no id code"},
                                       {{}, "no fields"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Answer a = Post("/user/session", c.fields);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["s"], 101);
        EXPECT_EQ(a.body["user_data"]["id_code"], "");
        EXPECT_EQ(a.body["user_data"]["password"], "");
    }
}

TEST_F(BackendServerTest, RepeatedFailedSignInsBlockTheIdCodeForAMinute) {
    Register(UserJson("0801199012345", "clave"));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SignIn("0801199012345", "nope").body["s"], 101);
    // Blocked now, even with the right password and through the phone number.
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 102);
    EXPECT_EQ(SignIn("90801199", "clave").body["s"], 102);
    // The app's own sign-in sends no password and is not held up by someone else's guesses.
    EXPECT_EQ(SignIn("0801199012345").body["s"], 100);
    // An update cannot be used to go on guessing.
    Answer update = Post("/user/update", {{"user_json", UserJson("0801199012345", "guess").dump()}});
    EXPECT_EQ(update.body["s"], 303);
    // Other users are not affected.
    Register(UserJson("0801199054321", "otra"));
    EXPECT_EQ(SignIn("0801199054321", "otra").body["s"], 100);

    clockSeconds += 61;
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 100);
}

TEST_F(BackendServerTest, SignInsAreRateLimitedPerClientAddress) {
    Register(UserJson("0801199012345", "clave"));
    // Known, unknown and malformed requests all count: walking codes is what the limit is for.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        Answer a = i % 3 == 0   ? SignIn("0801199012345")
                   : i % 3 == 1 ? SignIn("08011990" + std::to_string(20000 + i))
                                : Post("/user/session", {});
        EXPECT_EQ(a.body["s"], i % 3 == 0 ? 100 : 101);
    }
    Answer blocked = SignIn("0801199012345");
    EXPECT_EQ(blocked.status, 200);
    EXPECT_EQ(blocked.body["s"], 102);
    EXPECT_EQ(blocked.body["user_data"]["password"], "");
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 102); // the password path too
    EXPECT_EQ(SignInStatusFrom("127.0.0.2", "0801199012345"), 100);
    // The other operations are not limited.
    EXPECT_EQ(Post("/user/update", {{"user_json", UserJson("0801199012345", "clave").dump()}}).body["s"],
              300);

    clockSeconds += 59;
    EXPECT_EQ(SignIn("0801199012345").body["s"], 102);
    clockSeconds += 1; // the first requests leave the window
    EXPECT_EQ(SignIn("0801199012345").body["s"], 100);
}

TEST_F(BackendServerTest, UpdateCreatesOrChangesTheUserOnlyWithItsPassword) {
    // The app's synchronisation sends users registered offline to the update.
    Answer created = Post("/user/update", {{"user_json", UserJson("0801199012345", "clave").dump()}});
    ASSERT_EQ(created.body["s"], 300);
    const Json& first = created.body["user_json"];
    EXPECT_EQ(Keys(first), kUserFields);
    EXPECT_FALSE(first["modified_at"].get<std::string>().empty());

    Json changed = UserJson("0801199012345", "clave", "Ana María");
    changed["user_json"]["user_id"] = "999"; // the backend's ids are its own
    changed["user_json"]["register_at"] = "1999-01-01 00:00:00";
    changed["user_json"]["lessons_played"] =
        Json::array({LessonJson(999, 1, Json::array())["lessons_played"]});
    Answer updated = Post("/user/update", {{"user_json", changed.dump()}});
    ASSERT_EQ(updated.body["s"], 300);
    const Json& second = updated.body["user_json"];
    EXPECT_EQ(second["user_id"], first["user_id"]);
    EXPECT_EQ(second["first_name"], "Ana María");
    EXPECT_EQ(second["password"], "clave"); // the app writes this record back into the user's file
    EXPECT_EQ(second["register_at"], first["register_at"]);
    EXPECT_NE(second["modified_at"], first["modified_at"]);
    EXPECT_EQ(second["lessons_played"], Json::array());

    Answer stranger = Post("/user/update", {{"user_json", UserJson("0801199012345", "otra", "Eva").dump()}});
    EXPECT_EQ(stranger.body["s"], 303);
    EXPECT_EQ(SignIn("0801199012345", "clave").body["user_data"]["first_name"], "Ana María");
}

TEST_F(BackendServerTest, BadInputGetsTheOperationsFailureCodes) {
    struct Case {
        std::string path;
        httplib::Params fields;
        int registryCode;
    };
    Json noId = UserJson("", "clave");
    Json noPassword = UserJson("0801199012345", "");
    Json wrongType = UserJson("0801199012345", "clave");
    wrongType["user_json"]["first_name"] = 5;
    const std::vector<std::pair<httplib::Params, int>> userCases = {
        {{}, 1},
        {{{"user_json", ""}}, 4},
        {{{"user_json", "not json"}}, 4},
        {{{"user_json", "{\"user_json\":"}}, 4},
        {{{"user_json", "[1,2]"}}, 4},
        {{{"user_json", R"({"user_json":"text"})"}}, 4},
        {{{"user_json", R"({"other":{}})"}}, 4},
        {{{"user_json", wrongType.dump()}}, 4},
        {{{"user_json", noId.dump()}}, 1},
        {{{"user_json", noPassword.dump()}}, 1},
        {{{"user_json", UserJson(std::string(65, '1'), "clave").dump()}}, 3},
    };
    for (const auto& [fields, offset] : userCases) {
        SCOPED_TRACE(fields.empty() ? std::string("no fields") : fields.begin()->second.substr(0, 40));
        EXPECT_EQ(Post("/user/registry", fields).body["s"], 200 + offset);
        EXPECT_EQ(Post("/user/update", fields).body["s"], 300 + offset);
    }

    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    std::int64_t id = std::stoll(userId);
    Json wrongTopic = LessonJson(id, 3, Json::array({Topic(1, "")}));
    wrongTopic["lessons_played"]["topic_played"][0]["play_time"] = "300";
    const std::vector<std::pair<httplib::Params, int>> lessonCases = {
        {{}, 501},
        {{{"lessons_played", "not json"}}, 502},
        {{{"lessons_played", R"({"lessons_played":[]})"}}, 502},
        {{{"lessons_played", wrongTopic.dump()}}, 502},
        {{{"lessons_played", LessonJson(id, 0, Json::array()).dump()}}, 501},
        {{{"lessons_played", LessonJson(0, 3, Json::array()).dump()}}, 501},
        {{{"lessons_played", LessonJson(id, 3, Json::array({Topic(0, "")})).dump()}}, 501},
        {{{"lessons_played", LessonJson(id + 100, 3, Json::array()).dump()}}, 503},
    };
    for (const auto& [fields, code] : lessonCases) {
        SCOPED_TRACE(fields.empty() ? std::string("no fields") : fields.begin()->second.substr(0, 40));
        Answer a = Post("/lesson/session", fields);
        EXPECT_EQ(a.body["s"], code);
        EXPECT_EQ(Keys(a.body["lessons_played"]), kLessonFields);
    }

    // A JSON body instead of a form carries no fields.
    httplib::Client client("127.0.0.1", port);
    auto json = client.Post((kBase + "/user/registry").c_str(), {{BackendServer::TokenHeader, kToken}},
                            UserJson("0801199054321", "clave").dump(), "application/json");
    ASSERT_TRUE(json);
    EXPECT_EQ(Json::parse(json->body)["s"], 201);
}

TEST_F(BackendServerTest, LessonSessionsAreStoredPerUserAndLesson) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    std::int64_t id = std::stoll(userId);
    const std::string extra = R"({"keys":["help_button"],"values":["2"]})";
    Answer first =
        Post("/lesson/session",
             {{"lessons_played", LessonJson(id, 3, Json::array({Topic(11, extra), Topic(12, "")})).dump()}},
             kApiBase);
    ASSERT_EQ(first.body["s"], 500);
    const Json& lesson = first.body["lessons_played"];
    EXPECT_EQ(Keys(lesson), kLessonFields);
    EXPECT_EQ(lesson["user_id"], id);
    EXPECT_EQ(lesson["lesson_id"], 3);
    EXPECT_EQ(lesson["play_time"], 570);
    EXPECT_GT(lesson["lesson_played_id"].get<int>(), 0);
    EXPECT_FALSE(lesson["processed_at"].get<std::string>().empty());
    ASSERT_EQ(lesson["topic_played"].size(), 2u);
    for (const Json& topic : lesson["topic_played"]) {
        EXPECT_EQ(Keys(topic), kTopicFields);
        EXPECT_EQ(topic["lesson_id"], 3);
        EXPECT_EQ(topic["lesson_played_id"], lesson["lesson_played_id"]);
        EXPECT_GT(topic["lesson_topic_played_id"].get<int>(), 0);
        EXPECT_EQ(topic["processed_at"], lesson["processed_at"]);
    }
    EXPECT_EQ(lesson["topic_played"][0]["extra_info"], extra);

    // The app sends the whole lesson again after a topic changed: same session, same topic ids.
    const std::string changed = R"({"keys":["help_button"],"values":["3"]})";
    Answer again = Post(
        "/lesson/session",
        {{"lessons_played", LessonJson(id, 3, Json::array({Topic(11, changed), Topic(13, "")})).dump()}});
    ASSERT_EQ(again.body["s"], 500);
    const Json& merged = again.body["lessons_played"];
    EXPECT_EQ(merged["lesson_played_id"], lesson["lesson_played_id"]);
    ASSERT_EQ(merged["topic_played"].size(), 3u);
    EXPECT_EQ(merged["topic_played"][0]["lesson_topic_played_id"],
              lesson["topic_played"][0]["lesson_topic_played_id"]);
    EXPECT_EQ(merged["topic_played"][0]["extra_info"], changed);
    EXPECT_EQ(merged["topic_played"][2]["lesson_topic_id"], 13);

    Answer other = Post("/lesson/session", {{"lessons_played", LessonJson(id, 4, Json::array()).dump()}});
    EXPECT_NE(other.body["lessons_played"]["lesson_played_id"], lesson["lesson_played_id"]);

    // Signing in on another device brings the lessons back as accepted.
    Json lessons = SignIn("0801199012345", "clave").body["user_data"]["lessons_played"];
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_EQ(lessons[0]["lesson_id"], 3);
    EXPECT_EQ(lessons[0]["topic_played"].size(), 3u);
    EXPECT_FALSE(lessons[1]["processed_at"].get<std::string>().empty());
}

TEST_F(BackendServerTest, TownLookupListsTheMunicipalities) {
    Answer towns = Send("GET", kApiBase + "/lookup/town", {});
    ASSERT_EQ(towns.status, 200);
    EXPECT_EQ(towns.body["s"], 600);
    ASSERT_EQ(towns.body["towns"].size(), 298u);
    // Numbered from 1, as the app numbers them.
    EXPECT_EQ(towns.body["towns"][0],
              (Json{{"town_id", "1"}, {"code", "0101"}, {"department", "Atlántida"}, {"town", "La Ceiba"}}));
    EXPECT_EQ(towns.body["towns"][297]["town_id"], "298");
    EXPECT_EQ(towns.body["towns"][297]["town"], "Yorito");

    SqliteBackendStore store2((dir / "other.db").string());
    ServiceOptions noTowns;
    noTowns.passwordKey = key;
    noTowns.hashIterations = 1000;
    BackendService empty(store2, std::move(noTowns));
    EXPECT_EQ(Json::parse(empty.LookupTowns())["s"], 601);
}

TEST_F(BackendServerTest, DataSurvivesARestart) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    Post("/lesson/session",
         {{"lessons_played", LessonJson(std::stoll(userId), 3, Json::array({Topic(11, "")})).dump()}});

    StopServer();
    StartServer();

    Answer signIn = SignIn("0801199012345", "clave");
    ASSERT_EQ(signIn.body["s"], 100);
    EXPECT_EQ(signIn.body["user_data"]["user_id"], userId);
    EXPECT_EQ(signIn.body["user_data"]["town"], "Jutiapa");
    ASSERT_EQ(signIn.body["user_data"]["lessons_played"].size(), 1u);
    EXPECT_EQ(signIn.body["user_data"]["lessons_played"][0]["topic_played"][0]["lesson_topic_id"], 11);
    EXPECT_EQ(SignIn("0801199012345", "wrong").body["s"], 101);
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], "clave");
    EXPECT_EQ(Register(UserJson("0801199054321", "x")).body["user_json"]["user_id"],
              std::to_string(std::stoll(userId) + 1));
}

TEST_F(BackendServerTest, PasswordsSealedUnderAnotherKeyDoNotOpen) {
    Register(UserJson("0801199012345", "SecretoMuyRaro4711"));
    StopServer();
    key = PasswordVault::NewKey();
    StartServer();
    engine::Log::ClearCapture();

    Answer a = SignIn("0801199012345");
    EXPECT_EQ(a.body["s"], 101);
    EXPECT_EQ(a.body["user_data"]["password"], "");
    EXPECT_TRUE(engine::Log::Contains("the stored password does not open with this server's key"));
    EXPECT_FALSE(engine::Log::Contains("SecretoMuyRaro4711"));
    EXPECT_FALSE(engine::Log::Contains("0801199012345"));
    // The hash does not depend on the key: the password path still signs in, and an update that
    // proves the password seals it under the key in use.
    EXPECT_EQ(SignIn("0801199012345", "SecretoMuyRaro4711").body["s"], 100);
    Post("/user/update", {{"user_json", UserJson("0801199012345", "SecretoMuyRaro4711").dump()}});
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], "SecretoMuyRaro4711");
}

TEST_F(BackendServerTest, PasswordsAreNeitherStoredNorLoggedInClear) {
    engine::Log::ClearCapture();
    const std::string password = "SecretoMuyRaro4711";
    Register(UserJson("0801199012345", password));
    SignIn("0801199012345", password);
    SignIn("0801199012345", password + "x");
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], password);
    Post("/user/update", {{"user_json", UserJson("0801199012345", password).dump()}});

    auto scan = [&](const char* when) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(password), std::string::npos) << when << ": " << entry.path();
            ++files;
        }
        return files;
    };
    // While serving, the newest pages are in the WAL; after the stop they are folded into the file.
    EXPECT_TRUE(std::filesystem::exists(dbPath + "-wal"));
    scan("serving");
    StopServer();
    EXPECT_GT(scan("stopped"), 0);
    EXPECT_FALSE(engine::Log::Contains(password));
    EXPECT_TRUE(engine::Log::Contains("POST /wsmobile/v1/user/session 200"));
    StartServer();
}

TEST_F(BackendServerTest, ConcurrentClientsAllGetTheirAnswers) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::vector<std::string> ids(kThreads);
    std::vector<int> signIns(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            std::string code = "08011990" + std::to_string(10000 + i);
            ids[static_cast<std::size_t>(i)] = Register(UserJson(code, "clave")).body["user_json"]["user_id"];
            signIns[static_cast<std::size_t>(i)] = SignIn(code, "clave").body["s"];
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(distinct.count(""), 0u);
    for (int s : signIns)
        EXPECT_EQ(s, 100);
}

TEST(BackendServiceDate, LocalDateTextIsTheBackendDateForm) {
    EXPECT_TRUE(std::regex_match(BackendService::LocalDateText(),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
}

TEST_F(BackendServerTest, ALearnersRecordLargerThanAFewKilobytesIsAccepted) {
    // A user with a photo and many lessons far exceeds the 8 KiB a form may have by default.
    Json big = UserJson("0801199012345", "clave");
    big["user_json"]["profile_pic"] = std::string(40000, 'A');
    Answer a = Post("/user/update", {{"user_json", big.dump()}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["s"], 300);
    EXPECT_EQ(a.body["user_json"]["profile_pic"].get<std::string>().size(), 40000u);
}
