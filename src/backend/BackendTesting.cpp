/*
 * Sends one test user to the backend and shows what comes back. Start runs a routine that waits
 * for the app and then sets `ready`, which the three test messages check before they call
 * TovraApp. Register and update send the JSON built by TestUserJson, while login passes only the
 * ID code. Each callback clears the password from the answer and hands the rest to Show.
 */
#include "backend/BackendTesting.h"

#include "core/TovraApp.h"
#include "userdata/BackendResults.h"
#include "userdata/UserData.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace Tovra::Framework::Managers {

TOVRA_REGISTER_TYPE(BackendTesting, "Tovra.Framework.Managers.BackendTesting");

void BackendTesting::Register(engine::TypeBuilder<BackendTesting>& t) {
    t.Base<engine::Component>();
    t.Setting("idCode", &BackendTesting::idCode);
    t.Setting("password", &BackendTesting::password);
    t.Setting("firstName", &BackendTesting::firstName);
    t.Setting("lastName", &BackendTesting::lastName);
    t.Setting("status", &BackendTesting::status);
    t.Message("TestLogin", &BackendTesting::TestLogin);
    t.Message("TestRegister", &BackendTesting::TestRegister);
    t.Message("TestUpdate", &BackendTesting::TestUpdate);
}

void BackendTesting::Start() {
    StartRoutine(WaitForTheApp(), "WaitForTheApp");
}

engine::Routine BackendTesting::WaitForTheApp() {
    while (!TovraApp::isInitialized())
        co_await engine::NextFrame();
    ready = true;
    Show("BackendTesting", 0, TovraApp::internetAvailable() ? "online" : "offline", "ready");
}

// A press that comes too early is dropped with a warning, not queued, so it has to be repeated
// once the app is ready.
bool BackendTesting::Ready(const char* action) {
    if (ready) return true;
    engine::Log::Warning(fmt::format("BackendTesting: {0} waits until the app is initialised.", action));
    return false;
}

std::string BackendTesting::TestUserJson() const {
    UserData user(idCode);
    user.first_name = firstName;
    user.last_name = lastName;
    user.gender = "f";
    user.privacy = "1";
    user.birthdate = "1990-1-1 00:00:00";
    // A 9 and the last seven characters of the ID code: 0801199099001 has 13, so the cut starts at
    // index 6 and gives 99099001. A code of seven characters or fewer is used whole, which keeps
    // the start index from wrapping below zero.
    user.phone_number = "9" + idCode.substr(idCode.size() > 7 ? idCode.size() - 7 : 0);
    user.password = password;
    user.town_id = "1";
    user.town = "La Ceiba";
    return engine::Json::ToJson(UserDataContainer(user));
}

// The answer without its password: the log and the screen never show one.
template <class Result>
std::string WithoutPassword(Result result, UserData Result::*user) {
    (result.*user).password.clear();
    // `result` is a copy, so the caller's record keeps its password. The member pointer lets one
    // function serve both `user_data` and `user_json`.
    return engine::Json::ToJson(result);
}

void BackendTesting::Show(const std::string& operation, int s, const std::string& m,
                          const std::string& answer) {
    engine::Log::Info(fmt::format("{0}: {1} {2} {3}", operation, s, m, answer));
    // The status text is optional and leaves out the answer's JSON, which goes to the log only.
    if (status) status->text = fmt::format("{0}: {1} {2}", operation, s, m);
}

void BackendTesting::TestLogin() {
    if (!Ready("TestLogin")) return;
    // The answer comes later, when this component may be gone, so the callback is tied to its
    // lifetime and takes `self` instead of capturing `this`.
    TovraApp::UserLogin(idCode, engine::WhileAlive(this, [](BackendTesting& self, UserLoginResult result) {
                            self.Show("/user/session", result.s, result.m,
                                      WithoutPassword(result, &UserLoginResult::user_data));
                        }));
}

void BackendTesting::TestRegister() {
    if (!Ready("TestRegister")) return;
    TovraApp::RegisterUser(TestUserJson(),
                           engine::WhileAlive(this, [](BackendTesting& self, UserRegistrationResult result) {
                               self.Show("/user/registry", result.s, result.m,
                                         WithoutPassword(result, &UserRegistrationResult::user_json));
                           }));
}

void BackendTesting::TestUpdate() {
    if (!Ready("TestUpdate")) return;
    TovraApp::UserUpdate(TestUserJson(),
                         engine::WhileAlive(this, [](BackendTesting& self, UserRegistrationResult result) {
                             self.Show("/user/update", result.s, result.m,
                                       WithoutPassword(result, &UserRegistrationResult::user_json));
                         }));
}

} // namespace Tovra::Framework::Managers
