#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

// The line between a node and a child: a thin picture four units long at scale 1, kept between the
// two floating nodes every frame.
class UITreeNodeLine : public engine::Component {
public:
    engine::Ref<engine::SceneObject> parent;
    engine::Ref<engine::SceneObject> child;

    void SetNodes(engine::SceneObject* parentNode, engine::SceneObject* childNode);

    void Update() override;
    static void Register(engine::TypeBuilder<UITreeNodeLine>& t);
};

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
