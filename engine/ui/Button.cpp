/*
 * Runs the button's click actions for a pointer click or a call from code, both through the same
 * check in Press.
 */
#include "engine/ui/Button.h"

namespace engine {

TOVRA_REGISTER_TYPE(Button, "engine.ui.Button");

void Button::Register(TypeBuilder<Button>& t) {
    t.Base<Selectable>();
    t.Setting("onClick", &Button::onClick);
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

} // namespace engine
