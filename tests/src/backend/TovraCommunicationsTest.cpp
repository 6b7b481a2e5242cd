/*
 * Runs the backend client against a real HTTP server on the loopback interface and checks what
 * arrives there: body, token header and path. The fixture points both host settings at that one
 * server, so a change of URL type shows as another path, not another machine. Requests and the
 * connectivity routine finish later, so the tests wait through the harness, for at most 5 seconds,
 * before they look at results.
 */
#include "backend/TovraCommunications.h"
#include "core/TovraApp.h"
#include "engine/core/Config.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

using namespace Tovra::Framework::Managers;

namespace {

// A loopback server that records what reaches it.
struct Server {
    httplib::Server http;
    std::thread thread;
    int port = 0;
    // Guards the three vectors while the handler fills them on the server's threads. They grow
    // together, so one index describes one request.
    std::mutex mutex;
    std::vector<std::string> bodies, tokens, paths;

    Server() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            bodies.push_back(req.body);
            tokens.push_back(req.get_header_value("X-Tovra-App-Token"));
            paths.push_back(req.path);
            res.set_content("{}", "application/json");
        };
        // One request per connection: a kept-alive connection would hold the stop for seconds.
        http.set_keep_alive_max_count(1);
        http.Post(".*", record);
        http.Get(".*", record);
        // Binding happens before the thread starts, so the port picked by the system is known by
        // the time base() is called.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        // Neither a first request nor a stop can come before the server is listening.
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        // Stopping ends listen_after_bind, which lets the join return; destroying a thread still
        // joinable would terminate the program.
        http.stop();
        thread.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

struct CommsFixture : ::testing::Test {
    void SetUp() override {
        engine::Config::Override("developmentHost", server.base());
        engine::Config::Override("productionHost", server.base());
        engine::Config::Override("appToken", "0123456789abcdef0123456789abcdef");
    }
    // Declared before the harness, so it is destroyed after it and still answers while the harness
    // shuts down.
    Server server;
    engine::testing::Harness h;
};

} // namespace

TEST_F(CommsFixture, PostSendsTheFieldsAndTheTokenToTheSelectedBase) {
    engine::HttpFields fields{{"user_json", "{\"a\":\"ñ\"}"}};
    auto req = TovraCommunications::POST("/user/update", &fields);
    ASSERT_TRUE(h.WaitFor([&] { return req->IsDone(); }, 5));
    EXPECT_EQ(req->Error(), "");
    ASSERT_EQ(server.bodies.size(), 1u);
    // Form encoding works on UTF-8 bytes: ñ is C3 B1 and becomes %C3%B1, a quote becomes %22.
    EXPECT_EQ(server.bodies[0], "user_json=%7B%22a%22%3A%22%C3%B1%22%7D");
    EXPECT_EQ(server.tokens[0], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(server.paths[0], "/wsmobile/v1/user/update");

    TovraCommunications::Instance()->URLType = EUrlType::Production;
    auto none = TovraCommunications::POST("/user/session", nullptr);
    ASSERT_TRUE(h.WaitFor([&] { return none->IsDone(); }, 5));
    EXPECT_EQ(server.bodies[1], "");
    // Same server, so only the extra /api prefix shows that the production base was used.
    EXPECT_EQ(server.paths[1], "/api/wsmobile/v1/user/session");
    TovraCommunications::Instance()->URLType = static_cast<EUrlType>(7);
    EXPECT_EQ(TovraCommunications::currentURL(), "");
}

TEST_F(CommsFixture, ConnectivityCheckCallsOneCallbackAndSendsNoToken) {
    int ok = 0, failed = 0;
    auto* host = h.Create("Host")->AddComponent<TovraCommunications>();
    host->StartRoutine(TovraCommunications::CheckInternetConnection([&] { ++ok; }, [&] { ++failed; }));
    ASSERT_TRUE(h.WaitFor([&] { return ok + failed > 0; }, 5));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 0);
    // httplib returns empty text for an absent header, so this covers a header that was not sent.
    EXPECT_EQ(server.tokens.back(), "");

    engine::Config::Override("connectivityUrl", "http://127.0.0.1:1/");
    host->StartRoutine(TovraCommunications::CheckInternetConnection([&] { ++ok; }, [&] { ++failed; }));
    ASSERT_TRUE(h.WaitFor([&] { return failed > 0; }, 5));
    // Extra frames give a late second callback the chance to show in the counts.
    h.StepFrames(5);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 1);
}

TEST_F(CommsFixture, StartUpDecidesOnlineOrOffline) {
    ASSERT_TRUE(h.LoadScene("Inicio"));
    ASSERT_TRUE(h.WaitFor([] { return TovraApp::isInitialized(); }, 5));
    EXPECT_TRUE(TovraApp::internetAvailable());
}
