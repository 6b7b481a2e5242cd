#pragma once

#include "engine/ui/ActionList.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A pressable control: a click on it, while interactable, runs its click actions.
class Button : public Selectable, public IPointerClickHandler {
public:
    ActionList onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Runs the click actions as a click would (when active and interactable).
    void Press();

    static void Register(TypeBuilder<Button>& t);
};

} // namespace engine
