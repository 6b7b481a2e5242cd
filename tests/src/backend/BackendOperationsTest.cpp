#include "support/AppOnLoopback.h"

#include "screens/HUD.h"
#include "userdata/TovraCache.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

// Member order matters: the directory must exist before the server opens its database in it, and
// the app's constructor needs the server's base address.
struct Operations : ::testing::Test {
    Operations() : app(server.base()) {}

    // Registers the user on the backend directly, as another tablet would have.
    void RegisterOnBackend(const UserData& u) {
        // Calls the service object without going through HTTP, so the registration does not count
        // among the recorded requests that tests examine later.
        auto answer = server.service->Register({{"user_json", engine::Json::ToJson(UserDataContainer(u))}});
        ASSERT_NE(answer.find("\"s\":200"), std::string::npos) << answer;
    }
    // Steps the app until the callback has filled the slot, then returns a copy. After the time
    // limit the copy is empty, so a missing callback fails the caller's ASSERT_TRUE instead of
    // hanging the run.
    template <class T>
    std::optional<T> Wait(const std::optional<T>& slot, double seconds = 10) {
        app.h.WaitFor([&] { return slot.has_value(); }, seconds);
        return slot;
    }

    // Process id and test name keep tests running side by side apart. Removing the directory first
    // clears what an earlier run with the same id may have left, so the database starts empty.
    std::string dbDir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tovra_ops_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d.string();
    }();
    RecordingBackend server{dbDir + "/backend.db"};
    AppOnLoopback app;
    ~Operations() override { std::filesystem::remove_all(dbDir); }
};

} // namespace

TEST_F(Operations, SignInFromTheDeviceFileAsksNoBackendOnlineOrOffline) {
    UserData stored = AppOnLoopback::NewUser("0801199000011");
    stored.modified_at = "2026-01-01 10:00:00";
    ASSERT_TRUE(TovraSaveCache::SaveUserData(stored));
    for (bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        // Puts back the default user before each round, so that the identity code found afterwards
        // comes from this sign-in and not from the round before.
        UserDataManager::SetTempUserData(TempUserData::GetDefault());
        AppOnLoopback::Online(online);
        std::optional<UserLoginResult> result;
        TovraApp::UserLogin("0801199000011", "clave-secreta", [&](UserLoginResult r) { result = r; });
        ASSERT_TRUE(Wait(result));
        EXPECT_EQ(result->s, 100);
        EXPECT_EQ(result->user_data.first_name, "Ana");
        EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""), "0801199000011");
    }
    // Checked after both rounds: being online must not cause a request either when the device file
    // is enough.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Operations, SignInOfflineWithoutAFileAnswers101WithoutARequest) {
    AppOnLoopback::Online(false);
    std::optional<UserLoginResult> result;
    TovraApp::UserLogin("0801199000022", [&](UserLoginResult r) { result = r; });
    ASSERT_TRUE(Wait(result));
    EXPECT_EQ(result->s, 101);
    EXPECT_EQ(result->m, "ERROR_101");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Operations, SignInOnlineFetchesTheUserAndWritesTheFileOfItsIdCode) {
    UserData u = AppOnLoopback::NewUser("0801199000033");
    RegisterOnBackend(u);
    AppOnLoopback::Online(true);
    // Signed in with the phone number: the file is named after the identity code the backend returns.
    std::optional<UserLoginResult> result;
    TovraApp::UserLogin(u.phone_number, "clave-secreta", [&](UserLoginResult r) { result = r; });
    ASSERT_TRUE(Wait(result));
    ASSERT_EQ(result->s, 100) << result->m;
    auto sessions = server.To("/user/session");
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_EQ(sessions[0].fields.size(), 2u);
    EXPECT_EQ(sessions[0].fields[0], (std::pair<std::string, std::string>{"ps", u.phone_number}));
    EXPECT_EQ(sessions[0].fields[1], (std::pair<std::string, std::string>{"password", "clave-secreta"}));
    EXPECT_EQ(sessions[0].token, kAppToken);

    auto file = app.ReadFile("0801199000033");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->user_id.empty());
    EXPECT_FALSE(file->modified_at.empty());
    EXPECT_EQ(file->password, "clave-secreta");
    // The phone number was typed, but a file under that name would not be found by a later sign-in
    // with the identity code.
    EXPECT_FALSE(app.HasFile(u.phone_number));
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""), "0801199000033");
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Id", ""), file->user_id);
    // The answer holds the password: it never reaches the log.
    for (auto& line : engine::Log::Captured())
        EXPECT_EQ(line.text.find("clave-secreta"), std::string::npos) << line.text;
}

