#include "support/AppOnLoopback.h"

#include "backend/TovraSaveCacheUI.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

// The process id and the test name keep test processes that run side by side apart. Clearing the
// directory first matters when an id is reused, since old records would change the backend's
// answers. It needs a running test, because current_test_info() is null outside one.
std::string TempDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("tovra_sync_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

struct Sync : ::testing::Test {
    Sync() : app(server.base(), 1) { AppOnLoopback::Online(true); }
    ~Sync() override { std::filesystem::remove_all(dbDir); }

    // The pass's panel lines, as the diagnostics panel receives them.
    void CollectLines() {
        // Lines are appended without a reset, so a test that runs several passes has to clear the
        // string between them.
        TovraSaveCache::Instance()->ui = [this](const std::string& line) { lines += line; };
    }
    // Returns false only when the flag is still up after the given seconds. A pass that never
    // started also gives true, so callers must check what was sent or written as well.
    bool RunPass(double seconds = 20) {
        TovraSaveCache::SyncUserCache();
        return app.h.WaitFor([] { return !TovraSaveCache::synching; }, seconds);
    }
    // Calls the service directly, so the registration is not one of the requests the pass makes. A
    // failed assertion here leaves only this helper, and the calling test carries on.
    void RegisterOnBackend(const UserData& u) {
        auto answer = server.service->Register({{"user_json", engine::Json::ToJson(UserDataContainer(u))}});
        ASSERT_NE(answer.find("\"s\":200"), std::string::npos) << answer;
    }

    // The order of these members matters: the directory must exist before the server gets a
    // database path in it, and the app needs the server's address. Destruction runs the other way
    // round, so the app goes before the server it talks to.
    std::string dbDir = TempDir();
    RecordingBackend server{dbDir + "/backend.db"};
    AppOnLoopback app;
    std::string lines;
};

} // namespace

TEST_F(Sync, OnlyPendingUsersAreSentAndTheClosingLineCountsTheAccepted) {
    UserData synched = AppOnLoopback::NewUser("1111111111111");
    synched.modified_at = "2026-01-01 10:00:00";
    UserData placeholder = AppOnLoopback::NewUser("0");
    UserData pending = AppOnLoopback::NewUser("3333333333333");
    for (auto* u : {&synched, &placeholder, &pending})
        ASSERT_TRUE(TovraSaveCache::SaveUserData(*u));
    const std::string damaged = R"({"user_json":{"id_code":"2222)";
    ASSERT_TRUE(engine::Files::WriteAtomic(app.FilePath("2222222222222"), damaged));
    CollectLines();
    ASSERT_TRUE(RunPass());
    // A damaged file is passed over, told in the log as well as on the panel, and left as it is.
    EXPECT_TRUE(engine::Log::Contains("User cache file: /userDataCache_****.db cannot be read",
                                      engine::LogLevel::Error));
    EXPECT_EQ(app.FileText("2222222222222"), damaged);

    auto updates = server.To("/user/update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_EQ(updates[0].fields.size(), 1u);
    EXPECT_EQ(updates[0].fields[0].first, "user_json");
    EXPECT_EQ(updates[0].token, kAppToken);
    // The file's text goes as it was read.
    UserData sentAsFile = pending;
    EXPECT_EQ(updates[0].fields[0].second, engine::Json::ToJson(UserDataContainer(sentAsFile)));

    auto file = app.ReadFile("3333333333333");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->modified_at.empty());
    EXPECT_FALSE(file->user_id.empty());
    EXPECT_EQ(file->password, "clave-secreta");
    EXPECT_EQ(app.ReadFile("1111111111111")->modified_at, "2026-01-01 10:00:00");
    EXPECT_NE(lines.find("Reviewing user 0 with ID ."), std::string::npos);
    EXPECT_NE(lines.find("Synching User: 3333333333333 with ID \n"), std::string::npos);
    EXPECT_NE(lines.find("Returned user id " + file->user_id + "\n"), std::string::npos);
    EXPECT_TRUE(lines.ends_with("Synching cache done, 1 users updated succesfully.\n")) << lines;
}

