#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace Tovra::Framework {

// Fills the HUD of the main menu scene: its exit button opens an exit confirmation, whose buttons
// close it, quit the app or go to the module menu.
class MainMenuHUDManager : public engine::Component {
public:
    // Its first child is the confirmation box.
    engine::Ref<engine::SceneObject> exitPanel;
    // Kept for the content; not read.
    engine::Color titleBarColor{1, 1, 1, 1};
    std::string screenTitleKey;
    std::string screenTitleSheet;
    bool disableRepeat = false;

    void PopulateHUD();
    void ShowExitPanel();
    void HideExitPanel();
    void Exit();
    void LoadMainMenu();

    static void Register(engine::TypeBuilder<MainMenuHUDManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    void SetExitPanelShown(bool shown);
};

} // namespace Tovra::Framework
