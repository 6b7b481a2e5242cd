// Several tovra-backend processes on one store, as a deployment runs them behind one address: a
// SQLite file on one machine, or (built with TOVRA_TEST_POSTGRES) a PostgreSQL database.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "BackendFixture.h"
#include "BackendProgram.h"

using namespace backendtest;

namespace {

// Every server on one store needs the same password key.
const std::string kKeyHex(64, 'a');

class BackendFleetTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tovra_fleet_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
#ifdef TOVRA_TEST_POSTGRES
        static int databases = 0;
        db = PostgresTestServer::Get().Database("fleet_" + std::to_string(++databases));
#else
        db = (dir / "backend.db").string();
#endif
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
    }

    // A server on the store; its port in ports.
    std::unique_ptr<Program> StartServer() {
        auto program = std::make_unique<Program>(
            std::vector<std::string>{"--port", "0", "--db", db},
            std::vector<std::string>{"TOVRA_APP_TOKEN=" + kProgramToken, "TOVRA_BACKEND_KEY=" + kKeyHex});
        ports.push_back(ListeningPort(*program));
        return program;
    }

    // The answer's JSON, or null when no answer came (a server that is gone).
    static Json Post(int port, const std::string& path, const httplib::Params& fields,
                     const std::string& source = "127.0.0.1") {
        httplib::Client client("127.0.0.1", port);
        client.set_interface(source);
        client.set_connection_timeout(std::chrono::seconds(10));
        client.set_read_timeout(std::chrono::seconds(60));
        auto result = client.Post(kBase + path, {{BackendServer::TokenHeader, kProgramToken}}, fields);
        if (!result) return nullptr;
        return Json::parse(result->body, nullptr, false);
    }

    std::filesystem::path dir;
    std::string db;
    std::vector<int> ports;
};

} // namespace

TEST_F(BackendFleetTest, TwoServersOnOneStoreServeTheSameLearnersAndCountTheSameRequests) {
    auto a = StartServer();
    auto b = StartServer();
    Json registered =
        Post(ports[0], "/user/registry", {{"user_json", UserJson("0801199012345", "clave").dump()}});
    ASSERT_EQ(registered["s"], 200);
    Json signIn = Post(ports[1], "/user/session", {{"ps", "0801199012345"}});
    EXPECT_EQ(signIn["s"], 100);
    EXPECT_EQ(signIn["user_data"]["password"], "clave");
    EXPECT_EQ(signIn["user_data"]["user_id"], registered["user_json"]["user_id"]);

    // The same lesson to both at once, as a retrying tablet behind a balancer sends it.
    const std::int64_t userId = std::stoll(registered["user_json"]["user_id"].get<std::string>());
    const std::string lesson = LessonJson(userId, 3, Json::array({Topic(1, ""), Topic(2, "")})).dump();
    std::vector<Json> answers(6);
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < answers.size(); ++i)
        senders.emplace_back([&, i] {
            answers[i] = Post(ports[i % 2], "/lesson/session", {{"lessons_played", lesson}});
        });
    for (auto& t : senders)
        t.join();
    for (const Json& answer : answers) {
        ASSERT_EQ(answer["s"], 500);
        EXPECT_EQ(answer["lessons_played"], answers[0]["lessons_played"]);
    }
    Json lessons = Post(ports[1], "/user/session", {{"ps", "0801199012345"}})["user_data"]["lessons_played"];
    ASSERT_EQ(lessons.size(), 1u);
    EXPECT_EQ(lessons[0]["topic_played"].size(), 2u);

    // One client's sign-ins count together on both servers.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Post(ports[static_cast<std::size_t>(i % 2)], "/user/session", {{"ps", "0801199099999"}},
                       "127.0.0.9")["s"],
                  101);
    EXPECT_EQ(Post(ports[0], "/user/session", {{"ps", "0801199012345"}}, "127.0.0.9")["s"], 102);
    EXPECT_EQ(Post(ports[1], "/user/session", {{"ps", "0801199012345"}}, "127.0.0.9")["s"], 102);
}

// Both servers killed while clients keep writing: whatever either acknowledged is there afterwards.
TEST_F(BackendFleetTest, KillingEveryServerLosesNoAcknowledgedWrite) {
    auto a = StartServer();
    auto b = StartServer();
    std::vector<std::int64_t> users;
    for (const char* code : {"0801199000001", "0801199000002"}) {
        Json registered =
            Post(ports[users.size() % 2], "/user/registry", {{"user_json", UserJson(code, "clave").dump()}});
        ASSERT_EQ(registered["s"], 200);
        users.push_back(std::stoll(registered["user_json"]["user_id"].get<std::string>()));
    }

    std::mutex mutex;
    std::map<std::pair<std::int64_t, int>, Json> acknowledged; // (user, lesson) -> the answer's lesson
    std::atomic<int> count = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; !stop; ++n) {
                const std::int64_t user = users[static_cast<std::size_t>(w % 2)];
                const int lessonId = 1000 * (w + 1) + n;
                Json answer = Post(
                    ports[static_cast<std::size_t>((w + n) % 2)], "/lesson/session",
                    {{"lessons_played", LessonJson(user, lessonId, Json::array({Topic(n + 1, "")})).dump()}});
                if (answer.is_object() && answer["s"] == 500) {
                    std::lock_guard lock(mutex);
                    acknowledged[{user, lessonId}] = answer["lessons_played"];
                    ++count;
                } else if (answer.is_null()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        });
    }
    // Killed while requests are under way.
    for (int i = 0; i < 6000 && count < 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    a->Kill();
    b->Kill();
    stop = true;
    for (auto& t : writers)
        t.join();
    ASSERT_GE(count, 200);

    ports.clear();
    auto restarted = StartServer();
    std::map<std::pair<std::int64_t, int>, Json> stored;
    for (const char* code : {"0801199000001", "0801199000002"}) {
        Json signIn = Post(ports[0], "/user/session", {{"ps", code}});
        ASSERT_EQ(signIn["s"], 100);
        for (const Json& lesson : signIn["user_data"]["lessons_played"])
            stored[{lesson["user_id"].get<std::int64_t>(), lesson["lesson_id"].get<int>()}] = lesson;
    }
    for (const auto& [key, lesson] : acknowledged) {
        auto it = stored.find(key);
        ASSERT_NE(it, stored.end()) << "lesson " << key.second << " of user " << key.first << " was lost";
        EXPECT_EQ(it->second, lesson);
    }
}