TEST_F(Sync, OnlyTheLessonNotYetAcceptedIsSentAndItsAnswerMerged) {
    UserData u = AppOnLoopback::NewUser("4444444444444");
    // Lesson 1 carries a processed_at and must stay at home; lesson 2, with topics 21 and 22, has
    // none and must be sent.
    Lesson done = AppOnLoopback::PlayedLesson(1, {11});
    done.processed_at = "2026-01-01 09:00:00";
    u.lessons_played = {done, AppOnLoopback::PlayedLesson(2, {21, 22})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    CollectLines();
    ASSERT_TRUE(RunPass());

    EXPECT_EQ(server.To("/user/update").size(), 1u);
    auto sessions = server.To("/lesson/session");
    ASSERT_EQ(sessions.size(), 1u);
    LessonContainer sent;
    // The lesson travels as JSON inside a form field, so it is parsed back and compared by value
    // instead of by text.
    ASSERT_TRUE(engine::Json::FromJsonOverwrite(sessions[0].Field("lessons_played"), sent));
    EXPECT_EQ(sent.lessons_played.lesson_id, 2);
    EXPECT_EQ(sent.lessons_played.game_data, "{avance:1}");
    EXPECT_EQ(sent.lessons_played.play_time, 300);
    EXPECT_EQ(sent.lessons_played.topic_played.size(), 2u);

    auto file = app.ReadFile("4444444444444");
    ASSERT_TRUE(file);
    // The user had no id before the pass, so the one in the lesson can only come from the answer
    // to the update. That is why the update has to be finished before any lesson is sent.
    EXPECT_EQ(std::to_string(sent.lessons_played.user_id), file->user_id);
    ASSERT_EQ(file->lessons_played.size(), 2u);
    EXPECT_EQ(file->lessons_played[0].processed_at, "2026-01-01 09:00:00");
    const Lesson& merged = file->lessons_played[1];
    EXPECT_FALSE(merged.processed_at.empty());
    ASSERT_EQ(merged.topic_played.size(), 2u);
    for (auto& t : merged.topic_played) {
        EXPECT_FALSE(t->processed_at.empty());
        EXPECT_GT(t->lesson_topic_played_id, 0);
        // The answers recorded in the topics must outlive the merge: topic 21 still holds "21" and
        // topic 22 still holds "22".
        EXPECT_EQ(t->GetStringForkey("respuesta", ""), std::to_string(t->lesson_topic_id));
    }
    EXPECT_TRUE(
        engine::Log::Contains("2 lesson topics updated in lesson 2 with the ones got back from server."));
    EXPECT_NE(lines.find("Lesson 2 synched, Ok.\n"), std::string::npos);
}

TEST_F(Sync, MergingTakesTheBackendsTopicsInPlaceAndSkipsTopicsTheLessonLacks) {
    Lesson local = AppOnLoopback::PlayedLesson(5, {51, 52, 53});
    // Kept as a pointer, so that the check further down is about the same object and not about
    // equal contents.
    auto untouched = local.topic_played[1];
    LessonReportResult answer;
    answer.s = 500;
    answer.lessons_played = Lesson(5);
    answer.lessons_played.processed_at = "2026-02-02 02:02:02";
    // The answer lists its topics in another order, leaves out 52 and adds 99, so matching by
    // position would fail. By id, 51 gets 1051 and 53 gets 1053 at their old places, and 99 finds
    // no partner.
    for (int id : {53, 99, 51}) {
        auto t = std::make_shared<LessonTopic>(id);
        t->lesson_topic_played_id = 1000 + id;
        t->processed_at = "2026-02-02 02:02:02";
        answer.lessons_played.topic_played.push_back(t);
    }
    TovraSaveCache::UpdateLessonWithLessonReport(local, answer);
    EXPECT_EQ(local.processed_at, "2026-02-02 02:02:02");
    ASSERT_EQ(local.topic_played.size(), 3u);
    EXPECT_EQ(local.topic_played[0]->lesson_topic_played_id, 1051);
    EXPECT_EQ(local.topic_played[1], untouched);
    EXPECT_EQ(local.topic_played[2]->lesson_topic_played_id, 1053);
    // Topic 99 is dropped and not appended, which is also why the log line counts 2 topics
    // although the answer brought 3.
    EXPECT_EQ(local.IndexOf(LessonTopic(99)), -1);
    EXPECT_TRUE(
        engine::Log::Contains("2 lesson topics updated in lesson 5 with the ones got back from server."));
}

TEST_F(Sync, ARefusedUpdateSendsNoLessonAndLeavesTheUserPending) {
    // Both records have the same id code and differ in the second argument of NewUser, which is
    // enough for the backend to refuse the update.
    UserData onBackend = AppOnLoopback::NewUser("5555555555555", "la-de-siempre");
    RegisterOnBackend(onBackend);
    UserData local = AppOnLoopback::NewUser("5555555555555", "otra-clave");
    local.lessons_played = {AppOnLoopback::PlayedLesson(1, {11})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(local));
    // The raw text is compared later, so even a rewrite of the file with equal values in another
    // layout would show.
    auto before = app.FileText("5555555555555");
    CollectLines();
    ASSERT_TRUE(RunPass());

    EXPECT_EQ(server.To("/user/update").size(), 1u);
    EXPECT_TRUE(server.To("/lesson/session").empty());
    EXPECT_EQ(app.FileText("5555555555555"), before);
    // A space follows the full stop here, where the failures further down have a line break at
    // once, so this line goes on after the fixed text.
    EXPECT_NE(lines.find("Failed getting update response from the server. "), std::string::npos) << lines;
    EXPECT_TRUE(lines.ends_with("Synching cache done, 0 users updated succesfully.\n"));
}

TEST_F(Sync, ARefusedLessonStaysPendingWhileTheOtherLessonsAndTheUserGoThrough) {
    UserData u = AppOnLoopback::NewUser("6666666666666");
    u.lessons_played = {AppOnLoopback::PlayedLesson(7, {71}), AppOnLoopback::PlayedLesson(8, {81})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    server.Script([](const Recorded& r) -> std::optional<Reply> {
        if (r.path.ends_with("/lesson/session") &&
            r.Field("lessons_played").find("\"lesson_id\":7,") != std::string::npos)
            return Reply{200, R"({"s":503,"m":"Registry error","lessons_played":{"lesson_id":7}})"};
        return std::nullopt;
    });
    CollectLines();
    ASSERT_TRUE(RunPass());

    EXPECT_EQ(server.To("/lesson/session").size(), 2u);
    EXPECT_NE(lines.find("Lesson 7 not synched, error 503.\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Lesson 8 synched, Ok.\n"), std::string::npos);
    auto file = app.ReadFile("6666666666666");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->modified_at.empty());
    EXPECT_TRUE(file->lessons_played[0].processed_at.empty());
    EXPECT_FALSE(file->lessons_played[1].processed_at.empty());

    // The user is accepted now, and nothing would send the refused lesson until the learner saved
    // again: the next pass sends it on its own, without an update.
    server.Script({});
    lines.clear();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(server.To("/user/update").size(), 1u);
    auto again = server.To("/lesson/session");
    ASSERT_EQ(again.size(), 3u);
    EXPECT_NE(again[2].Field("lessons_played").find("\"lesson_id\":7,"), std::string::npos);
    EXPECT_NE(lines.find("Sending the lessons of user 6666666666666 the backend has not accepted yet.\n"),
              std::string::npos)
        << lines;
    EXPECT_TRUE(lines.ends_with("Synching cache done, 0 users updated succesfully.\n")) << lines;
    file = app.ReadFile("6666666666666");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->lessons_played[0].processed_at.empty());
    // All accepted: a third pass sends nothing.
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(server.Requests().size(), 4u);
}

