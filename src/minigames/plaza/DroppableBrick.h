#pragma once

#include "minigames/plaza/DroppableObject.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// A falling brick: a hit breaks it into two pieces that fly apart to both sides and fade.
class DroppableBrick : public DroppableObject {
public:
    engine::Ref<engine::SceneObject> brokenBrick1;
    engine::Ref<engine::SceneObject> brokenBrick2;

    void BounceOff(engine::Vector3 playerPosition) override;

    static void Register(engine::TypeBuilder<DroppableBrick>& t);

protected:
    void FirstRun() override;

private:
    void BreakApart();
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
