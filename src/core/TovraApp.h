#pragma once

#include "core/MonoSingleton.h"
#include "core/TovraSettings.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UserLoginResult;
class UserRegistrationResult;
class LessonReportResult;
class MunicipalitiesCatalogData;

namespace Tovra::Framework::Managers {

// The app manager: prepares the device on the first frame and decides whether the app runs online
// or offline. Lives across every scene load.
class TovraApp : public Quarn::Framework::Utils::MonoSingleton<TovraApp> {
public:
    std::shared_ptr<TovraSettings> settings;
    bool debug = false;

    static bool isInitialized() { return isInitialized_; }
    static bool internetAvailable() { return internetAvailable_; }
    // The settings of the app manager already in the scenes; without one (a scene played on its
    // own), the shipped settings asset it would hold; null only when that is missing too. Asking for
    // the instance instead would make a manager without settings, which then starts a connectivity
    // check.
    static const TovraSettings* LoadedSettings();
    static void Initialize(bool isInternetAvailable);

    void InternetConnectionOKDelegate();
    void InternetConnectionFailedDelegate();

    void Init() override;

    // The backend's operations, run by the backend subsystem through `hooks()`. Each returns at once
    // and answers through its callback, if one is given. Sign-in: the user's file on the device first
    // (no request), else, online, "/user/session". The form with the typed password also sends it,
    // which a backend that checks passwords requires. A learner's file that cannot be read is never
    // replaced: the answer is kUnreadableFile (TovraSaveCache), with no request for an identity code
    // and nothing written for a phone number.
    static void UserLogin(const std::string& userID,
                          Quarn::Framework::Delegates::SimpleDelegate<UserLoginResult> userLoginDelegate);
    static void UserLogin(const std::string& userID, const std::string& password,
                          Quarn::Framework::Delegates::SimpleDelegate<UserLoginResult> userLoginDelegate);
    static void RegisterUser(
        const std::string& userJson,
        Quarn::Framework::Delegates::SimpleDelegate<UserRegistrationResult> userRegistrationResultDelegate);
    static void
    UserUpdate(const std::string& userJson,
               Quarn::Framework::Delegates::SimpleDelegate<UserRegistrationResult> userUpdateResultDelegate);
    static void
    UserProgress(const std::string& userProgressJson,
                 Quarn::Framework::Delegates::SimpleDelegate<LessonReportResult> userProgressResultDelegate);
    void GetMunicipalitiesCatalog(
        Quarn::Framework::Delegates::SimpleDelegate<MunicipalitiesCatalogData> municipalitiesCatalogDelegate);

    // Pictures as text: PNG bytes in standard Base64, and back (the texture takes the image's size).
    static std::string Texture2DToString(const engine::Texture& texture);
    static std::shared_ptr<engine::Texture> Texture2DFromString(const std::string& base64EncodedData);

    // What the start-up and the operations above hand on to subsystems that build on this one. This
    // core knows none of them: the app's wiring (src/AppWiring.cpp) fills these in, and an empty one
    // does nothing.
    struct Hooks {
        std::function<void(const std::string&)> switchLanguage;
        std::function<void(int campaignId, int municipalitiesIndexOffset)> copyUserDefaults;
        std::function<void(TovraApp&)> checkInternetConnection;
        std::function<void()> syncUserCache;
        std::function<void()> sendEmail;
        // The backend's operations; no password is the sign-in without one.
        std::function<void(const std::string& userID, std::optional<std::string> password,
                           Quarn::Framework::Delegates::SimpleDelegate<UserLoginResult>)>
            userLogin;
        std::function<void(const std::string& userJson,
                           Quarn::Framework::Delegates::SimpleDelegate<UserRegistrationResult>)>
            registerUser;
        std::function<void(const std::string& userJson,
                           Quarn::Framework::Delegates::SimpleDelegate<UserRegistrationResult>)>
            userUpdate;
        std::function<void(const std::string& userProgressJson,
                           Quarn::Framework::Delegates::SimpleDelegate<LessonReportResult>)>
            userProgress;
        std::function<void(TovraApp&, Quarn::Framework::Delegates::SimpleDelegate<MunicipalitiesCatalogData>)>
            getMunicipalitiesCatalog;
    };
    static Hooks& hooks();

    static void Register(engine::TypeBuilder<TovraApp>& t);

    // For tests: back to the state of a fresh process.
    static void ResetForTests();

protected:
    void Start() override;

private:
    engine::Routine StartUp();

    static inline bool isInitialized_ = false;
    static inline bool internetAvailable_ = false;
};

} // namespace Tovra::Framework::Managers
