/*
 * Three small components steer the HUD from content. One writes its title label on enable; the
 * other two claim the continue button in Start, one to swap page objects within a scene, the other
 * to fade out and load a scene by index. All look the HUD up through HUD::Find and log a warning
 * when the label or button is not there.
 */
#include "screens/PageSwitches.h"

#include "screens/HUD.h"

#include "core/SceneLoading.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::SetScreenTitle, "Tovra.Framework.SetScreenTitle");
TOVRA_REGISTER_TYPE(Tovra::Framework::SetNextScreen, "Tovra.Framework.SetNextScreen");
TOVRA_REGISTER_TYPE(SetNextScene, "SetNextScene");

namespace Tovra::Framework {

void SetScreenTitle::Register(engine::TypeBuilder<SetScreenTitle>& t) {
    t.Base<engine::Component>();
    t.Setting("title", &SetScreenTitle::title);
}

// A missing HUD and a HUD without a title label end in the same warning, and the title is not
// tried again until the next enable.
void SetScreenTitle::OnEnable() {
    HUD* hud = HUD::Find();
    if (auto* label = hud ? hud->titleLabel.get() : nullptr)
        label->text = title;
    else
        engine::Log::Warning("'" + gameObject()->name + "' found no HUD title to set");
}

void SetNextScreen::Register(engine::TypeBuilder<SetNextScreen>& t) {
    t.Base<engine::Component>();
    t.Setting("screenTitle", &SetNextScreen::screenTitle);
    t.Setting("nextScreen", &SetNextScreen::nextScreen);
    t.Message("Continue", &SetNextScreen::Continue);
}

void SetNextScreen::Start() {
    HUD* hud = HUD::Find();
    auto* cont = hud ? hud->continueButton.get() : nullptr;
    if (!cont) {
        engine::Log::Warning("'" + gameObject()->name + "' found no HUD continue button to take");
        return;
    }
    // Clearing first makes this page the button's sole owner; a Screen::PopulateHUD that runs
    // later clears it in turn.
    cont->onClick.RemoveAllListeners();
    // The button outlives the page: the action reaches it only while it lives.
    cont->onClick.AddListener(engine::WhileAlive(this, &SetNextScreen::Continue));
}

void SetNextScreen::Continue() {
    gameObject()->SetActive(false);
    // Without a next screen the page just hides.
    if (engine::SceneObject* n = nextScreen.get()) n->SetActive(true);
}

} // namespace Tovra::Framework

void SetNextScene::Register(engine::TypeBuilder<SetNextScene>& t) {
    t.Base<engine::Component>();
    t.Setting("nextSceneIndex", &SetNextScene::nextSceneIndex);
    t.Message("Continue", &SetNextScene::Continue);
    t.Message("LoadNextScene", &SetNextScene::LoadNextScene);
}

void SetNextScene::Start() {
    Tovra::Framework::HUD* hud = Tovra::Framework::HUD::Find();
    auto* cont = hud ? hud->continueButton.get() : nullptr;
    if (!cont) {
        engine::Log::Warning("'" + gameObject()->name + "' found no HUD continue button to take");
        return;
    }
    cont->onClick.RemoveAllListeners();
    cont->onClick.AddListener(engine::WhileAlive(this, &SetNextScene::Continue));
}

void SetNextScene::Continue() {
    SceneFades::FadeOut(0.25f);
    // The delay equals the fade's length, so the load starts as the fade ends. The string must
    // match the name registered above.
    Invoke("LoadNextScene", 0.25);
}

void SetNextScene::LoadNextScene() {
    engine::SceneManager::LoadScene(nextSceneIndex);
}
