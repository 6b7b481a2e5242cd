/*
 * Turns pointer events and interactability into one visible state and tints the target graphic to
 * match. The handlers only keep two flags, from which currentState derives the state on demand,
 * and ApplyState starts a fade when it differs from the one last shown. Update repeats that check
 * to catch changes that come without an event.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"

namespace engine {

TOVRA_REGISTER_TYPE(Selectable, "engine.ui.Selectable");

void Selectable::Register(TypeBuilder<Selectable>& t) {
    t.Base<Component>();
    t.Setting("interactable", &Selectable::interactable);
    t.Setting("transition", &Selectable::transition);
    t.Setting("colors", &Selectable::colors);
    t.Setting("targetGraphic", &Selectable::targetGraphic);
}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (auto* o = gameObject(); o; o = o->parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            // A disabled group neither blocks nor ends the walk upwards.
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the loop, so all groups on this object still count before its ancestors
        // are ignored.
        if (stop) break;
    }
    return true;
}

Selectable::State Selectable::currentState() const {
    // Order is priority: Disabled hides a press, and a press hides the highlight, even with the
    // pointer moved off.
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_) return State::Pressed;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Selectable::ApplyState(bool instant) {
    State s = currentState();
    // Update calls this repeatedly; without the return each call would restart the fade.
    if (shownOnce_ && s == shown_ && !instant) return;
    // Recorded even when nothing is tinted, so a graphic assigned later waits for the next state
    // change or enabling.
    shown_ = s;
    shownOnce_ = true;
    Graphic* g = targetGraphic.get();
    if (transition != Transition::ColorTint || !g) return;
    Color c = s == State::Disabled      ? colors.disabledColor
              : s == State::Pressed     ? colors.pressedColor
              : s == State::Highlighted ? colors.highlightedColor
                                        : colors.normalColor;
    float m = colors.colorMultiplier;
    c = {c.r * m, c.g * m, c.b * m, c.a * m};
    g->CrossFadeColor(c, instant ? 0.0f : colors.fadeDuration, true);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    UiLayout::Track(gameObject());
}

void Selectable::OnEnable() {
    ApplyState(true);
}

void Selectable::OnDisable() {
    // Forgets the pointer so the control does not come back pressed; OnEnable reapplies the tint
    // instantly.
    pointerDown_ = pointerInside_ = false;
    if (auto* g = targetGraphic.get(); g && transition == Transition::ColorTint)
        g->CrossFadeColor(Color::White(), 0);
}

// Interactable flags and canvas groups change from code at any time; the tint follows them.
void Selectable::Update() {
    ApplyState(false);
}

void Selectable::OnPointerDown(PointerEventData&) {
    // A press that began while blocked never counts, but the release below is always taken, so
    // pointerDown_ cannot stick when the control is blocked mid-press.
    if (!IsInteractable()) return;
    pointerDown_ = true;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState(false);
}

} // namespace engine
