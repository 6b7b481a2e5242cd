#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace TovraEngine {
class RaycastTargetScaleHint;
}

// Makes the HUD's restart button pulse when a safety game wants the user to try again. Found by
// its object's tag "BP_Hud_Extender".
class BPHUDExtender : public engine::Component {
public:
    engine::Ref<engine::SceneObject> hudRestartButton;
    engine::Ref<engine::Graphic> hudRestartGraphic;

    void Start() override;
    void EnableRestartButtonAnimation();
    void DisableRestartButtonAnimation();
    TovraEngine::RaycastTargetScaleHint* hint() const { return hint_.get(); }

    static void Register(engine::TypeBuilder<BPHUDExtender>& t);

private:
    engine::Ref<TovraEngine::RaycastTargetScaleHint> hint_;
};

// The scene side of the HUD extender: game content reaches the HUD's restart pulse through it.
class BPHUDExtenerActivator : public engine::Component {
public:
    engine::Ref<BPHUDExtender> hudExtender;

    void Start() override;
    void EnableRepeatButtonAnimation();
    void DisableRepeatButtonAnimation();

    static void Register(engine::TypeBuilder<BPHUDExtenerActivator>& t);
};