// A learner's file on this tablet is never replaced by the backend's copy: a damaged one stays as it
// is (signed in by identity number, nothing is even asked), and so does a readable one met through
// the phone number, which signs the learner in from the file.
TEST_F(Operations, ALearnersFileOnTheTabletIsNeverReplacedByAnOnlineSignIn) {
    UserData u = AppOnLoopback::NewUser("0801199000044");
    RegisterOnBackend(u);
    AppOnLoopback::Online(true);
    const std::string damaged = R"({"user_json":{"first_name":"Ana","lessons_played":[{"lesson_id":1,)";
    ASSERT_TRUE(engine::Files::WriteAtomic(app.FilePath(u.id_code), damaged));
    struct Case {
        const char* way;
        std::string typed;
    };
    for (const Case& c : {Case{"identity number", u.id_code}, Case{"phone", u.phone_number}}) {
        SCOPED_TRACE(c.way);
        UserDataManager::SetTempUserData(TempUserData::GetDefault());
        std::optional<UserLoginResult> result;
        TovraApp::UserLogin(c.typed, "clave-secreta", [&](UserLoginResult r) { result = r; });
        ASSERT_TRUE(Wait(result));
        EXPECT_EQ(result->s, TovraSaveCache::kUnreadableFile);
        EXPECT_EQ(result->m, "ERROR_UNREADABLE");
        EXPECT_EQ(app.FileText(u.id_code), damaged);
        EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""), "");
    }
    // Only the phone, which names no file, had to be asked whose it is.
    auto sessions = server.To("/user/session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].Field("ps"), u.phone_number);

    // Readable, with progress the backend has not seen: the phone signs in from the file.
    UserData local = u;
    local.lessons_played = {AppOnLoopback::PlayedLesson(3, {31})};
    ASSERT_TRUE(TovraSaveCache::SaveUserData(local));
    const auto before = app.FileText(u.id_code);
    std::optional<UserLoginResult> result;
    TovraApp::UserLogin(u.phone_number, "clave-secreta", [&](UserLoginResult r) { result = r; });
    ASSERT_TRUE(Wait(result));
    EXPECT_EQ(result->s, 100);
    EXPECT_EQ(app.FileText(u.id_code), before);
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""), u.id_code);
    EXPECT_EQ(UserDataManager::GetLessonTopic(3, 31)->lesson_topic_id, 31);
}

TEST_F(Operations, ASignInAnswerWithoutThePasswordKeepsTheOneTyped) {
    AppOnLoopback::Online(true);
    // The scripted reply takes the place of the backend's own. Its empty password must not
    // overwrite the typed one, either in the device file or in the held user.
    server.Script([](const Recorded&) {
        return std::optional<Reply>(Reply{
            200,
            R"({"s":100,"m":"OK","user_data":{"id_code":"0801199000088","user_id":"12","password":""}})"});
    });
    std::optional<UserLoginResult> result;
    TovraApp::UserLogin("0801199000088", "tecleada", [&](UserLoginResult r) { result = r; });
    ASSERT_TRUE(Wait(result));
    EXPECT_EQ(result->s, 100);
    EXPECT_EQ(app.ReadFile("0801199000088")->password, "tecleada");
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Contrasena", ""), "tecleada");
}

