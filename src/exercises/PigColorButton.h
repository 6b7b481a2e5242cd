#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

class Pig;

// One colour swatch of the avatar editor: a click colours one accessory of the piggy bank and keeps
// the choice in the user's data ("Cerdo.ColorAccesorio" followed by the accessory's index), where
// the user's record takes it from.
class PigColorButton : public engine::Component, public engine::IPointerClickHandler {
public:
    engine::Ref<Pig> pig;
    int accessoryIndex = 0;
    int colorIndex = 0;

    void OnPointerClick(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<PigColorButton>& t);
};