// The backend's record is the user from now on, its password too; only a backend that sends no
// password back leaves the file's own, so the user can still sign in on this device offline.
TEST_F(Sync, TheFileTakesTheReturnedPasswordAndKeepsItsOwnOnlyWhenNoneCameBack) {
    struct Case {
        const char* returned;
        const char* kept;
    };
    for (const Case& c : {Case{"cambiada-en-linea", "cambiada-en-linea"}, Case{"", "clave-secreta"}}) {
        SCOPED_TRACE(c.returned);
        ASSERT_TRUE(TovraSaveCache::SaveUserData(AppOnLoopback::NewUser("1212121212121")));
        UserData returned = AppOnLoopback::NewUser("1212121212121", c.returned);
        returned.user_id = "41";
        returned.modified_at = "2026-02-01 08:00:00";
        const std::string answer = engine::Json::ToJson(UserRegistrationResult{300, "OK", returned});
        server.Script([answer](const Recorded&) { return std::optional<Reply>(Reply{200, answer}); });
        ASSERT_TRUE(RunPass());
        auto file = app.ReadFile("1212121212121");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->modified_at, "2026-02-01 08:00:00");
        EXPECT_EQ(file->password, c.kept);
    }
}

TEST_F(Sync, EveryFailureOfTheUpdateLeavesTheUserPendingAndThePassEnds) {
    struct Case {
        const char* name;
        Reply reply;
        bool down = false;
    };
    const std::string kAccepted = R"({"s":300,"m":"OK","user_json":{"id_code":"7777777777777"}})";
    const std::vector<Case> cases = {
        {"server down", {}, true},
        {"HTTP 500 claiming success", {500, kAccepted}},
        {"not JSON", {200, "<html>Service Unavailable</html>"}},
        {"truncated", {200, R"({"s":300,"m":"OK","user_json":{"id_code":"77777)"}},
        {"another user's record", {200, R"({"s":300,"m":"OK","user_json":{"id_code":"8888888888888"}})"}},
        {"never answers", {200, "", true}},
        {"a redirect claiming success", {302, kAccepted}},
        {"nested past the parser's limit",
         {200, R"({"s":300,"m":"OK","user_json":{"id_code":"7777777777777"},"x":)" + std::string(50000, '[') +
                   std::string(50000, ']') + "}"}},
        {"larger than the cap",
         {200, R"({"s":300,"m":"OK","user_json":{"id_code":"7777777777777","x":")" +
                   std::string(80 * 1024, 'a') + "\"}}"}},
        {"trickled without end", {200, kAccepted, false, {}, std::chrono::milliseconds(100)}},
    };
    auto options = engine::HttpClient::Instance().GetOptions();
    options.timeoutSeconds = 3;
    options.maxAnswerBytes = 64 * 1024;
    engine::HttpClient::Instance().SetOptions(options);
    UserData u = AppOnLoopback::NewUser("7777777777777");
    u.lessons_played = {AppOnLoopback::PlayedLesson(1, {11})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    auto before = app.FileText("7777777777777");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        CollectLines();
        engine::Config::Override("developmentHost", c.down ? "http://127.0.0.1:1" : server.base());
        server.Script([&](const Recorded&) { return std::optional<Reply>(c.reply); });
        ASSERT_TRUE(RunPass(30));
        EXPECT_EQ(app.FileText("7777777777777"), before);
        EXPECT_NE(lines.find("Failed getting update response from the server.\n"), std::string::npos)
            << lines;
        EXPECT_TRUE(lines.ends_with("Synching cache done, 0 users updated succesfully.\n"));
    }
    EXPECT_TRUE(server.To("/lesson/session").empty());
}