TEST_F(Operations, TheTwoArgumentSignInSendsOnlyTheCode) {
    AppOnLoopback::Online(true);
    std::optional<UserLoginResult> result;
    TovraApp::UserLogin("0801199000044", [&](UserLoginResult r) { result = r; });
    ASSERT_TRUE(Wait(result));
    auto sessions = server.To("/user/session");
    ASSERT_EQ(sessions.size(), 1u);
    // With no password given, the field is left out altogether rather than sent empty.
    ASSERT_EQ(sessions[0].fields.size(), 1u);
    EXPECT_EQ(sessions[0].fields[0].first, "ps");
    EXPECT_EQ(result->s, 101); // no such user on the backend
    EXPECT_FALSE(app.HasFile("0801199000044"));

    // A user registered elsewhere comes back with the password, which the device compares later.
    UserData u = AppOnLoopback::NewUser("0801199000045");
    RegisterOnBackend(u);
    std::optional<UserLoginResult> known;
    TovraApp::UserLogin("0801199000045", [&](UserLoginResult r) { known = r; });
    ASSERT_TRUE(Wait(known));
    ASSERT_EQ(known->s, 100) << known->m;
    EXPECT_EQ(known->user_data.password, u.password);
    EXPECT_EQ(app.ReadFile("0801199000045")->password, u.password);
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Contrasena", ""), u.password);
}

// A sign-in counts as a success only when the HTTP status, the record's s and its id_code all fit.
// Each case breaks one of these or sends no record at all, and must leave the held user and the
// device files untouched.
TEST_F(Operations, ASignInThatIsNotASuccessKeepsTheUserAndWritesNoFile) {
    struct Case {
        const char* name;
        Reply reply;
        int expectedS;
        // Empty means that the message is not compared for this case.
        std::string expectedM;
    };
    // The id_code becomes a file name, so an empty one and one with a path in it are both refused
    // even though s is 100. In the last case the HTTP status of 500 outweighs a body that claims
    // success.
    const std::vector<Case> cases = {
        {"blocked",
         {200, R"({"s":102,"m":"Blocked user","user_data":{"id_code":"x1"}})"},
         102,
         "Blocked user"},
        {"success without a record",
         {200, R"({"s":100,"m":"OK","user_data":{"id_code":""}})"},
         kNoAnswerRecord,
         ""},
        {"success with an unsafe code",
         {200, R"({"s":100,"m":"OK","user_data":{"id_code":"../x"}})"},
         kNoAnswerRecord,
         ""},
        {"not a record", {200, "<html>busy</html>"}, kNoAnswerRecord, ""},
        {"HTTP 500 claiming success",
         {500, R"({"s":100,"m":"OK","user_data":{"id_code":"x2"}})"},
         kNoAnswerRecord,
         ""},
    };
    AppOnLoopback::Online(true);
    UserData held = AppOnLoopback::NewUser("0801199000055");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The held user is set anew for each case, so a case that replaced it cannot affect the
        // next one.
        UserDataManager::SetTempUserData(TempUserData::FromUserData(held));
        server.Script([&](const Recorded&) { return std::optional<Reply>(c.reply); });
        std::optional<UserLoginResult> result;
        TovraApp::UserLogin("x1", "pw", [&](UserLoginResult r) { result = r; });
        ASSERT_TRUE(Wait(result));
        EXPECT_EQ(result->s, c.expectedS);
        if (!c.expectedM.empty()) {
            EXPECT_EQ(result->m, c.expectedM);
        }
        EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", ""), "0801199000055");
        // Lists all .db files instead of asking for one name, which also catches a file written
        // under an unexpected code.
        EXPECT_TRUE(engine::Files::List(engine::AppData::Path(), "*.db").empty());
    }
}

