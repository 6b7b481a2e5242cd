#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"

#include <vector>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// Drops a falling object from its own height every dropTime seconds while droppingEnabled, the
// kind drawn by weight.
class ObjectDropper : public engine::Component {
public:
    std::vector<engine::TemplateRef> droppableObjectList;
    std::vector<float> droppablePercentages;
    float dropTime = 1;
    bool droppingEnabled = false;
    float timer = 0;

    // The new object, or null when the list is empty.
    engine::SceneObject* DropObject();

    // The index the running sum of weights picks for r in [0, 1]; the last index takes the rest.
    static std::size_t PickIndex(const std::vector<float>& weights, float r);

    static void Register(engine::TypeBuilder<ObjectDropper>& t);

protected:
    void Start() override;
    void Update() override;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