TEST_F(Sync, ASecondCallDuringAPassStartsNothing) {
    ASSERT_TRUE(TovraSaveCache::SaveUserData(AppOnLoopback::NewUser("9999999999991")));
    server.Script([this](const Recorded& r) -> std::optional<Reply> {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return Reply{200, server.service->Update(backend::FormFields(r.fields.begin(), r.fields.end()))};
    });
    TovraSaveCache::SyncUserCache();
    EXPECT_TRUE(TovraSaveCache::synching);
    TovraSaveCache::SyncUserCache();
    app.h.StepFrames(3);
    TovraSaveCache::SyncUserCache();
    ASSERT_TRUE(app.h.WaitFor([] { return !TovraSaveCache::synching; }, 20));
    app.h.StepFrames(3);
    EXPECT_EQ(server.To("/user/update").size(), 1u);
}

TEST_F(Sync, ThePassEndsEvenWhenItsObjectGoesAwayHalfway) {
    ASSERT_TRUE(TovraSaveCache::SaveUserData(AppOnLoopback::NewUser("9999999999992")));
    // The answer takes 500 ms, so the object is destroyed while the request is still under way.
    server.Script([](const Recorded&) {
        return std::optional<Reply>(Reply{200, "", false, std::chrono::milliseconds(500)});
    });
    TovraSaveCache::SyncUserCache();
    ASSERT_TRUE(TovraSaveCache::synching);
    app.h.world().Destroy(TovraSaveCache::Instance()->gameObject());
    app.h.StepFrames(2);
    // The flag is static and outlives the object. If it stayed up, each later call would take a
    // pass to be running and start nothing.
    EXPECT_FALSE(TovraSaveCache::synching);
}