TEST_F(Operations, TheBusyIndicatorShowsFromTheCallUntilTheCallbackHasRun) {
    // A stand-in object is the progress icon here.
    auto* icon = app.h.Create("progressIcon");
    icon->SetActive(false);
    // Replaces the lookup through the HUD, so this test needs no HUD object.
    BusyIndicator::finder = [icon] { return icon; };
    AppOnLoopback::Online(true);
    server.Script([](const Recorded& r) -> std::optional<Reply> {
        // The 300 ms delay keeps the sign-in running while the registration is answered. Returning
        // nullopt for other paths leaves them to the backend itself.
        if (r.path.ends_with("/user/session"))
            return Reply{200, R"({"s":101,"m":"no"})", false, std::chrono::milliseconds(300)};
        return std::nullopt;
    });
    int calls = 0;
    bool shownInCallback = false;
    TovraApp::UserLogin("a1", "pw", [&](UserLoginResult) {
        ++calls;
        // Reads the icon inside the callback, since it must be hidden only after the callback has
        // returned.
        shownInCallback = icon->activeSelf();
    });
    std::optional<UserRegistrationResult> registered;
    TovraApp::RegisterUser(engine::Json::ToJson(UserDataContainer(AppOnLoopback::NewUser("0801199000066"))),
                           [&](UserRegistrationResult r) {
                               registered = r;
                               shownInCallback = shownInCallback && icon->activeSelf();
                           });
    // No frame has been stepped yet, so the icon must have been switched on by the calls
    // themselves.
    EXPECT_TRUE(icon->activeSelf());
    ASSERT_TRUE(Wait(registered));
    // The registration answered first; the sign-in still runs, so the icon stays.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(icon->activeSelf());
    ASSERT_TRUE(app.h.WaitFor([&] { return calls == 1; }, 10));
    EXPECT_TRUE(shownInCallback);
    // Two operations were running: the end of the first left one, and only the end of the second
    // hides the icon.
    EXPECT_FALSE(icon->activeSelf());
}

TEST_F(Operations, TheBusyIconIsFoundThroughTheHudsSettingAndIsOptional) {
    EXPECT_EQ(BusyIndicator::Find(), nullptr);
    BusyIndicator::Show(); // no HUD yet: nothing to show, nothing breaks
    BusyIndicator::Hide();
    auto* hud = app.h.Create("HUD")->AddComponent<Tovra::Framework::HUD>();
    // A HUD whose progressIcon is not set gives the same null result as having no HUD.
    EXPECT_EQ(BusyIndicator::Find(), nullptr);
    auto* icon = app.h.Create("Spinner", hud->gameObject());
    hud->progressIcon = engine::Ref<engine::SceneObject>(icon);
    EXPECT_EQ(BusyIndicator::Find(), icon);
}

// Runs the three operations in the order their data needs: the update changes the user just
// registered, and the lesson carries the id the backend gave that user. Each has its own success
// code: 200 for registration, 300 for update and 500 for the lesson report.
TEST_F(Operations, RegistrationUpdateAndLessonSessionAnswerTheBackendsRecords) {
    UserData u = AppOnLoopback::NewUser("0801199000077");
    std::optional<UserRegistrationResult> registered, updated;
    TovraApp::RegisterUser(engine::Json::ToJson(UserDataContainer(u)),
                           [&](UserRegistrationResult r) { registered = r; });
    ASSERT_TRUE(Wait(registered));
    ASSERT_EQ(registered->s, 200) << registered->m;
    EXPECT_FALSE(registered->user_json.user_id.empty());
    EXPECT_FALSE(registered->user_json.register_at.empty());

    // The accented letter also checks that text outside ASCII survives the way to the backend and
    // back.
    u.first_name = "Ana María";
    TovraApp::UserUpdate(engine::Json::ToJson(UserDataContainer(u)),
                         [&](UserRegistrationResult r) { updated = r; });
    ASSERT_TRUE(Wait(updated));
    EXPECT_EQ(updated->s, 300);
    EXPECT_EQ(updated->user_json.first_name, "Ana María");
    EXPECT_FALSE(updated->user_json.modified_at.empty());

    Lesson lesson = AppOnLoopback::PlayedLesson(3, {31, 32});
    // The id is text in the user record and a number in the lesson. std::stoi throws if the text
    // does not start with a number, so the registration has to have succeeded first.
    lesson.user_id = std::stoi(registered->user_json.user_id);
    lesson.CompleteData();
    std::optional<LessonReportResult> report;
    TovraApp::UserProgress(engine::Json::ToJson(LessonContainer(lesson)),
                           [&](LessonReportResult r) { report = r; });
    ASSERT_TRUE(Wait(report));
    EXPECT_EQ(report->s, 500);
    EXPECT_FALSE(report->lessons_played.processed_at.empty());
    // The two topics passed to PlayedLesson must both come back, and the count is asserted before
    // the first is read.
    ASSERT_EQ(report->lessons_played.topic_played.size(), 2u);
    EXPECT_GT(report->lessons_played.topic_played[0]->lesson_topic_played_id, 0);
    auto sent = server.To("/lesson/session");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].fields.size(), 1u);
    EXPECT_EQ(sent[0].fields[0].first, "lessons_played");
}

