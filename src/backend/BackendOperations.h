#pragma once

#include "core/MonoSingleton.h"
#include "userdata/BackendResults.h"

#include <optional>
#include <string>

namespace Tovra::Framework::Managers {

class TovraApp;

// The backend's operations behind TovraApp's (UserLogin, RegisterUser, UserUpdate, UserProgress,
// GetMunicipalitiesCatalog): each runs as a routine on the app manager, sends one request through
// TovraCommunications and hands the answer's result record to its callback. The app's wiring makes
// them TovraApp's.
struct BackendOperations {
    template <class Result>
    using Callback = Quarn::Framework::Delegates::SimpleDelegate<Result>;

    static void UserLogin(const std::string& userID, std::optional<std::string> password,
                          Callback<UserLoginResult> callback);
    static void RegisterUser(const std::string& userJson, Callback<UserRegistrationResult> callback);
    static void UserUpdate(const std::string& userJson, Callback<UserRegistrationResult> callback);
    static void UserProgress(const std::string& userProgressJson, Callback<LessonReportResult> callback);
    static void GetMunicipalitiesCatalog(TovraApp& app, Callback<MunicipalitiesCatalogData> callback);
};

} // namespace Tovra::Framework::Managers
