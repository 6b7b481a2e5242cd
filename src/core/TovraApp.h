#pragma once

#include "core/MonoSingleton.h"
#include "core/TovraSettings.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture.h"

#include <memory>

namespace Tovra::Framework::Managers {

// The app manager: prepares the device on the first frame and decides whether the app runs online
// or offline. Lives across every scene load.
class TovraApp : public Quarn::Framework::Utils::MonoSingleton<TovraApp> {
public:
    std::shared_ptr<TovraSettings> settings;
    bool debug = false;

    static bool isInitialized() { return isInitialized_; }
    static bool internetAvailable() { return internetAvailable_; }
    static void Initialize(bool isInternetAvailable);

    void InternetConnectionOKDelegate();
    void InternetConnectionFailedDelegate();

    void Init() override;

    // Pictures as text: PNG bytes in standard Base64, and back (the texture takes the image's size).
    static std::string Texture2DToString(const engine::Texture& texture);
    static std::shared_ptr<engine::Texture> Texture2DFromString(const std::string& base64EncodedData);

    // What the start-up hands on to subsystems that build on this one (language switch, user-data
    // defaults, the connectivity check, the synchronisation pass, the e-mail queue). Each is set by
    // its subsystem once, at static initialisation, so this core knows none of them.
    struct Hooks {
        std::function<void(const std::string&)> switchLanguage;
        std::function<void(int campaignId, int municipalitiesIndexOffset)> copyUserDefaults;
        std::function<void(TovraApp&)> checkInternetConnection;
        std::function<void()> syncUserCache;
        std::function<void()> sendEmail;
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
