/*
 * Keeps an on/off state in step with its group, its graphic and its listeners. Clicks and both
 * public setters end in Set, which changes the state, has the group turn the others off, fades the
 * graphic and calls the listeners, in that order. OnEnable and OnDisable add the toggle to its
 * group and take it out, so a disabled toggle neither holds the group nor is held by its rule.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ToggleGroup.h"

#include <exception>

namespace engine {

TOVRA_REGISTER_TYPE(Toggle, "engine.ui.Toggle");

void Toggle::Register(TypeBuilder<Toggle>& t) {
    t.Base<Selectable>();
    t.Setting("isOn", &Toggle::isOn_);
    t.Setting("toggleTransition", &Toggle::toggleTransition);
    t.Setting("graphic", &Toggle::graphic);
    t.Setting("group", &Toggle::group_);
}

void Toggle::Awake() {
    Selectable::Awake();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (auto* g = group_.get()) g->RegisterToggle(this);
    // A toggle enabled while on turns the others off without calling their listeners.
    if (isOn_ && group_ && group_->isActiveAndEnabled()) group_->NotifyToggleOn(this, false);
    ShowGraphic(true);
}

void Toggle::OnDisable() {
    if (auto* g = group_.get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::Start() {
    ShowGraphic(true);
}

void Toggle::SetGroup(ToggleGroup* g) {
    if (auto* old = group_.get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    ToggleGroup* g = group_.get();
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped && !value && !g->allowSwitchOff) {
        bool othersOn = false;
        for (Toggle* t : g->ActiveToggles())
            othersOn = othersOn || t != this;
        if (!othersOn) return; // the group keeps one toggle on
    }
    // Changed before the group is told: turning the others off runs this method on them, and
    // unless switching off is allowed they may go off only because they find this one on.
    isOn_ = value;
    if (grouped && isOn_) g->NotifyToggleOn(this, notify);
    ShowGraphic(toggleTransition == ToggleTransition::None);
    if (!notify) return;
    // A copy, so that a listener can change the list while the loop runs.
    auto listeners = onValueChanged;
    for (auto& l : listeners) {
        try {
            l(isOn_);
        } catch (const std::exception& e) {
            Log::Error(std::string("Toggle listener failed: ") + e.what());
        }
    }
}

void Toggle::ShowGraphic(bool instant) {
    if (auto* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

} // namespace engine
