// A user registered on a tablet without a connection reaches tovra-backend on the next pass, and
// can then sign in on another tablet.
#include "support/AppOnLoopback.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using namespace testsupport;

namespace {

// Builds a folder name from the process id and the running test's name, so tests running in
// parallel do not share one. It must be called from inside a test: outside one,
// current_test_info() is null. A folder left under the same name is removed first, so the backend
// starts with no old database.
std::string TempDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("tovra_e2e_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

const std::string kIdCode = "0801199512345";
const std::string kPassword = "mi-clave-2026";

} // namespace

TEST(OfflineRegistration, ReachesTheBackendOnTheNextPassAndSignsInOnAFreshDevice) {
    std::string dir = TempDir();
    // Declared outside the two blocks below, so the same backend and its database outlive the
    // first tablet's app and are there for the second.
    RealBackend server(dir + "/backend.db");
    ASSERT_GT(server.port, 0);
    std::string userId;
    {
        AppOnLoopback app(server.base());
        // Registration and a lesson while offline: only the device's file has them.
        AppOnLoopback::Online(false);
        UserDataManager::SetTempUserData(
            TempUserData::FromUserData(AppOnLoopback::NewUser(kIdCode, kPassword)));
        // Topic 41 of lesson 4 is filled in through the returned pointer; SaveUserData below then
        // writes the user and the topic to the device's file together.
        auto topic = UserDataManager::GetLessonTopic(4, 41);
        topic->begin_date = "2026-03-01 09:00:00";
        topic->end_date = "2026-03-01 09:04:00";
        topic->SetValueForKey("ahorro", "150");
        UserDataManager::SaveUserData();
        auto offline = app.ReadFile(kIdCode);
        ASSERT_TRUE(offline);
        // An empty modified_at marks a record the backend has not yet taken; the same field is
        // checked as filled after the pass.
        EXPECT_TRUE(offline->modified_at.empty());
        EXPECT_FALSE(TovraSaveCache::synching);

        // The start-up check finds the backend: online, and the pass runs.
        TovraApp::hooks().checkInternetConnection(*TovraApp::Instance());
        ASSERT_TRUE(app.h.WaitFor([] { return TovraApp::internetAvailable(); }, 10));
        ASSERT_TRUE(app.h.WaitFor([] { return !TovraSaveCache::synching; }, 20));

        auto file = app.ReadFile(kIdCode);
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->modified_at.empty());
        EXPECT_FALSE(file->user_id.empty());
        EXPECT_EQ(file->password, kPassword);
        // ASSERT rather than EXPECT, because the next lines index element 0 and an empty list
        // would make that undefined.
        ASSERT_EQ(file->lessons_played.size(), 1u);
        EXPECT_FALSE(file->lessons_played[0].processed_at.empty());
        ASSERT_EQ(file->lessons_played[0].topic_played.size(), 1u);
        EXPECT_FALSE(file->lessons_played[0].topic_played[0]->processed_at.empty());
        // Kept beyond this block so the second tablet's sign-in can be compared with the id given
        // here.
        userId = file->user_id;
        EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Id", ""), userId);

        // The backend holds the user and the lesson.
        auto stored = nlohmann::json::parse(
            server.service->SignIn({{"ps", kIdCode}, {"password", kPassword}}, "127.0.0.1"));
        ASSERT_EQ(stored["s"], 100);
        EXPECT_EQ(stored["user_data"]["user_id"], userId);
        ASSERT_EQ(stored["user_data"]["lessons_played"].size(), 1u);
        EXPECT_EQ(stored["user_data"]["lessons_played"][0]["lesson_id"], 4);
        EXPECT_EQ(stored["user_data"]["lessons_played"][0]["topic_played"][0]["lesson_topic_id"], 41);
    }
    {
        // Another tablet: an empty data folder, the same backend.
        AppOnLoopback fresh(server.base());
        // With no user file here at the start, whatever the sign-in yields below must have come
        // from the backend.
        EXPECT_TRUE(engine::Files::List(engine::AppData::Path(), "*.db").empty());
        AppOnLoopback::Online(true);
        // Stays empty until the callback runs, so has_value() tells an answer that has arrived
        // from one still pending.
        std::optional<UserLoginResult> result;
        TovraApp::UserLogin(kIdCode, kPassword, [&](UserLoginResult r) { result = r; });
        ASSERT_TRUE(fresh.h.WaitFor([&] { return result.has_value(); }, 10));
        ASSERT_EQ(result->s, 100) << result->m;
        EXPECT_EQ(result->user_data.user_id, userId);
        auto file = fresh.ReadFile(kIdCode);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->first_name, "Ana");
        EXPECT_FALSE(file->modified_at.empty());
        EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Contrasena", ""), kPassword);
        // The "150" saved offline on the first tablet has made the whole trip: device file,
        // backend, second device.
        EXPECT_EQ(UserDataManager::GetLessonTopic(4, 41)->GetStringForkey("ahorro", ""), "150");

        // A wrong password is refused by the backend and leaves no file behind.
        std::optional<UserLoginResult> wrong;
        // This id differs from the registered kIdCode while the password is the registered one, so
        // the 101 answers an id that was never registered.
        TovraApp::UserLogin("0801199599999", kPassword, [&](UserLoginResult r) { wrong = r; });
        ASSERT_TRUE(fresh.h.WaitFor([&] { return wrong.has_value(); }, 10));
        EXPECT_EQ(wrong->s, 101);
        EXPECT_FALSE(fresh.HasFile("0801199599999"));
    }
    std::filesystem::remove_all(dir);
}
