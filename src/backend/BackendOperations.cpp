#include "backend/BackendOperations.h"

#include "backend/BackendAnswer.h"
#include "backend/BusyIndicator.h"
#include "backend/TovraCommunications.h"
#include "core/TovraApp.h"
#include "userdata/BackendResults.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraCache.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"

#include <optional>

namespace Tovra::Framework::Managers {

using Quarn::Framework::Delegates::SimpleDelegate;

namespace {

constexpr const char* kCatalogCacheKey = "MunicipalitiesCatalog";

// Keeps the busy indicator shown for the routine's whole life: also when it is stopped halfway.
struct BusyWhileAlive {
    BusyWhileAlive() { BusyIndicator::Show(); }
    ~BusyWhileAlive() { BusyIndicator::Hide(); }
    BusyWhileAlive(const BusyWhileAlive&) = delete;
    BusyWhileAlive& operator=(const BusyWhileAlive&) = delete;
};

void SignInAs(const UserData& user) {
    UserDataManager::SetTempUserData(TempUserData::FromUserData(user));
}

engine::Routine UserLoginRoutine(std::string userID, std::optional<std::string> password,
                                 SimpleDelegate<UserLoginResult> callback) {
    BusyWhileAlive busy;
    UserLoginResult result = TovraSaveCache::LoadUserData(userID);
    if (result.s == static_cast<int>(EUserLoginResult::Ok)) {
        SignInAs(result.user_data);
    } else if (result.s == TovraSaveCache::kUnreadableFile) {
        // The learner's file is on this tablet but cannot be read: the backend's copy would replace
        // whatever progress it holds, so nothing is asked or written; an adult looks at the file.
    } else if (TovraApp::internetAvailable()) {
        engine::HttpFields form{{"ps", userID}};
        if (password) form.emplace_back("password", *password);
        auto request = TovraCommunications::POST("/user/session", &form);
        co_await request;
        // The answer text is never logged: it holds the user's password.
        UserLoginResult answer;
        if (!ReadBackendAnswer(*request, static_cast<int>(EUserLoginResult::Ok), answer))
            answer = NoAnswerRecord<UserLoginResult>(*request);
        result = std::move(answer);
        if (result.s == static_cast<int>(EUserLoginResult::Ok)) {
            const std::string& idCode = result.user_data.id_code;
            if (idCode.empty() || !TovraSaveCache::IsValidIdCode(idCode)) {
                // Success without a usable record: no file could be named after it, no user to hold.
                engine::Log::Error("The sign-in answer claims success but holds no usable user record.");
                result = UserLoginResult{};
                result.s = kNoAnswerRecord;
                result.m = "The sign-in answer holds no user record.";
            } else if (UserLoginResult local = TovraSaveCache::LoadUserData(idCode); local.s != 101) {
                // Signed in by phone, a learner whose file is on this tablet: the file stays the
                // source of truth, readable or not, and is never replaced by the backend's copy.
                result = std::move(local);
                if (result.s == static_cast<int>(EUserLoginResult::Ok)) SignInAs(result.user_data);
            } else {
                // A backend that keeps passwords to itself answers none: the one it just accepted is
                // what the device's sign-in and the next update need.
                if (result.user_data.password.empty() && password) result.user_data.password = *password;
                TovraSaveCache::SaveUserData(result.user_data);
                SignInAs(result.user_data);
            }
        }
    }
    if (callback) callback(result);
}

engine::Routine RegisterUserRoutine(std::string userJson, SimpleDelegate<UserRegistrationResult> callback) {
    BusyWhileAlive busy;
    engine::HttpFields form{{"user_json", userJson}};
    auto request = TovraCommunications::POST("/user/registry", &form);
    co_await request;
    UserRegistrationResult result;
    if (!ReadBackendAnswer(*request, static_cast<int>(EUserRegistrationResult::Ok), result))
        result = NoAnswerRecord<UserRegistrationResult>(*request);
    if (callback) callback(result);
}

engine::Routine UserUpdateRoutine(std::string userJson, SimpleDelegate<UserRegistrationResult> callback) {
    engine::HttpFields form{{"user_json", userJson}};
    auto request = TovraCommunications::POST("/user/update", &form);
    co_await request;
    UserRegistrationResult result;
    if (!ReadBackendAnswer(*request, static_cast<int>(EUserUpdateResult::Ok), result))
        result = NoAnswerRecord<UserRegistrationResult>(*request);
    if (callback) callback(result);
}

engine::Routine UserProgressRoutine(std::string lessonJson, SimpleDelegate<LessonReportResult> callback) {
    engine::Log::Info(lessonJson);
    engine::HttpFields form{{"lessons_played", lessonJson}};
    auto request = TovraCommunications::POST("/lesson/session", &form);
    co_await request;
    LessonReportResult result;
    if (!ReadBackendAnswer(*request, static_cast<int>(ELessonSessionResult::Ok), result))
        result = NoAnswerRecord<LessonReportResult>(*request);
    if (callback) callback(result);
}

engine::Routine MunicipalitiesCatalogRoutine(engine::Ref<TovraApp> app,
                                             SimpleDelegate<MunicipalitiesCatalogData> callback) {
    auto request = TovraCommunications::GET("/lookup/town");
    co_await request;
    bool debug = app && app->debug;
    MunicipalitiesCatalogData catalog;
    // Only a lookup answer replaces the cached one: an error page or a cut-off text would otherwise
    // wipe the last good answer.
    auto doc = engine::JsonValue::Parse(request->Text());
    const engine::JsonValue* s = doc && doc->IsObject() ? doc->Find("s") : nullptr;
    bool answered =
        !request->IsError() && s && s->IsNumber() && s->AsInt() == static_cast<int>(ELoockupTownResult::Ok);
    if (!answered) {
        std::string cached = TovraCache::GetString(kCatalogCacheKey, "");
        if (cached.empty()) {
            if (debug) engine::Log::Info("Using a clear version for  Municipalities catalog.");
        } else {
            engine::Json::FromJsonOverwrite(cached, catalog);
            if (debug) engine::Log::Info("Using cached version for Municipalities catalog.");
        }
    } else {
        engine::Json::FromJsonOverwrite(request->Text(), catalog);
        if (debug) engine::Log::Info("Municipalities catalog updated from server.");
        TovraCache::SetString(kCatalogCacheKey, request->Text());
    }
    if (callback) callback(catalog);
}

// The class-wide operations run on the held app manager (made when there is none).
template <class Result>
void StartOnApp(engine::Routine routine, const char* name, const SimpleDelegate<Result>& callback) {
    if (auto* app = TovraApp::Instance(); app && app->StartRoutine(std::move(routine), name).id() != 0)
        return;
    engine::Log::Error(std::string(name) + ": the app manager cannot run it now.");
    if (callback) {
        Result none{};
        none.s = kNoAnswerRecord;
        none.m = "The app manager cannot run the operation.";
        callback(none);
    }
}

} // namespace

void BackendOperations::UserLogin(const std::string& userID, std::optional<std::string> password,
                                  Callback<UserLoginResult> callback) {
    StartOnApp(UserLoginRoutine(userID, std::move(password), callback), "UserLogin", callback);
}

void BackendOperations::RegisterUser(const std::string& userJson, Callback<UserRegistrationResult> callback) {
    StartOnApp(RegisterUserRoutine(userJson, callback), "RegisterUser", callback);
}

void BackendOperations::UserUpdate(const std::string& userJson, Callback<UserRegistrationResult> callback) {
    StartOnApp(UserUpdateRoutine(userJson, callback), "UserUpdate", callback);
}

void BackendOperations::UserProgress(const std::string& userProgressJson,
                                     Callback<LessonReportResult> callback) {
    StartOnApp(UserProgressRoutine(userProgressJson, callback), "UserProgress", callback);
}

void BackendOperations::GetMunicipalitiesCatalog(TovraApp& app,
                                                 Callback<MunicipalitiesCatalogData> callback) {
    if (app.StartRoutine(MunicipalitiesCatalogRoutine(engine::Ref<TovraApp>(&app), callback),
                         "GetMunicipalitiesCatalog")
            .id() != 0)
        return;
    engine::Log::Error("GetMunicipalitiesCatalog: the app manager is inactive.");
    if (callback) callback(MunicipalitiesCatalogData{});
}

} // namespace Tovra::Framework::Managers
