/*
 * Starts the app and passes backend work to the functions that the wiring puts into Hooks. Start
 * runs StartUp, which applies the settings and, unless the app is already initialized, asks for a
 * connection check. The two connection messages then mark the app initialized, online or offline.
 * Requests such as UserLogin first pass through Connected; when their hook is not set, an error is
 * logged and the caller's delegate is not called.
 */
#include "core/TovraApp.h"

#include "core/TovraDebug.h"
#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/ImageCodec.h"

namespace Tovra::Framework::Managers {

using Quarn::Framework::Delegates::SimpleDelegate;

TOVRA_REGISTER_TYPE(TovraApp, "Tovra.Framework.Managers.TovraApp");

void TovraApp::Register(engine::TypeBuilder<TovraApp>& t) {
    t.Base<engine::Component>();
    t.Setting("settings", &TovraApp::settings);
    t.Setting("debug", &TovraApp::debug);
    t.Message("InternetConnectionOKDelegate", &TovraApp::InternetConnectionOKDelegate);
    t.Message("InternetConnectionFailedDelegate", &TovraApp::InternetConnectionFailedDelegate);
}

TovraApp::Hooks& TovraApp::hooks() {
    // One shared set for the whole program, returned by reference so that the wiring can fill it
    // in.
    static Hooks h;
    return h;
}

// Clears the start-up state and the held instance. The hooks stay as they are, so a test that set
// them must replace them itself.
void TovraApp::ResetForTests() {
    isInitialized_ = false;
    internetAvailable_ = false;
    instance.Reset();
    applicationIsQuitting = false;
}

const TovraSettings* TovraApp::LoadedSettings() {
    // Reads the held reference instead of calling Instance(), which could create a manager just to
    // answer a question about settings. With no manager, or one without settings, the asset is
    // loaded by name.
    const TovraApp* app = instance.get();
    if (app && app->settings) return app->settings.get();
    // The resource cache keeps the asset, so the pointer stays good for the caller's use.
    return engine::Resources::Load<TovraSettings>("TovraSettings").get();
}

void TovraApp::Initialize(bool isInternetAvailable) {
    // A later call replaces the earlier answer, so the connection state is that of the last
    // report.
    internetAvailable_ = isInternetAvailable;
    isInitialized_ = true;
}

void TovraApp::Init() {
    // Keeps the manager's object through scene changes, so its settings and state outlast the
    // scene it began in.
    engine::DontDestroyOnLoad(gameObject());
}

// Encodes the picture as PNG and then as Base64, giving plain text that Texture2DFromString can
// turn back into a picture.
std::string TovraApp::Texture2DToString(const engine::Texture& texture) {
    auto png = engine::ImageCodec::EncodePNG(texture);
    return engine::Base64::Encode(std::span<const std::uint8_t>(png.data(), png.size()));
}

std::shared_ptr<engine::Texture> TovraApp::Texture2DFromString(const std::string& base64EncodedData) {
    // A small texture is made first and filled in afterwards, so the caller gets a texture object,
    // not null, even when the text cannot be decoded.
    auto texture = std::make_shared<engine::Texture>(2, 2);
    auto bytes = engine::Base64::Decode(base64EncodedData);
    // The test for decoded bytes comes first; only then may they be dereferenced for the image
    // decoder.
    if (!bytes ||
        !engine::ImageCodec::LoadImage(*texture, std::span<const std::uint8_t>(bytes->data(), bytes->size())))
        engine::Log::Warning("Texture2DFromString: the text is not a picture.");
    return texture;
}

void TovraApp::Start() {
    StartRoutine(StartUp(), "StartUp");
}

engine::Routine TovraApp::StartUp() {
    engine::Time::SetTargetFrameRate(60);
    if (auto* w = engine::World::Current()) w->clock().neverSleep = true;
    // Without settings the start-up ends before any hook runs: no language, no user defaults and
    // no connection check, so this routine does not lead to an initialized app.
    if (!settings) {
        engine::Log::Error("TovraApp on '" + name() + "' has no settings asset.");
        co_return;
    }
    // Language and user defaults are applied before the connection check, so they are in place
    // when its answer arrives. Each hook is optional here and is skipped without a log line when
    // not set.
    if (hooks().switchLanguage) hooks().switchLanguage(settings->language);
    if (hooks().copyUserDefaults)
        hooks().copyUserDefaults(settings->campaignID, settings->municipalitiesIndexOffset);
    engine::Log::Info("Campaign ID " + std::to_string(settings->campaignID) + " set from settings.");
    // An app that is already initialized keeps its connection state and is not checked again.
    if (isInitialized_) {
        co_await engine::NextFrame();
        co_return;
    }
    if (hooks().checkInternetConnection) hooks().checkInternetConnection(*this);
}

void TovraApp::InternetConnectionOKDelegate() {
    if (debug) TovraDebug::Log("Internet available, initialized in online mode");
    // Set before the two hooks run, so that either of them finds the app initialized and online.
    Initialize(true);
    if (hooks().syncUserCache) hooks().syncUserCache();
    if (hooks().sendEmail) hooks().sendEmail();
}

void TovraApp::InternetConnectionFailedDelegate() {
    if (debug) TovraDebug::Log("No Internet available, initialized in offline mode");
    // Offline still counts as initialized; only the cache sync and the e-mail hook are left out.
    Initialize(false);
}

namespace {

// A program that never connected the backend (the app's wiring does) has no operations to run.
bool Connected(const auto& operation, const char* name) {
    // Works for hooks of any signature, since it only tests whether a function is set. The name is
    // passed in for the log line.
    if (operation) return true;
    engine::Log::Error(std::string("TovraApp::") + name + ": no backend is connected.");
    return false;
}

} // namespace

void TovraApp::UserLogin(const std::string& userID, SimpleDelegate<UserLoginResult> userLoginDelegate) {
    // A login by id alone passes no password at all, which the hook can tell apart from an empty
    // one.
    if (Connected(hooks().userLogin, "UserLogin"))
        hooks().userLogin(userID, std::nullopt, std::move(userLoginDelegate));
}

void TovraApp::UserLogin(const std::string& userID, const std::string& password,
                         SimpleDelegate<UserLoginResult> userLoginDelegate) {
    // Here the password is passed as given, so an empty text still counts as a password.
    if (Connected(hooks().userLogin, "UserLogin"))
        hooks().userLogin(userID, password, std::move(userLoginDelegate));
}

void TovraApp::RegisterUser(const std::string& userJson,
                            SimpleDelegate<UserRegistrationResult> userRegistrationResultDelegate) {
    if (Connected(hooks().registerUser, "RegisterUser"))
        hooks().registerUser(userJson, std::move(userRegistrationResultDelegate));
}

void TovraApp::UserUpdate(const std::string& userJson,
                          SimpleDelegate<UserRegistrationResult> userUpdateResultDelegate) {
    // An update has its own hook but answers with the same result type as a registration.
    if (Connected(hooks().userUpdate, "UserUpdate"))
        hooks().userUpdate(userJson, std::move(userUpdateResultDelegate));
}

void TovraApp::UserProgress(const std::string& userProgressJson,
                            SimpleDelegate<LessonReportResult> userProgressResultDelegate) {
    if (Connected(hooks().userProgress, "UserProgress"))
        hooks().userProgress(userProgressJson, std::move(userProgressResultDelegate));
}

void TovraApp::GetMunicipalitiesCatalog(
    SimpleDelegate<MunicipalitiesCatalogData> municipalitiesCatalogDelegate) {
    // This hook also receives the app object, unlike the login, registration and progress hooks.
    if (Connected(hooks().getMunicipalitiesCatalog, "GetMunicipalitiesCatalog"))
        hooks().getMunicipalitiesCatalog(*this, std::move(municipalitiesCatalogDelegate));
}

} // namespace Tovra::Framework::Managers
