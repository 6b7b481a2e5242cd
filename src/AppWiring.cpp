#include "AppWiring.h"

#include "audio/AudioCueSequence.h"
#include "audio/HudHandle.h"
#include "audio/PlayAudioCueSequenceOnceWithKey.h"
#include "backend/BackendOperations.h"
#include "backend/BackendTesting.h"
#include "backend/BusyIndicator.h"
#include "backend/TovraCommunications.h"
#include "backend/TovraSaveCacheSync.h"
#include "core/SceneLoading.h"
#include "core/TovraApp.h"
#include "core/TovraDebug.h"
#include "cues/AnimManager.h"
#include "cues/BaseCamera.h"
#include "localization/Localization.h"
#include "localization/TextElement.h"
#include "media/Emailer.h"
#include "media/Outbox.h"
#include "media/TovraSaveCacheEmail.h"
#include "media/WebCamPhoto.h"
#include "messages/MessageManager.h"
#include "minigames/plaza/MinigameManager.h"
#include "minigames/stories/TreeGame2MinigameManager.h"
#include "screens/FrameworkPanelBase.h"
#include "screens/HUD.h"
#include "screens/KeyboardHooks.h"
#include "screens/ModuleManager.h"
#include "screens/PanelBase.h"
#include "screens/Screen.h"
#include "textentry/CustomInputField.h"
#include "textentry/UIKeyboard.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraCache.h"
#include "userdata/TovraPluginBridge.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Config.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/device/WebCamDevice.h"
#include "engine/net/HttpClient.h"

namespace AppWiring {

using Quarn::Framework::Localization::Localization;
using Tovra::Framework::KeyboardHooks;
using Tovra::Framework::UIKeyboard;
using namespace Tovra::Framework::Managers;

void Connect() {
    // The deployment's settings, as `tovra --help` lists them: the backend, the network's limits, the
    // mail account, the devices.
    engine::Config::Declare(BackendSettings::all);
    engine::Config::Declare(engine::HttpSettings::all);
    engine::Config::Declare(MailSettings::all);
    engine::Config::Declare(engine::WebCamSettings::all);
    engine::Config::Declare(engine::AudioSettings::all);
    engine::Config::Declare(DeviceSettings::all);
    engine::Config::Declare(UserDataSettings::all);

    // The app manager's start-up: the language, the user defaults of the settings, the connectivity
    // check and, once online, the synchronisation pass and the outbox.
    auto& app = TovraApp::hooks();
    app.switchLanguage = [](const std::string& code) { Localization::SwitchLanguage(code); };
    app.copyUserDefaults = [](int campaignId, int municipalitiesIndexOffset) {
        TempUserData::campaignId = campaignId;
        TempUserData::municipalitiesIndexOffset = municipalitiesIndexOffset;
    };
    app.checkInternetConnection = &TovraCommunications::CheckInternetConnectionFor;
    app.syncUserCache = &TovraSaveCache::SyncUserCache;
    // The chain of mails outlives the scene it starts in (sign-in moves on within seconds), so the
    // cache that carries it is kept across loads.
    app.sendEmail = [] {
        if (auto* cache = TovraSaveCache::Instance()) engine::DontDestroyOnLoad(cache->gameObject());
        TovraSaveCache::SendEmail();
    };

    // The app manager's backend operations.
    app.userLogin = &BackendOperations::UserLogin;
    app.registerUser = &BackendOperations::RegisterUser;
    app.userUpdate = &BackendOperations::UserUpdate;
    app.userProgress = &BackendOperations::UserProgress;
    app.getMunicipalitiesCatalog = &BackendOperations::GetMunicipalitiesCatalog;

    // The user files' synchronisation (backend) and e-mail outbox (media).
    auto& cache = TovraSaveCache::hooks();
    cache.syncUserCache = &TovraSaveCacheSync::SyncUserCache;
    cache.sendEmail = &TovraSaveCacheEmail::SendEmail;
    cache.outboxStep = &TovraSaveCacheEmail::Step;

    // Scene changes fade through the camera effects.
    SceneFades::fadeOut() = &BaseCamera::FadeOutFirstCamera;

    // The lesson screens and panels hand input fields to the on-screen keyboard.
    KeyboardHooks::show = [](engine::Component* field) {
        if (auto* f = dynamic_cast<Tovra::Framework::CustomInputField*>(field)) UIKeyboard::Show(f);
    };
    KeyboardHooks::hide = &UIKeyboard::Hide;
    KeyboardHooks::enableEnter = &UIKeyboard::EnableEnter;
    KeyboardHooks::disableEnter = &UIKeyboard::DisableEnter;

    // A chain of audio cue buttons tells the lesson's HUD when it is done.
    Tovra::Framework::HudHandle::done = [](double seconds) {
        auto* hud = Tovra::Framework::HUD::Find();
        if (hud) hud->Invoke("Done", seconds);
        return hud != nullptr;
    };

    // A narration on a screen with a webcam photo waits for the camera picture.
    AudioCueSequence::findWebCamPhoto = &WebCamPhoto::ReadyTestBelow;
}

namespace {

// No instance held, and none refused as after a quit.
template <class... Singleton>
void ForgetSingletons() {
    ((Singleton::instance.Reset(), Singleton::applicationIsQuitting = false), ...);
}

} // namespace

void ResetForTests() {
    TovraApp::ResetForTests();
    ForgetSingletons<TovraCommunications, TovraSaveCache, TovraCache, TovraDebug, BackendTesting,
                     UserDataManager, MessageManager, AnimManager, Tovra::Framework::HUD,
                     Tovra::Framework::ModuleManager, UIKeyboard,
                     Quarn::Tovra::Minigames::PlazaTentacion::MinigameManager, TreeGame2MinigameManager>();
    TovraApp::hooks() = {};
    TovraSaveCache::hooks() = {};
    TovraSaveCache::synching = false;
    TovraSaveCacheEmail::ResetForTests();
    Outbox::ResetForTests();
    BusyIndicator::ResetForTests();
    UserDataHooks::Reset();
    UserDataManager::SetTempUserData(nullptr);
    TempUserData::campaignId = 0;
    TempUserData::municipalitiesIndexOffset = 0;
    Localization::Reset();
    Localization::onLanguageChanged.Clear();
    Quarn::Framework::Localization::TextElement::SetWriter(nullptr);
    KeyboardHooks::Reset();
    Tovra::Framework::Screen::lastInstantiated = {};
    Quarn::Framework::UI::PanelBase::current.Reset();
    Framework::UI::PanelBase::timeScaleStack.clear();
    SceneFades::fadeOut() = nullptr;
    AudioCueSequence::findWebCamPhoto = nullptr;
    Tovra::Framework::HudHandle::done = nullptr;
    PlayAudioCueSequenceOnceWithKey::userDataContainsKey = nullptr;
    PlayAudioCueSequenceOnceWithKey::userDataRemoveKey = nullptr;

    engine::Content::SetRoot("");
    engine::Input::Reset();
    engine::Config::ClearOverrides();
    engine::AudioListener::SetPaused(false);

    Connect();
}

} // namespace AppWiring
