/*
 * Sets up the HUD for a menu scene and handles leaving it. On start the exit button is tied to
 * ShowExitPanel, which opens the question panel; HideExitPanel, Exit and LoadMainMenu can then be
 * called as messages. These three set the time scale back to 1 first, so neither the menu nor a
 * scene loaded next stays frozen.
 */
#include "screens/MainMenuHUDManager.h"

#include "screens/HUD.h"
#include "screens/KeyboardHooks.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::MainMenuHUDManager, "Tovra.Framework.MainMenuHUDManager");

namespace Tovra::Framework {

void MainMenuHUDManager::Register(engine::TypeBuilder<MainMenuHUDManager>& t) {
    t.Base<engine::Component>();
    t.Setting("exitPanel", &MainMenuHUDManager::exitPanel);
    t.Setting("titleBarColor", &MainMenuHUDManager::titleBarColor);
    t.Setting("screenTitleKey", &MainMenuHUDManager::screenTitleKey);
    t.Setting("screenTitleSheet", &MainMenuHUDManager::screenTitleSheet);
    t.Setting("disableRepeat", &MainMenuHUDManager::disableRepeat);
    t.Message("PopulateHUD", &MainMenuHUDManager::PopulateHUD);
    t.Message("ShowExitPanel", &MainMenuHUDManager::ShowExitPanel);
    t.Message("HideExitPanel", &MainMenuHUDManager::HideExitPanel);
    t.Message("Exit", &MainMenuHUDManager::Exit);
    t.Message("LoadMainMenu", &MainMenuHUDManager::LoadMainMenu);
}

void MainMenuHUDManager::Awake() {
    // Clears a sound pause that may still be on from before this scene.
    engine::AudioListener::SetPaused(false);
}

void MainMenuHUDManager::Start() {
    PopulateHUD();
    // Done even when PopulateHUD found no exit button to fill.
    if (HUD* hud = HUD::Find()) hud->gameObject()->SetActive(true);
}

void MainMenuHUDManager::PopulateHUD() {
    HUD* hud = HUD::Find();
    auto* exit = hud ? hud->exitButton.get() : nullptr;
    if (!exit) {
        engine::Log::Warning("'" + gameObject()->name + "' found no HUD exit button to fill");
        return;
    }
    // PopulateHUD can also arrive as a message; without the clearing, each call would add another
    // listener.
    exit->onClick.RemoveAllListeners();
    exit->onClick.AddListener(engine::WhileAlive(this, &MainMenuHUDManager::ShowExitPanel));
    exit->interactable = true;
}

void MainMenuHUDManager::SetExitPanelShown(bool shown) {
    engine::SceneObject* panel = exitPanel.get();
    if (!panel) return;
    panel->SetActive(shown);
    // Both are switched together, because a first child left inactive would stay hidden under an
    // active panel.
    if (panel->childCount() > 0) panel->GetChild(0)->SetActive(shown);
}

void MainMenuHUDManager::ShowExitPanel() {
    if (!exitPanel) {
        engine::Log::Error("'" + gameObject()->name + "' has no exit panel to show");
        return;
    }
    // The panel is activated before the broadcast, so that "CueIn" reaches objects that are
    // already active.
    SetExitPanelShown(true);
    engine::BroadcastMessage(exitPanel.get(), "CueIn", engine::Receiver::Required);
}

void MainMenuHUDManager::HideExitPanel() {
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPaused(false);
    SetExitPanelShown(false);
}

void MainMenuHUDManager::Exit() {
    engine::Time::SetTimeScale(1);
    engine::Log::Info("Exit");
    if (auto* world = engine::World::Current()) world->Quit();
}

void MainMenuHUDManager::LoadMainMenu() {
    engine::Time::SetTimeScale(1);
    KeyboardHooks::Hide();
    // The target's name is stored before the Loader scene is requested, so it is in place when
    // that scene starts.
    engine::StoredSettings::SetString("SceneToLoad", "00 Menu Principal");
    engine::SceneManager::LoadScene("Loader");
}

} // namespace Tovra::Framework
