/*
 * Rewires the HUD's continue button each time the panel shows, so that one press hides this panel
 * and then shows the linked one. Without a HUD or a continue button nothing changes.
 */
#include "screens/HabeasDataPanel.h"

#include "screens/HUD.h"

#include "engine/ui/Button.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::HabeasDataPanel, "Tovra.Framework.HabeasDataPanel");

namespace Tovra::Framework {

void HabeasDataPanel::Register(engine::TypeBuilder<HabeasDataPanel>& t) {
    t.Base<Quarn::Framework::UI::PanelBase>();
    t.Setting("tovraInfoPanel", &HabeasDataPanel::tovraInfoPanel);
}

void HabeasDataPanel::OnShow() {
    HUD* hud = HUD::Find();
    engine::Button* cont = hud ? hud->continueButton.get() : nullptr;
    if (!cont) return;
    // Clearing first keeps repeated shows from stacking listeners, which would run the actions
    // several times per press.
    cont->onClick.RemoveAllListeners();
    // The button outlives both panels: each action reaches its panel only while it lives.
    cont->onClick.AddListener(engine::WhileAlive(this, [](HabeasDataPanel& p) { p.Hide(); }));
    engine::Ref<Quarn::Framework::UI::PanelBase> info = tovraInfoPanel;
    cont->onClick.AddListener([info] {
        if (auto* p = info.get()) p->Show(0);
    });
}

} // namespace Tovra::Framework
