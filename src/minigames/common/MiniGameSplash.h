#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

// Covers a minigame for its first seconds, then fades over to the game's manager, which the scene
// keeps disabled until then.
class MiniGameSplash : public engine::Component {
public:
    engine::Ref<engine::Component> Manager;

    void Start() override;
    static void Register(engine::TypeBuilder<MiniGameSplash>& t);

private:
    engine::Routine Run();
};
