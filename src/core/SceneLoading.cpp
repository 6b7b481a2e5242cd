/*
 * Changes scenes by way of an intermediate scene named "Loader", and holds a few small app-level
 * components. SceneLoader starts the fade, waits, stores the target's name and opens that scene;
 * the Loader component reads the name back at its start and loads the target while moving its
 * slider. The stored setting is what links the two, so it has to be written before the scene
 * changes. Other components here quit the app, keep a template's instance, show the version or
 * open an address.
 */
#include "core/SceneLoading.h"

#include "core/AppVersion.h"
#include "engine/core/Log.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/device/Os.h"
#include "engine/ui/Text.h"

#include <algorithm>

TOVRA_REGISTER_TYPE(Loader, "Loader");
TOVRA_REGISTER_TYPE(SceneLoader, "SceneLoader");
TOVRA_REGISTER_TYPE(QuitApplication, "QuitApplication");
TOVRA_REGISTER_TYPE(DownloadObb, "DownloadObb");
TOVRA_REGISTER_TYPE(TemplateLoader, "TemplateLoader");
TOVRA_REGISTER_TYPE(URLLauncher, "URLLauncher");
TOVRA_REGISTER_TYPE(SetTextFromVersionNumber, "SetTextFromVersionNumber");

namespace {
// Written by SceneLoader and read by Loader; both must use the same key.
const char* kSceneToLoad = "SceneToLoad";
}

std::function<void(float)>& SceneFades::fadeOut() {
    // Created on the first call, so the wiring can set it without depending on the order in which
    // other statics are built.
    static std::function<void(float)> f;
    return f;
}

void SceneFades::FadeOut(float seconds) {
    // Calling an empty std::function throws, so an unconnected fade is skipped.
    if (fadeOut()) fadeOut()(seconds);
}

void Loader::Register(engine::TypeBuilder<Loader>& t) {
    t.Base<engine::Component>();
    t.Setting("slider", &Loader::slider);
}

void Loader::Start() {
    LoadScene(engine::StoredSettings::GetString(kSceneToLoad, ""));
}

void Loader::LoadScene(std::string scene) {
    StartRoutine(Load(std::move(scene)), "Load");
}

// The name is taken by value so that the routine keeps its own copy while it waits across frames.
engine::Routine Loader::Load(std::string scene) {
    // An empty or unknown name fails the load with its log line; the loader stays on screen.
    auto op = engine::SceneManager::LoadSceneAsync(scene);
    // Holds the new scene back until the loop below has filled the bar.
    op->allowSceneActivation = false;
    if (op->failed()) co_return;
    while (!op->IsDone()) {
        // Progress of 0.9 is where activation is released, so it counts as a full bar: 0.45 shows
        // as 0.5 and 0.9 as 1. The clamp keeps later progress from going past 1.
        if (auto* s = slider.get()) s->SetValue(std::clamp(op->progress() / 0.9f, 0.0f, 1.0f));
        if (op->progress() == 0.9f) op->allowSceneActivation = true;
        co_await engine::NextFrame();
    }
}

void SceneLoader::Register(engine::TypeBuilder<SceneLoader>& t) {
    t.Base<engine::Component>();
    t.Setting("sceneToLoad", &SceneLoader::sceneToLoad);
    t.Message("LoadScene", &SceneLoader::LoadScene);
    t.Message("DoLoadScene", &SceneLoader::DoLoadScene);
}

void SceneLoader::LoadScene() {
    SceneFades::FadeOut(0.25f);
    // The delay equals the fade time above, so the scene changes as the fade ends; change the two
    // together.
    Invoke("DoLoadScene", 0.25);
}

void SceneLoader::DoLoadScene() {
    // Stored before the scene change, because Loader reads it in its Start.
    engine::StoredSettings::SetString(kSceneToLoad, sceneToLoad);
    engine::SceneManager::LoadScene("Loader");
}

void QuitApplication::Register(engine::TypeBuilder<QuitApplication>& t) {
    t.Base<engine::Component>();
}

void QuitApplication::Start() {
    if (auto* w = engine::World::Current()) w->Quit();
}

void DownloadObb::Register(engine::TypeBuilder<DownloadObb>& t) {
    t.Base<engine::Component>();
}

void DownloadObb::Start() {
    if (!engine::Os::IsAndroid()) return;
}

void TemplateLoader::Register(engine::TypeBuilder<TemplateLoader>& t) {
    t.Base<engine::Component>();
    // The setting is called "template", which is a C++ keyword, so the member needs another name.
    t.Setting("template", &TemplateLoader::templateRef);
    t.Setting("instance", &TemplateLoader::instance);
}

void TemplateLoader::Awake() {
    instance = engine::Ref<engine::SceneObject>(engine::Instantiate(templateRef));
}

void TemplateLoader::OnDestroy() {
    // The reference can be null here, for example when the instance was destroyed earlier; then
    // there is nothing left to remove.
    if (auto* i = instance.get()) engine::Destroy(i);
}

void SetTextFromVersionNumber::Register(engine::TypeBuilder<SetTextFromVersionNumber>& t) {
    t.Base<engine::Component>();
}

std::string SetTextFromVersionNumber::VersionText() {
    return Tovra::AppVersion();
}

void SetTextFromVersionNumber::Start() {
    if (auto* text = GetComponent<engine::Text>())
        text->text = "V " + VersionText();
    else
        engine::Log::Warning("SetTextFromVersionNumber on '" + name() + "' has no text element.");
}

void URLLauncher::Register(engine::TypeBuilder<URLLauncher>& t) {
    t.Base<engine::Component>();
    t.Setting("URL", &URLLauncher::URL);
    t.Message("urlLinkOrWeb", &URLLauncher::urlLinkOrWeb);
}

void URLLauncher::urlLinkOrWeb() {
    engine::Os::OpenUrl(URL);
}
