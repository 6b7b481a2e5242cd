/*
 * Carries a game's wish for a pulsing restart button to the HUD in two steps. BPHUDExtender adds a
 * scale hint to the button in Start and switches it on and off; BPHUDExtenerActivator finds that
 * extender by tag in its own Start and forwards the calls. Calls that come before either Start has
 * run, or after a failed one, have no effect.
 */
#include "minigames/safety/BPHUDExtender.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "interaction/Hints.h"

TOVRA_REGISTER_TYPE(BPHUDExtender, "BPHUDExtender");
TOVRA_REGISTER_TYPE(BPHUDExtenerActivator, "BPHUDExtenerActivator");

void BPHUDExtender::Register(engine::TypeBuilder<BPHUDExtender>& t) {
    t.Base<engine::Component>();
    t.Setting("hudRestartButton", &BPHUDExtender::hudRestartButton);
    t.Setting("hudRestartGraphic", &BPHUDExtender::hudRestartGraphic);
    t.Message("EnableRestartButtonAnimation", &BPHUDExtender::EnableRestartButtonAnimation);
    t.Message("DisableRestartButtonAnimation", &BPHUDExtender::DisableRestartButtonAnimation);
}

void BPHUDExtender::Start() {
    if (!hudRestartButton) {
        engine::Log::Warning("BPHUDExtender on " + name() + " has no restart button");
        return;
    }
    auto* h = hudRestartButton->AddComponent<TovraEngine::RaycastTargetScaleHint>();
    h->graphic = hudRestartGraphic;
    // The hint starts disabled, so the button rests until a game asks for the pulse.
    h->SetEnabled(false);
    hint_ = engine::Ref<TovraEngine::RaycastTargetScaleHint>(h);
}

void BPHUDExtender::EnableRestartButtonAnimation() {
    if (auto* h = hint_.get()) h->SetEnabled(true);
}

void BPHUDExtender::DisableRestartButtonAnimation() {
    if (auto* h = hint_.get()) h->SetEnabled(false);
}

void BPHUDExtenerActivator::Register(engine::TypeBuilder<BPHUDExtenerActivator>& t) {
    t.Base<engine::Component>();
    t.Message("EnableRepeatButtonAnimation", &BPHUDExtenerActivator::EnableRepeatButtonAnimation);
    t.Message("DisableRepeatButtonAnimation", &BPHUDExtenerActivator::DisableRepeatButtonAnimation);
}

void BPHUDExtenerActivator::Start() {
    engine::SceneObject* tagged = nullptr;
    if (auto* w = engine::World::Current())
        w->ForEachObject(
            [&](engine::SceneObject* o) {
                // Keeps the first tagged object. If that one has no BPHUDExtender the search does
                // not go on to another, and the warning below is logged.
                if (!tagged && o->tag == "BP_Hud_Extender") tagged = o;
            },
            false);
    if (auto* ext = tagged ? tagged->GetComponent<BPHUDExtender>() : nullptr)
        hudExtender = engine::Ref<BPHUDExtender>(ext);
    else
        engine::Log::Warning("No BPHUDExtender tagged \"BP_Hud_Extender\" in the scene");
}

void BPHUDExtenerActivator::EnableRepeatButtonAnimation() {
    // The HUD may go before the activator does, so the Ref is checked at each call.
    if (auto* e = hudExtender.get()) e->EnableRestartButtonAnimation();
}

void BPHUDExtenerActivator::DisableRepeatButtonAnimation() {
    if (auto* e = hudExtender.get()) e->DisableRestartButtonAnimation();
}