TEST_F(Sync, ASaveDuringTheWaitStaysPendingAndTheSessionsNewLessonsAreKept) {
    UserData u = AppOnLoopback::NewUser("1212121212121");
    u.lessons_played = {AppOnLoopback::PlayedLesson(1, {11}), AppOnLoopback::PlayedLesson(2, {21})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    UserDataManager::SetTempUserData(TempUserData::FromUserData(u));
    auto screenTopic = UserDataManager::GetLessonTopic(1, 11); // a screen holds this topic
    // The backend answers the update only after a while.
    server.Script([this](const Recorded& r) -> std::optional<Reply> {
        if (!r.path.ends_with("/user/update")) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return Reply{200, server.service->Update(backend::FormFields(r.fields.begin(), r.fields.end()))};
    });
    TovraSaveCache::SyncUserCache();
    ASSERT_TRUE(app.h.WaitFor([&] { return !server.To("/user/update").empty(); }, 20));
    // Meanwhile the user plays on: lesson 2 gets a new answer, lesson 3 is new, and the file is saved.
    UserDataManager::GetLessonTopic(2, 21)->SetValueForKey("respuesta", "cambiada");
    UserDataManager::GetLessonTopic(3, 31)->SetValueForKey("respuesta", "nueva");
    UserDataManager::SaveUserData();
    auto savedMeanwhile = app.FileText("1212121212121");
    ASSERT_TRUE(app.h.WaitFor([] { return !TovraSaveCache::synching; }, 20));

    EXPECT_EQ(app.FileText("1212121212121"), savedMeanwhile);
    EXPECT_TRUE(app.ReadFile("1212121212121")->modified_at.empty());
    TempUserData& held = UserDataManager::tempUserData();
    EXPECT_FALSE(held.GetDictData("Usuario.Id", "").empty());
    EXPECT_EQ(UserDataManager::GetLessonTopic(2, 21)->GetStringForkey("respuesta", ""), "cambiada");
    EXPECT_EQ(UserDataManager::GetLessonTopic(3, 31)->GetStringForkey("respuesta", ""), "nueva");
    // Lesson 1 was not touched: it takes the backend's copy, in the topic the screen holds.
    EXPECT_FALSE(UserDataManager::GetLesson(1).processed_at.empty());
    EXPECT_EQ(UserDataManager::GetLessonTopic(1, 11), screenTopic);
    EXPECT_FALSE(screenTopic->processed_at.empty());
    EXPECT_TRUE(UserDataManager::GetLesson(3).processed_at.empty());
}

TEST_F(Sync, TheSignedInUserTakesTheBackendsIdAndKeepsItsSessionKeys) {
    UserData u = AppOnLoopback::NewUser("1313131313131");
    u.lessons_played = {AppOnLoopback::PlayedLesson(1, {11})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    UserDataManager::SetTempUserData(TempUserData::FromUserData(u));
    // Set after the file was saved, so the file cannot bring this key back if the pass replaced
    // the session's data as a whole.
    UserDataManager::SetValueForKey("Escena.Vista", "3");
    ASSERT_TRUE(RunPass());
    auto file = app.ReadFile("1313131313131");
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Id", ""), file->user_id);
    EXPECT_EQ(UserDataManager::GetStringForkey("Escena.Vista", ""), "3");
    EXPECT_EQ(UserDataManager::GetLesson(1).processed_at, file->lessons_played[0].processed_at);

    // Another user signed in: untouched by a pass over someone else's file.
    UserData other = AppOnLoopback::NewUser("1414141414141");
    // This pending file gives the second pass real work, so the id that stays empty below is not
    // just the result of an idle pass.
    ASSERT_TRUE(TovraSaveCache::SaveUserData(other));
    UserDataManager::SetTempUserData(TempUserData::GetDefault());
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Id", ""), "");
}

TEST_F(Sync, ThePanelListsTheFilesShowsTheConnectionAndKeepsOnlyTheClosingLine) {
    ASSERT_TRUE(TovraSaveCache::SaveUserData(AppOnLoopback::NewUser("2020202020202")));
    UserData synched = AppOnLoopback::NewUser("2121212121212");
    synched.modified_at = "2026-01-01 10:00:00";
    ASSERT_TRUE(TovraSaveCache::SaveUserData(synched));
    ASSERT_TRUE(TovraSaveCache::SaveUserData(AppOnLoopback::NewUser("0")));
    ASSERT_TRUE(engine::Files::WriteAtomic(app.FilePath("2323232323232"), R"({"user_json":{"id_co)"));

    auto* root = app.h.Create("SaveCachePanel");
    root->SetActive(false);
    auto* panel = root->AddComponent<TovraSaveCacheUI>();
    auto* toggle = app.h.Create("Connected", root)->AddComponent<engine::Toggle>();
    toggle->SetIsOn(false);
    auto* notSynched = app.h.Create("NotSynched", root)->AddComponent<engine::Text>();
    auto* synchedLabel = app.h.Create("Synched", root)->AddComponent<engine::Text>();
    auto* message = app.h.Create("Message", root)->AddComponent<engine::Text>();
    auto* button = app.h.Create("Sync", root)->AddComponent<engine::Button>();
    button->interactable = false;
    button->onClick.persistentCalls.push_back({engine::Ref<engine::SceneObject>(root), "ManualSynch", ""});
    panel->connectedTogle = engine::Ref<engine::Toggle>(toggle);
    panel->notSynchedLabel = engine::Ref<engine::Text>(notSynched);
    panel->synchedLabel = engine::Ref<engine::Text>(synchedLabel);
    panel->message = engine::Ref<engine::Text>(message);
    panel->syncButton = engine::Ref<engine::Button>(button);
    message->text = "old";
    root->SetActive(true);

    // A file that cannot be read waits for an adult, marked.
    EXPECT_EQ(notSynched->text, "user_2020202020202.db\nuser_2323232323232.db (dañado)\n");
    EXPECT_EQ(synchedLabel->text, "user_2121212121212.db\n");
    EXPECT_EQ(message->text, "");
    ASSERT_TRUE(app.h.WaitFor([&] { return toggle->isOn(); }, 20));
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(TovraApp::internetAvailable());

    // The button's action saves the signed-in user, which starts a pass while online.
    UserDataManager::SetTempUserData(TempUserData::FromUserData(AppOnLoopback::NewUser("2222222222222")));
    button->Press();
    ASSERT_TRUE(app.h.WaitFor([] { return !TovraSaveCache::synching; }, 20));
    EXPECT_EQ(notSynched->text, "user_2323232323232.db (dañado)\n");
    EXPECT_EQ(synchedLabel->text, "user_2020202020202.db\nuser_2121212121212.db\nuser_2222222222222.db\n");
    EXPECT_EQ(message->text, "Synching cache done, 2 users updated succesfully.\n");

    engine::Config::Override("connectivityUrl", "http://127.0.0.1:1/");
    panel->Refresh();
    ASSERT_TRUE(app.h.WaitFor([&] { return !toggle->isOn(); }, 20));
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(TovraApp::internetAvailable());
}