TEST_F(Operations, OperationsWithoutAnAnswerRecordSayWhyWithTheirOwnCode) {
    // The JSON breaks off in the middle, after a readable s. The partial value must not be taken
    // as a result, so kNoAnswerRecord is expected together with a message that gives the reason.
    server.Script([](const Recorded&) { return std::optional<Reply>(Reply{200, "{\"s\":30"}); });
    std::optional<UserRegistrationResult> updated;
    TovraApp::UserUpdate("{}", [&](UserRegistrationResult r) { updated = r; });
    ASSERT_TRUE(Wait(updated));
    EXPECT_EQ(updated->s, kNoAnswerRecord);
    EXPECT_FALSE(updated->m.empty());

    // Covers the other way to get no record: nothing is expected to listen on this port, so the
    // request fails without an HTTP reply. It comes last because it redirects the requests that
    // follow.
    engine::Config::Override("developmentHost", "http://127.0.0.1:1");
    std::optional<LessonReportResult> report;
    TovraApp::UserProgress("{}", [&](LessonReportResult r) { report = r; });
    ASSERT_TRUE(Wait(report));
    EXPECT_EQ(report->s, kNoAnswerRecord);
    EXPECT_FALSE(report->m.empty());
}

TEST_F(Operations, TheTownLookupKeepsTheLastGoodAnswerForOfflineUse) {
    auto* tovraApp = TovraApp::Instance();
    tovraApp->debug = true;
    // Discards the catalogue and only waits for the callback, which must come on failure too.
    // Which source was used is judged from the log and the cache.
    auto lookup = [&] {
        std::optional<bool> done;
        tovraApp->GetMunicipalitiesCatalog([&](MunicipalitiesCatalogData) { done = true; });
        EXPECT_TRUE(Wait(done));
    };
    // Failed with nothing cached: an empty catalogue.
    server.Script([](const Recorded&) { return std::optional<Reply>(Reply{500, "oops"}); });
    lookup();
    EXPECT_TRUE(engine::Log::Contains("Using a clear version for  Municipalities catalog."));

    // Removing the script lets the backend answer with its real catalogue, which fills the cache
    // for the last step.
    server.Script(nullptr);
    lookup();
    EXPECT_TRUE(engine::Log::Contains("Municipalities catalog updated from server."));
    std::string cached = TovraCache::GetString("MunicipalitiesCatalog", "");
    EXPECT_NE(cached.find("\"s\":600"), std::string::npos);
    EXPECT_NE(cached.find("Jutiapa"), std::string::npos);

    // An answer that is no lookup record does not replace the cached one.
    server.Script([](const Recorded&) {
        return std::optional<Reply>(Reply{200, "<html>maintenance</html>"});
    });
    lookup();
    EXPECT_TRUE(engine::Log::Contains("Using cached version for Municipalities catalog."));
    // Compares the whole text, so even a partial overwrite by the bad answer would show.
    EXPECT_EQ(TovraCache::GetString("MunicipalitiesCatalog", ""), cached);
    auto lookups = server.To("/lookup/town");
    // One request for each call: a filled cache does not spare the third lookup its request, it
    // only serves when the answer is unusable.
    ASSERT_EQ(lookups.size(), 3u);
    EXPECT_EQ(lookups[0].method, "GET");
    EXPECT_EQ(lookups[0].token, kAppToken);
}
