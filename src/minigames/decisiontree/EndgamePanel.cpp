/*
 * Shows and hides a panel by tweening its scale between zero and one; the object itself is never
 * deactivated here. Start collapses it at once, and ShowPanel and HidePanel can be called directly
 * or as messages.
 */
#include "minigames/decisiontree/EndgamePanel.h"

#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

TOVRA_REGISTER_TYPE(EndgamePanel, "Quarn.Tovra.Minigames.DecisionesPeligrosas.EndgamePanel");

void EndgamePanel::Register(engine::TypeBuilder<EndgamePanel>& t) {
    t.Base<engine::Component>();
    t.Setting("textLabel", &EndgamePanel::textLabel);
    t.Message("HidePanel", &EndgamePanel::HidePanel);
    t.Message("ShowPanel", &EndgamePanel::ShowPanel);
}

void EndgamePanel::Start() {
    transform().localScale = {0, 0, 0};
}

void EndgamePanel::ShowPanel(const std::string& text) {
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = 1;
    engine::Tween::Scale(transform(), {1, 1, 1}, 0.5f).SetEase(engine::Ease::OutBack);
    if (textLabel) textLabel->text = text;
}

void EndgamePanel::HidePanel() {
    // InBack swells the panel slightly before it shrinks, the mirror of the overshoot OutBack
    // gives in ShowPanel.
    engine::Tween::Scale(transform(), {0, 0, 0}, 0.5f).SetEase(engine::Ease::InBack);
}

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
