#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/ui/Slider.h"

#include <memory>
#include <string>

// Loads the scene named under "SceneToLoad" in the background while its bar fills.
class Loader : public engine::Component {
public:
    engine::Ref<engine::Slider> slider;

    void LoadScene(std::string scene);
    static void Register(engine::TypeBuilder<Loader>& t);

protected:
    void Start() override;

private:
    engine::Routine Load(std::string scene);
};

// A button action: go to a scene through "Loader".
class SceneLoader : public engine::Component {
public:
    std::string sceneToLoad;

    void LoadScene();
    void DoLoadScene();
    static void Register(engine::TypeBuilder<SceneLoader>& t);
};

// Quits the app on its first frame.
class QuitApplication : public engine::Component {
public:
    static void Register(engine::TypeBuilder<QuitApplication>& t);

protected:
    void Start() override;
};

// Fetches the app store's expansion files; only Android has any.
class DownloadObb : public engine::Component {
public:
    static void Register(engine::TypeBuilder<DownloadObb>& t);

protected:
    void Start() override;
};

// One instance of a template for the lifetime of this component.
class TemplateLoader : public engine::Component {
public:
    engine::TemplateRef templateRef;
    engine::Ref<engine::SceneObject> instance;
    static void Register(engine::TypeBuilder<TemplateLoader>& t);

protected:
    void Awake() override;
    void OnDestroy() override;
};

// Shows "V " and the app's version in the text element of its object.
class SetTextFromVersionNumber : public engine::Component {
public:
    static std::string VersionText();
    static void Register(engine::TypeBuilder<SetTextFromVersionNumber>& t);

protected:
    void Start() override;
};

// A button action: opens a web address with the system's handler.
class URLLauncher : public engine::Component {
public:
    std::string URL;
    void urlLinkOrWeb();
    static void Register(engine::TypeBuilder<URLLauncher>& t);
};

// The fade-out the scene changes start with: the camera effects' (BaseCamera), as the app's wiring
// connects it; nothing without it.
struct SceneFades {
    static std::function<void(float seconds)>& fadeOut();
    static void FadeOut(float seconds);
};
