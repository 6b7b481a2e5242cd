#pragma once

#include "engine/core/Component.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// A control the pointer can use: interactable or not (also through the canvas groups above it), and
// a colour-tint transition of its target graphic between normal, highlighted, pressed and disabled.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    // Interactable itself and under canvas groups that allow interaction.
    bool IsInteractable() const;
    State currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Register(TypeBuilder<Selectable>& t);

protected:
    // Moves the transition to the current state (instantly or with the block's fade).
    void ApplyState(bool instant);

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    State shown_ = State::Normal;
    bool shownOnce_ = false;
};

TOVRA_UI_ENUM_NAMES(Selectable::Transition, {"None", 0}, {"ColorTint", 1});

} // namespace engine
