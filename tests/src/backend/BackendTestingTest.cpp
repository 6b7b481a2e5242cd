#include "support/AppOnLoopback.h"

#include "backend/BackendTesting.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

struct BackendTestingScene : ::testing::Test {
    BackendTestingScene() : app(server.base()) {}
    ~BackendTestingScene() override { std::filesystem::remove_all(dbDir); }

    std::string dbDir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tovra_harness_" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d.string();
    }();
    RecordingBackend server{dbDir + "/backend.db"};
    AppOnLoopback app;
};

} // namespace

// The developer's test scene: nothing goes before the app is initialised; then each button sends
// its request for the test user, and the answer reaches the log and the status line without the
// password.
TEST_F(BackendTestingScene, TheBackendTestingScenesButtonsSignInRegisterAndUpdateTheTestUser) {
    ASSERT_TRUE(app.h.LoadScene("Backend Testing"));
    auto* testing = app.h.Find("BackendTesting")->GetComponent<BackendTesting>();
    ASSERT_TRUE(testing);
    testing->TestRegister();
    EXPECT_TRUE(engine::Log::Contains("BackendTesting: TestRegister waits until the app is initialised."));
    ASSERT_TRUE(app.h.WaitFor([&] { return testing->IsReady(); }, 20));

    auto answered = [&](const char* line) {
        return app.h.WaitFor([&] { return engine::Log::Contains(line); }, 20);
    };
    testing->TestRegister();
    ASSERT_TRUE(answered("/user/registry: 200 OK"));
    testing->TestRegister();
    ASSERT_TRUE(answered("/user/registry: 203"));
    testing->TestUpdate();
    ASSERT_TRUE(answered("/user/update: 300 OK"));
    testing->TestLogin();
    ASSERT_TRUE(answered("/user/session: 100 OK"));
    EXPECT_EQ(testing->status->text, "/user/session: 100 OK");

    EXPECT_EQ(server.To("/user/registry").size(), 2u);
    EXPECT_EQ(server.To("/user/update").size(), 1u);
    ASSERT_EQ(server.To("/user/session").size(), 1u);
    EXPECT_EQ(server.To("/user/session")[0].Field("ps"), "0801199099001");
    EXPECT_NE(server.To("/user/update")[0].Field("user_json").find("\"first_name\":\"Prueba\""),
              std::string::npos);
    EXPECT_FALSE(engine::Log::Contains("prueba-1234"));
}
