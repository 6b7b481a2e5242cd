#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

// One picture of the story tree: it floats gently around the place where it was put, remembers the
// nodes drawn below it, and gives a short squeeze when its branch is about to be chosen.
class UITreeNode : public engine::Component {
public:
    std::vector<engine::Ref<UITreeNode>> children;
    engine::Vector3 originalPos;
    std::string spriteName;

    // Shows the picture on the object's sprite renderer and remembers its name.
    void SetSpriteImage(std::shared_ptr<engine::Asset> newSprite);
    const std::string& GetSpriteName() const { return spriteName; }
    void AnimateSelection();
    void FinishAnimateSelection();
    // One leg of the endless float: to a random point within half a unit of originalPos.
    void AnimateFloat();

    // Whether a world point falls on the picture (its sprite's rectangle, scaled and placed with the
    // object; turning is ignored, nodes are never turned).
    bool ContainsPoint(engine::Vector2 world) const;

    void Awake() override;
    void Start() override;
    static void Register(engine::TypeBuilder<UITreeNode>& t);
};

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
